#pragma once

#include <QWidget>

class MDGraphView;
class MDPieChartView;
class MDSegmentedControl;
class MDViewBar;
class QStackedWidget;
class QToolButton;

// The Compare view's widgets: the filter button and the graph/pie switch on top, then the line
// graph or the pie chart.
class MDCompareView : public QWidget
{
    Q_OBJECT

public:
    explicit MDCompareView(QWidget *parent = nullptr);

    QToolButton *filterButton() const;
    MDSegmentedControl *changeViewButton() const;
    MDGraphView *graph() const { return m_graph; }
    MDPieChartView *pieChart() const { return m_pieChart; }

    // Shows the graph (0) or the pie chart (1).
    void showPart(int segment);
    QWidget *shownPart() const;

private:
    MDViewBar *m_bar = nullptr;
    QStackedWidget *m_parts = nullptr;
    MDGraphView *m_graph = nullptr;
    MDPieChartView *m_pieChart = nullptr;
};
