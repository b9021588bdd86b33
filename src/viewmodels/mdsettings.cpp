/*
 * Stores view filter choices as entries of one "Filters" map: every write reads the whole map,
 * changes one key, writes it back and syncs, and every read looks the key up in a fresh copy of
 * the map.
 */
#include "mdsettings.h"

#include "platform/settings.h"
#include "storage/mddate.h"

#include <QVariantMap>

namespace {
const QString kFilters = QStringLiteral("Filters");
}

QVariant MDSettings::filterValueForKey(const QString &key)
{
    return Settings::mapValue(kFilters).value(key);
}

void MDSettings::setFilterValue(const QVariant &value, const QString &key)
{
    QVariantMap filters = Settings::mapValue(kFilters);
    filters.insert(key, value);
    Settings::setValue(kFilters, filters);
    Settings::sync();
}

void MDSettings::removeFilterValueForKey(const QString &key)
{
    QVariantMap filters = Settings::mapValue(kFilters);
    filters.remove(key);
    Settings::setValue(kFilters, filters);
    Settings::sync();
}

int MDSettings::filterIntForKey(const QString &key, int fallback)
{
    const QVariant value = filterValueForKey(key);
    bool ok = false;
    const int number = value.toInt(&ok);
    // A value that does not convert, such as the text "abc", gives the fallback; "12" stored as
    // text gives 12.
    return value.isValid() && ok ? number : fallback;
}

bool MDSettings::filterBoolForKey(const QString &key, bool fallback)
{
    const QVariant value = filterValueForKey(key);
    return value.isValid() ? value.toBool() : fallback;
}

QDateTime MDSettings::startDate(const QVariant &stored, const QDateTime &firstSaleDate, bool checkFirst)
{
    if (!stored.isValid())
        return firstSaleDate;
    const QDateTime date = stored.toDateTime();
    if (!date.isValid())
        return firstSaleDate;
    // Only an earlier stored day is replaced; the fallbacks return firstSaleDate as given, without
    // truncating it.
    if (checkFirst && MDDate::truncate(date) < MDDate::truncate(firstSaleDate))
        return firstSaleDate;
    return MDDate::truncate(date);
}
