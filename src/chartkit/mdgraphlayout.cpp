/*
 * Maps between point indexes, values and positions inside plotRect, and picks tick steps and the
 * labels to keep. Points are spread evenly, the first on the left edge and the last on the right.
 * Values run from bottom to top unless revert is set. The mapping reads the public fields, so a
 * caller fills plotRect, the axis range and pointCount before using it.
 */
#include "mdgraphlayout.h"

#include <cmath>

qreal MDGraphLayout::xForIndex(int index) const
{
    // A single point sits in the middle, which also keeps the division below from dividing by
    // zero.
    if (pointCount <= 1)
        return plotRect.center().x();
    return plotRect.left() + plotRect.width() * index / (pointCount - 1);
}

qreal MDGraphLayout::yForValue(double value) const
{
    const double span = axisMax - axisMin;
    // An empty or inverted range puts every value at the axis start.
    const double t = span > 0 ? (value - axisMin) / span : 0.0;
    return revert ? plotRect.top() + t * plotRect.height() : plotRect.bottom() - t * plotRect.height();
}

int MDGraphLayout::indexForX(qreal x) const
{
    if (pointCount <= 0)
        return -1;
    if (pointCount == 1 || plotRect.width() <= 0)
        return 0;
    const qreal step = plotRect.width() / (pointCount - 1);
    // The position is rounded to the nearest point and clamped, so a position left or right of the
    // plot gives the first or last point.
    const int index = static_cast<int>(std::lround((x - plotRect.left()) / step));
    return qBound(0, index, pointCount - 1);
}

QList<int> MDGraphLayout::thinnedIndexes(const QList<QRectF> &rects, qreal gap)
{
    QList<int> kept;
    QRectF last;
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF grown = rects.at(i).adjusted(-gap / 2, -gap / 2, gap / 2, gap / 2);
        // Only the last kept rectangle is compared, so the input must be ordered along the axis.
        // The first rectangle is always kept.
        if (!kept.isEmpty() && grown.intersects(last))
            continue;
        kept.append(i);
        last = grown;
    }
    return kept;
}

double MDGraphLayout::niceStep(double range, int count, bool wholeNumbers)
{
    if (!(range > 0) || !std::isfinite(range))
        return 1.0;
    // Range 37 over 4 steps gives raw 9.25, magnitude 1 and normalised 9.25, which goes up to 10
    // for a step of 10.
    const double raw = range / qMax(1, count);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double normalised = raw / magnitude;
    double nice = 10;
    if (normalised <= 1)
        nice = 1;
    else if (normalised <= 2)
        nice = 2;
    else if (normalised <= 2.5)
        nice = 2.5;
    else if (normalised <= 5)
        nice = 5;
    double step = nice * magnitude;
    if (wholeNumbers) {
        // Halves make no sense for counts and places: the labels would repeat.
        step = std::ceil(step);
        // For whole numbers a step of 2.5 times a power below 10 cannot stay: 0.25 becomes 1 and
        // 2.5 becomes 5, while 25 and above are already whole.
        if (nice == 2.5 && magnitude < 10)
            step = magnitude < 1 ? 1 : 5 * magnitude;
    }
    return step;
}
