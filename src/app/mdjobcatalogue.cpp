/*
 * Builds the descriptions of the background jobs (reports download, reviews, ratings, ranks,
 * import, sync and summaries) that MDJobQueue runs. The setters keep each worker with its run,
 * import function and precheck in a WorkerSlot; each job method copies the slot's run and worker
 * into the body it describes, so a job described before a later setter keeps the earlier ones. The
 * bodies run on the job's thread: the download jobs first take the download lock and, when another
 * holds it, post a notice and a problem and return an empty result. After the run, the body reads
 * the worker's cancel flag to decide whether the data changed and which notices go out; the queue
 * then reloads, refreshes and posts them. Several bodies hold pointers into the catalogue's own
 * copy of the queries, so the catalogue must outlive every job it describes.
 */
#include "mdjobcatalogue.h"

#include "mdjobqueue.h"

#include "data/mdqueries.h"
#include "data/mdquerystatus.h"
#include "platform/httpclient.h"
#include "platform/mddownloadlock.h"
#include "platform/mdworker.h"
#include "platform/settings.h"
#include "reports/mdaccounts.h"
#include "reports/mdapikeyaccounts.h"
#include "reports/mdrevenueconverter.h"
#include "reports/mdsubscriptionimporter.h"
#include "storage/database.h"
#include "storage/mdsummarytables.h"
#include "store/mdrankparser.h"
#include "store/mdreviewparser.h"

#include <QFileInfo>

namespace {

// Translated where they are shown (MDJobCatalogue::tr).
const char *const kReportsTitle = QT_TRANSLATE_NOOP("MDJobCatalogue", "Checking reports...");
const char *const kReviewsTitle = QT_TRANSLATE_NOOP("MDJobCatalogue", "Updating reviews...");
const char *const kRatingsTitle = QT_TRANSLATE_NOOP("MDJobCatalogue", "Updating ratings...");
const char *const kRanksTitle = QT_TRANSLATE_NOOP("MDJobCatalogue", "Updating ranks...");
const char *const kImportTitle = QT_TRANSLATE_NOOP("MDJobCatalogue", "Importing reports...");
const char *const kSyncTitle = QT_TRANSLATE_NOOP("MDJobCatalogue", "Sync with Dropbox");
const char *const kAnotherDownload = QT_TRANSLATE_NOOP("MDJobCatalogue", "Another download is running");

// How long the conversion waits for the exchange rates' file.
constexpr int kRatesTimeoutSeconds = 300;

// Converts the lines that match no price tier; answers the notice about lines left without
// revenue (empty when there are none) and whether any line was converted.
MDRevenueConversion convertPendingRevenue(const QStringList &reportFiles = QStringList())
{
    HttpClient http;
    http.setTimeout(kRatesTimeoutSeconds);
    // Any error is only logged; the conversion is still returned, so callers read its converted
    // counts and notification text either way.
    MDRevenueConversion conversion =
        MDRevenueConverter(Database::sharedDatabase()).convertPendingRevenue(&http, false, reportFiles);
    if (!conversion.error.isEmpty())
        qWarning("Mardel: %s", qPrintable(conversion.error));
    return conversion;
}

// One download at a time across the window, mardel-cli and the scheduled runs: false, with
// the notice and the problem posted under the job's title, when another holds the lock.
bool lockDownloads(MDDownloadLock &lock, MDJobQueue &jobs, const QString &title)
{
    // On success the lock stays held for as long as the caller's MDDownloadLock object lives,
    // which in each job is the whole body.
    if (lock.tryLock())
        return true;
    const QString text = MDJobCatalogue::tr(kAnotherDownload);
    jobs.notify(title, text);
    // Marked as needing the user rather than failed, with Try again as the only fix. setProblem
    // records it only on a job's thread, which is where every body calls this.
    jobs.setProblem({title, text, {MDJobProblem::Fix::TryAgain}, true});
    return false;
}

} // namespace

MDJobCatalogue::MDJobCatalogue(const MDQueries &queries)
    : m_queries(queries)
{
}

// What every job description starts with: its name, the panel's title and the worker it drives.
MDJob MDJobCatalogue::describedJob(const QString &name, const QString &title, MDWorker *worker)
{
    // Every other field keeps the MDJob defaults: no reload, no cleared request, hand over reports
    // then ranks, and exclusive.
    MDJob job;
    job.name = name;
    job.title = title;
    job.worker = worker;
    return job;
}

