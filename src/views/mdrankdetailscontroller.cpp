/*
 * Table model for the rank history. Every cell, icon and sort order is asked of the MDRankHistory
 * it is given; the model keeps only a pointer to it. Each change of content, whether a reload or a
 * sort, is wrapped in a model reset so attached views re-read every row. The sort indicator is
 * updated after the reset so it matches the order the history now holds.
 */
#include "mdrankdetailscontroller.h"

#include "mdreviewicons.h"

#include <QHeaderView>

MDRankDetailsController::MDRankDetailsController(MDRankHistory *history, QObject *parent)
    : MDSortedTableModel(columnIdentifiers(), parent)
    , m_history(history)
{
}

const QStringList &MDRankDetailsController::columnIdentifiers()
{
    // This order fixes the column numbers used below and by the view's header setup: 0 icon, 1
    // date, 2 rank, 3 change.
    static const QStringList identifiers{QStringLiteral("icon"), QStringLiteral("date"), QStringLiteral("rank"),
                                         QStringLiteral("change")};
    return identifiers;
}

void MDRankDetailsController::reload()
{
    // An empty reset: the history already holds the new records, so the reset only tells views to
    // re-read the row count and every cell.
    beginResetModel();
    endResetModel();
    updateSortIndicator();
}

void MDRankDetailsController::sortByColumn(const QString &identifier)
{
    beginResetModel();
    // The history reorders itself inside the reset, so views never read rows halfway between the
    // old and new order.
    m_history->clickColumn(identifier);
    endResetModel();
    updateSortIndicator();
}

void MDRankDetailsController::attachView(QTreeView *view)
{
    attachTable(view);
}

QVariant MDRankDetailsController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString identifier = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_history->cellText(index.row(), identifier);
    case Qt::DecorationRole:
        // Only the icon column shows the arrow; rows whose change is neither Up nor Down get no
        // icon.
        if (identifier == QLatin1String("icon")) {
            switch (m_history->changeImage(index.row())) {
            case MDRankHistory::Up:
                return MDReviewIcons::icon(QStringLiteral("Up"));
            case MDRankHistory::Down:
                return MDReviewIcons::icon(QStringLiteral("Down"));
            default:
                return QVariant();
            }
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (identifier == QLatin1String("rank") || identifier == QLatin1String("change"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant MDRankDetailsController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::DisplayRole) {
        switch (section) {
        case 1: return tr("Date");
        case 2: return tr("Rank");
        case 3: return tr("Change");
        // Section 0, the icon column, has an empty heading.
        default: return QString();
        }
    }
    // Sections 2 and 3 are rank and change, right-aligned like their cells.
    if (role == Qt::TextAlignmentRole && section >= 2)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}
