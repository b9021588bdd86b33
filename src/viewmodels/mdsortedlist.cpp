/*
 * Holds a list's sort in an MDTableSort defaulting to the date column and reorders rows through
 * applySort after a load or an accepted click.
 */
#include "mdsortedlist.h"

MDSortedList::MDSortedList(const char *autosaveName, const QStringList &sortableColumns)
    : m_sort(QString::fromLatin1(autosaveName), QStringLiteral("date"), sortableColumns)
{
}

void MDSortedList::sort()
{
    m_sort.loadAndStore();
    applySort();
}

bool MDSortedList::clickColumn(const QString &column)
{
    if (!m_sort.click(column))
        return false;
    applySort();
    return true;
}