void MDJobCatalogue::setReportWorker(MDWorker *worker, Run download, ImportFile importFile)
{
    m_reports = WorkerSlot{worker, std::move(download), std::move(importFile), {}};
}

void MDJobCatalogue::setReviewWorker(MDWorker *worker, Run parse, Precheck precheck)
{
    // Setting a review worker drops any ratings-only run and review counter, so setRatingsRun must
    // come after it.
    m_reviews = WorkerSlot{worker, std::move(parse), {}, std::move(precheck)};
    m_ratingsRun = {};
    m_reviewCount = {};
}

void MDJobCatalogue::setRatingsRun(Run ratingsOnly, std::function<int()> newReviewCount)
{
    m_ratingsRun = std::move(ratingsOnly);
    m_reviewCount = std::move(newReviewCount);
}

void MDJobCatalogue::setRankWorker(MDWorker *worker, Run parse, Precheck precheck)
{
    m_ranks = WorkerSlot{worker, std::move(parse), {}, std::move(precheck)};
}

void MDJobCatalogue::setSyncWorker(MDWorker *worker, Run startSync)
{
    m_sync = WorkerSlot{worker, std::move(startSync), {}, {}};
}

void MDJobCatalogue::cancelWorkers() const
{
    // Only raises the flags; runJob lowers a worker's flag again when its next job starts.
    for (const WorkerSlot *slot : {&m_reports, &m_reviews, &m_ranks, &m_sync}) {
        if (slot->worker)
            slot->worker->setIsCanceled(true);
    }
}

MDJobProblem MDJobCatalogue::accountsProblem()
{
    const QList<MDApiKeyAccount> apiKeyAccounts = MDApiKeyAccounts::accounts();
    QString appleId;
    QString text;
    // The reasons in the words mardel-cli download prints.
    switch (MDAccounts::check(&appleId)) {
    case MDAccounts::Check::Ready:
        break;
    case MDAccounts::Check::NoAccounts:
        // No Apple ID accounts is a problem only when there is no API key account either.
        if (apiKeyAccounts.isEmpty())
            text = tr("No accounts. Add your Apple ID and vendor number, or an App Store Connect API key, "
                      "to download your reports.");
        break;
    case MDAccounts::Check::KeyringUnavailable:
        text = tr("No keyring service answers, so the accounts' passwords cannot be read.");
        break;
    case MDAccounts::Check::MissingAppleId:
        text = tr("An account has no Apple ID.");
        break;
    case MDAccounts::Check::MissingPassword:
        text = tr("No password stored for %1.").arg(appleId);
        break;
    }
    // Only the first API key without a private key is named, and only when no earlier reason was
    // found. For example, with the accounts ready and two keys, of which the second has no private
    // key, the text names the second key's id.
    for (const MDApiKeyAccount &account : apiKeyAccounts) {
        if (text.isEmpty() && !MDApiKeyAccounts::hasPrivateKey(account.keyId))
            text = tr("No private key stored for the API key %1.").arg(account.keyId);
    }
    if (text.isEmpty())
        return MDJobProblem();
    return MDJobProblem{tr("Reports"), text, {MDJobProblem::Fix::OpenAccounts}, true};
}

