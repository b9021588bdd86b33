#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

// The images of the ranks and reviews tables, drawn as vector shapes at whatever size and pixel
// ratio they are shown: "Up" and "Down" (a rank's change), "Point" (an unread review), "User" (a
// read review), and "Stars0" … "Stars5" (a row of five stars, that many filled).
class MDReviewIcons
{
public:
    static QIcon icon(const QString &name);
    // Draws the named image into rect; selected draws in the highlighted-text colour.
    static void paint(QPainter &painter, const QString &name, const QRectF &rect, bool selected = false);
    // The filled stars of a "StarsN" name, -1 for other names.
    static int starsOf(const QString &name);

private:
    MDReviewIcons() = delete;
};
