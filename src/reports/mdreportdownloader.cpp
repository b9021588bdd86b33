/*
 * Fetches missing daily sales summary reports over HTTP for each configured account and imports
 * downloaded or chosen report files into the SQLite database. download checks the last fourteen
 * days against the sales table; for an account with a gap, downloadDailyReportsForAccount posts
 * one form per missing day, readAnswer decides from the response whether to save, skip or stop,
 * and saveAndImport stores the gunzipped file and imports it. importFiles writes many files in
 * shared write transactions, committing every kBatchLines lines and replaying a batch when one
 * file fails. Sleeping, notifications, the clock and the HTTP client go through replaceable
 * members, and progress is left in the settings under kStatusKey.
 */
#include "mdreportdownloader.h"

#include "mdaccounts.h"
#include "mdgzip.h"
#include "mdreportfile.h"
#include "mdreportformat.h"
#include "mdreportimporter.h"
#include "mdsubscriptionimporter.h"
#include "mdtiertable.h"

#include "platform/config.h"
#include "platform/httpclient.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"
#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Lines after which a batch import commits, so that a long import does not hold off other
// writers (the application and the command-line tool share the file) for long.
constexpr qint64 kBatchLines = 200000;

// The settings entry where each step's outcome message is left for display.
const QString kStatusKey = QStringLiteral("Last Reports Check Status");

// The two server messages that mean a day simply has no report; any other message stops the
// download.
const QString kNoReportMessages[] = {
    QStringLiteral("Daily reports are available only for past 14 days, please enter a date within past 14 days."),
    QStringLiteral("There are no reports available to download for this selection."),
};

const char *const kUserAgent =
    "Mozilla/5.0 (Macintosh; U; Intel Mac OS X 10_5_3; en-us) AppleWebKit/525.18 (KHTML, like Gecko) "
    "Version/3.1.1 Safari/525.20";

// The file name a report is saved under: the last path component of the "filename" header
// without its last extension. Empty when that is no safe name of a file in the download folder.
QString reportFileName(const QString &header)
{
    // "reports/Sales_x.txt.gz" gives "Sales_x.txt": the path up to the last slash or backslash
    // goes, then the last extension.
    QString name = header.trimmed();
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    // Names starting with a dot, such as ".hidden" or "..", are refused before the extension is
    // cut.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return QString();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a name without an extension as it is; "name." becomes "name".
    if (dot > 0)
        name.truncate(dot);
    // Checked again after truncation, since cutting the extension can leave an empty or dot-led
    // name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.startsWith(QLatin1Char('.')) || name.contains(QChar(0)))
        return QString();
    return name;
}

// The form that asks for the account's daily summary report of a day, as the user's calendar
// has it: the same day that was found missing.
HttpClient::FormFields reportRequest(const QString &appleId, const QString &password, const QString &vendor,
                                     const QDateTime &day)
{
    // The server expects the day as year, month and day run together and zero-padded, so month 3
    // is written "03" and the year takes four digits.
    const QString reportDate = QStringLiteral("%1%2%3")
                                   .arg(MDDate::year(day), 4, 10, QLatin1Char('0'))
                                   .arg(MDDate::month(day), 2, 10, QLatin1Char('0'))
                                   .arg(MDDate::day(day), 2, 10, QLatin1Char('0'));
    return {
        {QStringLiteral("USERNAME"), appleId},
        {QStringLiteral("PASSWORD"), password},
        {QStringLiteral("VNDNUMBER"), vendor},
        {QStringLiteral("TYPEOFREPORT"), QStringLiteral("Sales")},
        {QStringLiteral("DATETYPE"), QStringLiteral("Daily")},
        {QStringLiteral("REPORTTYPE"), QStringLiteral("Summary")},
        {QStringLiteral("REPORTDATE"), reportDate},
    };
}

} // namespace

MDReportDownloader::MDReportDownloader(sqlite3 *db)
    : m_db(db)
{
}

MDReportDownloader::~MDReportDownloader() = default;

// Gives the caller sole ownership; the database handle is only borrowed and must outlive the
// downloader.
std::unique_ptr<MDReportDownloader> MDReportDownloader::initWithDatabase(sqlite3 *db)
{
    return std::make_unique<MDReportDownloader>(db);
}

// ---------------------------------------------------------------------------------------------
// Import

MDReportDownloader::ImportResult MDReportDownloader::importFile(const QString &path, const QString &account)
{
    // Read and parsed before the write transaction is taken, so other writers wait only for
    // the database work.
    const MDParsedReport report = MDParsedReport::parseFile(path);
    // Subscription files go to the subscription importer, which parses the bytes itself and is
    // given only the file's name; everything else goes to the sales importer.
    if (report.status() == MDParsedReport::Status::Subscriptions)
        return MDSubscriptionImporter(m_db).importData(report.data(), QFileInfo(path).fileName());
    MDReportImporter importer(m_db);
    return importer.importReport(report, account);
}

