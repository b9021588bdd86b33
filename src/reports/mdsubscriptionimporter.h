#pragma once

#include "mdparsedsubscriptions.h"
#include "mdreportimporter.h"

#include <QDate>
#include <QString>

#include <array>

#include <sqlite3.h>

// Writes subscription and subscription event reports into their tables. A report belongs to a
// vendor (the account's vendor number: the download's, or the one in the file name) and a
// day; importing it replaces that vendor's rows of the same kind and day, and records the day
// in `subscription_reports`, all in one transaction, so importing a file twice is importing it
// once and a crash leaves the day as it was. Proceeds are stored in their own currency; the
// revenue conversion (MDRevenueConverter) fills the six display currencies afterwards, a
// proceeds of 0 needing none.
class MDSubscriptionImporter
{
public:
    explicit MDSubscriptionImporter(sqlite3 *db);

    // Reads the file (plain or gzip) and writes it in one transaction of its own. vendor and
    // day are the download's; without them they come from the file name (and an event
    // report's day, failing that, from its latest event).
    MDImportResult importFile(const QString &path, const QString &vendor = QString(), const QDate &day = QDate());
    MDImportResult importData(const QByteArray &data, const QString &fileName, const QString &vendor = QString(),
                              const QDate &day = QDate());
    MDImportResult importReport(const MDParsedSubscriptions &report);
    // Writes a parsed report inside the write transaction the calling thread holds; after a
    // DatabaseError the caller must roll it back.
    MDImportResult write(const MDParsedSubscriptions &report);

    // The outcome of a report that was not parsed, or the counts of one that was.
    static MDImportResult resultOf(const MDParsedSubscriptions &report);

    // Whether the vendor's report of that kind and day was imported.
    bool hasReport(const QString &vendor, MDSubscriptionFormat::Kind kind, const QDate &day) const;
    // How many reports (vendor, kind and day) were imported: a download that adds one changed
    // what the views show.
    static qint64 reportCount(sqlite3 *db);

    // The columns of `subscription_snapshots` holding the counts, in MDSubscriptionCount order,
    // and the proceeds converted into the six display currencies (USD, EUR, GBP, JPY, AUD,
    // CAD; NULL until converted).
    static const std::array<const char *, kSubscriptionCountKinds> &countColumns();
    static const std::array<const char *, 6> &proceedsColumns();

private:
    sqlite3 *m_db;
};
