/*
 * Draws a pie whose slices share out the positive values fetched from the data source, with an
 * optional legend and a hover marker. reloadData asks the data source for every slice's value,
 * title and legend title, and caches them with their percentages and the positive total; painting
 * and hover handling then work only from that cache. computeLayout places the pie and the legend
 * rows for a given rectangle, and both painting and hit testing call it so that they agree.
 * Hovering records the slice under the pointer and asks for its marker title, which paintChart
 * draws last, over slices and legend.
 */
#include "mdpiechartview.h"

#include "mdpiechartviewdatasource.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

// Inset from every edge of the given rectangle before the pie and legend are placed.
constexpr qreal kMargin = 12;
// The pie's diameter is reduced by twice this so a pulled-out slice stays inside the pie area, and
// hit testing widens the radius by the same amount.
constexpr qreal kPullOut = 6; // how far the hovered slice leaves the pie
// A 10-pixel swatch plus 8 pixels of gap; every legend text starts this far right of its row's
// origin.
constexpr qreal kSwatchRoom = 18; // the colour swatch and its gap before a legend's text

} // namespace

MDPieChartView::MDPieChartView(QWidget *parent)
    : MDChartView(parent)
{
    setMinimumSize(160, 120);
}

void MDPieChartView::setDataSource(MDPieChartViewDataSource *dataSource)
{
    // Only stores the pointer; nothing is fetched until reloadData runs.
    m_dataSource = dataSource;
}

void MDPieChartView::setDrawLegend(bool draw)
{
    m_drawLegend = draw;
    update();
}

void MDPieChartView::setShowMarker(bool show)
{
    m_showMarker = show;
    // Refetches or clears the marker text, since askMarkerTitle only asks while the marker is
    // shown.
    askMarkerTitle();
    update();
}

QList<double> MDPieChartView::percentagesOf(const QList<double> &values)
{
    // Non-finite values count as zero in the sum, while negative values are kept, so they lower
    // the sum and get negative percentages. Example: values 30, 10 and NaN sum to 40, giving 75,
    // 25 and 0.
    double sum = 0;
    for (double v : values)
        sum += std::isfinite(v) ? v : 0.0;
    QList<double> percentages;
    percentages.reserve(values.size());
    for (double v : values)
        percentages.append(sum != 0 && std::isfinite(v) ? v / sum * 100.0 : 0.0);
    return percentages;
}

void MDPieChartView::reloadData()
{
    m_values.clear();
    m_titles.clear();
    m_legendTitles.clear();
    m_drawnTotal = 0;
    if (m_dataSource) {
        // A negative count from the data source is treated as no slices.
        const int count = qMax(0, m_dataSource->numberOfCharts(this));
        for (int k = 0; k < count; ++k) {
            const double value = m_dataSource->chartViewValueForSlice(this, k);
            // Non-finite values are stored as 0 so later sums and angles stay finite.
            m_values.append(std::isfinite(value) ? value : 0.0);
            m_titles.append(m_dataSource->chartViewTitleForSlice(this, k));
            // Only positive values add to the drawn total, so zero and negative slices take no
            // room in the pie.
            m_drawnTotal += qMax(0.0, m_values.last());
        }
    }
    m_percentages = percentagesOf(m_values);
    // Legend titles are asked only after all percentages are known, because each question is
    // handed the slice's share of the full sum.
    if (m_dataSource) {
        for (int k = 0; k < m_values.size(); ++k)
            m_legendTitles.append(m_dataSource->chartViewLegendTitleForSlice(this, k, m_values.at(k), m_percentages.at(k)));
    }
    // A hovered slice that no longer exists is dropped; otherwise its marker text is refetched for
    // the new values.
    if (m_hoverSlice >= m_values.size())
        clearHover();
    else
        askMarkerTitle();
}

qreal MDPieChartView::startAngleOfSlice(int slice) const
{
    // Without a positive total every slice starts at 0.
    if (!(m_drawnTotal > 0))
        return 0;
    double before = 0;
    // Sums the positive values before the slice; indices past the end add nothing. Example: values
    // 30, -5 and 10 with total 40 put slice 2 at 30 / 40 * 360 = 270 degrees.
    for (int k = 0; k < slice && k < m_values.size(); ++k)
        before += qMax(0.0, m_values.at(k));
    return before / m_drawnTotal * 360.0;
}

