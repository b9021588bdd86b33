#pragma once

#include <QDate>
#include <QString>

#include <sqlite3.h>

// Reviews, star ratings and chart ranks for the applications of a database, as the store
// downloads would leave them: reviews in several languages (some unread, some with markup
// characters in their text, some answered by the seller), ratings per storefront and months of
// ranks in several charts.
// For demonstrations; the same seed writes the same rows.
class SampleStoreData
{
public:
    struct Counts
    {
        int reviews = 0;
        int replies = 0;
        int ratings = 0;
        int ranks = 0;
    };

    explicit SampleStoreData(quint32 seed) : m_seed(seed) {}

    // Writes for every application (not in-app purchases or subscriptions) of db, replacing
    // what store data it had; ranks cover the rankDays days ending with end. One transaction.
    bool write(sqlite3 *db, const QDate &end, int rankDays, Counts *counts, QString *error) const;

private:
    quint32 m_seed;
};
