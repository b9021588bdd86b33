/*
 * Downloads daily sales summaries and the two kinds of subscription report from the App Store
 * Connect API for each API key account, over the m_days days that end yesterday. download()
 * returns early when nothing in that window is missing. Otherwise each account goes through
 * downloadDailyReportsForAccount, which gets signed ES256 tokens from a TokenSource that renews
 * them and fetches each missing sales day through fetch(), which retries on 429. It then
 * decompresses, saves and imports each day before handing the same token source to
 * downloadSubscriptionReports. Progress goes to setPhase(), and user messages go to notifications
 * and the status setting; m_refusedKinds holds the kinds refused during the current run, across
 * accounts.
 */
#include "mdapireportdownloader.h"

#include "mdgzip.h"
#include "mdproceedscurrencies.h"
#include "mdreportdownloader.h"
#include "mdreportfile.h"
#include "mdsubscriptionimporter.h"

#include "platform/config.h"
#include "platform/httpclient.h"
#include "platform/mdes256signer.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "storage/mddate.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Written by download() at the start and by tell() after each event, so it ends up holding the
// last message of a run.
const QString kStatusKey = QStringLiteral("Last Reports Check Status");

// A token is made afresh well before it runs out, so a long backfill never sends a stale one.
constexpr qint64 kTokenRenewal = 900;
// Longest wait a "Retry-After" may ask of one attempt.
constexpr int kMaxRetryWait = 300;

// The first error's detail (or title) of a JSON:API error answer; empty when there is none.
QString errorDetail(const QByteArray &body, bool *hasErrors = nullptr)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonArray errors = document.object().value(QStringLiteral("errors")).toArray();
    // hasErrors is true only when the body is a JSON object whose "errors" member is an array,
    // even an empty one; a body that is not JSON gives false and an empty string.
    if (hasErrors)
        *hasErrors = document.isObject() && document.object().value(QStringLiteral("errors")).isArray();
    if (errors.isEmpty())
        return QString();
    const QJsonObject first = errors.first().toObject();
    QString text = first.value(QStringLiteral("detail")).toString();
    if (text.isEmpty())
        text = first.value(QStringLiteral("title")).toString();
    // Cut to 300 characters so that a long server message still fits in a notification and the
    // status setting.
    return text.left(300);
}

