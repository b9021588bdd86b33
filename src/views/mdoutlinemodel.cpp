/*
 * Presents the menu controller's sidebar outline as a one-column tree model. Each index carries
 * its MDOutlineItem pointer as its internal pointer, and a null item stands for the root. index,
 * parent and rowCount ask the controller for children, parents and positions, so the model holds
 * no copy of the tree. Changes reach views only through beginRebuild and endRebuild, which reset
 * the whole model.
 */
#include "mdoutlinemodel.h"

#include "mdmenucontroller.h"
#include "mdviewicons.h"

#include "viewmodels/mdoutlineitem.h"

MDOutlineModel::MDOutlineModel(MDMenuController *controller, QObject *parent)
    : QAbstractItemModel(parent)
    , m_controller(controller)
{
}

QModelIndex MDOutlineModel::indexForItem(const MDOutlineItem *item) const
{
    // The row is the item's position among its parent's children as the controller reports it; a
    // negative answer gives the invalid index, which views take as the root.
    const int row = m_controller->indexOfItemInParent(item);
    if (row < 0)
        return QModelIndex();
    // createIndex stores a non-const pointer, hence the cast; the item is never changed through it
    // here.
    return createIndex(row, 0, const_cast<MDOutlineItem *>(item));
}

MDOutlineItem *MDOutlineModel::itemForIndex(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<MDOutlineItem *>(index.internalPointer()) : nullptr;
}

QModelIndex MDOutlineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    // An invalid parent maps to a null item, so top-level rows are asked for with null; a row the
    // controller has no child for gives an invalid index.
    MDOutlineItem *child = m_controller->childOfItem(row, itemForIndex(parent));
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex MDOutlineModel::parent(const QModelIndex &child) const
{
    return indexForItem(m_controller->parentOfItem(itemForIndex(child)));
}

int MDOutlineModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 items have children.
    if (parent.column() > 0)
        return 0;
    return m_controller->numberOfChildrenOfItem(itemForIndex(parent));
}

int MDOutlineModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool MDOutlineModel::hasChildren(const QModelIndex &parent) const
{
    // Goes through rowCount, so an index in a column other than 0 reports no children either.
    return rowCount(parent) > 0;
}

QVariant MDOutlineModel::data(const QModelIndex &index, int role) const
{
    const MDOutlineItem *item = itemForIndex(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return item->displayName();
    case Qt::DecorationRole: {
        const QString icon = item->iconName();
        // An empty icon name gives no decoration instead of an icon looked up from an empty name.
        return icon.isEmpty() ? QVariant() : QVariant(MDViewIcons::icon(icon));
    }
    case IsGroupRole:
        return m_controller->isGroupItem(item);
    case NewReviewsRole:
        return m_controller->newReviewsCountOfItem(item);
    default:
        return QVariant();
    }
}

Qt::ItemFlags MDOutlineModel::flags(const QModelIndex &index) const
{
    const MDOutlineItem *item = itemForIndex(index);
    if (!item)
        return Qt::NoItemFlags;
    // Nothing is editable; headings are not selectable.
    if (m_controller->shouldSelectItem(item))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Rows the controller won't select remain enabled, so they are drawn normally, but a click
    // cannot select them.
    return Qt::ItemIsEnabled;
}