qreal MDPieChartView::spanOfSlice(int slice) const
{
    if (!(m_drawnTotal > 0) || slice < 0 || slice >= m_values.size())
        return 0;
    // Out-of-range slices and non-positive values both give span 0.
    return qMax(0.0, m_values.at(slice)) / m_drawnTotal * 360.0;
}

MDPieChartView::Layout MDPieChartView::layoutForRect(const QRectF &rect) const
{
    // The widget itself is the paint device for measuring text; the const_cast only supplies that
    // device and computeLayout does not change the view.
    return computeLayout(rect, const_cast<MDPieChartView *>(this));
}

MDPieChartView::Layout MDPieChartView::computeLayout(const QRectF &rect, QPaintDevice *device) const
{
    Layout layout;
    const QRectF area = rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QFont bold = labelFont();
    bold.setBold(true);
    const QFontMetricsF titleMetrics(bold, device);
    const QFontMetricsF detailMetrics(labelFont(), device);
    // One line height, rounded up, serves both the bold title and the plain figures.
    const qreal lineHeight = std::ceil(qMax(titleMetrics.height(), detailMetrics.height()));
    // A one-line row adds 6 pixels to the line height; a two-line row stacks both lines with 8
    // pixels to spare, its text starting 3 below the row top.
    const qreal oneLineRow = lineHeight + 6;
    const qreal twoLineRow = 2 * lineHeight + 8;

    // The widest row with title and figures side by side, and with the figures under the title.
    qreal oneLineWidth = 0;
    qreal twoLineWidth = 0;
    // Without slices no legend is laid out even when drawing it is enabled.
    const bool legend = m_drawLegend && !m_values.isEmpty();
    if (legend) {
        for (int k = 0; k < m_values.size(); ++k) {
            const qreal title = std::ceil(titleMetrics.horizontalAdvance(m_titles.value(k)));
            const qreal detail = std::ceil(detailMetrics.horizontalAdvance(m_legendTitles.value(k)));
            // 8 pixels separate title and figures when they share a line.
            oneLineWidth = qMax(oneLineWidth, kSwatchRoom + title + 8 + detail);
            twoLineWidth = qMax(twoLineWidth, kSwatchRoom + qMax(title, detail));
        }
    }

    // Legend beside the pie when the view is wide, under it when it is tall. The figures go
    // under their title rather than being cut when a row is wider than the room.
    QRectF pieArea = area;
    QPointF legendOrigin;
    qreal legendWidth = 0;
    bool twoLines = false;
    // Switches to two-line rows as soon as the widest one-line row exceeds room, then clamps the
    // width to room; wider texts are elided later.
    const auto fitWidth = [&](qreal room) {
        twoLines = oneLineWidth > room;
        legendWidth = qMin(twoLines ? twoLineWidth : oneLineWidth, room);
    };
    // Side layout needs the area at least 1.3 times as wide as tall; the legend may take up to 55%
    // of the width, with 24 pixels between pie and legend. Example: a 400 by 200 area allows a
    // 220-pixel legend.
    if (legend && area.width() >= area.height() * 1.3) {
        fitWidth(area.width() * 0.55);
        const qreal legendHeight = (twoLines ? twoLineRow : oneLineRow) * m_values.size();
        pieArea.setRight(area.right() - legendWidth - 24);
        // The legend is centred vertically; when it is taller than the area it starts at the top
        // and the row loop drops what does not fit.
        legendOrigin = QPointF(pieArea.right() + 24, area.center().y() - qMin(legendHeight, area.height()) / 2);
    } else if (legend) {
        fitWidth(area.width());
        const qreal legendHeight = (twoLines ? twoLineRow : oneLineRow) * m_values.size();
        // Under the pie the legend gets at most 45% of the height, 12 pixels below the pie,
        // centred horizontally.
        const qreal height = qMin(legendHeight, area.height() * 0.45);
        pieArea.setBottom(area.bottom() - height - 12);
        legendOrigin = QPointF(area.center().x() - legendWidth / 2, pieArea.bottom() + 12);
    }
    // The pie is the largest centred square in its area, less room for the pull-out on each side,
    // and never negative.
    const qreal diameter = qMax<qreal>(0, qMin(pieArea.width(), pieArea.height()) - 2 * kPullOut);
    layout.pieRect = QRectF(pieArea.center().x() - diameter / 2, pieArea.center().y() - diameter / 2, diameter, diameter);

    if (legend) {
        const qreal rowHeight = twoLines ? twoLineRow : oneLineRow;
        for (int k = 0; k < m_values.size(); ++k) {
            const qreal y = legendOrigin.y() + k * rowHeight;
            // One pixel of slack lets a row ending just past the bottom still be shown.
            if (y + rowHeight > area.bottom() + 1)
                break; // rows that do not fit are left out rather than drawn over the pie
            LegendRow row;
            row.slice = k;
            const qreal textLeft = legendOrigin.x() + kSwatchRoom;
            const qreal textRight = legendOrigin.x() + legendWidth;
            const qreal titleWidth = std::ceil(titleMetrics.horizontalAdvance(m_titles.value(k)));
            if (twoLines) {
                // The 10-pixel swatch is centred on the title line in two-line rows, and on the
                // whole row otherwise.
                row.swatch = QRectF(legendOrigin.x(), y + 3 + (lineHeight - 10) / 2, 10, 10);
                row.titleRect = QRectF(textLeft, y + 3, qMin(titleWidth, textRight - textLeft), lineHeight);
                row.detailRect = QRectF(textLeft, y + 3 + lineHeight, qMax<qreal>(0, textRight - textLeft), lineHeight);
            } else {
                row.swatch = QRectF(legendOrigin.x(), y + (rowHeight - 10) / 2, 10, 10);
                row.titleRect = QRectF(textLeft, y, qMin(titleWidth, textRight - textLeft), rowHeight);
                // Figures start 8 pixels after the possibly clamped title and take whatever width
                // remains, never negative.
                row.detailRect = QRectF(row.titleRect.right() + 8, y,
                                        qMax<qreal>(0, textRight - row.titleRect.right() - 8), rowHeight);
            }
            row.title = titleMetrics.elidedText(m_titles.value(k), Qt::ElideRight, row.titleRect.width());
            row.detail = detailMetrics.elidedText(m_legendTitles.value(k), Qt::ElideRight, row.detailRect.width());
            layout.legendRows.append(row);
        }
    }
    return layout;
}

