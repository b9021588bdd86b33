#pragma once

#include <QWidget>

class MDGraphView;
class MDPieChartView;
class MDSegmentedControl;
class QStackedWidget;
class QToolButton;

// The Compare view's widgets: the filter button and the graph/pie switch on top, then the line
// graph or the pie chart.
class MDCompareView : public QWidget
{
    Q_OBJECT

public:
    explicit MDCompareView(QWidget *parent = nullptr);

    QToolButton *filterButton() const { return m_filterButton; }
    MDSegmentedControl *changeViewButton() const { return m_changeViewButton; }
    MDGraphView *graph() const { return m_graph; }
    MDPieChartView *pieChart() const { return m_pieChart; }

    // Shows the graph (0) or the pie chart (1).
    void showPart(int segment);
    QWidget *shownPart() const;

private:
    QToolButton *m_filterButton = nullptr;
    MDSegmentedControl *m_changeViewButton = nullptr;
    QStackedWidget *m_parts = nullptr;
    MDGraphView *m_graph = nullptr;
    MDPieChartView *m_pieChart = nullptr;
};
