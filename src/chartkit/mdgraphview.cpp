/*
 * A line graph widget. On draw it pulls point labels and per-line values from a data source. It
 * lays them out into a cached MDGraphLayout, then paints the grid, lines, axes, info text, legend
 * and hover marker from that layout. computeLayout builds the legend, the info row, the label
 * band, the value axis and the point labels in turn, each taking room from what is left. Setters,
 * format changes and font, palette or style changes bump m_generation; together with the rectangle
 * and the device metrics, it decides when the layout is recomputed. Mouse moves pick the nearest
 * point and the closest line, then ask the source for the marker text.
 */
#include "mdgraphview.h"

#include "mdgraphviewdatasource.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {

constexpr qreal kMargin = 8;
constexpr qreal kLabelGap = 6;   // between labels and the plot
constexpr qreal kThinningGap = 8; // least room between two labels

bool isWhole(double value)
{
    // Infinities and NaN count as not whole.
    return std::isfinite(value) && value == std::floor(value);
}

} // namespace

MDGraphView::MDGraphView(QWidget *parent)
    : MDChartView(parent)
{
    setMinimumSize(120, 60);
}

void MDGraphView::setDataSource(MDGraphViewDataSource *dataSource)
{
    // The pointer is kept as it is and read only in reloadData and askMarkerTitle, so a new source
    // shows nothing until the next draw.
    m_dataSource = dataSource;
}

// Each setter ignores an unchanged value, so repeating a setting neither invalidates the cached
// layout nor repaints.
#define MD_GRAPH_SETTER(name, member, type)                                                         \
    void MDGraphView::name(type value)                                                              \
    {                                                                                               \
        if (member == value)                                                                        \
            return;                                                                                 \
        member = value;                                                                             \
        settingsChanged();                                                                          \
    }

MD_GRAPH_SETTER(setShowMarker, m_showMarker, bool)
MD_GRAPH_SETTER(setShowMarkerNearPoint, m_showMarkerNearPoint, bool)
MD_GRAPH_SETTER(setLineWidth, m_lineWidth, qreal)
MD_GRAPH_SETTER(setDrawBullets, m_drawBullets, bool)
MD_GRAPH_SETTER(setHighlightBullet, m_highlightBullet, bool)
MD_GRAPH_SETTER(setDrawBottomMarker, m_drawBottomMarker, bool)
MD_GRAPH_SETTER(setDrawAxesX, m_drawAxesX, bool)
MD_GRAPH_SETTER(setDrawAxesY, m_drawAxesY, bool)
MD_GRAPH_SETTER(setDrawGridX, m_drawGridX, bool)
MD_GRAPH_SETTER(setDrawGridY, m_drawGridY, bool)
MD_GRAPH_SETTER(setDrawInfo, m_drawInfo, bool)
MD_GRAPH_SETTER(setInfo, m_info, const QString &)
MD_GRAPH_SETTER(setFillGraph, m_fillGraph, bool)
MD_GRAPH_SETTER(setUseMinValue, m_useMinValue, bool)
MD_GRAPH_SETTER(setMinValue, m_minValue, double)
MD_GRAPH_SETTER(setIsRevert, m_isRevert, bool)
MD_GRAPH_SETTER(setDrawLegend, m_drawLegend, bool)

#undef MD_GRAPH_SETTER

void MDGraphView::settingsChanged()
{
    // A new generation makes the next cachedLayout call recompute, since these settings can move,
    // add or drop labels and rectangles.
    ++m_generation;
    update();
}

void MDGraphView::formatterChanged()
{
    // No repaint here: setFormatter in the base class repaints after calling this.
    ++m_generation;
}

void MDGraphView::changeEvent(QEvent *event)
{
    // Font and style changes alter text sizes; each of these three events bumps the generation, so
    // the layout is rebuilt on the next paint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange)
        ++m_generation;
    MDChartView::changeEvent(event);
}

