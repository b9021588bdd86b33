/*
 * Paints the cell's style background and selection with its text and icon removed. Then it draws
 * the stars image named by StarsRole on top, as a strip five star-heights wide and at most 14 px
 * tall.
 */
#include "mdstarsdelegate.h"

#include "mdreviewicons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

MDStarsDelegate::MDStarsDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void MDStarsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.icon = QIcon();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QString name = index.data(StarsRole).toString();
    // Without a name, the cell keeps only its background.
    if (name.isEmpty())
        return;
    // Star height is the row height less 6, at most 14: a 20 px row gives 14 and a 16 px row gives
    // 10.
    const int height = qMin(option.rect.height() - 6, 14);
    const QRectF stars(option.rect.left() + 6, option.rect.center().y() - height / 2.0 + 0.5, height * 5.0, height);
    painter->save();
    painter->setClipRect(option.rect);
    MDReviewIcons::paint(*painter, name, stars, option.state & QStyle::State_Selected);
    painter->restore();
}

QSize MDStarsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least 82 px wide: five 14 px stars plus 6 px on each side.
    return size.expandedTo(QSize(5 * 14 + 12, 20));
}
