/*
 * Table model of ratings per storefront. The rows, their order and the cell texts come from the
 * MDRatingList it owns. This class maps each column, by identifier, to display text, tooltips, the
 * star name for MDStarsDelegate and alignment. Every change to the list, whether new ratings, a
 * re-sort or a heading click, happens between beginResetModel and endResetModel, and the sort
 * indicator is updated afterwards.
 */
#include "mdratingscontroller.h"

#include "mdstarsdelegate.h"
#include "mdviewicons.h"


MDRatingsController::MDRatingsController(QObject *parent)
    : MDSortedTableModel(columnIdentifiers(), parent)
{
}

const QStringList &MDRatingsController::columnIdentifiers()
{
    // Taken once and kept, so the model's columns and headerData's sections agree for the
    // program's life.
    static const QStringList identifiers = MDRatingList::columns();
    return identifiers;
}

void MDRatingsController::setRatings(const QList<MDRating> &ratings)
{
    beginResetModel();
    m_list.setRatings(ratings);
    endResetModel();
    updateSortIndicator();
}

void MDRatingsController::refresh()
{
    beginResetModel();
    // Re-applies the list's sort in place inside a reset, so views re-read every row.
    m_list.sort();
    endResetModel();
    updateSortIndicator();
}

void MDRatingsController::sortByColumn(const QString &identifier)
{
    beginResetModel();
    m_list.clickColumn(identifier);
    endResetModel();
    updateSortIndicator();
}

void MDRatingsController::attachView(QTreeView *view)
{
    attachTable(view, QStringLiteral("average"));
}

QVariant MDRatingsController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString identifier = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_list.cellText(index.row(), identifier);
    case Qt::DecorationRole:
        if (identifier == QLatin1String("icon"))
            return MDViewIcons::icon(QStringLiteral("Ranks"));
        return QVariant();
    case Qt::ToolTipRole:
        // The average's tooltip is its text form. Star columns get a tooltip only on rows without
        // per-star counts, telling why those counts are missing.
        if (identifier == QLatin1String("average"))
            return MDRatingList::averageText(m_list.ratings().at(index.row()).average());
        if (identifier.startsWith(QLatin1String("stars_")) && !m_list.ratings().at(index.row()).hasStarCounts())
            return tr("The store gives the average and the number of ratings, not the count of each star rating.");
        return QVariant();
    // The stars delegate reads this role in the average column to draw the stars by name.
    case MDStarsDelegate::StarsRole:
        if (identifier == QLatin1String("average"))
            return m_list.starsName(index.row());
        return QVariant();
    case Qt::TextAlignmentRole:
        if (identifier.startsWith(QLatin1String("stars_")) || identifier == QLatin1String("count"))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant MDRatingsController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // value() gives an empty identifier past the last column, which falls through to an empty
    // heading.
    const QString identifier = columnIdentifiers().value(section);
    if (role == Qt::TextAlignmentRole && (identifier == QLatin1String("count") || identifier.startsWith(QLatin1String("stars_"))))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (identifier == QLatin1String("store"))
        return tr("Store");
    if (identifier == QLatin1String("average"))
        return tr("Average");
    if (identifier == QLatin1String("count"))
        return tr("Count");
    // Singular for 1; any other stars_N uses the text after the six-character prefix, e.g. stars_4
    // gives "4 Stars".
    if (identifier == QLatin1String("stars_1"))
        return tr("1 Star");
    if (identifier.startsWith(QLatin1String("stars_")))
        return tr("%1 Stars").arg(identifier.mid(6));
    return QString();
}
