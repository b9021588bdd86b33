#pragma once

#include "mddatacontroller.h"
#include "viewmodels/mdgeographyreport.h"

#include "chartkit/mdmapviewdatasource.h"

#include <QPointer>

class MDGeographyView;
class MDMapDetailsController;
class MDMapFilterController;

// Geography: the sales of all products by country over the filter's range, as a world map shaded
// by the chosen figure and as a sortable table of countries with their flags.
class MDMapController : public MDDataController, public MDMapViewDataSource
{
    Q_OBJECT

public:
    explicit MDMapController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDMapController() override;

    void restoreSettings() override;
    void refresh() override;
    void draw() override;
    void viewChanged() override;
    bool canPrint() const override { return true; }
    bool canExport() const override { return true; }
    QDateTime shownFromDate() const override;
    QDateTime shownToDate() const override;
    bool exportToFile(const QString &path) override;

    // The CSV of the country table's rows in its current order.
    QString csv() const;

    // The switch: 0 map, 1 country table.
    int viewIndex() const { return m_viewIndex; }
    void changeView(int segment);

    MDMapFilterController *filter() const { return m_filter; }
    MDMapDetailsController *detailController() const { return m_details; }
    const MDGeographyReport &report() const { return m_report; }
    MDGeographyView *geographyView();

    double mapViewValueForCountry(MDMapView *mapView, const QString &countryCode) override;
    QString mapViewMarkerTitleForCountry(MDMapView *mapView, const QString &countryCode) override;

    static const char *const kCountriesAutosaveName;

protected:
    QWidget *createView() override;

private:
    void updateFilterButton();
    void updateSortIndicator();

    MDMapFilterController *m_filter = nullptr;
    MDMapDetailsController *m_details = nullptr;
    MDGeographyReport m_report;
    QPointer<MDGeographyView> m_view;
    int m_viewIndex = 0;
};
