#pragma once

#include "mdexchangerates.h"
#include "mdproceedscurrencies.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

#include <sqlite3.h>

class HttpClient;
class SqlStatement;

// What one conversion pass did.
struct MDRevenueConversion
{
    int convertedLines = 0;
    // Lines whose proceeds currency has no published rate on their day: left at 0 and named.
    int unconvertedLines = 0;
    QStringList missingCurrencies; // sorted
    // Lines of days whose rates are not published yet: converted by a later pass.
    int waitingLines = 0;
    // The proceeds of subscription report rows, converted in the same pass
    // (MDSubscriptionConverter); rows without a rate stay unknown and are named.
    int convertedSubscriptionRows = 0;
    int unconvertedSubscriptionRows = 0;
    QStringList missingSubscriptionCurrencies; // sorted
    bool fetched = false;  // the rates were downloaded by this pass
    QString error;         // the rates could not be downloaded or the rows not written

    // One line per outcome for the command line and the log of a job, e.g.
    // "Revenue of 3 lines converted with the euro reference rates".
    QStringList messages() const;
    // The desktop notification's text about lines that stay without revenue; empty when
    // every line has its revenue (or is only waiting for the day's rates).
    QString notificationText() const;
};

// Revenue for proceeds that match no price tier. The import leaves the six converted values
// of such a line at 0; this pass gives every sales row with proceeds whose six values are all
// 0 its revenue through the euro reference rates of its day (or the last day published before
// it): proceeds in their currency → euro → each display currency. Rows whose rates are not
// known yet stay at 0 and are converted by a later pass, so it runs after every import and
// download.
//
// Rounding: each per-unit value is computed exactly from the decimal proceeds and rates and
// rounded once, half away from zero, to the cent (whole yen for JPY), like the price tiers'
// own per-unit values.
class MDRevenueConverter
{
public:
    // The six display currencies, in the order of the royalty_in_… columns.
    static const std::array<const char *, 6> &displayCurrencies();
    using Conversion = std::array<double, 6>;

    explicit MDRevenueConverter(sqlite3 *db);

    // The one call for the jobs and the command line, after an import or download: learns the
    // proceeds currencies of the report files given, loads the cached rates, downloads them
    // when rows are waiting for rates the cache lacks (or always with forceFetch, and never
    // without an HTTP client), then converts. Runs on the calling thread; the database is
    // written in one transaction, after the download.
    MDRevenueConversion convertPendingRevenue(HttpClient *http, bool forceFetch = false,
                                              const QStringList &reportFiles = QStringList());

    // The pass itself with the rates given.
    MDRevenueConversion convert(const MDExchangeRates &rates, const MDProceedsCurrencies &proceedsCurrencies);

    // Whether rows wait for rates that these rates do not settle (or there are no rates).
    bool needsRates(const MDExchangeRates &rates) const;

    // The proceeds per unit in the six display currencies; false when a rate is missing.
    static bool convertRoyalty(double royalty, const QString &currency, const QDate &day,
                               const MDExchangeRates &rates, Conversion *conversion);
    // Runs an update of six converted values (parameters 1 to 6) for one row (parameter 7).
    static bool writeConversion(SqlStatement &update, const Conversion &conversion, qint64 rowid);

private:
    sqlite3 *m_db;
};