void MDGraphView::reloadData()
{
    // Everything from the last answer is dropped first, so without a source the graph comes out
    // empty.
    m_series.clear();
    m_values.clear();
    m_legendTitles.clear();
    m_pointCount = 0;
    ++m_generation;
    if (!m_dataSource) {
        clearHover();
        return;
    }

    // A negative graph count is treated as none.
    const int graphs = qMax(0, m_dataSource->numberOfGraphsInGraphView(this));
    m_series = m_dataSource->seriesForGraphView(this);
    int longest = 0;
    for (int g = 0; g < graphs; ++g) {
        m_values.append(m_dataSource->graphViewValuesForGraph(this, g));
        // The longest value list matters only when no labels are given.
        longest = qMax(longest, int(m_values.last().size()));
        if (m_drawLegend)
            m_legendTitles.append(m_dataSource->graphViewLegendTitleForGraph(this, g));
    }
    // The labels decide how many points there are; values beyond them have no place.
    m_pointCount = m_series.isEmpty() ? longest : int(m_series.size());
    // With 3 labels and lists of 5 values there are 3 points. With no labels and lists of 4 and 6
    // values there are 6 points and 6 empty labels.
    while (m_series.size() < m_pointCount)
        m_series.append(QString()); // values without labels get empty ones

    // A hover beyond the new point or graph count is dropped; otherwise its marker text is fetched
    // again.
    if (m_hoverElement >= m_pointCount || m_hoverGraph >= graphs)
        clearHover();
    else if (m_hoverElement >= 0)
        askMarkerTitle(); // the hovered point may show something else now
}

MDGraphLayout MDGraphView::layoutForRect(const QRectF &rect) const
{
    // The widget is passed as the paint device for its font metrics, and the cached layout comes
    // back as a copy.
    return cachedLayout(rect, const_cast<MDGraphView *>(this));
}

const MDGraphLayout &MDGraphView::cachedLayout(const QRectF &rect, QPaintDevice *device) const
{
    // Logical DPI and device pixel ratio are folded into one number: 96 dpi at ratio 2 gives
    // 96002, so a change in either one invalidates the cache.
    const qreal dpi = device->logicalDpiY() * 1000.0 + device->devicePixelRatioF();
    // The layout is recomputed only when the generation, the rectangle or that number differs.
    // Otherwise paints and hover tests share one layout.
    if (m_layoutCacheGeneration != m_generation || m_layoutCacheRect != rect || m_layoutCacheDpi != dpi) {
        m_layoutCache = computeLayout(rect, device);
        m_layoutCacheRect = rect;
        m_layoutCacheDpi = dpi;
        m_layoutCacheGeneration = m_generation;
    }
    return m_layoutCache;
}

MDGraphLayout MDGraphView::computeLayout(const QRectF &rect, QPaintDevice *device) const
{
    MDGraphLayout layout;
    layout.bounds = rect;
    layout.revert = m_isRevert;
    layout.pointCount = m_pointCount;

    const QFont font = labelFont();
    const QFontMetricsF metrics(font, device);
    const qreal lineHeight = std::ceil(metrics.height());
    // Insets are 8 on the left and top, 12 on the right and 6 at the bottom.
    QRectF area = rect.adjusted(kMargin, kMargin, -kMargin - 4, -kMargin + 2);

    // Each step below takes room from area, so this order decides the placement: legend, then
    // info, then point label band, then plot.
    if (m_drawLegend && !m_values.isEmpty())
        layOutLegend(layout, area, metrics, lineHeight);

    if (m_drawInfo && !m_info.isEmpty()) {
        QFont infoFont = font;
        infoFont.setBold(true);
        const qreal infoHeight = std::ceil(QFontMetricsF(infoFont, device).height());
        layout.infoRect = QRectF(area.left(), area.top(), area.width(), infoHeight);
        area.setTop(area.top() + infoHeight + 4);
    }

    if (m_drawAxesX && m_pointCount > 0) {
        // The band is one line high at the bottom of what is left. Its left edge is moved later,
        // once the width of the value labels is known.
        layout.xLabelBand = QRectF(area.left(), area.bottom() - lineHeight, area.width(), lineHeight);
        // The lowest value label is centred on the plot's bottom edge; the point labels start
        // below its lower half.
        area.setBottom(area.bottom() - lineHeight - qMax(kLabelGap, std::ceil(lineHeight / 2) + 2));
    }
    // Room for half a bullet and the line at the plot's edges.
    const qreal edge = m_drawBullets || m_highlightBullet ? bulletRadius() + 2 : m_lineWidth;
    area.adjust(0, edge, 0, 0);

    // The axis must be chosen before the value labels, whose width sets plotRect. The point labels
    // need plotRect for their x positions.
    const double step = chooseAxis(layout, area, lineHeight);
    layOutValueLabels(layout, area, metrics, lineHeight, step);
    if (m_drawAxesX && m_pointCount > 0)
        layOutPointLabels(layout, metrics, lineHeight);
    return layout;
}

