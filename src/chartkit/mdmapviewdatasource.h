#pragma once

#include <QString>

class MDMapView;

// What a map view asks its controller; countries are two-letter ISO codes ("US", "DE").
class MDMapViewDataSource
{
public:
    virtual ~MDMapViewDataSource() = default;

    virtual double mapViewValueForCountry(MDMapView *mapView, const QString &countryCode) = 0;
    virtual QString mapViewMarkerTitleForCountry(MDMapView *mapView, const QString &countryCode) = 0;
};
