#include "mdworkerset.h"

#include "mdjobcatalogue.h"
#include "mdjobqueue.h"

#include "data/mdreferencedata.h"
#include "platform/settings.h"
#include "reports/mdapikeyaccounts.h"
#include "reports/mdapireportdownloader.h"
#include "reports/mdreportdownloader.h"
#include "storage/mdapplication.h"
#include "store/mdrankparser.h"
#include "store/mdreviewparser.h"
#include "sync/mddropboxsync.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// The days the reports job asks the API for, as the auto-ingestion download does.
constexpr int kApiDays = 14;

// A run that ended on an error leaves its reason in the status setting: the message bar shows it.
void setStatusProblem(MDJobQueue *jobs, const QString &title, const char *statusKey, QList<MDJobProblem::Fix> fixes)
{
    jobs->setProblem({title, Settings::stringValue(QLatin1String(statusKey)), std::move(fixes)});
}

} // namespace

MDWorkerSet::MDWorkerSet(sqlite3 *db, MDJobQueue *jobs, const MDReferenceData &references, const MDStoreData &store)
    : m_jobs(jobs)
    , m_references(references)
{
    const auto pause = [jobs](int seconds) { jobs->pause(seconds); };
    // The store's reviews and chart ranks post their own failures through the queue.
    const auto poster = [jobs](const QString &title, const QString &text, const QString &) { jobs->notify(title, text); };

    m_reportDownloader = MDReportDownloader::initWithDatabase(db);
    m_reportDownloader->setDelegate(jobs);
    m_reportDownloader->setSleeper(pause);

    // The API key accounts download after the auto-ingestion one, in the same job.
    m_apiReportDownloader = std::make_unique<MDApiReportDownloader>(db);
    m_apiReportDownloader->setDays(kApiDays);
    m_apiReportDownloader->setDelegate(jobs);
    m_apiReportDownloader->setSleeper(pause);

    m_reviewParser = MDReviewParser::initWithDatabase(db, references, store);
    m_reviewParser->setDelegate(jobs);
    m_reviewParser->setPoster(poster);

    m_rankParser = MDRankParser::initWithDatabase(db, references);
    m_rankParser->setDelegate(jobs);
    m_rankParser->setPoster(poster);

    // The sync: through the synced folder when "Sync Folder" names one, else Dropbox. Its
    // failures post their own notice; the approval page opens in the user's browser.
    // Its tokens are read from the keyring by the first sync, on the job's thread, not here:
    // start-up makes no keyring round trip for a sync the user may never run.
    m_dropboxSync = std::make_unique<MDDropboxSync>();
    m_dropboxSync->setDelegate(jobs);
    m_dropboxSync->setNotifier([jobs](const QString &text) { jobs->notify(tr("Sync"), text); });
    m_dropboxSync->setBrowserOpener([jobs](const QUrl &url) {
        bool opened = false;
        jobs->runOnMain([&opened, url] { opened = QDesktopServices::openUrl(url); });
        return opened;
    });
}

MDWorkerSet::~MDWorkerSet() = default;

void MDWorkerSet::install(MDJobCatalogue &catalogue)
{
    installReports(catalogue);
    installReviews(catalogue);
    installRanks(catalogue);
    installSync(catalogue);
}

void MDWorkerSet::cancel()
{
    m_apiReportDownloader->setIsCanceled(true);
}