// Legend rows on top: swatch and title per line, wrapping when the row is full; the plot area
// starts below them.
void MDGraphView::layOutLegend(MDGraphLayout &layout, QRectF &area, const QFontMetricsF &metrics, qreal lineHeight) const
{
    // Swatches are 60% of a line's height but at least 8 pixels: a 15-pixel line gives 9.
    const qreal swatch = qMax<qreal>(8, std::floor(lineHeight * 0.6));
    qreal x = area.left();
    qreal y = area.top();
    for (int g = 0; g < m_values.size(); ++g) {
        MDGraphLegendItem item;
        item.text = m_legendTitles.value(g);
        item.color = seriesColor(g);
        const qreal textWidth = std::ceil(metrics.horizontalAdvance(item.text));
        const qreal width = swatch + 5 + textWidth;
        // Wraps before an item that would pass the right edge. The first item of a row never
        // wraps; when too wide, its text rectangle is clipped to the row.
        if (x > area.left() && x + width > area.right()) {
            x = area.left();
            y += lineHeight + 4;
        }
        item.swatch = QRectF(x, y + (lineHeight - swatch) / 2, swatch, swatch);
        item.textRect = QRectF(x + swatch + 5, y, qMin(textWidth, area.right() - x - swatch - 5), lineHeight);
        layout.legendItems.append(item);
        // Items in a row are 16 pixels apart.
        x += width + 16;
    }
    // The plot starts 8 pixels under the last legend row.
    area.setTop(y + lineHeight + 8);
}

// The value axis over every line's range: its ends in the layout, the step between value labels
// answered.
double MDGraphView::chooseAxis(MDGraphLayout &layout, const QRectF &area, qreal lineHeight) const
{
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    // The step is kept whole only while every finite value, and the fixed minimum if one is used,
    // is whole.
    bool wholeNumbers = !m_useMinValue || isWhole(m_minValue);
    for (const QList<double> &values : m_values) {
        // Values beyond the point count are left out, since they have no place on the x axis.
        const int count = qMin(int(values.size()), m_pointCount);
        for (int i = 0; i < count; ++i) {
            const double v = values.at(i);
            if (!std::isfinite(v))
                continue;
            low = qMin(low, v);
            high = qMax(high, v);
            wholeNumbers = wholeNumbers && isWhole(v);
        }
    }
    // With no finite value at all, the axis is built from the fixed minimum, or from zero.
    if (!std::isfinite(low)) {
        low = m_useMinValue ? m_minValue : 0;
        high = low;
    }
    // The fixed minimum is where the axis starts, unless a value lies below it (refunds make
    // negative revenue): then the axis reaches down to it so no line leaves the plot.
    if (m_useMinValue)
        low = qMin(low, m_minValue);
    // A flat range is padded. All values 50 without a fixed minimum give 45 to 55. All values 0
    // give 0 to 1, because zero is not lowered.
    if (high <= low) {
        const double pad = qMax(1.0, std::fabs(low) * 0.1);
        high = low + pad;
        if (!m_useMinValue && low != 0)
            low -= pad;
    }
    // About one label per 2.2 lines of height, and at least 2: a 200-pixel area with 15-pixel
    // lines gives 6.
    const int steps = qMax(2, int(area.height() / (lineHeight * 2.2)));
    const double step = MDGraphLayout::niceStep(high - low, steps, wholeNumbers);
    // Without a fixed minimum both ends are rounded out to multiples of the step, so values 3 to
    // 47 with step 10 give 0 to 50. With a fixed minimum the axis starts exactly at the low value.
    layout.axisMin = m_useMinValue ? low : std::floor(low / step) * step;
    // The tiny subtraction keeps a high value that is already a multiple, such as 50 with step 10,
    // from being pushed up a step by rounding noise.
    layout.axisMax = std::ceil(high / step - 1e-9) * step;
    if (layout.axisMax <= layout.axisMin)
        layout.axisMax = layout.axisMin + step;
    return step;
}

