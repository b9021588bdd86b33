#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// The saved filter choices of the views: one settings map, "Filters", rewritten whole and flushed
// to disk on every change so that a crash never loses a choice the user made.
class MDSettings
{
public:
    // The value stored under key, or an invalid QVariant.
    static QVariant filterValueForKey(const QString &key);
    static void setFilterValue(const QVariant &value, const QString &key);
    static void removeFilterValueForKey(const QString &key);

    // Typed reads: an integer choice, a date, a flag; fallback when absent or of another kind.
    static int filterIntForKey(const QString &key, int fallback = 0);
    static bool filterBoolForKey(const QString &key, bool fallback);

    // The start of a view's range from its stored "Min Date" value: the stored day when there is
    // one (and, with checkFirst, when it is not earlier than the first sale date), else the
    // first sale date.
    static QDateTime startDate(const QVariant &stored, const QDateTime &firstSaleDate, bool checkFirst);

private:
    MDSettings() = delete;
};
