#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Keeps windows on the screens there are: a first size or a restored frame that would not fit
// the screen a window opens on (a smaller screen, a higher scale, a monitor that is gone)
// would put its menus and edges out of reach.
class MDWindowGeometry
{
public:
    // The frame for a window that wants the frame given, on screens with these available areas
    // (the first is the primary screen). The window opens on the screen it overlaps most; a
    // frame that lies off every screen is centred on the primary one. The size is cut to the
    // area and the frame moved inside it.
    static QRect fit(const QRect &wanted, const QList<QRect> &areas);
    // The preferred size cut to a share of the area, for a first start.
    static QSize firstSize(const QSize &preferred, const QRect &area, double share = 0.9);
    // The available areas of the screens, the primary one first.
    static QList<QRect> availableAreas();
    // The available area of the screen the window lies most on (or the primary screen).
    static QRect areaFor(const QWidget *window);

    // Fits a top-level window that is about to show (or shows) to the screens: its minimum size
    // too, so that it can be made as small as the screen.
    static void fitToScreens(QWidget *window);

private:
    MDWindowGeometry() = delete;
};
