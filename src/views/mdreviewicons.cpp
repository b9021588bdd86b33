/*
 * Draws the review tables' images in code, so each stays sharp at any size. paint routes a name
 * either to a row of five stars sized to the rect, or to a shape laid out on a 24-unit grid after
 * MDVectorIconEngine::mapGrid has been applied to the painter. icon wraps paint in an
 * MDVectorIconEngine and turns QIcon::Selected mode into the highlighted-text colour. A name that
 * matches none of the shapes draws nothing.
 */
#include "mdreviewicons.h"
#include "mdvectoriconengine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace {

// The side of the square coordinate space used by drawArrow, drawUser and drawPoint; it is passed
// to mapGrid before any of them draws.
constexpr qreal kGrid = 24.0;

// Both arrows on the 24-unit grid: a filled triangle over a short stem.
void drawArrow(QPainter &p, bool up, const QColor &color)
{
    // The down arrow is the up arrow mirrored about y = 12: the tip at 3.5 goes to 20.5, the
    // shoulders at 13 go to 11, and the stem end at 20.5 goes to 3.5.
    const QPainterPath path =
        up ? MDVectorIconEngine::polygon({{12, 3.5}, {20, 13}, {15, 13}, {15, 20.5}, {9, 20.5}, {9, 13}, {4, 13}})
           : MDVectorIconEngine::polygon({{12, 20.5}, {20, 11}, {15, 11}, {15, 3.5}, {9, 3.5}, {9, 11}, {4, 11}});
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void drawUser(QPainter &p, const QColor &color)
{
    // Stroked, not filled: a head circle of radius 4 at (12, 8.5), and two cubic curves that meet
    // at (12, 13.8) to make open shoulders.
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 8.5), 4, 4);
    QPainterPath body;
    body.moveTo(4.5, 20.5);
    body.cubicTo(5, 15, 8.5, 13.8, 12, 13.8);
    body.cubicTo(15.5, 13.8, 19, 15, 19.5, 20.5);
    p.drawPath(body);
}

void drawPoint(QPainter &p, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(12, 12), 5, 5);
}

QColor starColor()
{
    return QColor(0xf5, 0xa6, 0x23);
}

// A row of five stars across rect, filled stars first.
void drawStars(QPainter &painter, int filled, const QRectF &rect, bool selected)
{
    // Each star gets a square cell whose side is the smaller of the rect's height and a fifth of
    // its width, so all five fit. For example, a 100×14 rect gives min(14, 20) = 14. An empty rect
    // draws nothing.
    const qreal side = qMin(rect.height(), rect.width() / 5.0);
    if (side <= 0)
        return;
    const QPalette palette = QGuiApplication::palette();
    const QColor on = selected ? palette.color(QPalette::HighlightedText) : starColor();
    // Unfilled stars are outlines in a faded colour: the placeholder-text colour at 55% opacity,
    // or the highlighted-text colour at 45% on a selected row.
    QColor off = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::PlaceholderText);
    off.setAlphaF(selected ? 0.45f : 0.55f);
    const qreal left = rect.left();
    // Centres the row vertically; each star sits a little below its cell's centre, at 0.52 of the
    // side.
    const qreal top = rect.center().y() - side / 2;
    for (int i = 0; i < 5; ++i) {
        const QPointF centre(left + side * (i + 0.5), top + side * 0.52);
        const QPainterPath star = MDVectorIconEngine::starPath(centre, side * 0.46, side * 0.19);
        // Counts filled stars from the left: 5 or more fills all of them, 0 or less fills none.
        if (i < filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(on);
        } else {
            // The outline width grows with the star but is at least one pixel: a side of 14 gives
            // 1.0 and a side of 28 gives 2.0.
            painter.setPen(QPen(off, qMax<qreal>(1.0, side / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawPath(star);
    }
}

} // namespace

QIcon MDReviewIcons::icon(const QString &name)
{
    // The engine keeps the name and calls this lambda each time it renders; only Selected mode
    // changes the colours.
    return QIcon(new MDVectorIconEngine(QStringLiteral("MDReviewIconEngine"), name,
                                        [](QPainter &painter, const QString &name, const QRectF &rect, QIcon::Mode mode) {
                                            paint(painter, name, rect, mode == QIcon::Selected);
                                        }));
}

int MDReviewIcons::starsOf(const QString &name)
{
    if (!name.startsWith(QLatin1String("Stars")))
        return -1;
    bool ok = false;
    // The text after "Stars" must be a number, and it is clamped: "Stars7" gives 5 and "Stars-1"
    // gives 0, while "Stars" alone or "StarsX" fail toInt and give -1.
    const int stars = name.mid(5).toInt(&ok);
    return ok ? qBound(0, stars, 5) : -1;
}

void MDReviewIcons::paint(QPainter &painter, const QString &name, const QRectF &rect, bool selected)
{
    // save and restore on every path, early returns included, keep the pen, brush, transform and
    // antialiasing from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int stars = starsOf(name);
    if (stars >= 0) {
        drawStars(painter, stars, rect, selected);
        painter.restore();
        return;
    }
    // Star rows are drawn in the rect's own coordinates, before any grid mapping. The other shapes
    // need mapGrid to succeed; when it returns false, nothing is drawn.
    if (!MDVectorIconEngine::mapGrid(painter, rect, kGrid)) {
        painter.restore();
        return;
    }
    const QPalette palette = QGuiApplication::palette();
    const QColor highlighted = palette.color(QPalette::HighlightedText);
    // On a selected row every shape uses the highlighted-text colour; otherwise the arrows use
    // fixed colours of their own, and Point and User use palette roles.
    if (name == QLatin1String("Up"))
        drawArrow(painter, true, selected ? highlighted : QColor(0x2e, 0x9d, 0x4f));
    else if (name == QLatin1String("Down"))
        drawArrow(painter, false, selected ? highlighted : QColor(0xd9, 0x3f, 0x3f));
    else if (name == QLatin1String("Point"))
        drawPoint(painter, selected ? highlighted : palette.color(QPalette::Highlight));
    else if (name == QLatin1String("User"))
        drawUser(painter, selected ? highlighted : palette.color(QPalette::PlaceholderText));
    painter.restore();
}
