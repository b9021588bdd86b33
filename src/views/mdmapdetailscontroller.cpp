/*
 * Table model of the country table. It keeps its own copy of the country sale rows and an
 * MDTableSort that loads and saves the chosen column and order. setSales and sortByColumn both
 * reset the model around applySort and then emit sortChanged, so the header arrow can follow. data
 * picks each cell's text, flag, tooltip and alignment from the column's identifier, which
 * columnIdentifiers gives for each column index.
 */
#include "mdmapdetailscontroller.h"

#include "mddetailscontroller.h"
#include "mdflags.h"
#include "viewmodels/mddetailstable.h"
#include "viewmodels/mdgeographyreport.h"

MDMapDetailsController::MDMapDetailsController(const QString &autosaveName, QObject *parent)
    : QAbstractTableModel(parent)
    , m_sort(autosaveName, MDGeographyReport::defaultSortColumn(), MDGeographyReport::sortableColumns())
{
    // Reads the stored sort, or the report's default column when nothing is stored.
    m_sort.load();
}

const QStringList &MDMapDetailsController::columnIdentifiers()
{
    static const QStringList identifiers{QStringLiteral("icon"),    QStringLiteral("country"),
                                         QStringLiteral("total"),   QStringLiteral("downloads"),
                                         QStringLiteral("sales"),   QStringLiteral("updates"),
                                         QStringLiteral("refunds"), QStringLiteral("revenue")};
    return identifiers;
}

void MDMapDetailsController::setSales(const QList<MDCountrySale> &sales)
{
    beginResetModel();
    m_sales = sales;
    // The stored sort is read again for each new set of rows before they are sorted.
    m_sort.load();
    applySort();
    endResetModel();
    emit sortChanged();
}

void MDMapDetailsController::sortByColumn(const QString &identifier)
{
    // When click changes nothing (the icon column, for instance), sortChanged is still emitted so
    // the header arrow, which the click may have moved, is set back to the unchanged sort.
    if (!m_sort.click(identifier)) {
        emit sortChanged();
        return;
    }
    beginResetModel();
    applySort();
    endResetModel();
    emit sortChanged();
}

void MDMapDetailsController::applySort()
{
    // compareFor supplies the ordering for the sort's column identifier.
    m_sort.apply<MDCountrySale>(m_sales, MDGeographyReport::compareFor);
}

QString MDMapDetailsController::cellText(const MDCountrySale &row, const QString &identifier)
{
    if (identifier == QLatin1String("country"))
        return row.name().isEmpty() ? row.code() : row.name();
    return MDDetailsTable::figureText(row, identifier);
}

int MDMapDetailsController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_sales.size());
}

int MDMapDetailsController::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

QVariant MDMapDetailsController::data(const QModelIndex &index, int role) const
{
    // Rejects indexes past the rows or columns, which can arrive after a reset shortens the list.
    if (!index.isValid() || index.row() >= m_sales.size() || index.column() >= columnCount())
        return QVariant();
    const MDCountrySale &row = m_sales.at(index.row());
    const QString &identifier = columnIdentifiers().at(index.column());
    const bool isIcon = identifier == QLatin1String("icon");
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, identifier);
    case Qt::DecorationRole:
        if (isIcon) {
            // A code with no flag gets no decoration rather than an empty icon.
            const QIcon flag = MDFlags::icon(row.code());
            return flag.isNull() ? QVariant() : QVariant(flag);
        }
        return QVariant();
    case Qt::ToolTipRole:
        // The flag cell and the name cell both show the country's name as a tooltip, so hovering
        // over a flag names its country.
        if (isIcon || identifier == QLatin1String("country"))
            return cellText(row, QStringLiteral("country"));
        return QVariant();
    case Qt::TextAlignmentRole:
        if (isIcon)
            return QVariant(Qt::AlignCenter);
        if (identifier == QLatin1String("country"))
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        // All figure columns, from column 2 on, are right-aligned.
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant MDMapDetailsController::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles{QString(), tr("Country"), tr("Total"), tr("Downloads"), tr("Sales"),
                                    tr("Updates"), tr("Refunds"), tr("Revenue")};
    // Column 0, the flag, has an empty title.
    return MDDetailsController::tableHeaderData(titles, section, orientation, role);
}

Qt::ItemFlags MDMapDetailsController::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
