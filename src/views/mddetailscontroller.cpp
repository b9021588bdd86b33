/*
 * Serves an MDDetailsTable's sales to a QTreeView as a two-level model. Top-level rows are the
 * table's sales. Each row opens to children that are either its own details or the vector the
 * child loader returns for it, which is loaded on first need and cached in m_loaded by row
 * position. An index's internal id records its level, so parent() and rowAt() find a child's
 * parent without pointers into the data. setSales and sortByColumn reset the model and empty the
 * cache, and the header's sort indicator is kept on the table's sort.
 */
#include "mddetailscontroller.h"

#include "mdfillcolumn.h"
#include "mdviewicons.h"

#include <QFrame>
#include <QHeaderView>
#include <QTreeView>

namespace {

// Internal id of an index: 0 for a top-level row, parent row + 1 for a child.
constexpr quintptr kTopLevel = 0;

} // namespace

MDDetailsController::MDDetailsController(const QString &autosaveName, QObject *parent)
    : QAbstractItemModel(parent)
    , m_table(autosaveName)
{
}

void MDDetailsController::setSales(const QList<MDSale> &sales)
{
    beginResetModel();
    m_table.setSales(sales);
    // m_loaded is keyed by row position, so it is emptied inside the reset; otherwise a new row at
    // an old position would open to the previous row's loaded children.
    m_loaded.clear();
    endResetModel();
    updateSortIndicator();
}

void MDDetailsController::sortByColumn(const QString &identifier)
{
    // The click may already have moved the header's indicator, so even an unsortable column puts
    // it back on the saved sort.
    if (!m_table.sort().isSortable(identifier)) {
        updateSortIndicator();
        return;
    }
    // Rows keep their identity across a sort, but their positions change: a full reset keeps
    // the view's expansion bookkeeping simple and is cheap for a few thousand rows.
    beginResetModel();
    m_table.sortByColumn(identifier);
    // Cached children are keyed by positions the sort just changed, so they are dropped and read
    // again on the next open.
    m_loaded.clear();
    endResetModel();
    updateSortIndicator();
}

QTreeView *MDDetailsController::makeOutline(const QString &objectName, QWidget *parent)
{
    auto *outline = new QTreeView(parent);
    outline->setObjectName(objectName);
    outline->setFrameShape(QFrame::NoFrame);
    // Uniform heights let the view size every row from one, which keeps long tables cheap to
    // scroll.
    outline->setUniformRowHeights(true);
    outline->setAlternatingRowColors(true);
    outline->setSelectionBehavior(QAbstractItemView::SelectRows);
    outline->setSelectionMode(QAbstractItemView::SingleSelection);
    outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outline->setAllColumnsShowFocus(true);
    outline->setIconSize(QSize(16, 16));
    return outline;
}

void MDDetailsController::attachView(QTreeView *view)
{
    m_view = view;
    view->setModel(this);
    QHeaderView *header = view->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        // A section is mapped to its identifier by position; a section past the list gives an
        // empty identifier, which the table's isSortable decides on.
        const QString identifier = columnIdentifiers().value(section);
        sortByColumn(identifier);
    });
    // Runs after m_view is set; before attachView, updateSortIndicator returns at once.
    updateSortIndicator();
}

void MDDetailsController::attachOutline(QTreeView *outline)
{
    attachView(outline);
    // The expand arrows go into column 1, beside the fixed 30-pixel icon column 0.
    outline->setTreePosition(1);
    QHeaderView *header = outline->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(28);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 30);
    // Wide enough for the heading too: "Aktualisierungen" is longer than the figures.
    for (int column = 2; column < columnCount(); ++column) {
        // Each figure column gets at least 104 pixels, or its heading's text width plus 28: a
        // heading 120 pixels wide gives 148.
        const QString heading = headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        header->resizeSection(column, qMax(104, header->fontMetrics().horizontalAdvance(heading) + 28));
    }
    // The period fills the room the figures leave but never cuts a date ("14. Dezember 2025"):
    // in a narrow window the table scrolls sideways instead.
    new MDFillColumn(outline, 1, 1 << 12);
}

void MDDetailsController::updateSortIndicator()
{
    if (!m_view)
        return;
    const int section = columnOfIdentifier(m_table.sort().column());
    QHeaderView *header = m_view->header();
    // Blocks the header's own sort signals while the saved sort is shown.
    const QSignalBlocker block(header);
    header->setSortIndicator(section, m_table.sort().order() == MDTableSort::Descending ? Qt::DescendingOrder
                                                                                     : Qt::AscendingOrder);
}