QList<MDReportDownloader::ImportResult> MDReportDownloader::importFiles(const QStringList &paths,
                                                                        const QString &account,
                                                                        const FileImported &fileImported)
{
    // Both importers share the same connection and so run inside whatever transaction is open.
    MDReportImporter importer(m_db);
    MDSubscriptionImporter subscriptionImporter(m_db);
    std::unique_ptr<MDWriteTransaction> transaction;
    QList<ImportResult> results;
    // Indexes into paths and results; used to redo or fail these files when the transaction is
    // rolled back or its commit fails.
    QList<qsizetype> batch; // files written in the open transaction, in order
    qint64 batchLines = 0;

    const auto begin = [&]() -> QString {
        // A transaction that cannot be taken is dropped at once, so the next file tries to begin
        // again.
        transaction = std::make_unique<MDWriteTransaction>(m_db);
        if (!transaction->isActive()) {
            const QString error = transaction->error();
            transaction.reset();
            return error;
        }
        importer.forgetTiers(); // read afresh within the new transaction
        return QString();
    };

    // Writes one file into the batch. A failing file rolls the transaction back, and the
    // batch's files before it with it: they are written again in a new one, so that only the
    // failing file is left out. Savepoints would spare the redo, but cost every file a copy of
    // the pages it touches.
    std::function<ImportResult(qsizetype)> write = [&](qsizetype index) -> ImportResult {
        // Parsed before a transaction is needed, so a file that cannot be parsed never opens one
        // and never disturbs the batch.
        const MDParsedReport report = MDParsedReport::parseFile(paths[index]);
        // A subscription report read from its bytes; its vendor and day come from its name.
        const bool subscriptions = report.status() == MDParsedReport::Status::Subscriptions;
        const MDParsedSubscriptions parsedSubscriptions =
            subscriptions ? MDParsedSubscriptions::parse(report.data(), QFileInfo(paths[index]).fileName())
                          : MDParsedSubscriptions();
        // Unparsable files return their result without touching the database or the batch.
        if (subscriptions && !parsedSubscriptions.isParsed())
            return MDSubscriptionImporter::resultOf(parsedSubscriptions);
        if (!subscriptions && report.status() != MDParsedReport::Status::Parsed)
            return ImportResult::of(report);
        if (!transaction) {
            const QString error = begin();
            if (!error.isEmpty())
                return ImportResult::databaseError(error);
        }
        ImportResult result = subscriptions ? subscriptionImporter.write(parsedSubscriptions)
                                            : importer.write(report, account);
        // Only an imported file joins the batch; its lines count toward the next commit.
        if (result.status == ImportResult::Imported) {
            batch << index;
            batchLines += result.linesImported;
            return result;
        }
        // Destroying an uncommitted MDWriteTransaction rolls it back, undoing every earlier file
        // of the batch as well as this one.
        transaction.reset(); // rolls back
        const QList<qsizetype> redo = batch;
        batch.clear();
        batchLines = 0;
        // Each earlier file is written again, opening a new transaction if needed; if a replayed
        // file fails in turn, the same rollback and replay happen again for the files before it.
        for (qsizetype again : redo)
            results[again] = write(again);
        return result;
    };
    // A failed commit takes the batch's files with it.
    const auto commit = [&] {
        // With no open transaction nothing is committed and the results stand.
        if (transaction && !transaction->commit()) {
            for (qsizetype index : std::as_const(batch))
                results[index] = ImportResult::databaseError(transaction->error());
        }
        transaction.reset();
        batch.clear();
        batchLines = 0;
    };

    for (qsizetype i = 0; i < paths.size(); ++i) {
        // results[i] must exist before write runs, because a replay assigns into results by index.
        results << ImportResult();
        results[i] = write(i);
        // Long runs are committed in parts, so that other writers are not held off long.
        if (batchLines >= kBatchLines)
            commit();
        // A false answer from the callback stops the loop; the batch so far is still committed
        // below.
        if (fileImported && !fileImported(int(i), results[i]))
            break;
    }
    // Commits whatever the last files left open; with nothing open it only clears the batch.
    commit();
    return results;
}

QVariantMap MDReportDownloader::tiersFroCurrency(const QString &currency, double royalty,
                                                 const QDateTime &date) const
{
    // The calendar day the date falls on for the user; the version boundaries are days.
    const QDate day = date.isValid() ? QDate(MDDate::year(date), MDDate::month(date), MDDate::day(date)) : QDate();
    return tiersFroCurrency(currency, royalty, day);
}

