#pragma once

#include "mddatacontroller.h"
#include "viewmodels/mdrankhistory.h"

#include "chartkit/mdgraphviewdatasource.h"

#include <QPointer>

class MDGraphView;
class MDRankDetailsController;
class MDRanksFilterController;
class MDSegmentedControl;
class MDStatePane;
class QStackedWidget;
class QToolButton;
class QTreeView;

// The ranks view: the history of one product's place in one chart, as a graph with place 1 on
// top or as a table of the records with the change from each to the next. Without rank records
// it shows a no-data pane. The chart and dates are chosen in the filter popover.
class MDRanksController : public MDDataController, public MDGraphViewDataSource
{
    Q_OBJECT

public:
    explicit MDRanksController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDRanksController() override;

    void setApplication(const MDApplication &application) override;
    void restoreSettings() override;
    void refresh() override;
    void draw() override;
    void viewChanged() override;
    bool canPrint() const override { return true; }
    bool canExport() const override { return true; }
    QDateTime shownFromDate() const override;
    QDateTime shownToDate() const override;
    bool exportToFile(const QString &path) override;

    // The switch: 0 graph, 1 table.
    int viewIndex() const { return m_viewIndex; }
    // As if the user used the switch.
    void changeView(int segment);

    qint64 application() const { return m_product; }
    MDRanksFilterController *filter() const { return m_filter; }
    MDRankDetailsController *detailsController() const { return m_details; }
    const MDRankHistory &history() const { return m_history; }
    QString csv() const { return m_history.csv(); }

    MDGraphView *graphView();
    QTreeView *tableView();
    QWidget *noDataPane();
    QWidget *shownPart();

    // Graph data source.
    int numberOfGraphsInGraphView(MDGraphView *graphView) override;
    QStringList seriesForGraphView(MDGraphView *graphView) override;
    QList<double> graphViewValuesForGraph(MDGraphView *graphView, int graph) override;
    QString graphViewMarkerTitleForGraph(MDGraphView *graphView, int graph, int element) override;

protected:
    QWidget *createView() override;

private:
    void updateFilterButton();

    qint64 m_product = -1;
    MDRanksFilterController *m_filter = nullptr;
    MDRankHistory m_history;
    MDRankDetailsController *m_details = nullptr;
    int m_viewIndex = 0;

    QPointer<QToolButton> m_filterButton;
    QPointer<MDSegmentedControl> m_changeViewButton;
    QPointer<QStackedWidget> m_parts;
    QPointer<QWidget> m_graphPart;
    QPointer<MDGraphView> m_graph;
    QPointer<QTreeView> m_table;
    QPointer<MDStatePane> m_noData;
};