const MDSale *MDDetailsController::rowAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // Id 0 marks a top-level row; any other id is the parent's row plus 1, so id 3 is a child of
    // row 2.
    const quintptr id = index.internalId();
    if (id == kTopLevel)
        return index.row() < m_table.sales().size() ? &m_table.sales().at(index.row()) : nullptr;
    const qsizetype parentRow = qsizetype(id - 1);
    if (parentRow >= m_table.sales().size())
        return nullptr;
    // This may run the child loader, so the first paint of a child cell can be the one that loads
    // its siblings.
    const auto &details = childrenOf(parentRow);
    return size_t(index.row()) < details.size() ? &details.at(size_t(index.row())) : nullptr;
}

bool MDDetailsController::loadsChildren(const MDSale &row) const
{
    // Only a top-level sale with a positive total and no details of its own uses the loader; a row
    // with total 0 and no details shows no arrow.
    return m_childLoader && row.details().empty() && !row.isDetail() && row.total() > 0;
}

const std::vector<MDSale> &MDDetailsController::childrenOf(qsizetype parentRow) const
{
    const MDSale &row = m_table.sales().at(parentRow);
    // Rows with their own details are answered from the row itself, and nothing is cached for
    // them.
    if (!loadsChildren(row))
        return row.details();
    // The loader runs once per row position until the next reset; m_loaded is mutable so that this
    // const lookup can fill it.
    auto found = m_loaded.find(parentRow);
    if (found == m_loaded.end())
        found = m_loaded.insert(parentRow, m_childLoader(row));
    return *found;
}

QModelIndex MDDetailsController::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return QModelIndex();
    if (!parent.isValid())
        return row < m_table.sales().size() ? createIndex(row, column, kTopLevel) : QModelIndex();
    if (parent.internalId() != kTopLevel || parent.row() >= m_table.sales().size())
        return QModelIndex();
    // Asking for a child index loads the parent's children if needed, to know their count.
    if (size_t(row) >= childrenOf(parent.row()).size())
        return QModelIndex();
    // Storing the parent's row plus 1 keeps row 0's children at id 1, clear of kTopLevel.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex MDDetailsController::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kTopLevel)
        return QModelIndex();
    // The parent is rebuilt in column 0, the only column whose rowCount is not 0.
    return createIndex(int(child.internalId() - 1), 0, kTopLevel);
}

int MDDetailsController::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_table.sales().size());
    // Only top-level rows open; a child's own details are not shown.
    if (parent.internalId() != kTopLevel || parent.column() != 0)
        return 0;
    if (parent.row() >= m_table.sales().size())
        return 0;
    // The view asking for the count is what first loads a row's children.
    return int(childrenOf(parent.row()).size());
}

bool MDDetailsController::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_table.sales().isEmpty();
    if (parent.internalId() != kTopLevel || parent.column() != 0 || parent.row() >= m_table.sales().size())
        return false;
    // Told without reading them: the view asks this of every row it paints.
    const MDSale &row = m_table.sales().at(parent.row());
    return loadsChildren(row) || !row.details().empty();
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
    // index() only makes indexes for columns below columnCount, so the position is within the
    // identifiers.
    const QString &identifier = columnIdentifiers().at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return MDDetailsTable::cellText(*row, identifier);
    case Qt::DecorationRole:
        // Only top-level rows show the trolley; detail rows leave the icon column blank.
        if (identifier == QLatin1String("icon") && !row->isDetail())
            return MDViewIcons::icon(QStringLiteral("Trolley"));
        return QVariant();
    case Qt::TextAlignmentRole:
        if (identifier == QLatin1String("date") || identifier == QLatin1String("icon"))
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        // The date cell's tool tip gives the row's description.
        if (identifier == QLatin1String("date"))
            return row->description();
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant MDDetailsController::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Static, so the titles are translated on the first call and kept; their order must follow
    // columnIdentifiers, since the lookup is by section.
    static const QStringList titles{QString(), tr("Date"), tr("Total"), tr("Downloads"), tr("Sales"),
                                    tr("Updates"), tr("Refunds"), tr("Revenue")};
    return tableHeaderData(titles, section, orientation, role);
}

QVariant MDDetailsController::tableHeaderData(const QStringList &titles, int section, Qt::Orientation orientation,
                                              int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= titles.size())
        return QVariant();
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
    // A row without children is flagged, so the view draws no arrow and never asks it for
    // children; the check is made on column 0, the only column that opens.
    if (!hasChildren(index.siblingAtColumn(0)))
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}
