#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// The hover box of a chart: a few lines of text in a box pointing at what the pointer is over.
// One per view; the controllers style it once when the view is loaded.
class MDMarker
{
public:
    enum Type {
        Rectangle = 0,        // square corners
        RoundedRectangle = 1, // rounded corners
        Callout = 2,          // rounded corners with a small pointer towards the anchor
    };

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    Type type() const { return m_type; }
    void setType(Type type) { m_type = type; }
    bool shadow() const { return m_shadow; }
    void setShadow(bool shadow) { m_shadow = shadow; }

    // Where the box goes for the text: above the anchor when it fits, else below, kept inside
    // bounds. Without an anchor pointer (types 0 and 1) the box sits closer to the anchor.
    QRectF boxRect(const QString &text, const QFont &font, const QPointF &anchor,
                   const QRectF &bounds) const;
    // Draws the marker and returns the box it took.
    QRectF paint(QPainter &painter, const QString &text, const QFont &font, const QPointF &anchor,
                 const QRectF &bounds) const;

    // The lines shown: the title split at line breaks, without trailing empty lines.
    static QStringList linesOf(const QString &text);

private:
    QSizeF boxSize(const QStringList &lines, const QFont &font) const;

    QColor m_backgroundColor = QColor(0, 0, 0, 204);
    QColor m_borderColor = QColor(0, 0, 0, 204);
    QColor m_textColor = Qt::white;
    Type m_type = Callout;
    bool m_shadow = true;
};