void MDWorkerSet::installReports(MDJobCatalogue &catalogue)
{
    MDJobQueue *jobs = m_jobs;
    MDReportDownloader *downloader = m_reportDownloader.get();
    MDApiReportDownloader *apiDownloader = m_apiReportDownloader.get();
    const auto download = [jobs, downloader, apiDownloader] {
        const auto failed = [jobs] {
            setStatusProblem(jobs, tr("Reports"), "Last Reports Check Status",
                             {MDJobProblem::Fix::TryAgain, MDJobProblem::Fix::OpenAccounts});
        };
        if (!downloader->download() && !downloader->isCanceled()) {
            failed();
            return;
        }
        if (downloader->isCanceled() || MDApiKeyAccounts::accounts().isEmpty())
            return;
        apiDownloader->setIsCanceled(false);
        if (!apiDownloader->download() && !apiDownloader->isCanceled())
            failed();
        // A stop asked for during the API run stops the job as a whole.
        if (apiDownloader->isCanceled())
            downloader->setIsCanceled(true);
    };
    const auto importFile = [downloader, jobs](const QString &path) {
        const MDReportDownloader::ImportResult result = downloader->importFile(path, QString());
        // Lines left out are said, or the file would pass for imported whole.
        if (result.ok() && result.linesSkipped > 0)
            jobs->notify(tr("Import"), QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), result.skippedText()));
        return result.ok() ? QString() : result.error;
    };
    catalogue.setReportWorker(downloader, download, importFile);
}

void MDWorkerSet::installReviews(MDJobCatalogue &catalogue)
{
    MDJobQueue *jobs = m_jobs;
    MDReviewParser *parser = m_reviewParser.get();
    const auto parse = [jobs, parser] {
        parser->setRatingsOnly(false);
        // A failed run (not a cancelled one) answers false and leaves its reason in the status.
        if (!parser->parse())
            setStatusProblem(jobs, tr("Reviews"), "Last Reviews Update Status", {MDJobProblem::Fix::TryAgain});
    };
    const auto precheck = [references = &m_references] {
        const QVariantMap selected = Settings::mapValue(QStringLiteral("Selected Apps"));
        for (const MDApplication &application : references->applications()) {
            if (selected.value(QString::number(application.identifier())).toBool())
                return MDJobProblem();
        }
        return MDJobProblem{tr("Reviews"), tr("No application is chosen for reviews and ratings."),
                            {MDJobProblem::Fix::ChooseApplications}, true};
    };
    const auto ratingsOnly = [jobs, parser] {
        parser->setRatingsOnly(true);
        const bool ok = parser->parse();
        parser->setRatingsOnly(false);
        if (!ok)
            setStatusProblem(jobs, tr("Ratings"), "Last Reviews Update Status", {MDJobProblem::Fix::TryAgain});
    };
    catalogue.setReviewWorker(parser, parse, precheck);
    catalogue.setRatingsRun(ratingsOnly, [parser] { return parser->newReviewCount(); });
}

void MDWorkerSet::installRanks(MDJobCatalogue &catalogue)
{
    MDJobQueue *jobs = m_jobs;
    MDRankParser *parser = m_rankParser.get();
    const auto parse = [jobs, parser] {
        if (!parser->parse())
            setStatusProblem(jobs, tr("Ranks"), "Last Ranks Update Status", {MDJobProblem::Fix::TryAgain});
    };
    const auto precheck = [references = &m_references] {
        if (!MDRankParser::chartEntries(*references).isEmpty())
            return MDJobProblem();
        return MDJobProblem{tr("Ranks"), tr("No chart or no storefront is chosen for ranks."),
                            {MDJobProblem::Fix::ChooseCharts}, true};
    };
    catalogue.setRankWorker(parser, parse, precheck);
}

void MDWorkerSet::installSync(MDJobCatalogue &catalogue)
{
    MDJobQueue *jobs = m_jobs;
    MDDropboxSync *sync = m_dropboxSync.get();
    catalogue.setSyncWorker(sync, [jobs, sync] {
        const MDSyncOutcome outcome = sync->startSync();
        switch (outcome.status) {
        case MDSyncOutcome::Completed:
        case MDSyncOutcome::Canceled:
            break;
        case MDSyncOutcome::NotConfigured:
            jobs->setProblem({tr("Sync"), outcome.message, {MDJobProblem::Fix::SetUpSync}, true});
            break;
        case MDSyncOutcome::AwaitingApproval:
            // Nothing failed: the user allows Mardel in the browser and syncs again.
            jobs->setProblem({tr("Sync"), outcome.message, {MDJobProblem::Fix::TryAgain}, true});
            break;
        case MDSyncOutcome::Failed:
            jobs->setProblem({tr("Sync"), outcome.message, {MDJobProblem::Fix::TryAgain}});
            break;
        }
    });
}
