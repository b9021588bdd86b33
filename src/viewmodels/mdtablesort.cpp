/*
 * Keeps a table's sort column and order in the saved filters. The constructor starts on the
 * default column, descending; load or loadAndStore read the stored keys; click changes the state;
 * and store writes both keys back.
 */
#include "mdtablesort.h"

#include "mdsettings.h"

MDTableSort::MDTableSort(const QString &autosaveName, const QString &defaultColumn, const QStringList &sortableColumns)
    : m_autosaveName(autosaveName)
    , m_defaultColumn(defaultColumn)
    , m_sortable(sortableColumns)
    , m_column(defaultColumn)
{
}

void MDTableSort::load()
{
    const QVariant column = MDSettings::filterValueForKey(m_autosaveName + QStringLiteral(" Sorting Column"));
    // With no stored column, the default column is used. The order's fallback of true reads as
    // descending.
    m_column = column.isValid() ? column.toString() : m_defaultColumn;
    m_order = orderFromStored(MDSettings::filterBoolForKey(m_autosaveName + QStringLiteral(" Sort Order"), true));
}

void MDTableSort::loadAndStore()
{
    const QVariant column = MDSettings::filterValueForKey(m_autosaveName + QStringLiteral(" Sorting Column"));
    if (column.isValid()) {
        m_column = column.toString();
        // Here a missing order falls back to false, so a stored column without an order sorts
        // ascending, unlike in load.
        m_order = orderFromStored(MDSettings::filterBoolForKey(m_autosaveName + QStringLiteral(" Sort Order"), false));
    } else {
        m_column = m_defaultColumn;
        m_order = Descending;
    }
    store();
}

bool MDTableSort::click(const QString &column)
{
    if (!isSortable(column))
        return false;
    if (column == m_column) {
        m_order = m_order == Descending ? Ascending : Descending;
    } else {
        m_column = column;
        m_order = Descending;
    }
    store();
    return true;
}

void MDTableSort::store() const
{
    MDSettings::setFilterValue(m_column, m_autosaveName + QStringLiteral(" Sorting Column"));
    MDSettings::setFilterValue(storedOrder(m_order), m_autosaveName + QStringLiteral(" Sort Order"));
}
