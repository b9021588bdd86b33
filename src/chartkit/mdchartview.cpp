/*
 * The shared base of the chart widgets. A subclass supplies reloadData and paintChart, and this
 * class sends both on-screen painting and off-screen image rendering through paintChart with a
 * logical rectangle. draw is the refresh path: it reloads, then schedules a repaint. setFormatter
 * and leaveEvent tell subclasses of the change through formatterChanged and clearHover before
 * repainting. Colours derived from the palette follow the style, and the snapping helpers put
 * axis-parallel lines on whole device pixels.
 */
#include "mdchartview.h"

#include <QPaintEvent>
#include <QPainter>

#include <array>
#include <cmath>

MDChartView::MDChartView(QWidget *parent)
    : QWidget(parent)
{
    // Mouse tracking delivers move events with no button held, which subclasses need for hover
    // markers.
    setMouseTracking(true);
    // Opaque painting is allowed because paintEvent fills the whole rect with the base colour
    // before the chart is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MDChartView::setFormatter(MDChartFormatter formatter)
{
    m_formatter = std::move(formatter);
    // Subclasses hear of the new format before the repaint, so anything built from the old texts
    // can be invalidated first.
    formatterChanged();
    update();
}

QString MDChartView::formatValue(double value) const
{
    // An empty std::function falls back to the default format: whole numbers with grouping, other
    // values with two decimals.
    return m_formatter ? m_formatter(value) : mdDefaultChartFormat(value);
}

void MDChartView::draw()
{
    reloadData();
    update();
}

QImage MDChartView::renderToImage(const QSize &size, qreal devicePixelRatio)
{
    // A ratio of zero or less is treated as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The image is sized in device pixels, rounded up so a fractional edge is kept: 100x50 at
    // ratio 1.5 gives 150x75.
    QImage image(QSize(qCeil(size.width() * ratio), qCeil(size.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Same text sizes as on screen, so the image shows the widget's layout.
    image.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
    // The image starts filled with the base colour, as paintEvent fills the widget, so no
    // transparent pixels are left under the chart.
    image.fill(backgroundColorFromPalette());
    QPainter painter(&image);
    paintChart(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Painting is ended before the image is returned.
    painter.end();
    return image;
}

QColor MDChartView::seriesColor(int index)
{
    // Mid-tone hues that keep their contrast on white and on a dark grey.
    static const std::array<QColor, 10> colors = {
        QColor(0x2f, 0x7e, 0xd8), QColor(0xf2, 0x8e, 0x2b), QColor(0x3f, 0xa3, 0x4d),
        QColor(0xe1, 0x57, 0x59), QColor(0x8e, 0x6b, 0xc9), QColor(0x1f, 0xa8, 0xa8),
        QColor(0xd4, 0xa0, 0x17), QColor(0xd3, 0x6b, 0xa8), QColor(0x9c, 0x75, 0x5f),
        QColor(0x7f, 0x8c, 0x99)};
    // Negative indexes map to the first colour; others wrap around the table's 10 entries, so
    // index 12 gives the third colour.
    if (index < 0)
        index = 0;
    return colors[static_cast<size_t>(index) % colors.size()];
}

void MDChartView::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColorFromPalette());
    paintChart(painter, QRectF(rect()));
}

void MDChartView::leaveEvent(QEvent *event)
{
    clearHover();
    update();
    QWidget::leaveEvent(event);
}

QColor MDChartView::backgroundColorFromPalette() const
{
    return palette().color(QPalette::Base);
}

QColor MDChartView::textColorFromPalette() const
{
    return palette().color(QPalette::Text);
}

QColor MDChartView::secondaryTextColorFromPalette() const
{
    const QColor text = textColorFromPalette();
    const QColor base = backgroundColorFromPalette();
    // Two parts text to one part background: with black text on white, each channel is (0*2+1)/3,
    // about 0.33, a dark grey.
    return QColor::fromRgbF((text.redF() * 2 + base.redF()) / 3, (text.greenF() * 2 + base.greenF()) / 3,
                            (text.blueF() * 2 + base.blueF()) / 3);
}

QColor MDChartView::gridColorFromPalette() const
{
    QColor grid = textColorFromPalette();
    // The text colour at 12% opacity, so the grid stays faint on light and dark backgrounds alike.
    grid.setAlphaF(0.12f);
    return grid;
}

QFont MDChartView::labelFont() const
{
    QFont small = font();
    // A font set in pixels reports a point size of -1 and is kept as it is. Otherwise the size
    // drops to 90%, never below 7 points: 10 pt gives 9, and 7.5 pt gives 7.
    if (small.pointSizeF() > 0)
        small.setPointSizeF(qMax(7.0, small.pointSizeF() * 0.9));
    return small;
}

qreal MDChartView::crisp(qreal coordinate, qreal penWidth, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const qreal devicePen = std::round(penWidth * ratio);
    const qreal device = coordinate * ratio;
    const bool odd = static_cast<long long>(devicePen) % 2 != 0;
    // An odd pen width in device pixels is centred on a pixel's middle; an even one is centred on
    // a pixel boundary. At ratio 2, a 1-pixel pen is 2 device pixels wide, which is even, so 10.3
    // becomes device 20.6, rounds to 21, and gives 10.5.
    const qreal snapped = odd ? std::floor(device) + 0.5 : std::round(device);
    return snapped / ratio;
}

namespace {

// A band of whole device pixels, at least one, centred on centre.
std::pair<qreal, qreal> deviceBand(qreal centre, qreal width, qreal ratio)
{
    // A width of 1 at ratio 1.5 rounds to 2 device pixels. Centre 10 then starts at
    // round(15-1)=14, so the band runs from 9.333 over 1.333 logical pixels.
    const qreal pixels = qMax<qreal>(1, std::round(width * ratio));
    const qreal start = std::round(centre * ratio - pixels / 2);
    return {start / ratio, pixels / ratio};
}

} // namespace

void MDChartView::drawHorizontalLine(QPainter &painter, qreal y, qreal left, qreal right, qreal width,
                                     const QColor &color)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const auto [top, height] = deviceBand(y, width, ratio);
    // The ends are rounded to device pixels too, so every edge of the rectangle lands exactly on a
    // pixel.
    const qreal x0 = std::round(left * ratio) / ratio;
    const qreal x1 = std::round(right * ratio) / ratio;
    painter.fillRect(QRectF(x0, top, x1 - x0, height), color);
}

void MDChartView::drawVerticalLine(QPainter &painter, qreal x, qreal top, qreal bottom, qreal width,
                                   const QColor &color)
{
    const qreal ratio = painter.device()->devicePixelRatioF();
    const auto [left, thickness] = deviceBand(x, width, ratio);
    const qreal y0 = std::round(top * ratio) / ratio;
    const qreal y1 = std::round(bottom * ratio) / ratio;
    painter.fillRect(QRectF(left, y0, thickness, y1 - y0), color);
}
