/*
 * Draws a text box, either plain or rounded or as a callout with a pointer toward an anchor point,
 * with an optional soft shadow. paint splits the text into lines and sizes the box with boxSize.
 * boxRect then places the box above the anchor and moves it to stay within bounds. The outline,
 * with the pointer merged in, is filled and bordered, and the lines are drawn centred, one per
 * line height.
 */
#include "mdmarker.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal kPaddingX = 8;
constexpr qreal kPaddingY = 5;
constexpr qreal kPointer = 6; // length of the callout's pointer
constexpr qreal kGap = 4;     // distance between the anchor and a box without pointer

QFont boldOf(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

QStringList MDMarker::linesOf(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Trailing blank lines are dropped, so text that is empty or only newlines yields no lines,
    // and paint then draws nothing.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

QSizeF MDMarker::boxSize(const QStringList &lines, const QFont &font) const
{
    const QFontMetricsF regular(font);
    const QFontMetricsF bold(boldOf(font));
    qreal width = 0;
    for (int i = 0; i < lines.size(); ++i)
        width = qMax(width, (i == 0 ? regular : bold).horizontalAdvance(lines.at(i)));
    // Every line takes the taller of the two fonts' heights, so regular and bold lines share one
    // spacing. For example, widths 50 and 70.3 with a height of 15 give a box of 71 + 16 = 87 by
    // 30 + 10 = 40.
    const qreal height = lines.size() * qMax(regular.height(), bold.height());
    return QSizeF(std::ceil(width) + 2 * kPaddingX, std::ceil(height) + 2 * kPaddingY);
}

QRectF MDMarker::boxRect(const QString &text, const QFont &font, const QPointF &anchor,
                         const QRectF &bounds) const
{
    const QSizeF size = boxSize(linesOf(text), font);
    const qreal distance = m_type == Callout ? kPointer : kGap;
    QRectF box(QPointF(anchor.x() - size.width() / 2, anchor.y() - distance - size.height()), size);
    // The box flips below the anchor when it does not fit above.
    if (box.top() < bounds.top())
        box.moveTop(anchor.y() + distance);
    // The clamps run in order, so a box taller than bounds ends aligned with the top, and one
    // wider than bounds with the left edge.
    if (box.bottom() > bounds.bottom())
        box.moveBottom(bounds.bottom());
    if (box.top() < bounds.top())
        box.moveTop(bounds.top());
    if (box.right() > bounds.right())
        box.moveRight(bounds.right());
    if (box.left() < bounds.left())
        box.moveLeft(bounds.left());
    return box;
}

QRectF MDMarker::paint(QPainter &painter, const QString &text, const QFont &font,
                       const QPointF &anchor, const QRectF &bounds) const
{
    const QStringList lines = linesOf(text);
    if (lines.isEmpty())
        return QRectF();
    const QRectF box = boxRect(text, font, anchor, bounds);

    const qreal radius = m_type == Rectangle ? 0.0 : 4.0;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    if (m_type == Callout) {
        // The pointer leaves the box's side that faces the anchor, as long as the anchor is not
        // inside or beside the box.
        const qreal x = qBound(box.left() + radius + kPointer, anchor.x(),
                               box.right() - radius - kPointer);
        QPainterPath pointer;
        if (anchor.y() >= box.bottom()) {
            // The base starts 1 px inside the box so the union leaves no seam. The tip reaches the
            // anchor, but no further than kPointer from the box.
            pointer.moveTo(x - kPointer, box.bottom() - 1);
            pointer.lineTo(x, qMin(anchor.y(), box.bottom() + kPointer));
            pointer.lineTo(x + kPointer, box.bottom() - 1);
            pointer.closeSubpath();
            shape = shape.united(pointer);
        } else if (anchor.y() <= box.top()) {
            pointer.moveTo(x - kPointer, box.top() + 1);
            pointer.lineTo(x, qMax(anchor.y(), box.top() - kPointer));
            pointer.lineTo(x + kPointer, box.top() + 1);
            pointer.closeSubpath();
            shape = shape.united(pointer);
        }
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_shadow) {
        // A soft shadow from a few widening translucent copies; cheaper than a blur effect.
        painter.setPen(Qt::NoPen);
        // Strokes 6, 4 and 2 px wide, each united with the shape and shifted 2 px down. Their
        // overlap makes the shadow darkest right next to the box.
        for (int i = 3; i >= 1; --i) {
            QPainterPathStroker stroker;
            stroker.setWidth(2.0 * i);
            stroker.setJoinStyle(Qt::RoundJoin);
            const QPainterPath halo = stroker.createStroke(shape).united(shape);
            painter.setBrush(QColor(0, 0, 0, 22));
            painter.drawPath(halo.translated(0, 2));
        }
    }
    painter.setBrush(m_backgroundColor);
    // A border is drawn only if it is visible and differs from the fill.
    if (m_borderColor.alpha() > 0 && m_borderColor != m_backgroundColor) {
        painter.setPen(QPen(m_borderColor, 1));
    } else {
        painter.setPen(Qt::NoPen);
    }
    painter.drawPath(shape);

    painter.setPen(m_textColor);
    const QFont bold = boldOf(font);
    const qreal lineHeight = qMax(QFontMetricsF(font).height(), QFontMetricsF(bold).height());
    QRectF lineRect(box.left() + kPaddingX, box.top() + kPaddingY, box.width() - 2 * kPaddingX,
                    lineHeight);
    for (int i = 0; i < lines.size(); ++i) {
        // The first line names the point, the following ones carry the figures.
        painter.setFont(i == 0 ? font : bold);
        painter.drawText(lineRect, Qt::AlignCenter, lines.at(i));
        lineRect.translate(0, lineHeight);
    }
    painter.restore();
    // Returns the box without the pointer or shadow, or an empty rect when nothing was drawn.
    return box;
}
