#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// The country shapes of the map view, read once from the compiled-in resource and projected
// with the Natural Earth projection. Coordinates are in projection units, y growing downwards.
class MDWorldMap
{
public:
    struct Country
    {
        QString code; // two-letter ISO code
        QPainterPath path;
        QRectF bounds;
    };

    // The shared map; empty when the resource is missing or damaged.
    static const MDWorldMap &shared();
    // Registers the compiled-in map data; the linker drops a static library's resource
    // initialiser unless something calls it.
    static void initResources();

    // Reads the resource format written by tools/mapdata; false for damaged data.
    bool load(const QByteArray &data);

    const QList<Country> &countries() const { return m_countries; }
    QRectF bounds() const { return m_bounds; }
    // The country's index, or -1.
    int indexOf(const QString &code) const;

    static QPointF project(double longitude, double latitude);

private:
    QList<Country> m_countries;
    QRectF m_bounds;
};
