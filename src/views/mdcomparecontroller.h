#pragma once

#include "viewmodels/mdcomparereport.h"
#include "mddatacontroller.h"

#include "chartkit/mdgraphviewdatasource.h"
#include "chartkit/mdpiechartviewdatasource.h"

#include <QPointer>

class MDCompareFilterController;
class MDCompareView;

// The Compare view: chosen series (a product and a figure each) side by side over one range, as
// a line graph with one line per series or a pie chart of their totals. Prints the shown chart
// and exports the graph's figures.
class MDCompareController : public MDDataController, public MDGraphViewDataSource, public MDPieChartViewDataSource
{
    Q_OBJECT

public:
    explicit MDCompareController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDCompareController() override;

    void restoreSettings() override;
    void refresh() override;
    void draw() override;
    void viewChanged() override;
    bool canPrint() const override { return true; }
    bool canExport() const override { return true; }
    QDateTime shownFromDate() const override;
    QDateTime shownToDate() const override;
    bool exportToFile(const QString &path) override;

    QString csv() const { return m_report.csv(); }

    // The switch: 0 graph, 1 pie chart.
    int viewIndex() const { return m_viewIndex; }
    void changeView(int segment);

    MDCompareFilterController *filter() const { return m_filter; }
    const MDCompareReport &report() const { return m_report; }
    MDCompareView *compareView();

    int numberOfGraphsInGraphView(MDGraphView *graphView) override;
    QStringList seriesForGraphView(MDGraphView *graphView) override;
    QList<double> graphViewValuesForGraph(MDGraphView *graphView, int graph) override;
    QString graphViewMarkerTitleForGraph(MDGraphView *graphView, int graph, int element) override;
    QString graphViewLegendTitleForGraph(MDGraphView *graphView, int graph) override;

    int numberOfCharts(MDPieChartView *chartView) override;
    double chartViewValueForSlice(MDPieChartView *chartView, int slice) override;
    QString chartViewTitleForSlice(MDPieChartView *chartView, int slice) override;
    QString chartViewLegendTitleForSlice(MDPieChartView *chartView, int slice, double value, double percentage) override;
    QString chartViewMarkerTitleForSlice(MDPieChartView *chartView, int slice, double value, double percentage) override;

protected:
    QWidget *createView() override;

private:
    void configureCharts();
    void updateFilterButton();
    void applyGraphStyle();

    MDCompareFilterController *m_filter = nullptr;
    MDCompareReport m_report;
    QPointer<MDCompareView> m_view;
    int m_viewIndex = 0;
};
