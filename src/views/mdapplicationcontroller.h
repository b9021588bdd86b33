#pragma once

#include "mddatacontroller.h"
#include "viewmodels/mdfigure.h"
#include "viewmodels/mdproductreport.h"

#include "chartkit/mdgraphviewdatasource.h"
#include "chartkit/mdmapviewdatasource.h"

#include <QPointer>

class MDApplicationFilterController;
class MDApplicationView;
class MDDetailsController;

// The view of one product: its information sheet, the dashboard's graphs for this product, its
// world map and the details table. Every product keeps its own range, choices and tab.
class MDApplicationController : public MDDataController, public MDGraphViewDataSource, public MDMapViewDataSource
{
    Q_OBJECT

public:
    explicit MDApplicationController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDApplicationController() override;

    void setApplication(const MDApplication &application) override;
    const MDApplication &application() const { return m_application; }

    void restoreSettings() override;
    void refresh() override;
    void draw() override;
    void viewChanged() override;
    bool canPrint() const override { return true; }
    bool canExport() const override { return true; }
    QDateTime shownFromDate() const override;
    QDateTime shownToDate() const override;
    bool exportToFile(const QString &path) override;

    // The CSV of the shown tab: the countries on the map tab, the details table otherwise.
    QString csv() const;

    // The switch: 0 information, 1 graphs, 2 map, 3 details.
    int viewIndex() const { return m_viewIndex; }
    void changeView(int segment);

    MDApplicationFilterController *filter() const { return m_filter; }
    MDDetailsController *detailsController() const { return m_details; }
    const MDProductReport &report() const { return m_report; }
    const MDProductReport::Sheet &information() const { return m_information; }
    MDApplicationView *applicationView();

    int numberOfGraphsInGraphView(MDGraphView *graphView) override;
    QStringList seriesForGraphView(MDGraphView *graphView) override;
    QList<double> graphViewValuesForGraph(MDGraphView *graphView, int graph) override;
    QString graphViewMarkerTitleForGraph(MDGraphView *graphView, int graph, int element) override;

    double mapViewValueForCountry(MDMapView *mapView, const QString &countryCode) override;
    QString mapViewMarkerTitleForCountry(MDMapView *mapView, const QString &countryCode) override;

    static const char *const kDetailsAutosaveName;

protected:
    QWidget *createView() override;

private:
    void updateFilterButton();
    // Hands the last computed figures to the widgets and redraws.
    void showReport();
    MDFigure::Kind figureOfGraph(MDGraphView *graphView) const;

    MDApplication m_application;
    MDApplicationFilterController *m_filter = nullptr;
    MDDetailsController *m_details = nullptr;
    MDProductReport m_report;
    MDProductReport::Sheet m_information;
    QPointer<MDApplicationView> m_view;
    int m_viewIndex = 0;
};