// The value labels, the axis start then every multiple of the step: their width fixes the
// plot's left edge, and so the plot rectangle.
void MDGraphView::layOutValueLabels(MDGraphLayout &layout, QRectF area, const QFontMetricsF &metrics, qreal lineHeight,
                                    double step) const
{
    QList<double> ticks;
    ticks.append(layout.axisMin);
    // The axis start comes first even when it is not a multiple of the step; multiples above it
    // follow up to the end. Start 3, step 10 and end 50 give 3, 10, 20, 30, 40, 50.
    for (double k = std::floor(layout.axisMin / step) + 1; k * step <= layout.axisMax + step * 1e-9; k += 1) {
        const double v = k * step;
        // A multiple equal to the start is skipped. Values within noise of zero become exactly
        // zero, so the label shows plain zero.
        if (v - layout.axisMin > step * 1e-6)
            ticks.append(std::fabs(v) < step * 1e-9 ? 0.0 : v);
        // The list stops growing after about 200 ticks.
        if (ticks.size() > 200)
            break;
    }
    QStringList tickTexts;
    qreal tickWidth = 0;
    for (double v : ticks) {
        tickTexts.append(formatValue(v));
        tickWidth = qMax(tickWidth, std::ceil(metrics.horizontalAdvance(tickTexts.last())));
    }
    // The widest label plus the gap comes off the left, so every value label is right-aligned
    // against the plot.
    if (m_drawAxesY)
        area.setLeft(area.left() + tickWidth + kLabelGap);
    layout.plotRect = area;
    if (layout.xLabelBand.isValid()) {
        // The point label band reaches back under the value labels, so labels near the first point
        // have room on their left.
        layout.xLabelBand.setLeft(m_drawAxesY ? area.left() - tickWidth - kLabelGap : area.left());
    }
    if (!m_drawAxesY)
        return;
    QList<QRectF> rects;
    for (double v : ticks) {
        // Each label is centred on its tick's height, which needs plotRect set just above.
        const qreal y = layout.yForValue(v);
        rects.append(QRectF(area.left() - kLabelGap - tickWidth, y - lineHeight / 2, tickWidth, lineHeight));
    }
    // Value labels keep a gap of 2 pixels. The axis start, being first in the list, is always
    // kept.
    for (int i : MDGraphLayout::thinnedIndexes(rects, 2)) {
        MDChartLabel label;
        label.rect = rects.at(i);
        label.text = tickTexts.at(i);
        label.value = ticks.at(i);
        layout.yLabels.append(label);
    }
}

// The point labels under the plot: one stride for all keeps them evenly spread (the widest label
// sets it), then those that would overlap are thinned out.
void MDGraphView::layOutPointLabels(MDGraphLayout &layout, const QFontMetricsF &metrics, qreal lineHeight) const
{
    const QRectF &rect = layout.bounds;
    const QRectF &area = layout.plotRect;
    // Measuring a thousand labels costs more than drawing the graph, so the width comes from a
    // spread sample and the longest texts; thinning below measures what it keeps.
    qreal widest = 0;
    // At most about 150 evenly spread labels are sampled: with 1000 points the step is 6, so every
    // sixth label is measured.
    const int sampleStep = qMax(1, m_pointCount / 150);
    int longest = 0;
    for (int i = 0; i < m_pointCount; ++i)
        longest = qMax(longest, int(m_series.value(i).size()));
    int longestMeasured = 0;
    for (int i = 0; i < m_pointCount; ++i) {
        const QString &text = m_series.at(i);
        // Up to 24 of the labels with the most characters are measured as well, so a long text is
        // not missed by the sample.
        const bool isLongest = text.size() == longest && longestMeasured < 24;
        if (i % sampleStep == 0 || isLongest) {
            widest = qMax(widest, metrics.horizontalAdvance(text));
            longestMeasured += isLongest ? 1 : 0;
        }
    }
    // 5% more, rounded up, leaves room for unmeasured labels that are slightly wider.
    widest = std::ceil(widest * 1.05);
    const qreal spacing = m_pointCount > 1 ? area.width() / (m_pointCount - 1) : area.width();
    // 100 points over 495 pixels give a spacing of 5. A widest label of 40 then needs
    // ceil(48/5)=10, so every tenth point gets a label. With zero spacing only the first point
    // gets one.
    const int stride = spacing > 0 ? qMax(1, int(std::ceil((widest + kThinningGap) / spacing))) : m_pointCount;
    QList<QRectF> rects;
    QList<int> indexes;
    for (int i = 0; i < m_pointCount; i += stride) {
        const QString text = m_series.value(i);
        const qreal width = std::ceil(metrics.horizontalAdvance(text));
        QRectF r(layout.xForIndex(i) - width / 2, layout.xLabelBand.top(), width, lineHeight);
        // Labels are kept 2 pixels inside the bounds; the outermost ones are shifted inward rather
        // than cut.
        if (r.right() > rect.right() - 2)
            r.moveRight(rect.right() - 2);
        if (r.left() < rect.left() + 2)
            r.moveLeft(rect.left() + 2);
        rects.append(r);
        indexes.append(i);
    }
    // Shifted edge labels may now crowd their neighbours. Thinning drops any label that comes
    // within 8 pixels of the one kept before it.
    for (int k : MDGraphLayout::thinnedIndexes(rects, kThinningGap)) {
        MDChartLabel label;
        label.rect = rects.at(k);
        label.index = indexes.at(k);
        label.text = m_series.value(label.index);
        layout.xLabels.append(label);
    }
}