MDJob MDJobCatalogue::reportsJob() const
{
    MDJob job = describedJob(QStringLiteral("reports"), tr(kReportsTitle), m_reports.worker);
    job.clears = MDJob::Clears::Reports;
    job.reload = MDJob::Reload::References;
    // Units already added are shown even when the run was stopped half-way.
    job.reloadEvenIfCanceled = true;
    job.handOver = MDJob::HandOver::Ranks;
    // The run, the worker and the units-added handler are copied as they are when the job is
    // described; figures points into the catalogue's queries.
    job.body = [run = m_reports.run, worker = m_reports.worker, unitsAdded = m_unitsAdded,
                figures = &m_queries.figures](MDJobQueue &jobs) {
        MDJobResult result;
        MDDownloadLock lock;
        if (!lockDownloads(lock, jobs, tr("Reports")))
            return result;
        // Constructed before the totals are read; its ok() afterwards decides whether the
        // difference of the two totals is used.
        MDQueryStatus counted;
        const qint64 before = figures->totalDownloads();
        const qint64 subscriptionReports = MDSubscriptionImporter::reportCount(Database::sharedDatabase());
        run();
        const qint64 after = figures->totalDownloads();
        // Units that cannot be counted put nothing on the badge; the views say why.
        const qint64 added = counted.ok() ? after - before : 0;
        // Uncountable units still make the views reload, so they can show why.
        if (!counted.ok())
            result.changedData = true;
        // A change in the count of subscription reports, say 12 before the run and 14 after,
        // counts as a bulk change even when no units were added.
        if (MDSubscriptionImporter::reportCount(Database::sharedDatabase()) != subscriptionReports) {
            Database::noteBulkChange();
            result.changedData = true;
        }
        // A stopped run leaves the revenue conversion for a later one.
        if (!worker->isCanceled()) {
            const MDRevenueConversion conversion = convertPendingRevenue();
            if (conversion.convertedLines > 0 || conversion.convertedSubscriptionRows > 0)
                result.changedData = true;
            const QString unconverted = conversion.notificationText();
            if (!unconverted.isEmpty())
                result.notices.append({tr("Reports"), unconverted});
        }
        // For example, totals of 1000 before and 1250 after give 250 units; runOnMain blocks this
        // thread until the handler has run on the main thread.
        if (added > 0) {
            Database::noteBulkChange();
            if (unitsAdded)
                jobs.runOnMain([unitsAdded, added] { unitsAdded(added); });
            result.changedData = true;
        }
        return result;
    };
    return job;
}

MDJob MDJobCatalogue::reviewsJob() const
{
    return storeDataJob(QStringLiteral("reviews"), tr(kReviewsTitle), tr("Reviews"), false, m_reviews.run,
                        [reviewCount = m_reviewCount, store = &m_queries.store] {
                            // Read after the run, when the completion notice is built: the
                            // ratings-run counter when one was set, otherwise the store's count of
                            // new reviews.
                            const int count = reviewCount ? reviewCount() : store->newReviewsCount();
                            return MDReviewParser::completionText(count);
                        });
}

MDJob MDJobCatalogue::ratingsJob() const
{
    return storeDataJob(QStringLiteral("ratings"), tr(kRatingsTitle), tr("Ratings"), true, m_ratingsRun,
                        [] { return MDReviewParser::ratingsCompletionText(); });
}

MDJob MDJobCatalogue::storeDataJob(const QString &name, const QString &title, const QString &noticeTitle,
                                   bool ratingsOnly, const Run &run, const std::function<QString()> &completion) const
{
    MDJob job = describedJob(name, title, m_reviews.worker);
    // Called once on the job's thread when the job starts; 0 or less leaves the bar indeterminate.
    job.maximum = [ratingsOnly, references = &m_queries.references] {
        return MDReviewParser::progressMaximum(*references, ratingsOnly);
    };
    job.body = [run, worker = m_reviews.worker, noticeTitle, completion](MDJobQueue &jobs) {
        MDJobResult result;
        MDDownloadLock lock;
        if (!lockDownloads(lock, jobs, noticeTitle))
            return result;
        run();
        // A failed run cancelled its worker and posted its own notice.
        if (worker->isCanceled())
            return result;
        // The legacy run rewrites the rows even without new reviews: the list must not keep stale
        // ids. (The current one changes replies and ratings.)
        result.changedData = true;
        // The completion text is worked out only after a run that was not cancelled.
        result.notices.append({noticeTitle, completion()});
        return result;
    };
    return job;
}

MDJob MDJobCatalogue::ranksJob() const
{
    MDJob job = describedJob(QStringLiteral("ranks"), tr(kRanksTitle), m_ranks.worker);
    job.clears = MDJob::Clears::Ranks;
    job.handOver = MDJob::HandOver::Reports;
    job.reload = MDJob::Reload::Data;
    // One step per chosen chart entry: 40 entries give a range of 40, none an indeterminate bar.
    job.maximum = [references = &m_queries.references] { return int(MDRankParser::chartEntries(*references).size()); };
    job.body = [run = m_ranks.run, worker = m_ranks.worker](MDJobQueue &jobs) {
        MDDownloadLock lock;
        if (!lockDownloads(lock, jobs, tr("Ranks")))
            return MDJobResult{};
        run();
        if (worker->isCanceled())
            return MDJobResult{};
        // Data changed, with a single completion notice.
        return MDJobResult{true, {{tr("Ranks"), MDRankParser::completionText()}}};
    };
    return job;
}

