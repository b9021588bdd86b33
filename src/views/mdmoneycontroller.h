#pragma once

#include "mddatacontroller.h"
#include "viewmodels/mdmoneyreport.h"

#include "chartkit/mdgraphviewdatasource.h"

#include <QPointer>

class MDMoneyFilterController;
class MDMoneyView;

// The Money view: revenue over time, by region and by earning currency, for all products or one
// application. It neither prints nor exports.
class MDMoneyController : public MDDataController, public MDGraphViewDataSource
{
    Q_OBJECT

public:
    explicit MDMoneyController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDMoneyController() override;

    void restoreSettings() override;
    void refresh() override;
    void draw() override;
    void viewChanged() override;

    // The switch: 0 graph, 1 regions, 2 currencies.
    int viewIndex() const { return m_viewIndex; }
    // As if the user used the switch.
    void changeView(int segment);

    MDMoneyFilterController *filter() const { return m_filter; }
    const MDMoneyReport &report() const { return m_report; }
    MDMoneyView *moneyView();

    int numberOfGraphsInGraphView(MDGraphView *graphView) override;
    QStringList seriesForGraphView(MDGraphView *graphView) override;
    QList<double> graphViewValuesForGraph(MDGraphView *graphView, int graph) override;
    QString graphViewMarkerTitleForGraph(MDGraphView *graphView, int graph, int element) override;

protected:
    QWidget *createView() override;

private:
    void configureGraph();
    void showAmounts();
    void updateFilterButton();
    void applyGraphStyle();

    MDMoneyFilterController *m_filter = nullptr;
    MDMoneyReport m_report;
    QPointer<MDMoneyView> m_view;
    int m_viewIndex = 0;
};
