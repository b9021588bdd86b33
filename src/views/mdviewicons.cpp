/*
 * Draws the named view icons with QPainter on a 24-unit grid and wraps them as QIcons through
 * MDVectorIconEngine. The engine's callback from icon() picks a palette colour for the icon mode
 * and calls paint(). paint() saves the painter, maps the grid onto the target rect, sets a
 * round-capped pen with no brush, and hands off by name to one draw function. The draw functions
 * rely on that pen and empty brush on entry and may change either, since paint() restores the
 * painter afterwards. A name that matches no branch draws nothing.
 */
#include "mdviewicons.h"
#include "mdvectoriconengine.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace {

// exists() answers from this list, so it has to hold the same names that paint() branches on.
const QStringList &iconNames()
{
    static const QStringList names{QStringLiteral("Dashboard"), QStringLiteral("Earth"),   QStringLiteral("Money"),
                                   QStringLiteral("Compare"),   QStringLiteral("Application"),
                                   QStringLiteral("Reviews"),   QStringLiteral("Ranks"),   QStringLiteral("Trolley"),
                                   QStringLiteral("Filter"),    QStringLiteral("Graphs"),  QStringLiteral("Details"),
                                   QStringLiteral("Sales"),     QStringLiteral("Subscriptions")};
    return names;
}

// Every shape is drawn on a 24 × 24 grid with a 1.8 unit stroke.
constexpr qreal kGrid = 24.0;
constexpr qreal kStroke = 1.8;

void drawDashboard(QPainter &p)
{
    // A gauge: an open arc with a needle.
    const QRectF dial(3, 4.5, 18, 18);
    // QPainter angles are in sixteenths of a degree, counted counterclockwise from three o'clock:
    // the arc starts at −30° and sweeps 240°, which leaves the bottom 120° open.
    p.drawArc(dial, -30 * 16, 240 * 16);
    const QPointF centre = dial.center();
    // The needle points up and to the right at 45°, 5.2·√2 ≈ 7.35 units long.
    p.drawLine(centre, QPointF(centre.x() + 5.2, centre.y() - 5.2));
    // A brush in the pen's colour fills the hub; it is then cleared again for the ticks.
    p.setBrush(p.pen().color());
    p.drawEllipse(centre, 1.9, 1.9);
    p.setBrush(Qt::NoBrush);
    // Ticks at 150°, 90° and 30° run from radius 6.6 out to the dial's radius of 9; the sine is
    // subtracted because screen y grows downward.
    for (int angle : {150, 90, 30}) {
        const qreal r = angle * M_PI / 180.0;
        const QPointF out(centre.x() + 9 * std::cos(r), centre.y() - 9 * std::sin(r));
        const QPointF in(centre.x() + 6.6 * std::cos(r), centre.y() - 6.6 * std::sin(r));
        p.drawLine(in, out);
    }
}

void drawEarth(QPainter &p)
{
    const QPointF c(12, 12);
    const qreal r = 9;
    p.drawEllipse(c, r, r);
    // The narrow ellipse, 3.8 wide and as tall as the globe, is the meridian.
    p.drawEllipse(c, 3.8, r);
    p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
    for (qreal dy : {-4.6, 4.6}) {
        // Each parallel at ±4.6 spans its chord of the circle less 0.3: √(81 − 21.16) ≈ 7.74, so
        // half ≈ 7.44.
        const qreal half = std::sqrt(r * r - dy * dy) - 0.3;
        p.drawLine(QPointF(c.x() - half, c.y() + dy), QPointF(c.x() + half, c.y() + dy));
    }
}

void drawMoney(QPainter &p)
{
    p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
    p.drawEllipse(QPointF(12, 12), 2.9, 2.9);
    // The note's outline is drawn first; then, with a filling brush and no pen, the two side dots
    // are drawn as solid discs without a stroke.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(6.2, 12), 1.1, 1.1);
    p.drawEllipse(QPointF(17.8, 12), 1.1, 1.1);
}

