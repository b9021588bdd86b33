#pragma once

#include "mdaccounts.h"
#include "mdreportimporter.h"

#include "platform/httpclient.h"
#include "platform/mdworker.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

#include <sqlite3.h>

// Imports daily sales summary reports into the database and downloads the missing days of
// every account through the auto-ingestion service. Runs on the calling job's thread and writes
// through the connection it was created with (the shared one, which it never closes).
class MDReportDownloader : public MDWorker
{
public:
    // What one file's import did (status, lines imported and skipped, period, error text).
    using ImportResult = MDImportResult;
    // Told of each file of importFiles as it is written; answers false to stop after it. It runs
    // while the import holds the writer lock, so it must neither write to the database nor wait
    // for the main thread (which may itself be waiting for that lock, e.g. to compact at quit).
    using FileImported = std::function<bool(int index, const ImportResult &result)>;

    // Waits the given number of seconds; the pauses between the steps of a download.
    using Sleeper = std::function<void(int seconds)>;
    // Posts a desktop notification (title, text, notification name).
    using Poster = std::function<void(const QString &title, const QString &text, const QString &name)>;
    // The current moment; decides the window of days.
    using Clock = std::function<QDateTime()>;

    explicit MDReportDownloader(sqlite3 *db);
    ~MDReportDownloader() override;
    static std::unique_ptr<MDReportDownloader> initWithDatabase(sqlite3 *db);

    sqlite3 *db() const { return m_db; }

    // --- Import ---
    // Replaces the rows of the file's products over the file's period with the file's lines,
    // all in one transaction, and registers each product under the account ("" for a manual
    // import, which keeps the account a product already has). Lines with too few columns are
    // skipped; a failing statement undoes the whole file. Safe to call from any job thread:
    // the file is read first, then written in an MDWriteTransaction, so writers of the
    // connection run one at a time.
    ImportResult importFile(const QString &path, const QString &account);
    // Imports several files, each all or nothing as importFile does, but in shared
    // transactions (committed every 200,000 lines and at the end), which is several times faster
    // than one transaction per file. A kill in the middle leaves the uncommitted files' days as
    // they were. The answer, one result per file attempted, is final: a commit that fails turns
    // its files into DatabaseError.
    QList<ImportResult> importFiles(const QStringList &paths, const QString &account,
                                    const FileImported &fileImported = FileImported());

    // The royalty in the six display currencies (keys "royalty_in_usd" ... "royalty_in_cad"),
    // by the price tiers in force on the date's calendar day; all 0 when no tier matches.
    QVariantMap tiersFroCurrency(const QString &currency, double royalty, const QDateTime &date) const;
    QVariantMap tiersFroCurrency(const QString &currency, double royalty, const QDate &day) const;

    // --- Download ---
    // The whole run for every account of "Accounts". Answers false when the run ended on an
    // error (the status setting and a notification say which); true otherwise.
    bool download();
    // True when every day of the account was handled, false when the run must stop.
    bool downloadDailyReportsForAccount(const QString &appleId, const QString &password,
                                        const QString &vendor);
    // True when the database holds a sales row of that day for a product of the account.
    bool isExistsSalesForAccount(const QString &appleId, const QDateTime &day) const;

    // The 14 days before today, oldest first (local midnights).
    QList<QDateTime> windowOfDays() const;
    // The name of a day in messages: "March 3" in the current year, "March 3, 2023" otherwise.
    QString dayName(const QDateTime &day) const;
    // The auto-ingestion address: the configured base with "/autoingestion.tft?".
    static QString autoIngestionAddress();

    // Test seams. The defaults sleep, post through the desktop's notification service and
    // read the system clock.
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    void setPoster(Poster poster) { m_poster = std::move(poster); }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // The keychain service of the accounts' passwords.
    static QString keychainService() { return MDAccounts::keychainService(); }

private:
    QDateTime now() const;
    void pause(int seconds) const;
    void notify(const QString &title, const QString &text) const;
    // Tells the user: notification and status.
    void tell(const QString &appleId, const QString &message);
    // Ends an account's run on a failure: notification, status, and false.
    bool fail(const QString &appleId, const QString &message);
    // What the service answered for a day: its report, none for that day (told), or an end
    // of the run (cancelled, or failed and told).
    enum class Answer { Report, NotAvailable, Stop };
    Answer readAnswer(const QString &appleId, const HttpClient::Response &response, const QString &name);
    // Saves the answer's report in the download folder and imports it; false when the run
    // must stop.
    bool saveAndImport(const QString &appleId, const HttpClient::Response &response);
    HttpClient &http();

    sqlite3 *m_db;
    Sleeper m_sleeper;
    Poster m_poster;
    Clock m_clock;
    std::unique_ptr<HttpClient> m_http;
};
