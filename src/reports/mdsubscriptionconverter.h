#pragma once

#include "mdexchangerates.h"

#include <QString>
#include <QStringList>

#include <sqlite3.h>

// The proceeds of subscription report rows in the six display currencies, through the euro
// reference rates of the row's day (or of the last day published before it), exactly as the
// sales lines that match no price tier: proceeds in their currency → euro → each display
// currency, rounded once to the cent (whole yen). A row whose currency has no rate keeps NULL
// values, so the figures leave it out and name its currency, never count it as 0; a row whose
// day has no published rates yet waits for a later pass. Part of MDRevenueConverter's pass.
class MDSubscriptionConverter
{
public:
    struct Result
    {
        int converted = 0;
        int unconverted = 0;          // no rate for the row's currency on its day
        QStringList missingCurrencies; // sorted
        int waiting = 0;              // the day's rates are not published yet
        QString error;                // a row could not be written
    };

    explicit MDSubscriptionConverter(sqlite3 *db);

    // Whether rows wait for rates that these rates do not settle (or there are no rates).
    bool needsRates(const MDExchangeRates &rates) const;
    // Converts every waiting row, inside the write transaction the calling thread holds.
    Result convert(const MDExchangeRates &rates);

private:
    sqlite3 *m_db;
};
