#pragma once

#include "mddatacontroller.h"

#include "viewmodels/mddashboardreport.h"

#include "chartkit/mdgraphviewdatasource.h"

#include <QPointer>

#include <optional>

class MDDashboardFilterController;
class MDDashboardView;
class MDDetailsController;
class MDGraphView;

// The dashboard: all products over the filter's range, by day, week or month, as one large graph
// of the chosen figure, four small graphs with their totals, and the details table.
class MDDashboardController : public MDDataController, public MDGraphViewDataSource
{
    Q_OBJECT

public:
    explicit MDDashboardController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDDashboardController() override;

    void restoreSettings() override;
    void refresh() override;
    void draw() override;
    void viewChanged() override;
    bool canPrint() const override { return true; }
    bool canExport() const override { return true; }
    QDateTime shownFromDate() const override;
    QDateTime shownToDate() const override;
    bool exportToFile(const QString &path) override;

    // The CSV text of the details table's rows in its current order.
    QString csv() const;

    // The switch: 0 graphs, 1 details table.
    int viewIndex() const { return m_viewIndex; }
    // As if the user used the switch.
    void changeView(int segment);

    MDDashboardFilterController *filter() const { return m_filter; }
    MDDetailsController *detailsController() const { return m_details; }
    const MDDashboardReport &report() const { return m_report; }
    MDDashboardView *dashboardView();
    // A report computed elsewhere (off the main thread at start) for the range and grouping
    // given: the next refresh takes it instead of computing, when the filter still has those
    // values. Used once.
    void setPrecomputedReport(const QDateTime &from, const QDateTime &to, MDPeriodGrouping::GroupBy groupBy,
                              MDDashboardReport report);
    void discardPrecomputedReport() { m_precomputed.reset(); }

    // Graph data source.
    int numberOfGraphsInGraphView(MDGraphView *graphView) override;
    QStringList seriesForGraphView(MDGraphView *graphView) override;
    QList<double> graphViewValuesForGraph(MDGraphView *graphView, int graph) override;
    QString graphViewMarkerTitleForGraph(MDGraphView *graphView, int graph, int element) override;

    static const char *const kDetailsAutosaveName;

protected:
    QWidget *createView() override;

private:
    void configureGraphs();
    void updateFilterButton();
    // Hands the report's captions and the main graph's style to the graphs, when they exist.
    void showReport();
    MDDashboardReport::Graph graphOf(MDGraphView *graphView) const;

    MDDashboardFilterController *m_filter = nullptr;
    MDDetailsController *m_details = nullptr;
    MDDashboardReport m_report;
    struct Precomputed
    {
        QDateTime from;
        QDateTime to;
        MDPeriodGrouping::GroupBy groupBy;
        MDDashboardReport report;
    };
    std::optional<Precomputed> m_precomputed;
    QPointer<MDDashboardView> m_view;
    int m_viewIndex = 0;
};
