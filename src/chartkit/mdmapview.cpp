/*
 * Draws a world map whose countries are filled by their value relative to the largest value, with
 * a colour key and a hover marker. reloadData asks the data source for every country and stores
 * the answers by the country's index in the shared world map, the same index used by the outline
 * cache, the hover state and the fill loop. Painting maps the outlines through mapTransform into
 * the given rectangle and caches them for that rectangle. Mouse moves run the inverse transform to
 * find the country under the pointer, and the marker title is asked again only when that country
 * changes.
 */
#include "mdmapview.h"

#include "mdmapviewdatasource.h"
#include "mdworldmap.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal kMargin = 10;

// Blends each RGBA channel linearly. t = 0 gives from, t = 1 gives to, and both colours are
// converted to RGB first so other colour specs blend alike.
QColor mix(const QColor &from, const QColor &to, double t)
{
    const auto lerp = [t](float a, float b) { return float(a + (b - a) * t); };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(lerp(a.redF(), b.redF()), lerp(a.greenF(), b.greenF()),
                            lerp(a.blueF(), b.blueF()), lerp(a.alphaF(), b.alphaF()));
}

} // namespace

MDMapView::MDMapView(QWidget *parent)
    : MDChartView(parent)
{
    // Called before anything reads MDWorldMap::shared(), which every other method here depends on.
    MDWorldMap::initResources();
    setMinimumSize(200, 100);
}

void MDMapView::setDataSource(MDMapViewDataSource *dataSource)
{
    m_dataSource = dataSource;
}

void MDMapView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void MDMapView::setMaxColor(const QColor &color)
{
    m_maxColor = color;
    update();
}

void MDMapView::setZeroColor(const QColor &color)
{
    m_zeroColor = color;
    update();
}

void MDMapView::setHighlightColor(const QColor &color)
{
    m_highlightColor = color;
    update();
}

void MDMapView::setShowMarker(bool show)
{
    m_showMarker = show;
    updateMarker();
    update();
}

void MDMapView::setShowMarkerForZeroValue(bool show)
{
    m_showMarkerForZeroValue = show;
    updateMarker();
    update();
}

QStringList MDMapView::countryCodes() const
{
    QStringList codes;
    for (const MDWorldMap::Country &country : MDWorldMap::shared().countries())
        codes.append(country.code);
    return codes;
}

double MDMapView::valueForCountry(const QString &code) const
{
    const int index = MDWorldMap::shared().indexOf(code);
    // QList::value yields 0 for an index past the end, so a country asked before the first reload
    // also reads 0.
    return index >= 0 ? m_values.value(index) : 0.0;
}

QColor MDMapView::colorForValue(double value) const
{
    // The negated comparisons also send NaN, negative values and an all-zero map to the zero
    // colour. For example, value 50 under a largest value of 200 gives a share of 0.25, so t =
    // 0.12 + 0.22 = 0.34 of the way toward the max colour.
    if (!(value > 0) || !(m_maxValue > 0))
        return m_zeroColor;
    // Any sale at all stands apart from none: the scale starts a little above the zero colour.
    const double share = qBound(0.0, value / m_maxValue, 1.0);
    return mix(m_zeroColor, m_maxColor, 0.12 + 0.88 * share);
}

void MDMapView::reloadData()
{
    const QList<MDWorldMap::Country> &countries = MDWorldMap::shared().countries();
    // Rebuilt at the map's size on every reload, so indexes stay aligned with the countries even
    // without a data source.
    m_values = QList<double>(countries.size(), 0.0);
    m_maxValue = 0;
    if (m_dataSource) {
        for (int i = 0; i < countries.size(); ++i) {
            const double value = m_dataSource->mapViewValueForCountry(this, countries.at(i).code);
            // Non-finite answers count as zero. Because m_maxValue starts at 0, a map holding only
            // zero or negative values keeps it at 0, which turns off shading and the scale.
            m_values[i] = std::isfinite(value) ? value : 0.0;
            m_maxValue = qMax(m_maxValue, m_values.at(i));
        }
    }
    // Values may have changed under a hovered country, so the marker's text and visibility are
    // worked out again.
    updateMarker();
}