void drawCompare(QPainter &p)
{
    // A pie chart with one slice pulled out.
    const QRectF pie(2.5, 4.5, 17, 17);
    QPainterPath rest;
    rest.moveTo(pie.center());
    // From the centre, 270° counterclockwise starting at twelve o'clock, so the upper-right
    // quarter is left empty.
    rest.arcTo(pie, 90, 270);
    rest.closeSubpath();
    p.drawPath(rest);
    QPainterPath slice;
    // The missing 0–90° quarter is cut from a copy of the pie shifted 2.2 right and 2.2 up, and is
    // drawn filled.
    const QRectF moved = pie.translated(2.2, -2.2);
    slice.moveTo(moved.center());
    slice.arcTo(moved, 0, 90);
    slice.closeSubpath();
    p.setBrush(p.pen().color());
    p.drawPath(slice);
}

void drawApplication(QPainter &p)
{
    p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 4.5, 4.5);
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    // A 2 × 2 grid of filled 3.5-unit tiles at 7.6 and 12.9, with a 1.8-unit gap between them.
    for (qreal x : {7.6, 12.9})
        for (qreal y : {7.6, 12.9})
            p.drawRoundedRect(QRectF(x, y, 3.5, 3.5), 1, 1);
}

void drawReviews(QPainter &p)
{
    // A speech bubble holding a star.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2.5, 3.5, 19, 14), 3.5, 3.5);
    const QPainterPath tail = MDVectorIconEngine::polyline({{7, 16.5}, {6.5, 21.5}, {12, 17.2}});
    // Uniting the bubble with the tail and simplifying the result gives one outline, so the stroke
    // draws no edge where the two overlap.
    p.drawPath(bubble.united(tail).simplified());
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawPath(MDVectorIconEngine::starPath(QPointF(12, 10.6), 4.6, 2.0));
}

void drawRanks(QPainter &p)
{
    // A podium, the winner's block in the middle.
    const QPainterPath podium = MDVectorIconEngine::polygon({{2.5, 20.5}, {2.5, 13}, {8.5, 13}, {8.5, 8}, {15.5, 8},
                                                             {15.5, 15}, {21.5, 15}, {21.5, 20.5}});
    p.drawPath(podium);
    p.drawLine(QPointF(8.5, 13), QPointF(8.5, 20.5));
    p.drawLine(QPointF(15.5, 15), QPointF(15.5, 20.5));
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    // The star's centre sits at y 3.9 with an outer radius of 2.6, so its top point is at 1.3,
    // still inside the grid and above the middle block at 8.
    p.drawPath(MDVectorIconEngine::starPath(QPointF(12, 3.9), 2.6, 1.1));
}

void drawTrolley(QPainter &p)
{
    // The handle and the base line form one polyline; the basket is a separate path that hangs
    // between them.
    const QPainterPath cart = MDVectorIconEngine::polyline({{1.8, 4}, {4.6, 4}, {7.2, 15.2}, {18.6, 15.2}});
    p.drawPath(cart);
    const QPainterPath basket = MDVectorIconEngine::polyline({{5.4, 7.2}, {21.2, 7.2}, {19.4, 12.6}, {6.6, 12.6}});
    p.drawPath(basket);
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8.8, 19.2), 1.8, 1.8);
    p.drawEllipse(QPointF(17.2, 19.2), 1.8, 1.8);
}

void drawFilter(QPainter &p)
{
    const QPainterPath funnel = MDVectorIconEngine::polygon({{3.5, 4.5}, {20.5, 4.5}, {14, 12.2}, {14, 19.5},
                                                             {10, 17.2}, {10, 12.2}});
    p.drawPath(funnel);
}

void drawGraphs(QPainter &p)
{
    const QPainterPath axes = MDVectorIconEngine::polyline({{3.5, 3.5}, {3.5, 20.5}, {20.5, 20.5}});
    p.drawPath(axes);
    const QPainterPath line = MDVectorIconEngine::polyline({{6.5, 16}, {10.5, 11}, {14, 14}, {20, 6.5}});
    p.drawPath(line);
}

void drawDetails(QPainter &p)
{
    // save and restore around each dot bring the stroking pen back for the next row's line.
    for (qreal y : {6.0, 12.0, 18.0}) {
        p.drawLine(QPointF(8.5, y), QPointF(20.5, y));
        p.save();
        p.setBrush(p.pen().color());
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(4.6, y), 1.4, 1.4);
        p.restore();
    }
}

