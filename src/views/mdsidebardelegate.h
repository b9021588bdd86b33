#pragma once

#include <QStyledItemDelegate>

// Draws the sidebar's rows: small-capital headings with an open/closed chevron, and rows with
// an icon and a rounded selection.
class MDSidebarDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QFont headingFont(const QFont &base);
};
