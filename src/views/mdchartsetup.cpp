/*
 * Static helpers apply a fixed style to chart widgets when a view is built. Counts are formatted
 * with MDFigure::Total and money with MDFigure::Revenue. configureMainGraph and configureMap both
 * finish by styling their marker through configureMarker, so every callout looks the same.
 */
#include "mdchartsetup.h"

#include "viewmodels/mdfigure.h"

#include "chartkit/mdgraphview.h"
#include "chartkit/mdmapview.h"
#include "chartkit/mdmarker.h"

namespace {
QString countFormat(double value)
{
    return MDFigure::format(value, MDFigure::Total);
}

QString moneyFormat(double value)
{
    return MDFigure::format(value, MDFigure::Revenue);
}
} // namespace

void MDChartSetup::configureMarker(MDMarker *marker)
{
    // Background and border are black at 0.8 alpha.
    marker->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    marker->setBorderColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    marker->setTextColor(Qt::white);
    marker->setType(MDMarker::Callout);
    marker->setShadow(true);
}

void MDChartSetup::configureMainGraph(MDGraphView *main)
{
    main->setShowMarker(true);
    main->setLineWidth(1.4);
    main->setDrawBullets(false);
    main->setHighlightBullet(true);
    main->setDrawBottomMarker(false);
    main->setUseMinValue(true);
    // Together with setUseMinValue, this keeps the value axis from starting below zero.
    main->setMinValue(0);
    main->setFormatter(countFormat);
    configureMarker(main->marker());
}

void MDChartSetup::configureSmallGraph(MDGraphView *graph, bool money)
{
    graph->setShowMarker(false);
    graph->setLineWidth(1.2);
    graph->setDrawBullets(false);
    graph->setHighlightBullet(false);
    graph->setDrawAxesX(false);
    graph->setDrawAxesY(false);
    graph->setDrawGridX(false);
    graph->setDrawGridY(false);
    graph->setDrawInfo(true);
    graph->setFillGraph(true);
    graph->setUseMinValue(true);
    graph->setMinValue(0);
    // Revenue graphs get moneyFormat; every other graph shows counts.
    graph->setFormatter(money ? MDChartFormatter(moneyFormat) : MDChartFormatter(countFormat));
}

void MDChartSetup::configureMap(MDMapView *map)
{
    map->setBackgroundColor(Qt::white);
    // Channels are written as 0 to 255 values divided by 255, the range fromRgbF expects.
    map->setMaxColor(QColor::fromRgbF(22 / 255.0f, 102 / 255.0f, 150 / 255.0f));
    map->setZeroColor(QColor::fromRgbF(239 / 255.0f, 239 / 255.0f, 239 / 255.0f));
    map->setHighlightColor(QColor::fromRgbF(251 / 255.0f, 216 / 255.0f, 67 / 255.0f));
    map->setShowMarker(true);
    // Zero-value regions still show a marker.
    map->setShowMarkerForZeroValue(true);
    // The map's own scale keeps counts even when the markers show money.
    map->setFormatter(countFormat);
    configureMarker(map->marker());
}