// Whether a 400 answer is the service refusing the report version asked for; its detail names
// the versions it serves ("The latest version for this report is 1_4.").
bool isVersionRefusal(const QByteArray &body)
{
    const QJsonArray errors = QJsonDocument::fromJson(body).object().value(QStringLiteral("errors")).toArray();
    // Any one error that names filter[version] as its source, or mentions "version" in any case in
    // its detail, makes the whole answer a refusal.
    for (const QJsonValue &error : errors) {
        const QJsonObject object = error.toObject();
        if (object.value(QStringLiteral("source")).toObject().value(QStringLiteral("parameter")).toString()
                == QLatin1String("filter[version]")
            || object.value(QStringLiteral("detail")).toString().contains(QLatin1String("version"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString capitalised(const QString &text)
{
    // Only the first character changes: "daily report" becomes "Daily report", and an empty text
    // stays empty.
    return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1);
}

// The calendar day of a local midnight, as the user's calendar has it.
QDate calendarDay(const QDateTime &day)
{
    return QDate(MDDate::year(day), MDDate::month(day), MDDate::day(day));
}

} // namespace

// The sales importer and the subscription importer share the one database handle; the HTTP client
// is created later, on first use, in http().
MDApiReportDownloader::MDApiReportDownloader(sqlite3 *db)
    : m_db(db)
    , m_importer(MDReportDownloader::initWithDatabase(db))
    , m_subscriptions(std::make_unique<MDSubscriptionImporter>(db))
{
}

MDApiReportDownloader::~MDApiReportDownloader() = default;

void MDApiReportDownloader::setDays(int days)
{
    // Example: 0 or a negative count becomes 1 and anything above kMaxDays becomes kMaxDays, so
    // the window always holds at least one day.
    m_days = std::clamp(days, 1, kMaxDays);
}

void MDApiReportDownloader::setClock(Clock clock)
{
    // The importer gets the same clock so both agree on today; the member is copied before the
    // argument is moved away.
    m_clock = clock;
    m_importer->setClock(std::move(clock));
}

QDateTime MDApiReportDownloader::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void MDApiReportDownloader::pause(int seconds) const
{
    // When m_sleeper is set it replaces the real sleep; otherwise the calling thread blocks for
    // the whole wait.
    if (m_sleeper)
        m_sleeper(seconds);
    else
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

void MDApiReportDownloader::notify(const QString &title, const QString &text) const
{
    // Every notification uses the same event name, "New event", whatever happened.
    const QString name = QStringLiteral("New event");
    if (m_poster)
        m_poster(title, text, name);
    else
        Notifications::post(title, text, name);
}

void MDApiReportDownloader::tell(const MDApiKeyAccount &account, const QString &message)
{
    notify(account.displayName(), message);
    Settings::setValue(kStatusKey, message);
}

// Always returns false, so callers can write return fail(...); the message also becomes the phase
// shown.
bool MDApiReportDownloader::fail(const MDApiKeyAccount &account, const QString &message)
{
    tell(account, message);
    setPhase(message);
    return false;
}

HttpClient &MDApiReportDownloader::http()
{
    // Created once, with a 120-second timeout and the downloader's cancel flag, and then reused
    // for every request of every account.
    if (!m_http) {
        m_http = std::make_unique<HttpClient>();
        m_http->setTimeout(120);
        m_http->setCancelFlag(cancelFlag());
    }
    return *m_http;
}

QList<QDateTime> MDApiReportDownloader::windowOfDays() const
{
    const QDateTime today = MDDate::truncate(now());
    QList<QDateTime> days;
    // Example: with m_days 3, the offsets -3, -2 and -1 give the three days before today, oldest
    // first; today itself is never included.
    for (int offset = -m_days; offset <= -1; ++offset)
        days.append(MDDate::dateByAddingDays(today, offset));
    return days;
}

bool MDApiReportDownloader::isAnythingMissing() const
{
    const QList<QDateTime> days = windowOfDays();
    for (const MDApiKeyAccount &account : MDApiKeyAccounts::accounts())
        for (const QDateTime &day : days)
            if (!m_importer->isExistsSalesForAccount(account.accountName(), day) || isSubscriptionDayMissing(account, day))
                return true;
    return false;
}

bool MDApiReportDownloader::isSubscriptionDayMissing(const MDApiKeyAccount &account, const QDateTime &day) const
{
    for (MDSubscriptionFormat::Kind kind : {MDSubscriptionFormat::Kind::Subscription, MDSubscriptionFormat::Kind::Event})
        if (!m_refusedKinds.contains(kind) && !m_subscriptions->hasReport(account.vendor, kind, calendarDay(day)))
            return true;
    return false;
}

QByteArray MDApiReportDownloader::token(const MDApiKeyAccount &account, const QByteArray &privateKeyPem,
                                        const QDateTime &now, QString *error)
{
    MDEs256Signer signer;
    // The key is parsed again for each token; if it fails, fetch() stops the account with this
    // message.
    if (!signer.setPrivateKey(privateKeyPem)) {
        *error = QStringLiteral("The stored key of %1 is not usable: %2.").arg(account.displayName(), signer.error());
        return QByteArray();
    }
    // iat is the given moment and exp is that plus kTokenLifetime seconds; with iat 1000, exp is
    // 1000 + kTokenLifetime.
    const qint64 issued = now.toSecsSinceEpoch();
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("ES256")},
                             {QStringLiteral("kid"), account.keyId},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject payload{{QStringLiteral("iss"), account.issuerId},
                              {QStringLiteral("iat"), issued},
                              {QStringLiteral("exp"), issued + kTokenLifetime},
                              {QStringLiteral("aud"), QStringLiteral("appstoreconnect-v1")}};
    // The token is base64url(header).base64url(payload).base64url(signature), with the JSON
    // written in compact form.
    const QByteArray signingInput = MDEs256Signer::base64Url(QJsonDocument(header).toJson(QJsonDocument::Compact))
        + '.' + MDEs256Signer::base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    const QByteArray signature = signer.sign(signingInput);
    if (signature.isEmpty()) {
        *error = QStringLiteral("The stored key of %1 could not sign the request.").arg(account.displayName());
        return QByteArray();
    }
    return signingInput + '.' + MDEs256Signer::base64Url(signature);
}

namespace {

QString salesReportsAddress(const QString &reportType, const QString &vendor, const QDate &day, const QString &version)
{
    // Brackets percent-encoded; the vendor number is letters and digits (checked on adding).
    const auto filter = [](const char *name, const QString &value) {
        // Example: filter("frequency", "DAILY") gives filter%5Bfrequency%5D=DAILY; only the value
        // is percent-encoded, and the name is used as given.
        return QStringLiteral("filter%5B") + QLatin1String(name) + QStringLiteral("%5D=")
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    const QStringList items = {
        filter("frequency", QStringLiteral("DAILY")),
        filter("reportType", reportType),
        filter("reportSubType", QStringLiteral("SUMMARY")),
        filter("vendorNumber", vendor),
        filter("reportDate", day.toString(QStringLiteral("yyyy-MM-dd"))),
        filter("version", version),
    };
    // The filters are joined with '&' after the fixed path, so the sales address ends in
    // ...&filter%5Bversion%5D=1_0.
    return Config::ascApiUrl() + QStringLiteral("/v1/salesReports?") + items.join(QLatin1Char('&'));
}

} // namespace

QString MDApiReportDownloader::reportAddress(const QString &vendor, const QDate &day)
{
    // Sales summaries are always asked for as report type SALES in version 1_0; only the
    // subscription kinds take their type and version from MDSubscriptionFormat.
    return salesReportsAddress(QStringLiteral("SALES"), vendor, day, QStringLiteral("1_0"));
}

QString MDApiReportDownloader::subscriptionReportAddress(MDSubscriptionFormat::Kind kind, const QString &vendor, const QDate &day)
{
    return salesReportsAddress(MDSubscriptionFormat::reportType(kind), vendor, day, MDSubscriptionFormat::version());
}

bool MDApiReportDownloader::download()
{
    // The check time and the "Unknown" status are written first, so a run that stops early leaves
    // either "Unknown" or its last message.
    Settings::setValue(QStringLiteral("Last Reports Check"), now());
    Settings::setValue(kStatusKey, QStringLiteral("Unknown"));
    // Refusals last one run only: each new run asks again for every kind.
    m_refusedKinds.clear();

    const QList<MDApiKeyAccount> accounts = MDApiKeyAccounts::accounts();
    // No accounts counts as a successful run with nothing to download.
    if (accounts.isEmpty() || !isAnythingMissing()) {
        setPhase(QCoreApplication::translate("MDApiReportDownloader", "All reports already downloaded"));
        Settings::setValue(kStatusKey, QStringLiteral("All reports downloaded"));
        return true;
    }
    for (const MDApiKeyAccount &account : accounts) {
        // A cancel seen between accounts ends the loop, and the run still returns true.
        if (isCanceled())
            break;
        // The first account that stops ends the whole run; later accounts are not tried.
        if (!downloadDailyReportsForAccount(account))
            return false;
    }
    return true;
}

bool MDApiReportDownloader::downloadDailyReportsForAccount(const MDApiKeyAccount &account)
{
    setPhase(QCoreApplication::translate("MDApiReportDownloader", "Signing as %1").arg(account.displayName()));
    // The stored IDs are checked again here, because they go into the request address and the file
    // name.
    const QString invalid = MDApiKeyAccounts::validate(account);
    if (!invalid.isEmpty())
        return fail(account, invalid);
    const QByteArray key = MDApiKeyAccounts::privateKey(account.keyId);
    if (key.isEmpty())
        return fail(account, QStringLiteral("No private key of %1 is in the keyring: add the account again with its .p8 file.")
                                 .arg(account.displayName()));
    // One token source per account: its cached token serves both the sales days and the
    // subscription reports.
    const TokenSource currentToken = tokenSource(account, key);

    MDProceedsCurrencies proceedsCurrencies;
    proceedsCurrencies.load();
    bool learnt = false;
    // The guard saves the learnt currencies on every way out, including the early returns after
    // some days were already imported.
    const auto saveLearnt = qScopeGuard([&] {
        if (learnt)
            proceedsCurrencies.save();
    });

    const QList<QDateTime> days = windowOfDays();
    for (const QDateTime &day : days) {
        // Days already in the database are skipped first; after a cancel the remaining days are
        // skipped instead of breaking out, and the subscription step still runs and skips its days
        // the same way.
        if (m_importer->isExistsSalesForAccount(account.accountName(), day))
            continue;
        if (isCanceled())
            continue;
        const QString name = m_importer->dayName(day);
        setPhase(QCoreApplication::translate("MDApiReportDownloader", "Checking report for %1").arg(name));

        HttpClient::Response response;
        // Stopped means fetch() has already reported why, or the run was canceled.
        if (fetch(account, reportAddress(account.vendor, calendarDay(day)), currentToken, &response) == Fetch::Stopped)
            return false;
        // Done from readSalesAnswer leads to saveAndImport, whose own Done means the day was
        // imported; NextDay from either skips the day, and Stop ends the account.
        Step step = readSalesAnswer(account, response, name);
        QByteArray report;
        if (step == Step::Done)
            step = saveAndImport(account, day, response.body, &report);
        if (step == Step::Stop)
            return false;
        if (step == Step::NextDay)
            continue;
        // report holds the decompressed text only when the day was imported; OR-ing keeps learnt
        // true once any day taught something new.
        learnt |= proceedsCurrencies.learnFromReport(report);
        tell(account, QStringLiteral("Report for %1 downloaded").arg(name));
    }
    return downloadSubscriptionReports(account, currentToken);
}

MDApiReportDownloader::TokenSource MDApiReportDownloader::tokenSource(const MDApiKeyAccount &account,
                                                                      const QByteArray &key) const
{
    // The lambda is mutable and keeps bearer and issued between calls, so each copy of the
    // TokenSource caches its own token, and now() follows any clock that was set.
    return [this, account, key, bearer = QByteArray(), issued = QDateTime()](QString *error) mutable {
        const QDateTime moment = now();
        // Example: with kTokenRenewal 900, a token issued at 12:00:00 is reused at 12:14:59 and
        // replaced at 12:15:00; a clock that moved backwards also forces a new token.
        if (bearer.isEmpty() || issued.secsTo(moment) >= kTokenRenewal || moment < issued) {
            // On failure token() returns empty and sets error, so bearer stays empty and the next
            // call tries again.
            bearer = token(account, key, moment, error);
            issued = moment;
        }
        return bearer;
    };
}

MDApiReportDownloader::Step MDApiReportDownloader::readSalesAnswer(const MDApiKeyAccount &account,
                                                                   const HttpClient::Response &response,
                                                                   const QString &name)
{
    // A 404 that carries a JSON error list means there is no report for that day; a 404 without
    // one means the address itself is wrong, which stops the account.
    if (response.status == 404) {
        bool hasErrors = false;
        errorDetail(response.body, &hasErrors);
        if (!hasErrors) {
            fail(account, QStringLiteral("The App Store Connect API at %1 answered HTTP 404 without an error list: check the address (MARDEL_ASC_API_URL).")
                              .arg(Config::ascApiUrl()));
            return Step::Stop;
        }
        notify(account.displayName(), QStringLiteral("Report for %1 not available").arg(name));
        Settings::setValue(kStatusKey, QStringLiteral("Report not available"));
        setPhase(QCoreApplication::translate("MDApiReportDownloader", "Report not available"));
        return Step::NextDay;
    }
    if (response.status == 401) {
        fail(account, QStringLiteral("App Store Connect did not accept %1 (HTTP 401): check the issuer ID and the key ID, "
                                     "that the key has not been revoked, and that this computer's clock is right.")
                          .arg(account.displayName()));
        return Step::Stop;
    }
    if (response.status == 403) {
        fail(account, QStringLiteral("App Store Connect refused the sales reports to %1 (HTTP 403): check that the key "
                                     "has the Sales or Finance role and that the vendor number is right.")
                          .arg(account.displayName()));
        return Step::Stop;
    }
    // Any other status except 200 stops the account, adding the server's first error detail when
    // there is one.
    if (response.status != 200) {
        const QString detail = errorDetail(response.body);
        fail(account, detail.isEmpty()
                          ? QStringLiteral("App Store Connect answered HTTP %1 for %2").arg(response.status).arg(account.displayName())
                          : QStringLiteral("App Store Connect answered HTTP %1 for %2: %3")
                                .arg(response.status)
                                .arg(account.displayName(), detail));
        return Step::Stop;
    }
    return Step::Done;
}

MDApiReportDownloader::Step MDApiReportDownloader::saveAndImport(const MDApiKeyAccount &account, const QDateTime &day,
                                                                 const QByteArray &body, QByteArray *report)
{
    setPhase(QCoreApplication::translate("MDApiReportDownloader", "Downloading report"));
    // For sales, a body that is not gzip stops the whole account.
    if (!MDGzip::decompress(body, report)) {
        fail(account, QStringLiteral("Invalid report received: the report is not gzip data"));
        return Step::Stop;
    }
    // The name is ours, from checked parts: the service's own naming of daily summaries.
    const QString fileName = QStringLiteral("S_D_%1_%2.txt").arg(account.vendor, calendarDay(day).toString(QStringLiteral("yyyyMMdd")));
    QString problem;
    const QString path = MDReportFile::saveDownloaded(fileName, *report, &problem);
    if (path.isEmpty()) {
        fail(account, problem);
        return Step::Stop;
    }

    setPhase(QCoreApplication::translate("MDApiReportDownloader", "Importing report"));
    // The report is imported under accountName(), the vendor number, which is also what
    // isExistsSalesForAccount checks, so an imported day is skipped on later runs.
    const MDReportDownloader::ImportResult imported = m_importer->importFile(path, account.accountName());
    // Only a database error stops the account; any other import failure is reported and the next
    // day is tried.
    if (imported.status == MDReportDownloader::ImportResult::DatabaseError) {
        fail(account, imported.error);
        return Step::Stop;
    }
    if (!imported.ok()) {
        // A report the import cannot read is no reason to stop the other days.
        tell(account, imported.error);
        return Step::NextDay;
    }
    return Step::Done;
}

MDApiReportDownloader::Fetch MDApiReportDownloader::fetch(const MDApiKeyAccount &account, const QString &address,
                                                          const TokenSource &token, HttpClient::Response *response)
{
    HttpClient &client = http();
    // A token is asked for on every attempt, so a long back-off wait never sends an expired one.
    for (int attempt = 1;; ++attempt) {
        QString error;
        const QByteArray jwt = token(&error);
        if (jwt.isEmpty()) {
            fail(account, error);
            return Fetch::Stopped;
        }
        const HttpClient::Headers headers = {
            {QStringLiteral("Authorization"), QStringLiteral("Bearer ") + QString::fromLatin1(jwt)},
            {QStringLiteral("Accept"), QStringLiteral("application/a-gzip, application/json")},
        };
        *response = client.get(address, headers);
        // A canceled request stops without a message; a request that failed without an answer
        // stops the account with the client's description.
        if (response->canceled)
            return Fetch::Stopped;
        if (response->failed) {
            fail(account, response->errorDescription);
            return Fetch::Stopped;
        }
        // Only 429 is retried here; every other status, errors included, goes back to the caller
        // to judge.
        if (response->status != 429)
            return Fetch::Answered;
        if (attempt >= kMaxAttempts) {
            fail(account, QStringLiteral("App Store Connect keeps answering \"too many requests\" for %1; try again later.")
                              .arg(account.displayName()));
            return Fetch::Stopped;
        }
        // Back off: the server's "Retry-After" when it gives one, else 5, 10, 20 … seconds.
        bool numeric = false;
        // Example: "Retry-After: 30" waits 30 seconds. A value that is not a number, such as an
        // HTTP date, falls back to 5 seconds for attempt 1, 10 for attempt 2 and 20 for attempt 3,
        // and every wait is capped at kMaxRetryWait, 300 seconds.
        int wait = response->header(QStringLiteral("Retry-After")).trimmed().toInt(&numeric);
        if (!numeric || wait < 1)
            wait = 5 << (attempt - 1);
        wait = std::min(wait, kMaxRetryWait);
        setPhase(QCoreApplication::translate("MDApiReportDownloader", "Too many requests, waiting %1 seconds").arg(wait));
        pause(wait);
        // A cancel during the wait ends the fetch before another request is sent.
        if (isCanceled())
            return Fetch::Stopped;
    }
}

bool MDApiReportDownloader::downloadSubscriptionReports(const MDApiKeyAccount &account, const TokenSource &token)
{
    using MDSubscriptionFormat::Kind;
    const QList<QDateTime> days = windowOfDays();
    // All days of the Subscription kind are tried before any day of the Event kind; each day is
    // skipped when its kind was refused this run or its report is already stored.
    for (Kind kind : {Kind::Subscription, Kind::Event}) {
        const QString what = MDSubscriptionFormat::description(kind);
        for (const QDateTime &day : days) {
            const QDate date = calendarDay(day);
            if (m_refusedKinds.contains(kind) || m_subscriptions->hasReport(account.vendor, kind, date))
                continue;
            if (isCanceled())
                continue;
            const QString name = m_importer->dayName(day);
            setPhase(QStringLiteral("Checking %1 for %2").arg(what, name));
            HttpClient::Response response;
            if (fetch(account, subscriptionReportAddress(kind, account.vendor, date), token, &response) == Fetch::Stopped)
                return false;

            // No report that day: nothing to say beyond the phase, as sellers without
            // subscriptions get this for every day.
            if (response.status == 404) {
                setPhase(QStringLiteral("%1 for %2 not available").arg(capitalised(what), name));
                continue;
            }
            if (response.status != 200) {
                const QString detail = errorDetail(response.body);
                QString message;
                // A version refusal marks the kind, so the remaining days and the accounts after
                // this one skip it.
                if (response.status == 400 && isVersionRefusal(response.body)) {
                    // Told once a run, for every account: the next Mardel asks for the version served.
                    m_refusedKinds.insert(kind);
                    message = QStringLiteral("App Store Connect no longer serves the %1 in version %2, which this Mardel reads "
                                             "(\"%3\"). Update Mardel to download it; sales reports are not affected.")
                                  .arg(what, MDSubscriptionFormat::version(), detail);
                } else {
                    message = detail.isEmpty()
                                  ? QStringLiteral("App Store Connect answered HTTP %1 for the %2 of %3; it was not downloaded.")
                                        .arg(response.status)
                                        .arg(what, account.displayName())
                                  : QStringLiteral("App Store Connect answered HTTP %1 for the %2 of %3: %4")
                                        .arg(response.status)
                                        .arg(what, account.displayName(), detail);
                }
                // fail() records the message but does not end the account: the break leaves only
                // this kind's days, and the next kind is still tried.
                fail(account, message);
                break; // the other days of this kind would be refused alike
            }

            setPhase(QStringLiteral("Downloading %1").arg(what));
            QByteArray report;
            // Here a body that is not gzip skips only this day, with a message.
            if (!MDGzip::decompress(response.body, &report)) {
                tell(account, QStringLiteral("Invalid %1 received for %2: the report is not gzip data").arg(what, name));
                continue;
            }
            QString problem;
            const QString path = MDReportFile::saveDownloaded(MDSubscriptionFormat::fileName(kind, account.vendor, date), report, &problem);
            // A file that cannot be saved stops the account, and false reaches download().
            if (path.isEmpty())
                return fail(account, problem);

            setPhase(QStringLiteral("Importing %1").arg(what));
            // The report is imported under the vendor and the calendar day, the same pair
            // hasReport checks on later runs.
            const MDImportResult imported = m_subscriptions->importFile(path, account.vendor, date);
            if (imported.status == MDImportResult::DatabaseError)
                return fail(account, imported.error);
            if (!imported.ok()) {
                tell(account, QStringLiteral("The %1 for %2 was not imported: %3").arg(what, name, imported.error));
                continue;
            }
            setPhase(QStringLiteral("%1 for %2 downloaded").arg(capitalised(what), name));
        }
    }
    // True even when a kind was refused or days were skipped; only the stops above return false.
    return true;
}
