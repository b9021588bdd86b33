#include "mddetailscontroller.h"

#include "mdviewicons.h"

#include "storage/mdutilites.h"

#include <QHeaderView>
#include <QTreeView>

#include <functional>

namespace {

using Compare = std::function<int(const MDSale &, const MDSale &)>;

Compare compareFor(const QString &column)
{
    if (column == QLatin1String("total"))
        return [](const MDSale &a, const MDSale &b) { return a.compareTotal(b); };
    if (column == QLatin1String("downloads"))
        return [](const MDSale &a, const MDSale &b) { return a.compareDownloads(b); };
    if (column == QLatin1String("sales"))
        return [](const MDSale &a, const MDSale &b) { return a.compareSales(b); };
    if (column == QLatin1String("updates"))
        return [](const MDSale &a, const MDSale &b) { return a.compareUpdates(b); };
    if (column == QLatin1String("refunds"))
        return [](const MDSale &a, const MDSale &b) { return a.compareRefunds(b); };
    if (column == QLatin1String("revenue"))
        return [](const MDSale &a, const MDSale &b) { return a.compareRevenue(b); };
    if (column == QLatin1String("date"))
        return [](const MDSale &a, const MDSale &b) { return a.compareDate(b); };
    return {};
}

// Internal id of an index: 0 for a top-level row, parent row + 1 for a child.
constexpr quintptr kTopLevel = 0;

} // namespace

MDDetailsController::MDDetailsController(const QString &autosaveName, QObject *parent)
    : QAbstractItemModel(parent)
    , m_sort(autosaveName, QStringLiteral("date"),
             {QStringLiteral("date"), QStringLiteral("total"), QStringLiteral("downloads"), QStringLiteral("sales"),
              QStringLiteral("updates"), QStringLiteral("refunds"), QStringLiteral("revenue")})
{
    m_sort.load();
}

const QStringList &MDDetailsController::columnIdentifiers()
{
    static const QStringList identifiers{QStringLiteral("icon"),    QStringLiteral("date"),
                                         QStringLiteral("total"),   QStringLiteral("downloads"),
                                         QStringLiteral("sales"),   QStringLiteral("updates"),
                                         QStringLiteral("refunds"), QStringLiteral("revenue")};
    return identifiers;
}

void MDDetailsController::setSales(const QList<MDSale> &sales)
{
    beginResetModel();
    m_sales = sales;
    m_sort.load();
    applySort();
    endResetModel();
    updateSortIndicator();
}

void MDDetailsController::sortByColumn(const QString &identifier)
{
    if (!m_sort.click(identifier)) {
        updateSortIndicator();
        return;
    }
    // Rows keep their identity across a sort, but their positions change: a full reset keeps
    // the view's expansion bookkeeping simple and is cheap for a few thousand rows.
    beginResetModel();
    applySort();
    endResetModel();
    updateSortIndicator();
}

void MDDetailsController::applySort()
{
    m_sort.apply<MDSale>(m_sales, compareFor);
}

QString MDDetailsController::cellText(const MDSale &row, const QString &identifier)
{
    if (identifier == QLatin1String("date"))
        return row.description();
    if (identifier == QLatin1String("total"))
        return MDUtilites::countString(row.total());
    if (identifier == QLatin1String("downloads"))
        return MDUtilites::countString(row.downloads());
    if (identifier == QLatin1String("sales"))
        return MDUtilites::countString(row.sales());
    if (identifier == QLatin1String("updates"))
        return MDUtilites::countString(row.updates());
    if (identifier == QLatin1String("refunds"))
        return MDUtilites::countString(row.refunds());
    if (identifier == QLatin1String("revenue"))
        return MDUtilites::moneyString(row.revenue());
    return QString();
}

void MDDetailsController::attachView(QTreeView *view)
{
    m_view = view;
    view->setModel(this);
    QHeaderView *header = view->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        const QString identifier = columnIdentifiers().value(section);
        sortByColumn(identifier);
    });
    updateSortIndicator();
}

void MDDetailsController::updateSortIndicator()
{
    if (!m_view)
        return;
    const int section = columnOfIdentifier(m_sort.column());
    QHeaderView *header = m_view->header();
    const QSignalBlocker block(header);
    // The flag set means largest or newest first: a descending arrow.
    header->setSortIndicator(section, m_sort.order() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

const MDSale *MDDetailsController::rowAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    const quintptr id = index.internalId();
    if (id == kTopLevel)
        return index.row() < m_sales.size() ? &m_sales.at(index.row()) : nullptr;
    const qsizetype parentRow = qsizetype(id - 1);
    if (parentRow >= m_sales.size())
        return nullptr;
    const auto &details = m_sales.at(parentRow).details();
    return size_t(index.row()) < details.size() ? &details.at(size_t(index.row())) : nullptr;
}

QModelIndex MDDetailsController::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    if (!parent.isValid())
        return row < m_sales.size() ? createIndex(row, column, kTopLevel) : QModelIndex();
    if (parent.internalId() != kTopLevel || parent.row() >= m_sales.size())
        return QModelIndex();
    if (size_t(row) >= m_sales.at(parent.row()).details().size())
        return QModelIndex();
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex MDDetailsController::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return QModelIndex();
    return createIndex(int(child.internalId() - 1), 0, kTopLevel);
}

int MDDetailsController::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_sales.size());
    // Only top-level rows open; a child's own details are not shown.
    if (parent.internalId() != kTopLevel || parent.column() != 0)
        return 0;
    const MDSale *row = rowAt(parent);
    return row ? int(row->details().size()) : 0;
}

int MDDetailsController::columnCount(const QModelIndex &) const
{
    return int(columnIdentifiers().size());
}

QVariant MDDetailsController::data(const QModelIndex &index, int role) const
{
    const MDSale *row = rowAt(index);
    if (!row)
        return QVariant();
    const QString &identifier = columnIdentifiers().at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(*row, identifier);
    case Qt::DecorationRole:
        if (identifier == QLatin1String("icon") && !row->isDetail())
            return MDViewIcons::icon(QStringLiteral("Trolley"));
        return QVariant();
    case Qt::TextAlignmentRole:
        if (identifier == QLatin1String("date") || identifier == QLatin1String("icon"))
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        if (identifier == QLatin1String("date"))
            return row->description();
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant MDDetailsController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    static const QStringList titles{QString(), tr("Date"), tr("Total"), tr("Downloads"), tr("Sales"),
                                    tr("Updates"), tr("Refunds"), tr("Revenue")};
    if (role == Qt::DisplayRole)
        return titles.at(section);
    if (role == Qt::TextAlignmentRole)
        return section <= 1 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags MDDetailsController::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (rowCount(index.siblingAtColumn(0)) == 0)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}