qreal MDGraphView::bulletRadius() const
{
    // At least 2.5 pixels, otherwise 1.6 times the line width.
    return qMax<qreal>(2.5, m_lineWidth * 1.6);
}

void MDGraphView::paintChart(QPainter &painter, const QRectF &rect)
{
    QPaintDevice *device = painter.device();
    // This is the same cache that hover testing reads when the rect and the device match the
    // widget.
    const MDGraphLayout &layout = cachedLayout(rect, device);
    painter.save();
    painter.setFont(labelFont());

    // Grid under everything, on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor grid = gridColorFromPalette();
    if (m_drawGridY) {
        for (const MDChartLabel &label : layout.yLabels)
            drawHorizontalLine(painter, layout.yForValue(label.value), layout.plotRect.left(), layout.plotRect.right(), 1, grid);
    }
    if (m_drawGridX) {
        for (const MDChartLabel &label : layout.xLabels)
            drawVerticalLine(painter, layout.xForIndex(label.index), layout.plotRect.top(), layout.plotRect.bottom(), 1, grid);
    }

    // Lines go over the grid and under the axes and labels. The hover is painted last so it stays
    // on top.
    paintLines(painter, layout);
    paintAxes(painter, layout);

    if (layout.infoRect.isValid()) {
        QFont infoFont = labelFont();
        infoFont.setBold(true);
        painter.setFont(infoFont);
        painter.setPen(textColorFromPalette());
        const QString text = QFontMetricsF(infoFont, device).elidedText(m_info, Qt::ElideRight, layout.infoRect.width());
        painter.drawText(layout.infoRect, Qt::AlignLeft | Qt::AlignVCenter, text);
        painter.setFont(labelFont());
    }

    for (const MDGraphLegendItem &item : layout.legendItems) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(item.color);
        painter.drawRoundedRect(item.swatch, 2, 2);
        painter.setPen(textColorFromPalette());
        // The +1 keeps a text that exactly fills its rectangle from being elided when the width is
        // truncated to int.
        const QString text = painter.fontMetrics().elidedText(item.text, Qt::ElideRight, int(item.textRect.width()) + 1);
        painter.drawText(item.textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    paintHover(painter, layout, rect);
    // Restoring undoes the font, pen, brush and render hints set here.
    painter.restore();
}

void MDGraphView::paintLines(QPainter &painter, const MDGraphLayout &layout) const
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int g = 0; g < m_values.size(); ++g) {
        const QList<double> &values = m_values.at(g);
        // Each line is drawn only up to the point count.
        const int count = qMin(int(values.size()), m_pointCount);
        if (count == 0)
            continue;
        const QColor color = seriesColor(g);

        // Runs of finite values; a missing value breaks the line.
        QList<QPolygonF> runs(1);
        for (int i = 0; i < count; ++i) {
            const double v = values.at(i);
            if (!std::isfinite(v)) {
                if (!runs.last().isEmpty())
                    runs.append(QPolygonF());
                continue;
            }
            runs.last().append(layout.pointFor(i, v));
        }

        for (const QPolygonF &run : runs) {
            if (run.isEmpty())
                continue;
            if (m_fillGraph && run.size() > 1) {
                // The fill is the run closed down to the plot's bottom edge, fading from 45%
                // opacity at the top to 12% at the bottom.
                QPolygonF area = run;
                area.append(QPointF(run.last().x(), layout.plotRect.bottom()));
                area.append(QPointF(run.first().x(), layout.plotRect.bottom()));
                QLinearGradient gradient(layout.plotRect.topLeft(), layout.plotRect.bottomLeft());
                QColor top = color;
                top.setAlphaF(0.45f);
                QColor bottom = color;
                bottom.setAlphaF(0.12f);
                gradient.setColorAt(0, top);
                gradient.setColorAt(1, bottom);
                painter.setPen(Qt::NoPen);
                painter.setBrush(gradient);
                // The line covers the fill's only slanted edge, so it needs no anti-aliasing,
                // which costs several times more on long series.
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.drawPolygon(area);
                painter.setRenderHint(QPainter::Antialiasing, true);
            }
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(color, m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            if (run.size() == 1) {
                // A lone value between gaps shows as a single dot drawn with the round pen.
                painter.drawPoint(run.first());
            } else {
                // Short pieces: the anti-aliased stroker slows down sharply with the length of
                // one polyline, and round caps join the pieces invisibly.
                constexpr int kPiece = 8;
                // Pieces share their end points: 20 points give pieces 0–8, 8–16 and 16–19.
                for (int start = 0; start + 1 < run.size(); start += kPiece)
                    painter.drawPolyline(run.constData() + start, qMin(kPiece + 1, int(run.size()) - start));
            }
        }

        if (m_drawBullets) {
            const qreal r = bulletRadius();
            // A ring in the background colour separates each bullet from the line it sits on.
            painter.setPen(QPen(backgroundColorFromPalette(), qMax<qreal>(1, m_lineWidth * 0.7)));
            painter.setBrush(color);
            for (const QPolygonF &run : runs)
                for (const QPointF &p : run)
                    painter.drawEllipse(p, r, r);
        }
    }
}

