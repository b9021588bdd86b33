#pragma once

#include <QWidget>

class MDGraphView;
class MDPieChartView;
class MDSegmentedControl;
class MDStatePane;
class QPushButton;
class MDViewBar;
class QStackedWidget;
class QToolButton;

// The Compare view's widgets: the filter button and the graph/pie switch on top, then the line
// graph or the pie chart; with no series chosen, a hint with a button that opens the list of
// series instead of an empty chart.
class MDCompareView : public QWidget
{
    Q_OBJECT

public:
    explicit MDCompareView(QWidget *parent = nullptr);

    QToolButton *filterButton() const;
    MDSegmentedControl *changeViewButton() const;
    MDGraphView *graph() const { return m_graph; }
    MDPieChartView *pieChart() const { return m_pieChart; }

    // Shows the graph (0) or the pie chart (1), or the hint while no series is chosen.
    void showPart(int segment);
    QWidget *shownPart() const;
    void setHasSeries(bool hasSeries);
    MDStatePane *hint() const { return m_hint; }
    QPushButton *chooseSeriesButton() const { return m_chooseSeries; }

private:
    MDViewBar *m_bar = nullptr;
    QStackedWidget *m_parts = nullptr;
    MDGraphView *m_graph = nullptr;
    MDPieChartView *m_pieChart = nullptr;
    MDStatePane *m_hint = nullptr;
    QPushButton *m_chooseSeries = nullptr;
    int m_segment = 0;
    bool m_hasSeries = true;
};