void drawSales(QPainter &p)
{
    // Rising bars, for the empty state.
    p.drawRoundedRect(QRectF(3.5, 13, 4, 7.5), 1, 1);
    // All three bars end at y 20.5, and their tops step up from 13 to 8.5 to 3.5.
    p.drawRoundedRect(QRectF(10, 8.5, 4, 12), 1, 1);
    p.drawRoundedRect(QRectF(16.5, 3.5, 4, 17), 1, 1);
}

void drawSubscriptions(QPainter &p)
{
    // Two arrows chasing each other round a circle: something that renews.
    const QRectF circle(4, 4, 16, 16);
    // The two arcs cover 20°–160° and 200°–340°, leaving gaps around the right and left ends,
    // where the heads sit.
    p.drawArc(circle, 20 * 16, 140 * 16);
    p.drawArc(circle, 200 * 16, 140 * 16);
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    for (const qreal angle : {20.0, 200.0}) {
        const qreal r = angle * M_PI / 180.0;
        // Each head's tip sits on the circle of radius 8 at the start angle of its arc.
        const QPointF tip(12 + 8 * std::cos(r), 12 - 8 * std::sin(r));
        // The head points along the arc, clockwise.
        const QPointF along(std::sin(r), std::cos(r));
        const QPointF across(std::cos(r), -std::sin(r));
        QPainterPath head;
        head.moveTo(tip + along * 3.2);
        head.lineTo(tip + across * 2.6);
        head.lineTo(tip - across * 2.6);
        head.closeSubpath();
        p.drawPath(head);
    }
}

// The accent colour, the highlighted-text colour in a selected row, the disabled text colour.
QColor colorFor(QIcon::Mode mode)
{
    // The palette is read on each call, so an icon follows the palette that applies when it is
    // painted.
    const QPalette palette = QApplication::palette();
    switch (mode) {
    case QIcon::Selected:
        return palette.color(QPalette::HighlightedText);
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::Text);
    default:
        // Normal and Active modes both use the Highlight colour.
        return palette.color(QPalette::Highlight);
    }
}

} // namespace

QIcon MDViewIcons::icon(const QString &name)
{
    // The callback captures nothing; every paint looks up the mode's colour and then draws by
    // name.
    return QIcon(new MDVectorIconEngine(QStringLiteral("MDViewIconEngine"), name,
                                        [](QPainter &painter, const QString &name, const QRectF &rect, QIcon::Mode mode) {
                                            paint(painter, name, rect, colorFor(mode));
                                        }));
}

bool MDViewIcons::exists(const QString &name)
{
    return iconNames().contains(name);
}

void MDViewIcons::paint(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color)
{
    // An empty or inverted rect returns before the painter is saved, so nothing is left to
    // restore.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // mapGrid's result is not needed here, because the check above already rules out an empty
    // rect.
    MDVectorIconEngine::mapGrid(painter, rect, kGrid);
    // The stroke is given in grid units and scales with the rect: in a 48-pixel square the scale
    // is 2, so the line is 3.6 pixels wide.
    QPen pen(color, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    // A name matching no branch still reaches the restore below, so save and restore stay paired.
    if (name == QLatin1String("Dashboard"))
        drawDashboard(painter);
    else if (name == QLatin1String("Earth"))
        drawEarth(painter);
    else if (name == QLatin1String("Money"))
        drawMoney(painter);
    else if (name == QLatin1String("Compare"))
        drawCompare(painter);
    else if (name == QLatin1String("Application"))
        drawApplication(painter);
    else if (name == QLatin1String("Reviews"))
        drawReviews(painter);
    else if (name == QLatin1String("Ranks"))
        drawRanks(painter);
    else if (name == QLatin1String("Trolley"))
        drawTrolley(painter);
    else if (name == QLatin1String("Filter"))
        drawFilter(painter);
    else if (name == QLatin1String("Graphs"))
        drawGraphs(painter);
    else if (name == QLatin1String("Details"))
        drawDetails(painter);
    else if (name == QLatin1String("Sales"))
        drawSales(painter);
    else if (name == QLatin1String("Subscriptions"))
        drawSubscriptions(painter);
    painter.restore();
}
