#pragma once

#include "mdapikeyaccounts.h"
#include "mdsubscriptionformat.h"

#include "platform/httpclient.h"
#include "platform/mdworker.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

#include <sqlite3.h>

class HttpClient;
class MDReportDownloader;
class MDSubscriptionImporter;

// Downloads the daily Sales Summary reports of the API key accounts through the App Store
// Connect API: for every account, each missing day of the window (the 14 days before today,
// or more for a backfill) is asked for with a signed token, saved in the "Download Path"
// folder and imported like any report file. Writes the same status settings and posts the
// same notifications as the auto-ingestion download. Runs on the calling job's thread.
//
// Then the same days of the subscription and subscription event reports, in the version of
// MDSubscriptionFormat: a day without a report is passed over quietly (a seller without
// subscriptions has none), and a refusal of these reports (a version the service no longer
// serves, a role that does not reach them) is told once and stops only them, not the sales.
class MDApiReportDownloader : public MDWorker
{
public:
    using Sleeper = std::function<void(int seconds)>;
    using Poster = std::function<void(const QString &title, const QString &text, const QString &name)>;
    using Clock = std::function<QDateTime()>;

    // The longest window a run may ask for.
    static constexpr int kMaxDays = 365;
    // A token's lifetime: the API accepts at most 20 minutes.
    static constexpr int kTokenLifetime = 1200;
    // Attempts of one request answered 429 before the run gives up.
    static constexpr int kMaxAttempts = 6;

    explicit MDApiReportDownloader(sqlite3 *db);
    ~MDApiReportDownloader() override;

    // Days before today to fetch, 1 to kMaxDays; 14 by default.
    void setDays(int days);
    int days() const { return m_days; }

    // The whole run for every account of "API Key Accounts". Answers false when it ended on an
    // error (the status setting and a notification say which), true otherwise.
    bool download();
    // True when the account's days were all handled, false when the run must stop.
    bool downloadDailyReportsForAccount(const MDApiKeyAccount &account);

    // The days of the window, oldest first (local midnights).
    QList<QDateTime> windowOfDays() const;
    // Whether any account lacks a day of the window.
    bool isAnythingMissing() const;

    // The signed token (JWT, ES256) for the account at the moment given; empty with error set
    // when the key cannot sign.
    static QByteArray token(const MDApiKeyAccount &account, const QByteArray &privateKeyPem,
                            const QDateTime &now, QString *error);
    // The request's address for the vendor and day.
    static QString reportAddress(const QString &vendor, const QDate &day);
    // The address of a subscription or subscription event report.
    static QString subscriptionReportAddress(MDSubscriptionFormat::Kind kind, const QString &vendor, const QDate &day);

    // Test seams, as in the auto-ingestion download.
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    void setPoster(Poster poster) { m_poster = std::move(poster); }
    void setClock(Clock clock);

private:
    // Signs a token, or answers an empty one with the reason.
    using TokenSource = std::function<QByteArray(QString *error)>;
    enum class Fetch { Answered, Stopped };

    QDateTime now() const;
    void pause(int seconds) const;
    void notify(const QString &title, const QString &text) const;
    // Tells the user: notification and status.
    void tell(const MDApiKeyAccount &account, const QString &message);
    // Ends a run on a failure: notification, status, phase, and false.
    bool fail(const MDApiKeyAccount &account, const QString &message);
    // Tokens signed with the account's key, each used until it is due for renewal.
    TokenSource tokenSource(const MDApiKeyAccount &account, const QByteArray &key) const;
    // How a day's report went: on to its next step, on to the next day (told), or the end of
    // the run (failed and told).
    enum class Step { Done, NextDay, Stop };
    // Whether the answer to a day's request holds its sales report.
    Step readSalesAnswer(const MDApiKeyAccount &account, const HttpClient::Response &response, const QString &name);
    // Saves the day's sales report (the answer's body, decompressed into report) in the
    // download folder and imports it.
    Step saveAndImport(const MDApiKeyAccount &account, const QDateTime &day, const QByteArray &body, QByteArray *report);
    HttpClient &http();
    // One GET with a fresh token, waiting out "too many requests". Stopped when the run must
    // end (cancelled, or failed with its status and notification written).
    Fetch fetch(const MDApiKeyAccount &account, const QString &address, const TokenSource &token,
                HttpClient::Response *response);
    bool isSubscriptionDayMissing(const MDApiKeyAccount &account, const QDateTime &day) const;
    // The subscription reports of the account's missing days; false when the run must end.
    bool downloadSubscriptionReports(const MDApiKeyAccount &account, const TokenSource &token);

    sqlite3 *m_db;
    int m_days = 14;
    Sleeper m_sleeper;
    Poster m_poster;
    Clock m_clock;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<MDReportDownloader> m_importer;
    std::unique_ptr<MDSubscriptionImporter> m_subscriptions;
    // Report kinds whose version the service refused in this run: asked for no more.
    QSet<MDSubscriptionFormat::Kind> m_refusedKinds;
};
