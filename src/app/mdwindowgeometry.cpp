/*
 * Keeps window frames within the screens' available areas. fit picks the area a frame overlaps
 * most, cuts the size to it and moves the frame inside. fitToScreens applies this to a live window
 * and gives the decoration back when it sets the inner size. availableAreas puts the primary
 * screen first, which fit and areaFor use as the fallback.
 */
#include "mdwindowgeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

// The shared pixel area is computed in 64 bits, because width times height can pass the int range;
// rectangles that do not meet give 0.
qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect MDWindowGeometry::fit(const QRect &wanted, const QList<QRect> &areas)
{
    if (areas.isEmpty() || !wanted.isValid())
        return wanted;
    // The strict comparison keeps the first of equal overlaps, so ties go to the earlier screen;
    // best stays -1 when the frame touches no area.
    int best = -1;
    qint64 bestOverlap = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const qint64 shared = overlap(wanted, areas.at(i));
        if (shared > bestOverlap) {
            bestOverlap = shared;
            best = i;
        }
    }
    const bool offScreen = best < 0;
    const QRect area = areas.at(offScreen ? 0 : best);
    QRect frame(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    if (offScreen) {
        frame.moveCenter(area.center());
        return frame;
    }
    // Moved inside, the top-left corner last: the title bar and menus stay in reach.
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    // For example, a 400×300 frame at (1800, 100) on a 1920×1080 area at the origin has its right
    // edge 2199 pulled to 1919, so it ends at (1520, 100).
    return frame;
}

QSize MDWindowGeometry::firstSize(const QSize &preferred, const QRect &area, double share)
{
    if (area.isEmpty())
        return preferred;
    // Each side is scaled separately and kept at least 1. With share 0.9, a 1920×1080 area gives
    // room for 1728×972, so a preferred 1600×1200 becomes 1600×972.
    const QSize room(qMax(1, int(area.width() * share)), qMax(1, int(area.height() * share)));
    return preferred.boundedTo(room);
}

QList<QRect> MDWindowGeometry::availableAreas()
{
    QList<QRect> areas;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        areas.append(primary->availableGeometry());
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas.append(screen->availableGeometry());
    }
    return areas;
}

QRect MDWindowGeometry::areaFor(const QWidget *window)
{
    const QList<QRect> areas = availableAreas();
    if (areas.isEmpty())
        return QRect();
    // A null window gives an empty frame, which overlaps nothing, so the first area (the primary)
    // is returned.
    const QRect frame = window ? window->frameGeometry() : QRect();
    QRect best = areas.first();
    qint64 bestOverlap = 0;
    for (const QRect &area : areas) {
        const qint64 shared = overlap(frame, area);
        if (shared > bestOverlap) {
            bestOverlap = shared;
            best = area;
        }
    }
    return best;
}

void MDWindowGeometry::fitToScreens(QWidget *window)
{
    if (!window)
        return;
    const QList<QRect> areas = availableAreas();
    if (areas.isEmpty())
        return;
    // The frame with its decoration, once the window system has said how large that is (for
    // some only after the first show, which is why windows fit again then).
    window->winId();
    const QRect frame = window->frameGeometry();
    const QSize decoration = frame.size() - window->size();
    const QRect fitted = fit(frame, areas);
    const QSize inner = (fitted.size() - decoration).expandedTo(QSize(1, 1));
    // The minimum is lowered first; otherwise resize could not go below a minimum larger than the
    // fitted size.
    window->setMinimumSize(window->minimumSize().boundedTo(inner));
    if (inner != window->size())
        window->resize(inner);
    if (fitted.topLeft() != frame.topLeft())
        window->move(fitted.topLeft());
}
