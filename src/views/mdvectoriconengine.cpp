/*
 * An icon engine that draws icons with a painter callback, at any size, instead of from a stored
 * image. paint draws straight into the given rectangle. pixmap and scaledPixmap render the icon at
 * the device pixel ratio into a transparent pixmap. The static helpers let callbacks map a square
 * grid onto the rectangle and build star, polyline and polygon paths in grid units.
 */
#include "mdvectoriconengine.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

MDVectorIconEngine::MDVectorIconEngine(const QString &key, const QString &name, Painter painter)
    : m_key(key)
    , m_name(name)
    , m_painter(std::move(painter))
{
}

void MDVectorIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    // The icon state is ignored: the callback gets only the name, the rectangle and the mode.
    m_painter(*painter, m_name, QRectF(rect), mode);
}

QPixmap MDVectorIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap MDVectorIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale)
{
    // A scale of zero or less is treated as 1.
    const qreal ratio = scale > 0 ? scale : 1.0;
    // The pixmap is sized in device pixels: 16×16 at 2.0 gives 32×32. Setting the ratio keeps the
    // painting in 16×16 logical units.
    QPixmap pixmap(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    // The fill comes before painting so that pixels the callback leaves untouched stay
    // transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    m_painter(painter, m_name, QRectF(QPointF(0, 0), QSizeF(size)), mode);
    return pixmap;
}

bool MDVectorIconEngine::mapGrid(QPainter &painter, const QRectF &rect, qreal grid)
{
    // The grid covers the largest centred square. For a 40×20 rect the side is 20, the origin
    // moves to 10 left of the centre, and a grid of 24 scales by 20/24.
    const qreal side = qMin(rect.width(), rect.height());
    // An empty rect returns false and leaves the painter untouched.
    if (side <= 0)
        return false;
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / grid, side / grid);
    return true;
}

QPainterPath MDVectorIconEngine::starPath(const QPointF &centre, qreal outer, qreal inner)
{
    QPainterPath path;
    // Ten points alternate between the outer and inner radius, 36° apart, starting straight up at
    // −90°.
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 == 0 ? outer : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QPainterPath MDVectorIconEngine::polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF &point : points) {
        // The first point starts the path; an empty list gives an empty path.
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

QPainterPath MDVectorIconEngine::polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path = polyline(points);
    path.closeSubpath();
    return path;
}