void MDGraphView::paintAxes(QPainter &painter, const MDGraphLayout &layout) const
{
    const QRectF plot = layout.plotRect;
    QColor axis = textColorFromPalette();
    axis.setAlphaF(0.45f);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The axes run along the plot's bottom and left edges, one pixel wide, in the text colour at
    // 45% opacity.
    if (m_drawAxesX)
        drawHorizontalLine(painter, plot.bottom(), plot.left(), plot.right(), 1, axis);
    if (m_drawAxesY)
        drawVerticalLine(painter, plot.left(), plot.top(), plot.bottom(), 1, axis);

    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(secondaryTextColorFromPalette());
    for (const MDChartLabel &label : layout.yLabels)
        painter.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter, label.text);
    for (const MDChartLabel &label : layout.xLabels)
        painter.drawText(label.rect, Qt::AlignCenter, label.text);
}

void MDGraphView::paintHover(QPainter &painter, const MDGraphLayout &layout, const QRectF &rect) const
{
    // When nothing is hovered, or the hover is past this layout's points, nothing is painted.
    if (m_hoverElement < 0 || m_hoverElement >= layout.pointCount)
        return;
    const qreal dpr = painter.device()->devicePixelRatioF();
    const qreal x = layout.xForIndex(m_hoverElement);
    const QList<double> values = m_values.value(m_hoverGraph);
    // Without a value at the hovered point, the marker is anchored at the plot's vertical centre.
    const bool hasValue = m_hoverElement < values.size() && std::isfinite(values.at(m_hoverElement));
    const QPointF point = hasValue ? layout.pointFor(m_hoverElement, values.at(m_hoverElement))
                                   : QPointF(x, layout.plotRect.center().y());

    if (markerEnabled() || m_highlightBullet) {
        // A guide from the hovered point down to the axis.
        QColor guide = textColorFromPalette();
        guide.setAlphaF(0.25f);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(guide, 1, Qt::DashLine));
        // The 1-pixel dashed guide is snapped so it covers whole device pixels.
        const qreal cx = crisp(x, 1, dpr);
        painter.drawLine(QPointF(cx, layout.plotRect.top()), QPointF(cx, layout.plotRect.bottom()));
    }

    if (m_highlightBullet && hasValue) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const qreal r = bulletRadius() + 1.5;
        painter.setPen(QPen(backgroundColorFromPalette(), 2));
        painter.setBrush(seriesColor(m_hoverGraph));
        painter.drawEllipse(point, r, r);
    }

    if (m_drawBottomMarker && m_drawAxesX && layout.xLabelBand.isValid()) {
        const QString label = m_series.value(m_hoverElement);
        if (!label.isEmpty()) {
            // A copy of the marker is restyled as a flat rectangle, so the shared marker keeps its
            // own type and shadow.
            MDMarker bottom = *marker();
            bottom.setType(MDMarker::Rectangle);
            bottom.setShadow(false);
            const QFontMetricsF metrics(labelFont(), painter.device());
            const qreal width = std::ceil(metrics.horizontalAdvance(label)) + 10;
            // The box covers the point label band with one pixel to spare above and below, and is
            // moved back inside the rect at the edges.
            QRectF box(x - width / 2, layout.xLabelBand.top() - 1, width, layout.xLabelBand.height() + 2);
            if (box.right() > rect.right())
                box.moveRight(rect.right());
            if (box.left() < rect.left())
                box.moveLeft(rect.left());
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(bottom.backgroundColor());
            painter.drawRoundedRect(box, 2, 2);
            painter.setPen(bottom.textColor());
            painter.setFont(labelFont());
            painter.drawText(box, Qt::AlignCenter, label);
        }
    }

    if (markerEnabled() && !m_markerText.isEmpty()) {
        QPointF anchor = point;
        if (!m_showMarkerNearPoint) {
            // Follows the pointer; the hover position is kept relative to the widget's size.
            anchor = QPointF(rect.left() + m_hoverPos.x() * rect.width(),
                             rect.top() + m_hoverPos.y() * rect.height());
            // Raised 8 pixels so the marker sits above the pointer.
            anchor.ry() -= 8;
        }
        // The marker is painted within the rect, kept 2 pixels from each side.
        marker()->paint(painter, m_markerText, labelFont(), anchor, rect.adjusted(2, 2, -2, -2));
    }
}

