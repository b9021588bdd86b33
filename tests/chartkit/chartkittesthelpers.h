#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

#include <cmath>
#include <numbers>
#include <cstdlib>
#include <optional>

// Colour of the image at a logical position, whatever the image's device pixel ratio.
inline QColor pixelAt(const QImage &image, const QPointF &logical)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(std::floor(logical.x() * ratio)), int(std::floor(logical.y() * ratio)));
}

inline bool sameColor(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// A point deep enough inside the path that anti-aliased borders cannot reach it: the point and
// a ring of points around it all lie inside.
inline std::optional<QPointF> interiorPoint(const QPainterPath &path, qreal clearance = 4)
{
    const QRectF bounds = path.boundingRect();
    for (qreal y = bounds.top() + clearance; y < bounds.bottom() - clearance; y += 1) {
        for (qreal x = bounds.left() + clearance; x < bounds.right() - clearance; x += 1) {
            bool inside = path.contains(QPointF(x, y));
            for (int k = 0; inside && k < 12; ++k) {
                const qreal angle = k * std::numbers::pi / 6;
                inside = path.contains(QPointF(x + clearance * std::cos(angle), y + clearance * std::sin(angle)));
            }
            if (inside)
                return QPointF(x, y);
        }
    }
    return std::nullopt;
}
