#pragma once

#include "mddatacontroller.h"

#include "viewmodels/mdsubscriptionreport.h"

#include "chartkit/mdgraphviewdatasource.h"

#include <QPointer>

class MDSubscriptionLinesModel;
class MDSubscriptionsFilterController;
class MDSubscriptionsView;
class QSortFilterProxyModel;

// The Subscriptions view: over the filter's range, of all subscriptions, one app or one
// subscription, the tiles (MRR, ARR, active subscribers, trial conversion, churn, each with its
// change against the previous range of the same length), and one of four parts: the active
// subscriptions stacked by kind, MRR, the table by subscription or by country. Prints the part
// shown; exports the table shown, or the period rows behind a graph.
class MDSubscriptionsController : public MDDataController, public MDGraphViewDataSource
{
    Q_OBJECT

public:
    explicit MDSubscriptionsController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDSubscriptionsController() override;

    void restoreSettings() override;
    void refresh() override;
    void draw() override;
    void viewChanged() override;
    bool canPrint() const override { return true; }
    bool canExport() const override { return true; }
    bool exportToFile(const QString &path) override;

    // The switch (MDSubscriptionsView::Part), and as if the user used it.
    int viewIndex() const { return m_viewIndex; }
    void changeView(int segment);
    // The table the export writes for the part shown.
    MDSubscriptionReport::Table exportedTable() const;

    MDSubscriptionsFilterController *filter() const { return m_filter; }
    const MDSubscriptionReport &report() const { return m_report; }
    MDSubscriptionsView *subscriptionsView();

    int numberOfGraphsInGraphView(MDGraphView *graphView) override;
    QStringList seriesForGraphView(MDGraphView *graphView) override;
    QList<double> graphViewValuesForGraph(MDGraphView *graphView, int graph) override;
    QString graphViewMarkerTitleForGraph(MDGraphView *graphView, int graph, int element) override;
    QString graphViewLegendTitleForGraph(MDGraphView *graphView, int graph) override;

protected:
    QWidget *createView() override;

private:
    void configureGraphs();
    void showFigures();
    void updateFilterButton();
    bool isActiveGraph(const MDGraphView *graphView) const;

    MDSubscriptionsFilterController *m_filter = nullptr;
    MDSubscriptionReport m_report;
    MDSubscriptionLinesModel *m_subscriptionLines = nullptr;
    MDSubscriptionLinesModel *m_countryLines = nullptr;
    QPointer<MDSubscriptionsView> m_view;
    int m_viewIndex = 0;
};