void MDGraphView::hoverAt(const QPointF &pos)
{
    // Uses the widget's own rect, so it shares the cache filled by on-screen painting.
    const MDGraphLayout &layout = cachedLayout(QRectF(rect()), this);
    // A 12-pixel margin around the plot still counts as inside, so the first and last points can
    // be reached at the edges.
    const QRectF area = layout.plotRect.adjusted(-12, -12, 12, 12);
    if (layout.pointCount <= 0 || !area.contains(pos)) {
        // Repaints only when a hover had been shown.
        if (m_hoverElement >= 0) {
            clearHover();
            update();
        }
        return;
    }
    const int element = layout.indexForX(pos.x());
    // Of several lines, the one whose point is closest to the pointer.
    int graph = -1;
    qreal best = std::numeric_limits<qreal>::max();
    for (int g = 0; g < m_values.size(); ++g) {
        const QList<double> &values = m_values.at(g);
        // A line without a finite value at that point cannot be picked.
        if (element >= values.size() || !std::isfinite(values.at(element)))
            continue;
        const qreal distance = std::fabs(layout.yForValue(values.at(element)) - pos.y());
        if (distance < best) {
            best = distance;
            graph = g;
        }
    }
    // When no line has a value there, the first line is used if there is one, so the guide still
    // shows.
    if (graph < 0)
        graph = m_values.isEmpty() ? -1 : 0;
    // Stored as a fraction of the widget's size, so paintHover can place the marker in a rectangle
    // of another size.
    m_hoverPos = QPointF(width() > 0 ? pos.x() / width() : 0, height() > 0 ? pos.y() / height() : 0);
    // The data source is asked only when the point or the line changes. A pointer moving within
    // one point only repaints.
    if (element != m_hoverElement || graph != m_hoverGraph) {
        m_hoverElement = element;
        m_hoverGraph = graph;
        askMarkerTitle();
    }
    update();
}

void MDGraphView::askMarkerTitle()
{
    m_markerText.clear();
    // The text stays empty unless the marker is enabled and both a point and a line are hovered.
    if (markerEnabled() && m_dataSource && m_hoverElement >= 0 && m_hoverGraph >= 0)
        m_markerText = m_dataSource->graphViewMarkerTitleForGraph(this, m_hoverGraph, m_hoverElement);
}

void MDGraphView::clearHover()
{
    m_hoverElement = -1;
    m_hoverGraph = -1;
    m_markerText.clear();
}

void MDGraphView::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position());
    MDChartView::mouseMoveEvent(event);
}
