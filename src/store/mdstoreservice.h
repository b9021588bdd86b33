#pragma once

#include <QString>

// Which services the reviews, ratings and ranks downloads talk to: the setting "Store
// Service". "Current" (the default) is the App Store Connect API for the reviews of the
// seller's own applications, and the public reviews feed, lookup and chart services of
// MARDEL_ITUNES_URL; "Legacy" is the store's old review and chart pages (MARDEL_REVIEWS_URL,
// MARDEL_CHARTS_URL), kept for stores that still answer them.
class MDStoreService
{
public:
    enum class Kind { Current, Legacy };

    static QString settingsKey() { return QStringLiteral("Store Service"); }
    // The chosen service; an absent or unknown value is Current.
    static Kind current();
    static void setCurrent(Kind kind);

    // "Current" or "Legacy", as stored.
    static QString name(Kind kind);
    // Reads a stored (or typed) name, regardless of case; false for anything else.
    static bool fromName(const QString &name, Kind *kind);

private:
    MDStoreService() = delete;
};