QTransform MDMapView::mapTransform(const QRectF &rect) const
{
    const QRectF bounds = MDWorldMap::shared().bounds();
    const QRectF area = rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (bounds.isEmpty() || area.isEmpty())
        return QTransform();
    // Fits the whole map into the margin-inset area without distortion. For example, 360 by 180
    // map units in a 780 by 380 area gives min(2.17, 2.11) = 2.11, and the offset then centres the
    // map horizontally.
    const qreal scale = qMin(area.width() / bounds.width(), area.height() / bounds.height());
    const QPointF offset(area.center().x() - bounds.center().x() * scale,
                         area.center().y() - bounds.center().y() * scale);
    return QTransform(scale, 0, 0, scale, offset.x(), offset.y());
}

const QList<QPainterPath> &MDMapView::pathsForRect(const QRectF &rect) const
{
    const QList<MDWorldMap::Country> &countries = MDWorldMap::shared().countries();
    // Rebuilt when the rectangle changes, as when painting into an image of another size, or when
    // the country count no longer matches.
    if (m_pathCacheRect != rect || m_pathCache.size() != countries.size()) {
        const QTransform transform = mapTransform(rect);
        m_pathCache.clear();
        m_pathCache.reserve(countries.size());
        for (const MDWorldMap::Country &country : countries)
            m_pathCache.append(transform.map(country.path));
        m_pathCacheRect = rect;
    }
    return m_pathCache;
}

QPainterPath MDMapView::countryPath(const QString &code, const QRectF &rect) const
{
    const int index = MDWorldMap::shared().indexOf(code);
    return index >= 0 ? pathsForRect(rect).at(index) : QPainterPath();
}

QColor MDMapView::effectiveBackground() const
{
    return m_backgroundColor.isValid() ? m_backgroundColor : backgroundColorFromPalette();
}

void MDMapView::paintChart(QPainter &painter, const QRectF &rect)
{
    painter.save();
    const QColor background = effectiveBackground();
    painter.fillRect(rect, background);

    const QList<QPainterPath> &paths = pathsForRect(rect);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Borders in the background colour read as thin gaps between neighbours.
    painter.setPen(QPen(background, 0.6));
    for (int i = 0; i < paths.size(); ++i) {
        // Skipped here and drawn after the loop.
        if (i == m_hoverCountry)
            continue;
        painter.setBrush(colorForValue(m_values.value(i)));
        painter.drawPath(paths.at(i));
    }
    // The hovered country last, so its border is not covered by a neighbour's.
    if (m_hoverCountry >= 0 && m_hoverCountry < paths.size()) {
        painter.setBrush(m_highlightColor);
        painter.drawPath(paths.at(m_hoverCountry));
    }

    paintScale(painter, rect);

    if (isMarkerShown()) {
        // Goes through the transform for this rect, so the marker stays on the same spot of the
        // map at any output size. It sits 6 px above the hovered point, and the inset keeps the
        // box 2 px inside the edges.
        const QPointF anchor = mapTransform(rect).map(m_hoverMapPoint) - QPointF(0, 6);
        marker()->paint(painter, m_markerText, labelFont(), anchor, rect.adjusted(2, 2, -2, -2));
    }
    painter.restore();
}

