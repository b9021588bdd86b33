#pragma once

#include "mdchartview.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QTransform>

class MDMapViewDataSource;

// A world map with each country shaded from the zero colour to the max colour by its value
// relative to the largest value. Each draw asks the value of every country on the map; the
// marker title is asked for the country under the pointer.
class MDMapView : public MDChartView
{
    Q_OBJECT

public:
    explicit MDMapView(QWidget *parent = nullptr);

    MDMapViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(MDMapViewDataSource *dataSource);

    // An invalid colour means the palette's base colour.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor maxColor() const { return m_maxColor; }
    void setMaxColor(const QColor &color);
    QColor zeroColor() const { return m_zeroColor; }
    void setZeroColor(const QColor &color);
    QColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const QColor &color);
    bool showMarker() const { return m_showMarker; }
    void setShowMarker(bool show);
    bool showMarkerForZeroValue() const { return m_showMarkerForZeroValue; }
    void setShowMarkerForZeroValue(bool show);

    // The two-letter codes of the countries on the map.
    QStringList countryCodes() const;
    // The answer of the last draw for a country (0 when it is not on the map).
    double valueForCountry(const QString &code) const;
    double maxValue() const { return m_maxValue; }
    // The fill of a country with this value under the last draw's largest value.
    QColor colorForValue(double value) const;

    // The country's outline where it is drawn in rect; empty when it is not on the map.
    QPainterPath countryPath(const QString &code, const QRectF &rect) const;
    // Map units to rect: the whole map, centred, keeping its proportions.
    QTransform mapTransform(const QRectF &rect) const;

    QString hoveredCountry() const;
    bool isMarkerShown() const;
    QString markerText() const { return m_markerText; }
    // Hovers the country under pos (widget coordinates), as a mouse move does.
    void hoverAt(const QPointF &pos);

protected:
    void reloadData() override;
    void paintChart(QPainter &painter, const QRectF &rect) override;
    void clearHover() override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int countryAt(const QPointF &mapPoint, qreal unitsPerPixel) const;
    const QList<QPainterPath> &pathsForRect(const QRectF &rect) const;
    QColor effectiveBackground() const;
    void updateMarker();
    void paintScale(QPainter &painter, const QRectF &rect) const;

    MDMapViewDataSource *m_dataSource = nullptr;
    QColor m_backgroundColor;
    QColor m_maxColor = QColor(22, 102, 150);
    QColor m_zeroColor = QColor(239, 239, 239);
    QColor m_highlightColor = QColor(251, 216, 67);
    bool m_showMarker = true;
    bool m_showMarkerForZeroValue = false;

    // Answers of the last draw, by the country's index on the map.
    QList<double> m_values;
    double m_maxValue = 0;

    int m_hoverCountry = -1;
    QPointF m_hoverMapPoint; // in map units, so an image of another size places the marker alike
    QString m_markerText;

    // Outlines moved into the last rectangle painted; the shapes never change.
    mutable QList<QPainterPath> m_pathCache;
    mutable QRectF m_pathCacheRect;
};