MDJob MDJobCatalogue::importJob(const QStringList &paths) const
{
    MDJob job = describedJob(QStringLiteral("import"), tr(kImportTitle), m_reports.worker);
    // The queue starts a non-exclusive job even while another job runs.
    job.exclusive = false;
    job.reload = MDJob::Reload::References;
    // One step per file; each file advances the bar by 1 whether or not it was imported.
    job.maximum = [count = int(paths.size())] { return count; };
    job.body = [paths, worker = m_reports.worker, importFile = m_reports.importFile](MDJobQueue &jobs) {
        QStringList failures;
        QStringList importedPaths;
        QString firstError;
        int imported = 0;
        for (const QString &path : paths) {
            // Cancelling stops before the next file; files already imported stay imported.
            if (worker->isCanceled())
                break;
            const QString name = QFileInfo(path).fileName();
            jobs.setPhase(name);
            const QString error = importFile(path);
            if (error.isEmpty()) {
                ++imported;
                importedPaths.append(path);
            } else {
                failures.append(name);
                // Only the first error is kept for the notice; the others are counted by name.
                if (firstError.isEmpty())
                    firstError = error;
            }
            jobs.advanceProgress(1);
        }
        QString unconverted;
        if (imported > 0) {
            Database::noteBulkChange();
            // Lines whose proceeds match no price tier get their revenue from the exchange rates.
            unconverted = convertPendingRevenue(importedPaths).notificationText();
        }
        // Pauses one second; the pause ends early once the queue is terminating.
        jobs.pause(1);

        MDJobResult result;
        // Marked as changed even when every file failed, so the views still reload.
        result.changedData = true;
        result.notices.append({tr("Import"), tr("Import completed")});
        // "Import completed" alone would pass a file that was not imported off as done.
        if (!failures.isEmpty()) {
            // For example, 3 paths of which a.txt and b.txt failed give "2 of 3 files were not
            // imported (a.txt, b.txt): " followed by the first error.
            const MDJobNotice notice{
                tr("Import"),
                failures.size() == 1 ? tr("%1 was not imported: %2").arg(failures.first(), firstError)
                                     : tr("%1 of %2 files were not imported (%3): %4")
                                           .arg(failures.size())
                                           .arg(paths.size())
                                           .arg(failures.join(QStringLiteral(", ")), firstError)};
            result.notices.append(notice);
            // No fixes are offered; the problem counts as needing the user only when at least one
            // file was imported.
            jobs.setProblem({notice.title, notice.text, {}, imported > 0});
        }
        if (!unconverted.isEmpty())
            result.notices.append({tr("Import"), unconverted});
        return result;
    };
    return job;
}

MDJob MDJobCatalogue::syncJob() const
{
    MDJob job = describedJob(QStringLiteral("sync"), tr(kSyncTitle), m_sync.worker);
    job.reload = MDJob::Reload::Data;
    job.body = [run = m_sync.run, worker = m_sync.worker](MDJobQueue &) {
        run();
        // A cancelled sync notes no bulk change; the queue then neither reloads nor posts this
        // notice, since the job does not reload when cancelled.
        if (!worker->isCanceled())
            Database::noteBulkChange();
        // The notice names Dropbox only when the "Sync Folder" setting is empty.
        const QString done = Settings::stringValue(QStringLiteral("Sync Folder")).isEmpty()
                                 ? tr("Dropbox sync completed")
                                 : tr("Sync with the shared folder completed");
        return MDJobResult{true, {{tr("Sync"), done}}};
    };
    return job;
}

MDJob MDJobCatalogue::summariesJob() const
{
    // With no worker the queue never treats this job as cancelled, so its reload and notices
    // always apply; it stays exclusive and hands over reports then ranks.
    MDJob job;
    job.name = QStringLiteral("summaries");
    job.title = tr("Preparing the figures");
    job.body = [](MDJobQueue &jobs) {
        jobs.setPhase(tr("Summing the sales of every day"));
        MDJobResult result;
        QString error;
        // On failure the data is left unchanged and the problem has no fixes and does not ask for
        // the user.
        if (MDSummaryTables::catchUp(Database::sharedDatabase(), &error))
            result.changedData = true;
        else
            jobs.setProblem({QStringLiteral("Figures"),
                             tr("The summaries of the sales could not be built (%1); the figures are read from the "
                                "sales rows, which takes longer.").arg(error),
                             {}});
        return result;
    };
    return job;
}
