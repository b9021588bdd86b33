#pragma once

#include <QStyledItemDelegate>

// Draws a row of stars in a table cell: the cell's StarsRole names the image ("Stars0" …
// "Stars5"), the background and selection are the style's own.
class MDStarsDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Roles { StarsRole = Qt::UserRole + 20 };

    explicit MDStarsDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
