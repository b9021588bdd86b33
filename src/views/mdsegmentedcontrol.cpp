/*
 * Draws and drives a row of joined segments that all share the widest segment's width. sizeHint,
 * paintEvent and segmentAt lay the segments out left to right from x = 0 with the same widths, so
 * hit testing matches what is painted. Clicks and the Left and Right keys go through choose, which
 * emits activated, while setSelectedSegment changes the selection without a signal. In compact
 * mode a segment with an icon drops its title, and hovering any segment shows its title in a tool
 * tip.
 */
#include "mdsegmentedcontrol.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <cmath>

namespace {
// Minimum control height; heightHint raises it for larger fonts.
constexpr int kHeight = 26;
constexpr int kIcon = 14;
constexpr int kPadding = 14;
// Space on each side of an icon-only segment in compact mode.
constexpr int kCompactPadding = 9;
constexpr qreal kRadius = 6;
} // namespace

MDSegmentedControl::MDSegmentedControl(QWidget *parent)
    : QWidget(parent)
{
    // Strong focus lets Tab and clicks give focus, which keyPressEvent needs.
    setFocusPolicy(Qt::StrongFocus);
    // Fixed policy keeps the control at its sizeHint, which the layout re-reads after
    // updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

void MDSegmentedControl::addSegment(const QIcon &icon, const QString &title)
{
    m_segments << Segment{icon, title};
    updateGeometry();
    update();
}

void MDSegmentedControl::setSelectedSegment(int index)
{
    // Out-of-range indexes and the current selection are ignored, so neither causes a repaint.
    if (index < 0 || index >= count() || index == m_selected)
        return;
    m_selected = index;
    update();
}

QList<qreal> MDSegmentedControl::segmentWidths() const
{
    return segmentWidths(isCompact());
}

QList<qreal> MDSegmentedControl::segmentWidths(bool compact) const
{
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const Segment &segment : m_segments) {
        // Compact with an icon: 14 + 2 * 9 = 32. Otherwise the title's advance plus 28, plus 20
        // more when there is an icon, so a 40 px title with an icon needs 88.
        qreal width = compact && !segment.icon.isNull() ? kIcon + 2 * kCompactPadding
                                                        : metrics.horizontalAdvance(segment.title) + 2 * kPadding;
        if (!compact && !segment.icon.isNull())
            width += kIcon + 6;
        widest = qMax(widest, width);
    }
    // Equal segments look calmer than segments cut to their texts.
    return QList<qreal>(m_segments.size(), std::ceil(widest));
}

void MDSegmentedControl::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

int MDSegmentedControl::heightHint() const
{
    // Font height plus 10, never below kHeight: a 20.4 px font gives max(26, 31) = 31.
    return qMax(kHeight, int(std::ceil(QFontMetricsF(font()).height())) + 10);
}

// Always measures with titles, whatever the current mode, so a caller can decide whether the
// titled form fits.
int MDSegmentedControl::fullWidth() const
{
    qreal width = 0;
    for (qreal w : segmentWidths(false))
        width += w;
    // The extra pixel holds the outline, which is drawn from 0.5 to ceil(total) + 0.5.
    return int(std::ceil(width)) + 1;
}

QSize MDSegmentedControl::sizeHint() const
{
    qreal width = 0;
    for (qreal w : segmentWidths(m_compact))
        width += w;
    return QSize(int(std::ceil(width)) + 1, heightHint());
}

int MDSegmentedControl::segmentAt(const QPoint &pos) const
{
    qreal x = 0;
    const QList<qreal> widths = segmentWidths();
    for (int i = 0; i < widths.size(); ++i) {
        // Ranges are half-open, so a boundary x belongs to the segment on its right. The extra
        // outline pixel and anything past it give -1.
        if (pos.x() >= x && pos.x() < x + widths.at(i))
            return i;
        x += widths.at(i);
    }
    return -1;
}

// Has the same guard as setSelectedSegment, so Left on the first segment, Right on the last, a
// click on the selected segment or a miss (-1) emits nothing.
void MDSegmentedControl::choose(int index)
{
    if (index < 0 || index >= count() || index == m_selected)
        return;
    m_selected = index;
    update();
    emit activated(index);
}

void MDSegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const QList<qreal> widths = segmentWidths();
    const bool compact = isCompact();
    qreal total = 0;
    for (qreal w : widths)
        total += w;
    // The half-pixel offset puts the 1 px border on whole device pixels.
    const QRectF frame = QRectF(0.5, 0.5, std::ceil(total), height() - 1);
    const QColor border = pal.color(QPalette::Mid);
    const QColor accent = pal.color(QPalette::Highlight);

    QPainterPath outline;
    outline.addRoundedRect(frame, kRadius, kRadius);
    // The background is filled first. The selected segment is then clipped to this path, so the
    // accent follows the rounded corners of the end segments.
    painter.fillPath(outline, pal.color(QPalette::Button));

    qreal x = 0;
    for (int i = 0; i < widths.size(); ++i) {
        const QRectF segmentRect(x, 0, widths.at(i), height());
        const bool selected = i == m_selected;
        if (selected) {
            painter.save();
            painter.setClipPath(outline);
            painter.fillRect(segmentRect, isEnabled() ? accent : pal.color(QPalette::Disabled, QPalette::Highlight));
            painter.restore();
        }
        const QColor textColor = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText);
        const Segment &segment = m_segments.at(i);
        const QFontMetricsF metrics(font());
        const bool iconOnly = compact && !segment.icon.isNull();
        // Icon and title are centred together: a title with an icon is as wide as its advance plus
        // 20, and an icon-only segment is 14 wide.
        qreal contentWidth = iconOnly ? 0 : metrics.horizontalAdvance(segment.title);
        if (!segment.icon.isNull())
            contentWidth += iconOnly ? kIcon : kIcon + 6;
        qreal cx = segmentRect.center().x() - contentWidth / 2;
        if (!segment.icon.isNull()) {
            const QRect iconRect(qRound(cx), qRound(segmentRect.center().y() - kIcon / 2.0), kIcon, kIcon);
            segment.icon.paint(&painter, iconRect, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
            // Moves past the icon and its 6 px gap so the title starts after it.
            cx += kIcon + 6;
        }
        painter.setPen(textColor);
        if (!iconOnly)
            painter.drawText(QRectF(cx, 0, contentWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, segment.title);
        // A divider sits on a segment's left edge only when neither neighbour is selected, so none
        // cuts into the accent fill.
        if (i > 0 && !selected && i - 1 != m_selected) {
            painter.setPen(QPen(border, 1));
            painter.drawLine(QPointF(std::round(x) + 0.5, 5), QPointF(std::round(x) + 0.5, height() - 5));
        }
        x += widths.at(i);
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // The outline is stroked last, over the fills and dividers.
    painter.drawPath(outline);

    if (hasFocus()) {
        QPen focus(accent, 2);
        painter.setPen(focus);
        // The focus ring sits half a pixel outside the frame, with a radius one larger so it stays
        // parallel to the frame.
        painter.drawRoundedRect(frame.adjusted(-0.5, -0.5, 0.5, 0.5), kRadius + 1, kRadius + 1);
    }
}

void MDSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A miss gives -1, which choose ignores, but the press is still accepted.
        choose(segmentAt(event->position().toPoint()));
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MDSegmentedControl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        choose(m_selected - 1);
        return;
    case Qt::Key_Right:
        choose(m_selected + 1);
        return;
    default:
        // Other keys, Tab among them, keep their default handling.
        QWidget::keyPressEvent(event);
    }
}

bool MDSegmentedControl::event(QEvent *event)
{
    // Compact segments name themselves in a tool tip.
    if (event->type() == QEvent::ToolTip && isCompact()) {
        // Tool-tip events are QHelpEvents, which carry both the local and the global position.
        const int index = segmentAt(static_cast<QHelpEvent *>(event)->pos());
        if (index >= 0) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_segments.at(index).title, this);
            return true;
        }
    }
    // When the control is not compact, or the point is outside every segment, the default tool-tip
    // handling applies.
    return QWidget::event(event);
}

void MDSegmentedControl::changeEvent(QEvent *event)
{
    // Font and style changes alter the measured widths and the height, so the layout must re-read
    // the size hints.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
