#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class MDGraphView;

// What a graph view asks its controller on every draw. Lines are numbered from 0; the values of
// a line are aligned with the point labels.
class MDGraphViewDataSource
{
public:
    virtual ~MDGraphViewDataSource() = default;

    virtual int numberOfGraphsInGraphView(MDGraphView *graphView) = 0;
    virtual QStringList seriesForGraphView(MDGraphView *graphView) = 0;
    virtual QList<double> graphViewValuesForGraph(MDGraphView *graphView, int graph) = 0;
    virtual QString graphViewMarkerTitleForGraph(MDGraphView *graphView, int graph, int element) = 0;
    // Only asked when the view draws a legend.
    virtual QString graphViewLegendTitleForGraph(MDGraphView *graphView, int graph)
    {
        Q_UNUSED(graphView)
        Q_UNUSED(graph)
        return QString();
    }
};
