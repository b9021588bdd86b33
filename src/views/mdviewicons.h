#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

// The application's icons, drawn as vector shapes at whatever size and pixel ratio they are
// shown, so they stay crisp on any screen. They take the palette's accent colour, and the
// highlighted-text colour when shown in a selected row.
//
// Names: "Dashboard", "Earth", "Money", "Compare", "Application", "Reviews", "Ranks", "Trolley",
// "Filter", "Graphs", "Details", "Sales", "Subscriptions".
class MDViewIcons
{
public:
    static QIcon icon(const QString &name);
    // Draws the named shape into rect in colour.
    static void paint(QPainter &painter, const QString &name, const QRectF &rect, const QColor &color);
    static bool exists(const QString &name);

private:
    MDViewIcons() = delete;
};
