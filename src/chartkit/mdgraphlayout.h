#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// One text a chart draws, with the rectangle it takes.
struct MDChartLabel
{
    QRectF rect;
    QString text;
    int index = -1;    // the point of an x label
    double value = 0;  // the value of a y label
};

// One entry of a graph's legend.
struct MDGraphLegendItem
{
    QRectF swatch;
    QRectF textRect;
    QString text;
    QColor color;
};

// Where a graph view puts everything for one rectangle: the plot, the value range and the
// labels that survive thinning. Kept apart from the widget so tests can check it directly.
class MDGraphLayout
{
public:
    QRectF bounds;
    QRectF plotRect;
    QRectF infoRect;
    QRectF xLabelBand; // the strip under the plot holding the point labels
    QList<MDGraphLegendItem> legendItems;
    double axisMin = 0;
    double axisMax = 1;
    bool revert = false;
    int pointCount = 0;
    QList<MDChartLabel> xLabels;
    QList<MDChartLabel> yLabels;

    qreal xForIndex(int index) const;
    qreal yForValue(double value) const;
    QPointF pointFor(int index, double value) const { return QPointF(xForIndex(index), yForValue(value)); }
    // The point nearest to x, or -1 without points.
    int indexForX(qreal x) const;

    // Of rectangles ordered along one axis, the indexes of those kept so that no two kept ones
    // come closer than gap: each is kept when it keeps its distance from the one kept before.
    static QList<int> thinnedIndexes(const QList<QRectF> &rects, qreal gap);
    // A round step (1, 2, 2.5 or 5 times a power of ten) giving about count steps over range.
    static double niceStep(double range, int count, bool wholeNumbers);
};
