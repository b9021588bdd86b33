/*
 * Presents one MDSelection as a Qt table model with a check box in the first column, built from
 * the rows that MDReferenceData supplies. setUp initialises the selection, loads the rows and
 * builds the table view once; refresh reads both the selection and the rows again. Ticking a box
 * goes from setData through setObjectValue to MDSelection::setSelected. After that, every row's
 * checked flag is read back from the selection and the whole table is reported as changed. The set
 * of columns depends on the selection's kind.
 */
#include "mdselectioncontroller.h"

#include <QHeaderView>
#include <QTableView>

namespace {
const QString kName = QStringLiteral("name");
const QString kType = QStringLiteral("type");
const QString kSource = QStringLiteral("source");
} // namespace

MDSelectionController::MDSelectionController(MDSelection::Kind kind, const MDReferenceData &references,
                                             QObject *parent)
    : QAbstractTableModel(parent)
    , m_references(references)
    , m_selection(kind)
{
}

MDSelectionController::~MDSelectionController()
{
    // The table belongs to the preferences window once it is placed there.
    if (m_view && !m_view->parent())
        delete m_view;
}

QStringList MDSelectionController::columnIdentifiers() const
{
    // The name column comes first for every kind, so column 0 is always the check box column.
    if (kind() == MDSelection::Kind::Tops)
        return {kName, kType};
    if (kind() == MDSelection::Kind::Apps)
        return {kName, kSource};
    return {kName};
}

void MDSelectionController::setUp()
{
    m_selection.initialization();
    // Rows are reloaded on every call, but the view is built only by the first.
    reloadRows();
    if (m_view)
        return;
    m_view = new QTableView;
    m_view->setObjectName(m_selection.key());
    m_view->setModel(this);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setTabKeyNavigation(false);
    m_view->verticalHeader()->hide();
    // Rows as tall as a check box line, following the font (and so the screen's scale).
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 10);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Only charts and applications have a second column to fit to its contents.
    if (columnCount() > 1)
        m_view->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_view->setMinimumHeight(140);
}

void MDSelectionController::refresh()
{
    m_selection.refresh();
    reloadRows();
}

void MDSelectionController::reloadRows()
{
    // A full reset, because the row count and order may change between loads.
    beginResetModel();
    m_rows = m_selection.rows(m_references);
    endResetModel();
}

QVariant MDSelectionController::objectValue(const QString &column, int row) const
{
    if (row < 0 || row >= m_rows.size())
        return QVariant();
    const MDSelection::Row &item = m_rows.at(row);
    if (column == kName)
        return item.title;
    if (column == kType && kind() == MDSelection::Kind::Tops)
        return item.store;
    // Where the reviews of a chosen application come from.
    if (column == kSource && kind() == MDSelection::Kind::Apps)
        return item.checked ? item.source : QString();
    return QVariant();
}

void MDSelectionController::setObjectValue(const QVariant &value, const QString &column, int row)
{
    if (column != kName || row < 0 || row >= m_rows.size())
        return;
    // Only this row's identifier is changed in the selection.
    m_selection.setSelected(m_rows.at(row).identifier, value.toBool());
    // The stored map may hold other changes made meanwhile: every box shows it again.
    for (MDSelection::Row &item : m_rows)
        item.checked = m_selection.isSelected(item.identifier);
    // An empty table would give an invalid range, so the signal is only sent when there are rows.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, columnCount() - 1));
}

int MDSelectionController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int MDSelectionController::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnIdentifiers().size());
}

QVariant MDSelectionController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    // An out-of-range column gives an empty name, which matches no column.
    const QString column = columnIdentifiers().value(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return objectValue(column, index.row());
    case Qt::CheckStateRole:
        if (column == kName)
            return m_rows.at(index.row()).checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool MDSelectionController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // The check state becomes a bool: only Qt::Checked chooses the item. The call returns true
    // even when setObjectValue ignores the column.
    setObjectValue(value.toInt() == Qt::Checked, columnIdentifiers().value(index.column()), index.row());
    return true;
}

Qt::ItemFlags MDSelectionController::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant MDSelectionController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Section 1 is labelled for any kind, but only charts and applications have that column.
    if (section == 1)
        return kind() == MDSelection::Kind::Apps ? tr("Reviews From") : tr("Store");
    switch (kind()) {
    case MDSelection::Kind::Apps:
        return tr("Application");
    case MDSelection::Kind::Tops:
        return tr("Chart");
    case MDSelection::Kind::Stores:
        return tr("Storefront");
    }
    return QVariant();
}