QVariantMap MDReportDownloader::tiersFroCurrency(const QString &currency, double royalty,
                                                 const QDate &day) const
{
    // The tier table version is chosen by day, then looked up for the currency and royalty.
    const int version = MDReportFormat::tierVersionForDay(day);
    const MDTierTable::Conversion conversion = MDTierTable::lookUp(m_db, currency, royalty, version);
    QVariantMap answer;
    // Each conversion value is keyed by the column name at the same index, so columnNames must
    // have at least conversion.size() entries.
    for (size_t i = 0; i < conversion.size(); ++i)
        answer.insert(QString::fromLatin1(MDTierTable::columnNames()[i]), conversion[i]);
    return answer;
}

// ---------------------------------------------------------------------------------------------
// Download

void MDReportDownloader::pause(int seconds) const
{
    // A test can install m_sleeper so no real time passes.
    if (m_sleeper)
        m_sleeper(seconds);
    else
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

void MDReportDownloader::notify(const QString &title, const QString &text) const
{
    const QString name = QStringLiteral("New event");
    // Every notification is posted under the event name "New event"; m_poster, when set, receives
    // it instead of the system.
    if (m_poster)
        m_poster(title, text, name);
    else
        Notifications::post(title, text, name);
}

void MDReportDownloader::tell(const QString &appleId, const QString &message)
{
    notify(appleId, message);
    // The message is also left as the last check status, so it survives after the notification is
    // gone.
    Settings::setValue(kStatusKey, message);
}

bool MDReportDownloader::fail(const QString &appleId, const QString &message)
{
    // Returns false so that callers can write return fail(...).
    tell(appleId, message);
    return false;
}

HttpClient &MDReportDownloader::http()
{
    // Created on first use and kept, so its cookies last across days until forgetCookies; the
    // cancel flag lets a cancelled job abort a request in flight.
    if (!m_http) {
        m_http = std::make_unique<HttpClient>();
        m_http->setTimeout(120);
        m_http->setCancelFlag(cancelFlag());
    }
    return *m_http;
}

QDateTime MDReportDownloader::now() const
{
    // m_clock lets a test fix the day, which in turn fixes the window of days and the names shown.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString MDReportDownloader::autoIngestionAddress()
{
    return Config::autoIngestionUrl() + QStringLiteral("/autoingestion.tft?");
}

QList<QDateTime> MDReportDownloader::windowOfDays() const
{
    // Offsets -14 to -1 give fourteen days, oldest first, ending the day before today.
    const QDateTime today = MDDate::truncate(now());
    QList<QDateTime> days;
    for (int offset = -14; offset <= -1; ++offset)
        days.append(MDDate::dateByAddingDays(today, offset));
    return days;
}

QString MDReportDownloader::dayName(const QDateTime &day) const
{
    // The year is left out of the shown name only for days in the current year.
    if (MDDate::year(day) == MDDate::year(now()))
        return MDUtilities::localizedShortDateWithFullMonth(day);
    return MDUtilities::localizedMediumDateWithFullMonth(day);
}

bool MDReportDownloader::isExistsSalesForAccount(const QString &appleId, const QDateTime &day) const
{
    // Counts sales rows of that day whose apple_id is an application of the account; one row is
    // enough to treat the day as present.
    SqlStatement count(m_db,
                       "SELECT COUNT(*) FROM sales WHERE date = ? AND apple_id IN "
                       "(SELECT id FROM applications WHERE account = ?)");
    count.bind(1, MDDate::dbDateRepresentation(day));
    count.bind(2, appleId);
    return count.next() && count.columnInt64(0) > 0;
}

bool MDReportDownloader::download()
{
    Settings::setValue(QStringLiteral("Last Reports Check"), now());
    Settings::setValue(kStatusKey, QStringLiteral("Unknown"));

    const QList<MDAccounts::Account> accounts = MDAccounts::list();
    const QList<QDateTime> days = windowOfDays();
    // Any single missing day of any account makes the whole download go ahead.
    bool everythingPresent = true;
    for (const MDAccounts::Account &account : accounts) {
        for (const QDateTime &day : days) {
            if (!isExistsSalesForAccount(account.appleId, day))
                everythingPresent = false;
        }
    }
    // No accounts means nothing to fetch, which is reported the same way as everything present.
    if (accounts.isEmpty() || everythingPresent) {
        setPhase(QCoreApplication::translate("MDReportDownloader", "All reports already downloaded"));
        Settings::setValue(kStatusKey, QStringLiteral("All reports downloaded"));
        pause(2);
        return true;
    }

    for (const MDAccounts::Account &account : accounts) {
        if (isCanceled())
            break;
        // One account's stop ends the whole download; later accounts are not tried.
        if (!downloadDailyReportsForAccount(account.appleId, MDAccounts::password(account.appleId), account.vendor))
            return false;
    }
    return true;
}

bool MDReportDownloader::downloadDailyReportsForAccount(const QString &appleId, const QString &password,
                                                        const QString &vendor)
{
    setPhase(QCoreApplication::translate("MDReportDownloader", "Signing as %1").arg(appleId));
    pause(2);

    HttpClient &client = http();
    // Cookies of the previous account must not carry over to this sign-in.
    client.forgetCookies();

    const QList<QDateTime> days = windowOfDays();
    for (const QDateTime &day : days) {
        // Days already in the database are not requested again, so a rerun fetches only the gaps.
        if (isExistsSalesForAccount(appleId, day))
            continue;
        // Once cancelled, the remaining days are passed over without requests, and the loop ends
        // normally.
        if (isCanceled())
            continue;

        const QString name = dayName(day);
        setPhase(QCoreApplication::translate("MDReportDownloader", "Checking report for %1").arg(name));
        pause(1);
        const HttpClient::Headers headers = {
            {QStringLiteral("User-Agent"), QString::fromLatin1(kUserAgent)},
            {QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")},
        };
        const HttpClient::Response response =
            client.postForm(autoIngestionAddress(), reportRequest(appleId, password, vendor, day), headers);
        const Answer answer = readAnswer(appleId, response, name);
        // Stop ends this account and, through download, every later one.
        if (answer == Answer::Stop)
            return false;
        // An unavailable day is left out and the next day is tried.
        if (answer == Answer::NotAvailable)
            continue;
        if (!saveAndImport(appleId, response))
            return false;
        tell(appleId, QStringLiteral("Report for %1 downloaded").arg(name));
    }
    return true;
}

MDReportDownloader::Answer MDReportDownloader::readAnswer(const QString &appleId, const HttpClient::Response &response,
                                                          const QString &name)
{
    // A cancelled request leaves the status alone and posts nothing.
    if (response.canceled)
        return Answer::Stop; // the job was cancelled: no further requests, nothing to report
    if (response.failed) {
        fail(appleId, response.errorDescription);
        return Answer::Stop;
    }
    const QString errorMessage = response.header(QStringLiteral("ERRORMSG"));
    // A null header value is taken to mean the body is a report; a present but empty message is
    // not, and falls through to Stop.
    if (errorMessage.isNull())
        return Answer::Report;
    // Only these two exact texts mean no report; any other server message, such as a sign-in
    // error, is passed to the user and stops.
    if (errorMessage == kNoReportMessages[0] || errorMessage == kNoReportMessages[1]) {
        notify(appleId, QStringLiteral("Report for %1 not available").arg(name));
        Settings::setValue(kStatusKey, QStringLiteral("Report not available"));
        setPhase(QCoreApplication::translate("MDReportDownloader", "Report not available"));
        pause(2);
        return Answer::NotAvailable;
    }
    tell(appleId, errorMessage);
    setPhase(errorMessage);
    pause(2);
    return Answer::Stop;
}

bool MDReportDownloader::saveAndImport(const QString &appleId, const HttpClient::Response &response)
{
    setPhase(QCoreApplication::translate("MDReportDownloader", "Downloading report"));
    pause(2);

    // Whatever the header says, the report goes into the download folder and nowhere else.
    const QString header = response.header(QStringLiteral("filename"));
    // A response without a filename header is refused as a report.
    if (header.isNull())
        return fail(appleId, QStringLiteral("Invalid report received: the answer names no file"));
    // Only the sanitised last component is used, so a header such as "../../x.gz" cannot save
    // outside the download folder.
    const QString fileName = reportFileName(header);
    if (fileName.isEmpty())
        return fail(appleId, QStringLiteral("Invalid report received: unusable file name"));
    QByteArray report;
    // The body must be gzip data; the decompressed bytes are what is saved and imported.
    if (!MDGzip::decompress(response.body, &report))
        return fail(appleId, QStringLiteral("Invalid report received: the report is not gzip data"));
    QString problem;
    // An empty path means saving failed, and problem holds the reason.
    const QString path = MDReportFile::saveDownloaded(fileName, report, &problem);
    if (path.isEmpty())
        return fail(appleId, problem);

    setPhase(QCoreApplication::translate("MDReportDownloader", "Importing report"));
    pause(2);
    // Only a database error fails the account; a file that imports with another status still lets
    // the loop go on to the next day.
    const ImportResult imported = importFile(path, appleId);
    if (imported.status == ImportResult::DatabaseError)
        return fail(appleId, imported.error);
    return true;
}