void MDPieChartView::paintChart(QPainter &painter, const QRectF &rect)
{
    // Text is measured on the painter's device, so layout matches the resolution being painted.
    const Layout layout = computeLayout(rect, painter.device());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF pie = layout.pieRect;
    const QColor background = backgroundColorFromPalette();

    if (!(m_drawnTotal > 0)) {
        // Nothing to share out: an empty ring says so without inventing slices.
        painter.setPen(QPen(gridColorFromPalette(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pie.adjusted(1, 1, -1, -1));
    }

    for (int k = 0; k < m_values.size(); ++k) {
        const qreal span = spanOfSlice(k);
        // Non-positive slices are skipped so they neither draw nor cover neighbours.
        if (span <= 0)
            continue;
        const qreal start = startAngleOfSlice(k);
        QRectF sliceRect = pie;
        QColor color = seriesColor(k);
        if (k == m_hoverSlice) {
            // Turns the slice's middle, measured clockwise from twelve o'clock, into a maths angle
            // from three o'clock; y is negated because screen y grows downwards. Example: a slice
            // from 0 to 90 has middle 45, giving 45 degrees, so it moves right and up.
            const qreal middle = (90.0 - (start + span / 2)) * std::numbers::pi / 180.0;
            sliceRect.translate(std::cos(middle) * kPullOut, -std::sin(middle) * kPullOut);
            color = color.lighter(112);
        }
        QPainterPath path;
        // A slice spanning the whole circle, allowing for rounding, is drawn as a full ellipse
        // rather than an arc from the centre.
        if (span >= 359.999) {
            path.addEllipse(sliceRect);
        } else {
            path.moveTo(sliceRect.center());
            // Qt counts angles counter-clockwise from three o'clock.
            path.arcTo(sliceRect, 90.0 - start, -span);
            path.closeSubpath();
        }
        // A thin outline in the background colour separates neighbouring slices.
        painter.setPen(QPen(background, 1.5));
        painter.setBrush(color);
        painter.drawPath(path);
    }

    QFont bold = labelFont();
    bold.setBold(true);
    for (const LegendRow &row : layout.legendRows) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(seriesColor(row.slice));
        painter.drawRoundedRect(row.swatch, 2, 2);
        painter.setFont(bold);
        painter.setPen(textColorFromPalette());
        painter.drawText(row.titleRect, Qt::AlignLeft | Qt::AlignVCenter, row.title);
        painter.setFont(labelFont());
        painter.setPen(secondaryTextColorFromPalette());
        painter.drawText(row.detailRect, Qt::AlignLeft | Qt::AlignVCenter, row.detail);
    }

    // Drawn last so it lies over slices and legend; nothing appears when the data source returned
    // an empty marker title.
    if (m_showMarker && m_hoverSlice >= 0 && !m_markerText.isEmpty()) {
        // m_hoverPos holds fractions of the widget size, scaled back into rect here; the anchor
        // sits 8 pixels above the pointer.
        const QPointF anchor(rect.left() + m_hoverPos.x() * rect.width(),
                             rect.top() + m_hoverPos.y() * rect.height() - 8);
        // The marker is kept 2 pixels inside the chart rectangle.
        marker()->paint(painter, m_markerText, labelFont(), anchor, rect.adjusted(2, 2, -2, -2));
    }
    painter.restore();
}

int MDPieChartView::sliceAt(const QPointF &pos, const QRectF &pieRect) const
{
    // Nothing can be hit without a positive total or with an empty pie.
    if (!(m_drawnTotal > 0) || pieRect.isEmpty())
        return -1;
    const QPointF d = pos - pieRect.center();
    // The hit radius includes the pull-out so the shifted hovered slice stays hoverable near its
    // outer edge.
    const qreal radius = pieRect.width() / 2 + kPullOut;
    if (d.x() * d.x() + d.y() * d.y() > radius * radius)
        return -1;
    // Clockwise from twelve o'clock, as the slices run.
    qreal angle = std::atan2(d.x(), -d.y()) * 180.0 / std::numbers::pi;
    // atan2 returns -180 to 180; negative angles wrap into 0 to 360 to match slice angles.
    // Example: a point straight left of centre gives -90, that is 270.
    if (angle < 0)
        angle += 360.0;
    for (int k = 0; k < m_values.size(); ++k) {
        const qreal start = startAngleOfSlice(k);
        const qreal span = spanOfSlice(k);
        // Each slice owns its start but not its end, so a shared boundary belongs to the later
        // slice.
        if (span > 0 && angle >= start && angle < start + span)
            return k;
    }
    return -1;
}

void MDPieChartView::hoverAt(const QPointF &pos)
{
    // Hit testing lays out the widget's full rect, measured on the widget.
    const Layout layout = computeLayout(QRectF(rect()), this);
    const int slice = sliceAt(pos, layout.pieRect);
    // Stored as fractions of the widget size so paintChart can map it into its own rect; a zero
    // width or height gives 0.
    m_hoverPos = QPointF(width() > 0 ? pos.x() / width() : 0, height() > 0 ? pos.y() / height() : 0);
    // The data source is asked again only when the hovered slice changes, but the position and
    // repaint happen on every move so the marker follows the pointer.
    if (slice != m_hoverSlice) {
        m_hoverSlice = slice;
        askMarkerTitle();
    }
    update();
}

void MDPieChartView::askMarkerTitle()
{
    // Cleared first so a hidden marker, a missing data source or no hovered slice leaves no stale
    // text.
    m_markerText.clear();
    if (m_showMarker && m_dataSource && m_hoverSlice >= 0 && m_hoverSlice < m_values.size())
        m_markerText = m_dataSource->chartViewMarkerTitleForSlice(this, m_hoverSlice, m_values.at(m_hoverSlice),
                                                                   m_percentages.at(m_hoverSlice));
}

void MDPieChartView::clearHover()
{
    m_hoverSlice = -1;
    m_markerText.clear();
}

void MDPieChartView::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position());
    // The base class still receives the event after the hover state is updated.
    MDChartView::mouseMoveEvent(event);
}
