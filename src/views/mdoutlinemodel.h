#pragma once

#include <QAbstractItemModel>

class MDMenuController;
class MDOutlineItem;

// The sidebar outline as an item model: every question goes to the menu controller's outline
// data operations.
class MDOutlineModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Roles {
        IsGroupRole = Qt::UserRole + 1,
        // Unread reviews of a reviews row, 0 for none.
        NewReviewsRole,
    };

    explicit MDOutlineModel(MDMenuController *controller, QObject *parent = nullptr);

    void beginRebuild() { beginResetModel(); }
    void endRebuild() { endResetModel(); }

    QModelIndex indexForItem(const MDOutlineItem *item) const;
    MDOutlineItem *itemForIndex(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    MDMenuController *m_controller;
};
