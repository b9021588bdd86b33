/*
 * Paints each sidebar row from its model roles. IsGroupRole chooses between a heading (faint text
 * and a chevron) and an ordinary row made of a hover or selection band, an optional icon, an
 * optional unread pill from NewReviewsRole and elided text. Colours and shapes depend only on the
 * option's selected, focus, open and mouse-over state bits. sizeHint gives headings and rows
 * separate heights that both grow with the font.
 */
#include "mdsidebardelegate.h"

#include "mdoutlinemodel.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHeadingHeight = 30;
constexpr int kRowHeight = 28;
constexpr int kLeftPadding = 12;
constexpr int kChildIndent = 10;
constexpr int kIconSize = 18;

// A group heading: its text in small capitals, and its open/closed chevron.
void paintHeading(QPainter *painter, const QStyleOptionViewItem &option, const QString &text)
{
    const QPalette &pal = option.palette;
    const QRect rect = option.rect;
    const QFont font = MDSidebarDelegate::headingFont(option.font);
    QColor color = pal.color(QPalette::Text);
    // Headings are drawn at 55% opacity so they read quieter than the rows.
    color.setAlphaF(0.55f);
    painter->setFont(font);
    painter->setPen(color);
    // The 6 px top inset moves the text down, and the 28 px right inset keeps it clear of the
    // chevron placed 16 px from the right.
    const QRect textRect = rect.adjusted(kLeftPadding, 6, -28, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
    // Open/closed chevron, fainter until the pointer is over the heading.
    const bool open = option.state & QStyle::State_Open;
    const bool hover = option.state & QStyle::State_MouseOver;
    QColor chevron = pal.color(QPalette::Text);
    chevron.setAlphaF(hover ? 0.7f : 0.35f);
    // The chevron is centred 3 px below the middle of the row, in line with the lowered heading
    // text.
    const QPointF c(rect.right() - 16, rect.center().y() + 3);
    QPainterPath path;
    // Open gives a downward V 7 px wide and 3.6 px tall; closed gives the same shape pointing
    // right.
    if (open) {
        path.moveTo(c.x() - 3.5, c.y() - 1.8);
        path.lineTo(c.x(), c.y() + 1.8);
        path.lineTo(c.x() + 3.5, c.y() - 1.8);
    } else {
        path.moveTo(c.x() - 1.8, c.y() - 3.5);
        path.lineTo(c.x() + 1.8, c.y());
        path.lineTo(c.x() - 1.8, c.y() + 3.5);
    }
    painter->setPen(QPen(chevron, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

// The rounded band behind a selected row (paler while the sidebar has no focus) or a row under
// the pointer.
void paintRowBand(QPainter *painter, const QStyleOptionViewItem &option, bool selected, bool active)
{
    const QPalette &pal = option.palette;
    // The 6 px side and 1 px vertical insets keep bands off the sidebar edges and apart from
    // neighbouring rows.
    const QRectF band = QRectF(option.rect).adjusted(6, 1, -6, -1);
    if (selected) {
        QColor fill = pal.color(QPalette::Active, QPalette::Highlight);
        if (!active)
            fill = QColor::fromHslF(fill.hslHueF(), fill.hslSaturationF() * 0.45f, qMin(0.82f, fill.lightnessF() + 0.25f));
        QPainterPath path;
        path.addRoundedRect(band, 5, 5);
        painter->fillPath(path, fill);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor hover = pal.color(QPalette::Text);
        hover.setAlphaF(0.06f);
        QPainterPath path;
        path.addRoundedRect(band, 5, 5);
        painter->fillPath(path, hover);
    }
}

// Unread reviews: a count in a pill ending at right. Answers where the row's text must end.
int paintUnreadCount(QPainter *painter, const QStyleOptionViewItem &option, int unread, int right, bool inverted)
{
    const QPalette &pal = option.palette;
    QFont badgeFont = option.font;
    badgeFont.setBold(true);
    badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.85);
    const QFontMetrics metrics(badgeFont);
    const QString count = QString::number(unread);
    const int height = metrics.height() + 2;
    // The pill is at least as wide as it is tall, so one digit gives a circle. With height 14 and
    // a 7 px digit, the width is max(14, 19) = 19.
    const int width = qMax(height, metrics.horizontalAdvance(count) + 12);
    const QRectF pill(right - width, option.rect.center().y() - height / 2.0 + 0.5, width, height);
    QPainterPath path;
    path.addRoundedRect(pill, height / 2.0, height / 2.0);
    // When inverted, fill and text colours swap so the pill stays visible on the highlighted band.
    painter->fillPath(path, inverted ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Highlight));
    painter->setFont(badgeFont);
    painter->setPen(inverted ? pal.color(QPalette::Highlight) : pal.color(QPalette::HighlightedText));
    painter->drawText(pill, Qt::AlignCenter, count);
    // The row's text must stop 6 px left of the pill.
    return int(pill.left()) - 6;
}

} // namespace

QFont MDSidebarDelegate::headingFont(const QFont &base)
{
    QFont font = base;
    font.setBold(true);
    // pointSizeF is not positive when the base font is sized in pixels, so the heading falls back
    // to 8 points.
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.82 : 8);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

QSize MDSidebarDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool heading = index.data(MDOutlineModel::IsGroupRole).toBool();
    const int text = QFontMetrics(option.font).height();
    // Heading height is max(30, text + 14) and row height is max(28, text + 10): a 16 px font
    // gives 30 and 28, a 20 px font gives 34 and 30.
    return QSize(160, heading ? qMax(kHeadingHeight, text + 14) : qMax(kRowHeight, text + 10));
}

void MDSidebarDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The painter is saved before the heading branch so that its early return also restores the
    // painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = option.palette;
    const QRect rect = option.rect;
    const QString text = index.data(Qt::DisplayRole).toString();

    if (index.data(MDOutlineModel::IsGroupRole).toBool()) {
        paintHeading(painter, option, text);
        painter->restore();
        return;
    }

    const bool selected = option.state & QStyle::State_Selected;
    const bool active = option.state & QStyle::State_HasFocus;
    paintRowBand(painter, option, selected, active);
    // Text and icon are inverted only for a focused selection; an unfocused selection has the
    // paler band with normal text.
    const bool inverted = selected && active;
    const QColor textColor = inverted ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);

    // Rows start 22 px in, 10 px deeper than the headings' 12.
    int x = rect.left() + kLeftPadding + kChildIndent;
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        const QRect iconRect(x, rect.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        icon.paint(painter, iconRect, Qt::AlignCenter, inverted ? QIcon::Selected : QIcon::Normal);
        x += kIconSize + 8;
    }
    // The text ends 12 px from the right edge, or before the unread pill when there is one.
    int right = rect.right() - 12;
    const int unread = index.data(MDOutlineModel::NewReviewsRole).toInt();
    if (unread > 0)
        right = paintUnreadCount(painter, option, unread, right, inverted);
    painter->setFont(option.font);
    painter->setPen(textColor);
    // The text is elided to fit the width left between the icon and the pill.
    const QRect textRect(x, rect.top(), right - x, rect.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(option.font).elidedText(text, Qt::ElideRight, textRect.width()));
    painter->restore();
}