void MDMapView::paintScale(QPainter &painter, const QRectF &rect) const
{
    if (!(m_maxValue > 0))
        return;
    // A small colour key in the empty south-west ocean: no sales to the largest figure.
    const QFont font = labelFont();
    const QFontMetricsF metrics(font, painter.device());
    const QRectF area = mapTransform(rect).mapRect(MDWorldMap::shared().bounds());
    // The key takes 18% of the drawn map's width, capped at 140 px. A 600 px wide map gives 108
    // px, and anything under 40 px is left out.
    const qreal barWidth = qMin<qreal>(140, area.width() * 0.18);
    if (barWidth < 40)
        return;
    const qreal lineHeight = std::ceil(metrics.height());
    // Anchored to the map's drawn lower-left corner rather than the widget's, leaving room below
    // the 8 px bar for one line of text.
    const QRectF bar(area.left() + 4, area.bottom() - lineHeight - 12, barWidth, 8);

    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    // A vanishingly small positive value starts the ramp at the lowest non-zero shade (t near
    // 0.12). The plain zero colour gets its own swatch, separated from the ramp by a 4 px gap.
    gradient.setColorAt(0, colorForValue(m_maxValue * 1e-9));
    gradient.setColorAt(1, m_maxColor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_zeroColor);
    const QRectF zeroSwatch(bar.left(), bar.top(), 8, 8);
    painter.drawRect(zeroSwatch);
    const QRectF ramp = bar.adjusted(12, 0, 0, 0);
    painter.setBrush(gradient);
    painter.drawRect(ramp);

    const QColor background = effectiveBackground();
    // Dark text on a light background and light text on a dark one.
    const QColor text = background.lightnessF() > 0.5 ? QColor(60, 60, 60) : QColor(220, 220, 220);
    painter.setPen(text);
    painter.setFont(font);
    const QString zero = formatValue(0);
    const QString max = formatValue(m_maxValue);
    painter.drawText(QRectF(zeroSwatch.left(), bar.bottom() + 3, barWidth, lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, zero);
    const qreal maxWidth = std::ceil(metrics.horizontalAdvance(max));
    painter.drawText(QRectF(ramp.right() - maxWidth, bar.bottom() + 3, maxWidth, lineHeight),
                     Qt::AlignRight | Qt::AlignVCenter, max);
}

int MDMapView::countryAt(const QPointF &mapPoint, qreal unitsPerPixel) const
{
    const QList<MDWorldMap::Country> &countries = MDWorldMap::shared().countries();
    for (int i = 0; i < countries.size(); ++i) {
        const MDWorldMap::Country &country = countries.at(i);
        // The cheap bounds test runs before the path test. The first country whose outline
        // contains the point wins.
        if (country.bounds.contains(mapPoint) && country.path.contains(mapPoint))
            return i;
    }
    // Micro-states are smaller than the pointer: take the smallest one within a few pixels.
    const qreal reach = 4 * unitsPerPixel;
    int best = -1;
    qreal bestSize = 6 * unitsPerPixel;
    for (int i = 0; i < countries.size(); ++i) {
        const QRectF bounds = countries.at(i).bounds;
        const qreal size = qMax(bounds.width(), bounds.height());
        if (size < bestSize && bounds.adjusted(-reach, -reach, reach, reach).contains(mapPoint)) {
            best = i;
            bestSize = size;
        }
    }
    return best;
}

void MDMapView::hoverAt(const QPointF &pos)
{
    const QTransform transform = mapTransform(QRectF(rect()));
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    // The x scale gives units per pixel. A degenerate transform hovers nothing.
    const int country = invertible ? countryAt(inverse.map(pos), transform.m11() > 0 ? 1 / transform.m11() : 1) : -1;
    // Off every country the last map point is kept, but the hovered country becomes -1, so the
    // marker is hidden anyway.
    if (country >= 0)
        m_hoverMapPoint = inverse.map(pos);
    // Asking the data source only on a change of country keeps pointer movement inside one country
    // from calling it again.
    if (country != m_hoverCountry) {
        m_hoverCountry = country;
        updateMarker();
    }
    update();
}

void MDMapView::updateMarker()
{
    m_markerText.clear();
    // The text is cleared first, so each early return leaves no marker.
    if (!m_showMarker || m_hoverCountry < 0 || !m_dataSource)
        return;
    // A country without sales says nothing unless the controller wants it to.
    if (m_values.value(m_hoverCountry) == 0 && !m_showMarkerForZeroValue)
        return;
    const QList<MDWorldMap::Country> &countries = MDWorldMap::shared().countries();
    m_markerText = m_dataSource->mapViewMarkerTitleForCountry(this, countries.at(m_hoverCountry).code);
}

QString MDMapView::hoveredCountry() const
{
    const QList<MDWorldMap::Country> &countries = MDWorldMap::shared().countries();
    return m_hoverCountry >= 0 && m_hoverCountry < countries.size() ? countries.at(m_hoverCountry).code : QString();
}

bool MDMapView::isMarkerShown() const
{
    // Values are checked again because a reload can set the hovered country's value to zero.
    return m_showMarker && m_hoverCountry >= 0 && !m_markerText.isEmpty()
           && (m_values.value(m_hoverCountry) != 0 || m_showMarkerForZeroValue);
}

void MDMapView::clearHover()
{
    m_hoverCountry = -1;
    m_markerText.clear();
}

void MDMapView::mouseMoveEvent(QMouseEvent *event)
{
    // Hover state is updated before the base class handles the event.
    hoverAt(event->position());
    MDChartView::mouseMoveEvent(event);
}
