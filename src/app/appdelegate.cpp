#include "appdelegate.h"

#include "mdaccountscontroller.h"
#include "mddatawatcher.h"
#include "mdmessagebar.h"
#include "mdidlecompactor.h"
#include "mdmainwindow.h"
#include "mdprefscontroller.h"
#include "mdprogresspanel.h"
#include "mdstartupfigures.h"
#include "prefswindow.h"

#include "data/mddata.h"
#include "data/mdquerystatus.h"
#include "platform/config.h"
#include "platform/httpclient.h"
#include "platform/launcherentry.h"
#include "platform/mddownloadlock.h"
#include "platform/mdstatustext.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "reports/mdaccounts.h"
#include "reports/mdapikeyaccounts.h"
#include "reports/mdapireportdownloader.h"
#include "reports/mdreportdownloader.h"
#include "reports/mdreportfile.h"
#include "reports/mdrevenueconverter.h"
#include "reports/mdsubscriptionimporter.h"
#include "storage/database.h"
#include "storage/mdapplication.h"
#include "storage/mdupdater.h"
#include "store/mdrankparser.h"
#include "store/mdreviewparser.h"
#include "store/mdstoreservice.h"
#include "sync/mddropboxsync.h"
#include "views/mddashboardcontroller.h"
#include "views/mdmenucontroller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <chrono>
#include <climits>
#include <utility>

namespace {

// Translated where they are shown (AppDelegate::tr).
const char *const kReportsTitle = QT_TRANSLATE_NOOP("AppDelegate", "Checking reports...");
const char *const kReviewsTitle = QT_TRANSLATE_NOOP("AppDelegate", "Updating reviews...");
const char *const kRatingsTitle = QT_TRANSLATE_NOOP("AppDelegate", "Updating ratings...");
const char *const kRanksTitle = QT_TRANSLATE_NOOP("AppDelegate", "Updating ranks...");
const char *const kImportTitle = QT_TRANSLATE_NOOP("AppDelegate", "Importing reports...");
const char *const kSyncTitle = QT_TRANSLATE_NOOP("AppDelegate", "Sync with Dropbox");
const char *const kAnotherDownload = QT_TRANSLATE_NOOP("AppDelegate", "Another download is running");

// The days the reports job asks the API for, as the auto-ingestion download does.
constexpr int kApiDays = 14;
// How long the conversion waits for the exchange rates' file.
constexpr int kRatesTimeoutSeconds = 300;

// Converts the lines that match no price tier; answers the notice about lines left without
// revenue (empty when there are none) and whether any line was converted.
MDRevenueConversion convertPendingRevenue(const QStringList &reportFiles = QStringList())
{
    HttpClient http;
    http.setTimeout(kRatesTimeoutSeconds);
    MDRevenueConversion conversion =
        MDRevenueConverter(Database::sharedDatabase()).convertPendingRevenue(&http, false, reportFiles);
    if (!conversion.error.isEmpty())
        qWarning("Mardel: %s", qPrintable(conversion.error));
    return conversion;
}

// How long quitting waits for cancelled jobs to end.
constexpr int kQuitWaitMs = 10000;
// How long the start waits for the window system to show the window before filling it.
constexpr int kExposeWaitMs = 500;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_jobs(std::make_unique<MDJobQueue>())
{
    m_jobs->setPoster([](const QString &title, const QString &text) { Notifications::post(title, text); });
    m_jobs->setRequestHandler(MDJobQueue::Request::Reports, [this] { downloadReports(); });
    m_jobs->setRequestHandler(MDJobQueue::Request::Ranks, [this] { updateRanks(); });
    connect(m_jobs.get(), &MDJobQueue::jobStarted, this, &AppDelegate::jobStarted);
    connect(m_jobs.get(), &MDJobQueue::jobFinished, this, &AppDelegate::jobFinished);
    connect(m_jobs.get(), &MDJobQueue::refreshRequested, this, &AppDelegate::refreshMenu);
    connect(m_jobs.get(), &MDJobQueue::busyChanged, this, [this](bool busy) {
        updateDownloadItems(!busy);
        if (m_dataWatcher)
            m_dataWatcher->setPaused(busy);
        // Figures another process committed while the job ran.
        if (!busy && m_outsideChangePending)
            reloadAfterOutsideChange();
    });
    connect(m_jobs.get(), &MDJobQueue::jobEnded, this,
            [this](const QString &name, const MDJobProblem &problem, bool canceled) {
                if (canceled || !m_mainWindow)
                    return;
                if (problem.isSet())
                    showProblem(name, problem);
                else
                    m_mainWindow->messageBar()->clearSource(name);
            });
    m_urlOpener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_alerter = [this](const QString &message) {
        QMessageBox::critical(m_mainWindow.get(), tr("Mardel"), MDStatusText::shown(message));
    };
    m_timerFactory = [this](qint64 periodSeconds, std::function<void()> fire) {
        auto *timer = new QTimer(this);
        // Hours apart: a second either way does not matter, and the system may batch wake-ups.
        timer->setTimerType(Qt::VeryCoarseTimer);
        timer->setInterval(std::chrono::milliseconds(qMin<qint64>(periodSeconds * 1000, INT_MAX)));
        connect(timer, &QTimer::timeout, this, std::move(fire));
        timer->start();
        m_timer = timer;
    };
}

AppDelegate::~AppDelegate()
{
    // Job threads use the workers and this object to the end: they are cancelled and awaited
    // before anything they use goes.
    if (m_compactor)
        m_compactor->stop();
    cancelDownloads();
    m_jobs->shutdown(kQuitWaitMs);
    m_jobs.reset();
    waitForStartUpFigures();
}

// --- Start-up and shutdown ---

bool AppDelegate::awakeFromNib()
{
    sqlite3 *db = Database::sharedDatabase();
    MDUpdateResult updated;
    if (db) {
        updated = MDUpdater::initWithDatabase(db).update();
    } else {
        updated.status = MDUpdateResult::Status::Failed;
        updated.message = tr("The database %1 cannot be opened.").arg(Database::defaultPath());
    }
    if (!updated.ok()) {
        // A locked, unreadable or foreign file is left exactly as it is: no window, no jobs, and
        // nothing written at quit.
        m_databaseUnusable = true;
        m_alerter(updated.message);
        return false;
    }
    // A rebuild of an old file reopened the connection.
    db = Database::sharedDatabase();
    if (!updated.notice.isEmpty())
        m_jobs->notify(tr("Database"), updated.notice);
    MDData::sharedData()->reloadData();

    m_mainWindow = std::make_unique<MDMainWindow>();
    m_mainWindow->restoreFrame();
    connect(m_mainWindow.get(), &MDMainWindow::becameVisible, this, &AppDelegate::clearBadge);
    connect(m_mainWindow.get(), &MDMainWindow::filesDropped, this, &AppDelegate::openFiles);
    connectCommands();
    connectQueue();

    // The sidebar, the content views and the summary line.
    m_menuController = std::make_unique<MDMenuController>();
    m_menuController->setMainWindow(m_mainWindow.get());
    m_mainWindow->setSidebarView(m_menuController->sidebarWidget());
    m_mainWindow->contentArea()->addWidget(m_menuController->contentWidget());
    m_mainWindow->contentArea()->setCurrentWidget(m_menuController->contentWidget());
    m_mainWindow->bottomBarLayout()->addWidget(m_menuController->summaryButton(), 1);
    m_menuController->setPrintAction(m_mainWindow->printItem());
    m_menuController->setExportAction(m_mainWindow->exportItem());
    // The empty database leads to the two ways in: report files, or an account to download with.
    connect(m_menuController.get(), &MDMenuController::importReportsRequested, this, &AppDelegate::importReports);
    connect(m_menuController.get(), &MDMenuController::addAccountRequested, this, [this] {
        openAccountsPane();
        m_preferencesController->accountsController()->addAccount();
    });
    MDMenuController *menu = m_menuController.get();
    setMenuHooks([menu] { menu->refresh(); }, [menu] { menu->refreshSelectedItem(); });

    enableDownloadItems();

    m_preferencesController = std::make_unique<MDPrefsController>();
    // A new display currency changes every figure shown.
    connect(m_preferencesController.get(), &MDPrefsController::currencyChanged, this, [this] { refreshMenu(); });

    m_reportDownloader = MDReportDownloader::initWithDatabase(db);
    m_reportDownloader->setDelegate(this);
    MDJobQueue *jobs = m_jobs.get();
    m_reportDownloader->setSleeper([jobs](int seconds) { jobs->pause(seconds); });
    MDReportDownloader *downloader = m_reportDownloader.get();
    const ImportFile importFile = [downloader, jobs](const QString &path) {
        const MDReportDownloader::ImportResult result = downloader->importFile(path, QString());
        // Lines left out are said, or the file would pass for imported whole.
        if (result.ok() && result.linesSkipped > 0)
            jobs->notify(tr("Import"), QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), result.skippedText()));
        return result.ok() ? QString() : result.error;
    };

    // The API key accounts download after the auto-ingestion one, in the same job.
    m_apiReportDownloader = std::make_unique<MDApiReportDownloader>(db);
    m_apiReportDownloader->setDays(kApiDays);
    m_apiReportDownloader->setDelegate(this);
    m_apiReportDownloader->setSleeper([jobs](int seconds) { jobs->pause(seconds); });
    MDApiReportDownloader *apiDownloader = m_apiReportDownloader.get();
    setReportWorker(
        downloader,
        [jobs, downloader, apiDownloader] {
            // A run that ended on an error leaves it in the status setting.
            const auto failed = [jobs] {
                jobs->setProblem({tr("Reports"),
                                  Settings::stringValue(QStringLiteral("Last Reports Check Status")),
                                  {MDJobProblem::Fix::TryAgain, MDJobProblem::Fix::OpenAccounts}});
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
        },
        importFile);

    // The store's reviews and chart ranks; their own failures are posted through the queue.
    const auto poster = [jobs](const QString &title, const QString &text, const QString &) {
        jobs->notify(title, text);
    };
    m_reviewParser = MDReviewParser::initWithDatabase(Database::sharedDatabase());
    m_reviewParser->setDelegate(this);
    m_reviewParser->setPoster(poster);
    MDReviewParser *reviewParser = m_reviewParser.get();
    setReviewWorker(
        reviewParser,
        [jobs, reviewParser] {
            reviewParser->setRatingsOnly(false);
            // A failed run (not a cancelled one) answers false and leaves its reason in the status.
            if (!reviewParser->parse())
                jobs->setProblem({tr("Reviews"), Settings::stringValue(QStringLiteral("Last Reviews Update Status")),
                                  {MDJobProblem::Fix::TryAgain}});
        },
        [] {
            const QVariantMap selected = Settings::mapValue(QStringLiteral("Selected Apps"));
            for (const MDApplication &application : MDData::sharedData()->applications()) {
                if (selected.value(QString::number(application.identifier())).toBool())
                    return MDJobProblem();
            }
            return MDJobProblem{tr("Reviews"), tr("No application is chosen for reviews and ratings."),
                                {MDJobProblem::Fix::ChooseApplications}, true};
        });
    m_reviewCount = [reviewParser] { return reviewParser->newReviewCount(); };
    m_ratingsRun = [jobs, reviewParser] {
        reviewParser->setRatingsOnly(true);
        const bool ok = reviewParser->parse();
        reviewParser->setRatingsOnly(false);
        if (!ok)
            jobs->setProblem({tr("Ratings"), Settings::stringValue(QStringLiteral("Last Reviews Update Status")),
                              {MDJobProblem::Fix::TryAgain}});
    };
    m_rankParser = MDRankParser::initWithDatabase(Database::sharedDatabase());
    m_rankParser->setDelegate(this);
    m_rankParser->setPoster(poster);
    MDRankParser *rankParser = m_rankParser.get();
    setRankWorker(
        rankParser,
        [jobs, rankParser] {
            if (!rankParser->parse())
                jobs->setProblem({tr("Ranks"), Settings::stringValue(QStringLiteral("Last Ranks Update Status")),
                                  {MDJobProblem::Fix::TryAgain}});
        },
        [] {
            if (!MDRankParser::chartEntries().isEmpty())
                return MDJobProblem();
            return MDJobProblem{tr("Ranks"), tr("No chart or no storefront is chosen for ranks."),
                                {MDJobProblem::Fix::ChooseCharts}, true};
        });

    // The sync: through the synced folder when "Sync Folder" names one, else Dropbox. Its
    // failures post their own notice; the approval page opens in the user's browser.
    // Its tokens are read from the keyring by the first sync, on the job's thread, not here:
    // start-up makes no keyring round trip for a sync the user may never run.
    m_dropboxSync = std::make_unique<MDDropboxSync>();
    m_dropboxSync->setDelegate(this);
    m_dropboxSync->setNotifier([jobs](const QString &text) { jobs->notify(tr("Sync"), text); });
    m_dropboxSync->setBrowserOpener([jobs](const QUrl &url) {
        bool opened = false;
        jobs->runOnMain([&opened, url] { opened = QDesktopServices::openUrl(url); });
        return opened;
    });
    MDDropboxSync *dropboxSync = m_dropboxSync.get();
    setSyncWorker(dropboxSync, [jobs, dropboxSync] {
        const MDSyncOutcome outcome = dropboxSync->startSync();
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

    // Free pages go back while idle, and the conversion and index rebuilds run as jobs, once
    // the window is filled.
    m_compactor = std::make_unique<MDIdleCompactor>(m_jobs.get());
    connect(this, &AppDelegate::startUpCompleted, m_compactor.get(), &MDIdleCompactor::start);

    m_dataWatcher = std::make_unique<MDDataWatcher>(db);
    connect(m_dataWatcher.get(), &MDDataWatcher::changed, this, [this] {
        // The other process notes its own imports for the rebuild of the indexes.
        if (m_jobs->isBusy())
            m_outsideChangePending = true;
        else
            reloadAfterOutsideChange();
    });
    return true;
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_databaseUnusable || !m_mainWindow)
        return;
    // The window first, the sidebar and the figures right after its first paint: on a large
    // database they take a moment, and an empty window at once is better than none.
    m_mainWindow->show();
    QWindow *handle = m_mainWindow->windowHandle();
    if (!handle || handle->isExposed()) {
        QTimer::singleShot(0, this, &AppDelegate::fillWindow);
    } else {
        // Filled once the window is on screen and has painted (the expose comes first), or
        // after a short while should the window system never say so.
        handle->installEventFilter(this);
        QTimer::singleShot(kExposeWaitMs, this, &AppDelegate::fillWindow);
    }
    if (m_dataWatcher)
        m_dataWatcher->start();

    m_jobs->setPending(MDJobQueue::Request::Ranks, false);
    m_jobs->setPending(MDJobQueue::Request::Reports, false);
    const bool reportsOnStartup = Settings::boolValue(QStringLiteral("Download On Startup"));
    if (reportsOnStartup)
        downloadReports();
    if (Settings::boolValue(QStringLiteral("Check Ranks On Startup"))) {
        if (reportsOnStartup)
            m_jobs->setPending(MDJobQueue::Request::Ranks, true);
        else
            updateRanks();
    }

    const int reportHours = Settings::intValue(QStringLiteral("Check Reports Every"));
    if (reportHours > 0)
        m_timerFactory(qint64(reportHours) * 3600, [this] { downloadReports(); });
    const int rankHours = Settings::intValue(QStringLiteral("Update Ranks Every"));
    if (rankHours > 0)
        m_timerFactory(qint64(rankHours) * 3600 + 1800, [this] { updateRanks(); });
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && m_mainWindow && watched == m_mainWindow->windowHandle()
        && m_mainWindow->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // After the paint that this expose brings.
        QTimer::singleShot(0, this, &AppDelegate::fillWindow);
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::fillWindow()
{
    if (m_startUpComplete || m_figuresThread || m_terminated)
        return;
    if (QWindow *handle = m_mainWindow->windowHandle())
        handle->removeEventFilter(this);
    m_mainWindow->repaint();
    QApplication::setOverrideCursor(Qt::BusyCursor);

    // The summary line's totals and the dashboard's report read the whole sales table: they are
    // computed on a thread of their own, so the window takes input meanwhile, and handed to the
    // controllers when they are done. The sidebar is then filled as before.
    auto figures = std::make_shared<MDStartUpFigures>();
    const MDSummaryInfo::Form form = m_menuController ? m_menuController->infoType() : MDSummaryInfo::Short;
    m_figuresThread = QThread::create([figures, form, canceled = m_figuresCanceled] {
        const Database::InterruptScope interrupt(canceled.get());
        *figures = MDStartUpFigures::compute(form);
    });
    m_figuresThread->setObjectName(QStringLiteral("Mardel start-up figures"));
    connect(m_figuresThread, &QThread::finished, this, [this, figures] {
        QThread *thread = std::exchange(m_figuresThread, nullptr);
        thread->wait();
        thread->deleteLater();
        QApplication::restoreOverrideCursor();
        if (m_terminated)
            return;
        MDDashboardController *dashboard = m_menuController ? m_menuController->dashboardController() : nullptr;
        if (m_menuController && figures->computed) {
            m_menuController->setPrecomputedSummaryInfo(figures->summaryForm, figures->summaryInfo);
            dashboard->setPrecomputedReport(figures->from, figures->to, figures->groupBy, std::move(figures->report));
        }
        if (m_menuRefresh)
            m_menuRefresh();
        // Another view was selected: the report would only grow stale.
        if (dashboard)
            dashboard->discardPrecomputedReport();
        m_startUpComplete = true;
        emit startUpCompleted();
    });
    m_figuresThread->start();
}

void AppDelegate::waitForStartUpFigures()
{
    if (!m_figuresThread)
        return;
    QThread *thread = std::exchange(m_figuresThread, nullptr);
    // Quitting: the window is not filled any more, and on a large database the figures would
    // take seconds yet.
    thread->disconnect(this);
    m_figuresCanceled->store(true);
    thread->wait();
    delete thread;
    QApplication::restoreOverrideCursor();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return false;
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    else
        m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    clearBadge();
    return true;
}

void AppDelegate::activate(const QStringList &files)
{
    if (!m_mainWindow)
        return;
    if (!applicationShouldHandleReopen(m_mainWindow->isWindowVisible())) {
        // Already in sight: a second start still brings it to the front.
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
    openFiles(files);
}

void AppDelegate::openFiles(const QStringList &paths)
{
    if (paths.isEmpty() || !m_reports.worker || !m_reports.importFile)
        return;
    // Folders (dropped on the window or opened) stand for the reports inside them.
    const QStringList files = MDReportFile::collect(paths);
    if (files.isEmpty()) {
        m_jobs->notify(tr("Import"),
                       tr("No report files (*.txt, *.txt.gz) in %1.").arg(QFileInfo(paths.first()).fileName()));
        return;
    }
    m_jobs->start(importJob(files));
}

void AppDelegate::applicationShouldTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // The figures' thread reads through the connection about to be closed.
    waitForStartUpFigures();
    if (m_databaseUnusable) {
        // Nothing was read or written: the file stays byte for byte as it was.
        Database::close();
        return;
    }
    if (m_mainWindow)
        m_mainWindow->saveFrame();
    if (m_dataWatcher)
        m_dataWatcher->stop();
    if (m_compactor)
        m_compactor->stop();

    cancelDownloads();
    const bool stopped = m_jobs->shutdown(kQuitWaitMs);
    if (m_badgeCount > 0)
        LauncherEntry::setCount(0);
    if (!stopped) {
        // A job that did not stop keeps the connection; SQLite rolls its transaction back at
        // the next start.
        qWarning("Mardel: a background job did not stop; the database is left to SQLite's recovery");
        return;
    }
    Database::close();
}

// --- Workers and hooks ---

void AppDelegate::setReportWorker(MDWorker *worker, Run download, ImportFile importFile)
{
    m_reports = WorkerSlot{worker, std::move(download), std::move(importFile), {}};
    updateDownloadItems(!m_jobs->isBusy());
}

void AppDelegate::setReviewWorker(MDWorker *worker, Run parse, Precheck precheck)
{
    m_reviews = WorkerSlot{worker, std::move(parse), {}, std::move(precheck)};
    // Another worker has no ratings-only run (ratings come with its reviews) and counts no
    // reviews of its own.
    m_ratingsRun = {};
    m_reviewCount = {};
    updateDownloadItems(!m_jobs->isBusy());
}

void AppDelegate::setRankWorker(MDWorker *worker, Run parse, Precheck precheck)
{
    m_ranks = WorkerSlot{worker, std::move(parse), {}, std::move(precheck)};
    updateDownloadItems(!m_jobs->isBusy());
}

void AppDelegate::setSyncWorker(MDWorker *worker, Run startSync)
{
    m_sync = WorkerSlot{worker, std::move(startSync), {}, {}};
    updateDownloadItems(!m_jobs->isBusy());
}

void AppDelegate::setMenuHooks(Run refresh, Run refreshSelectedItem)
{
    m_menuRefresh = std::move(refresh);
    m_menuRefreshSelectedItem = std::move(refreshSelectedItem);
}

void AppDelegate::connectCommands()
{
    MDMainWindow *w = m_mainWindow.get();
    connect(w->importReportItem(), &QAction::triggered, this, &AppDelegate::importReports);
    connect(w->downloadReportItem(), &QAction::triggered, this, &AppDelegate::downloadReports);
    connect(w->downloadReviewItem(), &QAction::triggered, this, &AppDelegate::downloadReviews);
    connect(w->downloadRatingItem(), &QAction::triggered, this, &AppDelegate::downloadRatings);
    connect(w->downloadRanksItem(), &QAction::triggered, this, &AppDelegate::updateRanks);
    connect(w->syncDropboxItem(), &QAction::triggered, this, &AppDelegate::syncDropbox);
    connect(w->importButton(), &QToolButton::clicked, this, &AppDelegate::importReports);
    connect(w->downloadButton(), &QToolButton::clicked, this, &AppDelegate::downloadReports);
    connect(w->cancelItem(), &QAction::triggered, this, &AppDelegate::cancelDownloads);
    connect(w->progressView(), &MDProgressPanel::cancelClicked, this, &AppDelegate::cancelDownloads);
    connect(w->preferencesItem(), &QAction::triggered, this, &AppDelegate::preferences);
    connect(w->visitWebSiteItem(), &QAction::triggered, this, &AppDelegate::visitWebSite);
    connect(w->aboutItem(), &QAction::triggered, this, &AppDelegate::about);
    connect(w->quitItem(), &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// The progress panel follows the queue.
void AppDelegate::connectQueue()
{
    MDProgressPanel *panel = m_mainWindow->progressView();
    MDJobQueue *jobs = m_jobs.get();
    QAction *cancelItem = m_mainWindow->cancelItem();
    jobs->setWaitsForPanel(true);
    connect(panel, &MDProgressPanel::closed, jobs, &MDJobQueue::panelClosed);
    connect(jobs, &MDJobQueue::panelShowRequested, panel, [panel] {
        if (!panel->isOpen())
            panel->open();
    });
    connect(jobs, &MDJobQueue::panelHideRequested, panel, [panel, jobs] {
        if (panel->isOpen())
            panel->close();
        else
            jobs->panelClosed();
    });
    connect(jobs, &MDJobQueue::progressStarted, panel,
            [panel](const QString &title, int maximum, bool indeterminate) {
                panel->setTitle(title);
                panel->setRange(maximum, indeterminate);
            });
    connect(jobs, &MDJobQueue::phaseChanged, panel, &MDProgressPanel::setDetails);
    connect(jobs, &MDJobQueue::progressChanged, panel, &MDProgressPanel::setProgress);
    connect(jobs, &MDJobQueue::progressStopped, panel, [panel] {
        // A busy bar stops as a full one.
        if (panel->isIndeterminate())
            panel->setRange(1, false);
    });
    connect(jobs, &MDJobQueue::cancelAvailableChanged, panel, [panel, cancelItem](bool available) {
        panel->cancelButton()->setEnabled(available);
        cancelItem->setEnabled(available);
    });
}

// --- Commands ---

void AppDelegate::enableDownloadItems()
{
    updateDownloadItems(true);
}

void AppDelegate::disableDownloadItems()
{
    updateDownloadItems(false);
}

void AppDelegate::updateDownloadItems(bool enabled)
{
    if (!m_mainWindow)
        return;
    MDMainWindow *w = m_mainWindow.get();
    // A command whose worker does not exist stays disabled.
    const bool reports = enabled && m_reports.isSet();
    const bool import = enabled && m_reports.worker && m_reports.importFile;
    const bool reviews = enabled && m_reviews.isSet();
    const bool ranks = enabled && m_ranks.isSet();
    const bool sync = enabled && m_sync.isSet();
    w->importReportItem()->setEnabled(import);
    w->importButton()->setEnabled(import);
    w->downloadReportItem()->setEnabled(reports);
    w->downloadButton()->setEnabled(reports);
    w->downloadReviewItem()->setEnabled(reviews);
    w->downloadRatingItem()->setEnabled(reviews);
    w->downloadRanksItem()->setEnabled(ranks);
    w->syncDropboxItem()->setEnabled(sync);
}

void AppDelegate::downloadReports()
{
    if (!m_reports.isSet())
        return;
    if (m_jobs->isBusy()) {
        m_jobs->setPending(MDJobQueue::Request::Reports, true);
        return;
    }
    // Every account, of either kind, must be able to sign in: the message bar says which is
    // not, then the accounts pane opens.
    const MDJobProblem accounts = accountsProblem();
    if (accounts.isSet()) {
        showProblem(QStringLiteral("reports"), accounts);
        openAccountsPane();
        return;
    }
    m_jobs->start(reportsJob());
}

MDJobProblem AppDelegate::accountsProblem()
{
    const QList<MDApiKeyAccount> apiKeyAccounts = MDApiKeyAccounts::accounts();
    QString appleId;
    QString text;
    // The reasons in the words mardel-cli download prints.
    switch (MDAccounts::check(&appleId)) {
    case MDAccounts::Check::Ready:
        break;
    case MDAccounts::Check::NoAccounts:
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
    for (const MDApiKeyAccount &account : apiKeyAccounts) {
        if (text.isEmpty() && !MDApiKeyAccounts::hasPrivateKey(account.keyId))
            text = tr("No private key stored for the API key %1.").arg(account.keyId);
    }
    if (text.isEmpty())
        return MDJobProblem();
    return MDJobProblem{tr("Reports"), text, {MDJobProblem::Fix::OpenAccounts}, true};
}

bool AppDelegate::passesPrecheck(const WorkerSlot &slot, const QString &source)
{
    if (!slot.precheck)
        return true;
    const MDJobProblem problem = slot.precheck();
    if (!problem.isSet())
        return true;
    showProblem(source, problem);
    return false;
}

void AppDelegate::downloadReviews()
{
    if (!m_reviews.isSet() || m_jobs->isBusy())
        return;
    if (!passesPrecheck(m_reviews, QStringLiteral("reviews")))
        return;
    m_jobs->start(reviewsJob());
}

void AppDelegate::downloadRatings()
{
    // The store's old page gives ratings only with the reviews.
    if (!m_ratingsRun || MDStoreService::current() == MDStoreService::Kind::Legacy) {
        downloadReviews();
        return;
    }
    if (!m_reviews.isSet() || m_jobs->isBusy())
        return;
    if (!passesPrecheck(m_reviews, QStringLiteral("ratings")))
        return;
    m_jobs->start(ratingsJob());
}

void AppDelegate::updateRanks()
{
    if (!m_ranks.isSet())
        return;
    if (m_jobs->isBusy()) {
        m_jobs->setPending(MDJobQueue::Request::Ranks, true);
        return;
    }
    if (!passesPrecheck(m_ranks, QStringLiteral("ranks")))
        return;
    m_jobs->start(ranksJob());
}

void AppDelegate::importReports()
{
    if (!m_reports.importFile || m_jobs->isBusy())
        return;
    auto *dialog = new QFileDialog(m_mainWindow.get(), tr("Import Reports"));
    dialog->setObjectName(QStringLiteral("importDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters({tr("Sales reports (*.txt *.txt.gz)")});
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList &files) {
        if (!files.isEmpty())
            m_jobs->start(importJob(files));
    });
    dialog->open();
}

void AppDelegate::syncDropbox()
{
    if (!m_sync.isSet() || m_jobs->isBusy())
        return;
    // Dropbox not linked yet: the General pane links it, as the accounts pane adds an account.
    if (MDDropboxSync::needsLinking()) {
        preferences();
        m_preferencesController->selectTabWithIndetifier(QStringLiteral("TOOLBAR_GENERAL"));
        return;
    }
    m_jobs->start(syncJob());
}

void AppDelegate::cancelDownloads()
{
    for (const WorkerSlot *slot : {&m_reports, &m_reviews, &m_ranks, &m_sync}) {
        if (slot->worker)
            slot->worker->setIsCanceled(true);
    }
    if (m_apiReportDownloader)
        m_apiReportDownloader->setIsCanceled(true);
    m_jobs->cancel();
}

void AppDelegate::preferences()
{
    // Kept above the main window, and no reason to stay running once the main window closes.
    QWidget *prefs = m_preferencesController->window();
    prefs->winId();
    if (prefs->windowHandle() && m_mainWindow->windowHandle())
        prefs->windowHandle()->setTransientParent(m_mainWindow->windowHandle());
    m_preferencesController->showWindow();
    m_preferencesController->refresh();
    m_preferencesController->centerWindow(m_mainWindow.get());
}

void AppDelegate::openAccountsPane()
{
    openPreferencesPane(QStringLiteral("TOOLBAR_APPLEID"));
}

void AppDelegate::openPreferencesPane(const QString &identifier)
{
    preferences();
    m_preferencesController->selectTabWithIndetifier(identifier);
}

void AppDelegate::visitWebSite()
{
    const QUrl address(Config::websiteUrl());
    if (m_urlOpener && m_urlOpener(address)) {
        m_mainWindow->messageBar()->clearSource(QStringLiteral("website"));
        return;
    }
    showProblem(QStringLiteral("website"),
                {tr("Web Site"),
                 tr("No web browser could be started for %1. Copy the address and open it in your browser.")
                     .arg(address.toString()),
                 {MDJobProblem::Fix::CopyAddress}});
}

// --- The message bar ---

QString AppDelegate::fixTitle(MDJobProblem::Fix fix)
{
    switch (fix) {
    case MDJobProblem::Fix::TryAgain:
        return tr("Try Again");
    case MDJobProblem::Fix::OpenAccounts:
        return tr("Open Accounts…");
    case MDJobProblem::Fix::ChooseApplications:
        return tr("Choose Applications…");
    case MDJobProblem::Fix::ChooseCharts:
        return tr("Choose Charts…");
    case MDJobProblem::Fix::SetUpSync:
        return tr("Set Up Sync…");
    case MDJobProblem::Fix::CopyAddress:
        return tr("Copy Address");
    }
    return QString();
}

void AppDelegate::showProblem(const QString &source, const MDJobProblem &problem)
{
    if (!m_mainWindow || !problem.isSet())
        return;
    // The old buttons may be the ones being clicked: their actions go once that is over.
    if (m_fixActions)
        m_fixActions->deleteLater();
    m_fixActions = new QObject(this);
    QList<QAction *> actions;
    for (const MDJobProblem::Fix fix : problem.fixes) {
        auto *action = new QAction(fixTitle(fix), m_fixActions);
        connect(action, &QAction::triggered, this, [this, fix, source] { applyFix(fix, source); });
        actions.append(action);
    }
    m_mainWindow->messageBar()->showMessage(problem.needsAction ? MDMessageBar::Kind::Warning : MDMessageBar::Kind::Error,
                                            source, problem.title, problem.text, actions);
}

void AppDelegate::applyFix(MDJobProblem::Fix fix, const QString &source)
{
    switch (fix) {
    case MDJobProblem::Fix::TryAgain:
        // A new failure shows its own message.
        m_mainWindow->messageBar()->clear();
        if (source == QLatin1String("reports"))
            downloadReports();
        else if (source == QLatin1String("reviews"))
            downloadReviews();
        else if (source == QLatin1String("ratings"))
            downloadRatings();
        else if (source == QLatin1String("ranks"))
            updateRanks();
        else if (source == QLatin1String("sync"))
            syncDropbox();
        break;
    case MDJobProblem::Fix::OpenAccounts:
        openAccountsPane();
        break;
    case MDJobProblem::Fix::ChooseApplications:
        openPreferencesPane(QStringLiteral("TOOLBAR_APPS"));
        break;
    case MDJobProblem::Fix::ChooseCharts:
        openPreferencesPane(QStringLiteral("TOOLBAR_TOPS"));
        break;
    case MDJobProblem::Fix::SetUpSync:
        openPreferencesPane(QStringLiteral("TOOLBAR_GENERAL"));
        break;
    case MDJobProblem::Fix::CopyAddress:
        QGuiApplication::clipboard()->setText(Config::websiteUrl());
        break;
    }
}

void AppDelegate::about()
{
    QMessageBox::about(m_mainWindow.get(), tr("About Mardel"),
                       tr("<h3>Mardel %1</h3>"
                          "<p>Sales, reviews and chart ranks of your App Store products.</p>"
                          "<p><a href=\"%2\">%2</a></p>")
                           .arg(Config::applicationVersion().toHtmlEscaped(),
                                Config::websiteUrl().toHtmlEscaped()));
}

void AppDelegate::refreshMenu()
{
    if (m_menuRefresh)
        m_menuRefresh();
    if (m_menuRefreshSelectedItem)
        m_menuRefreshSelectedItem();
}

// --- Commits of other processes ---

bool AppDelegate::checkForOutsideChanges()
{
    return m_dataWatcher && m_dataWatcher->check();
}

void AppDelegate::reloadAfterOutsideChange()
{
    m_outsideChangePending = false;
    // Products may have come or gone: the whole data layer, as after a sync.
    MDData::sharedData()->reloadData();
    refreshMenu();
}

// --- Badge ---

void AppDelegate::setBadge(qint64 count)
{
    m_badgeCount = count;
    LauncherEntry::setCount(count);
    m_mainWindow->setBadgeCount(count);
}

void AppDelegate::clearBadge()
{
    if (m_badgeCount == 0)
        return;
    setBadge(0);
}

// --- Progress delegate: the workers report to the queue ---

void AppDelegate::startProgressAnimationWithTitle(const QString &title, int maximum, bool indeterminate)
{
    m_jobs->startProgressAnimationWithTitle(title, maximum, indeterminate);
}

void AppDelegate::stopProgressAnimation()
{
    m_jobs->stopProgressAnimation();
}

void AppDelegate::incrementProgressIndicatorBy(double amount)
{
    m_jobs->incrementProgressIndicatorBy(amount);
}

void AppDelegate::changePhaseWithMessage(const QString &message)
{
    m_jobs->changePhaseWithMessage(message);
}

// --- The jobs ---

MDJob AppDelegate::reportsJob()
{
    MDJob job;
    job.name = QStringLiteral("reports");
    job.title = tr(kReportsTitle);
    job.worker = m_reports.worker;
    job.clears = MDJob::Clears::Reports;
    job.reload = MDJob::Reload::References;
    // Units already added are shown even when the run was stopped half-way.
    job.reloadEvenIfCanceled = true;
    job.handOver = MDJob::HandOver::Ranks;
    job.body = [this, run = m_reports.run, worker = m_reports.worker](MDJobQueue &jobs) {
        MDJobResult result;
        // One download at a time across the window, mardel-cli and the scheduled runs.
        MDDownloadLock lock;
        if (!lock.tryLock()) {
            jobs.notify(tr("Reports"), tr(kAnotherDownload));
            jobs.setProblem({tr("Reports"), tr(kAnotherDownload), {MDJobProblem::Fix::TryAgain}, true});
            return result;
        }
        MDData *data = MDData::sharedData();
        MDQueryStatus counted;
        const qint64 before = data->totalDownloads();
        const qint64 subscriptionReports = MDSubscriptionImporter::reportCount(Database::sharedDatabase());
        run();
        const qint64 after = data->totalDownloads();
        // Units that cannot be counted put nothing on the badge; the views say why.
        const qint64 added = counted.ok() ? after - before : 0;
        if (!counted.ok())
            result.changedData = true;
        if (MDSubscriptionImporter::reportCount(Database::sharedDatabase()) != subscriptionReports) {
            Database::noteBulkChange();
            result.changedData = true;
        }
        if (!worker->isCanceled()) {
            const MDRevenueConversion conversion = convertPendingRevenue();
            if (conversion.convertedLines > 0 || conversion.convertedSubscriptionRows > 0)
                result.changedData = true;
            const QString unconverted = conversion.notificationText();
            if (!unconverted.isEmpty())
                result.notices.append({tr("Reports"), unconverted});
        }
        if (added > 0) {
            Database::noteBulkChange();
            jobs.runOnMain([this, added] {
                // Units are counted on the badge only while the window is out of sight; they
                // add up until the user looks again.
                if (!m_mainWindow->isWindowVisible())
                    setBadge(m_badgeCount + added);
            });
            result.changedData = true;
        }
        return result;
    };
    return job;
}

MDJob AppDelegate::reviewsJob()
{
    MDJob job;
    job.name = QStringLiteral("reviews");
    job.title = tr(kReviewsTitle);
    job.worker = m_reviews.worker;
    job.maximum = [] { return MDReviewParser::progressMaximum(false); };
    job.body = [run = m_reviews.run, worker = m_reviews.worker, reviewCount = m_reviewCount](MDJobQueue &jobs) {
        MDJobResult result;
        MDDownloadLock lock;
        if (!lock.tryLock()) {
            jobs.notify(tr("Reviews"), tr(kAnotherDownload));
            jobs.setProblem({tr("Reviews"), tr(kAnotherDownload), {MDJobProblem::Fix::TryAgain}, true});
            return result;
        }
        run();
        // A failed run cancelled its worker and posted its own notice.
        if (worker->isCanceled())
            return result;
        const int count = reviewCount ? reviewCount() : MDData::sharedData()->newReviewsCount();
        // The legacy run rewrites the rows even without new reviews: the list must not keep stale
        // ids. (The current one changes replies and ratings.)
        result.changedData = true;
        result.notices.append({tr("Reviews"), MDReviewParser::completionText(count)});
        return result;
    };
    return job;
}

MDJob AppDelegate::ratingsJob()
{
    MDJob job;
    job.name = QStringLiteral("ratings");
    job.title = tr(kRatingsTitle);
    job.worker = m_reviews.worker;
    job.maximum = [] { return MDReviewParser::progressMaximum(true); };
    job.body = [run = m_ratingsRun, worker = m_reviews.worker](MDJobQueue &jobs) {
        MDJobResult result;
        MDDownloadLock lock;
        if (!lock.tryLock()) {
            jobs.notify(tr("Ratings"), tr(kAnotherDownload));
            jobs.setProblem({tr("Ratings"), tr(kAnotherDownload), {MDJobProblem::Fix::TryAgain}, true});
            return result;
        }
        run();
        if (worker->isCanceled())
            return result;
        result.changedData = true;
        result.notices.append({tr("Ratings"), MDReviewParser::ratingsCompletionText()});
        return result;
    };
    return job;
}

MDJob AppDelegate::ranksJob()
{
    MDJob job;
    job.name = QStringLiteral("ranks");
    job.title = tr(kRanksTitle);
    job.worker = m_ranks.worker;
    job.clears = MDJob::Clears::Ranks;
    job.handOver = MDJob::HandOver::Reports;
    job.reload = MDJob::Reload::Data;
    job.maximum = [] { return int(MDRankParser::chartEntries().size()); };
    job.body = [run = m_ranks.run, worker = m_ranks.worker](MDJobQueue &jobs) {
        MDDownloadLock lock;
        if (!lock.tryLock()) {
            jobs.notify(tr("Ranks"), tr(kAnotherDownload));
            jobs.setProblem({tr("Ranks"), tr(kAnotherDownload), {MDJobProblem::Fix::TryAgain}, true});
            return MDJobResult{};
        }
        run();
        if (worker->isCanceled())
            return MDJobResult{};
        return MDJobResult{true, {{tr("Ranks"), MDRankParser::completionText()}}};
    };
    return job;
}

MDJob AppDelegate::importJob(const QStringList &paths)
{
    MDJob job;
    job.name = QStringLiteral("import");
    job.title = tr(kImportTitle);
    job.worker = m_reports.worker;
    job.exclusive = false;
    job.reload = MDJob::Reload::References;
    job.maximum = [count = int(paths.size())] { return count; };
    job.body = [paths, worker = m_reports.worker, importFile = m_reports.importFile](MDJobQueue &jobs) {
        QStringList failures;
        QStringList importedPaths;
        QString firstError;
        int imported = 0;
        for (const QString &path : paths) {
            if (worker->isCanceled())
                break;
            const QString name = QFileInfo(path).fileName();
            jobs.changePhaseWithMessage(name);
            const QString error = importFile(path);
            if (error.isEmpty()) {
                ++imported;
                importedPaths.append(path);
            } else {
                failures.append(name);
                if (firstError.isEmpty())
                    firstError = error;
            }
            jobs.incrementProgressIndicatorBy(1);
        }
        QString unconverted;
        if (imported > 0) {
            Database::noteBulkChange();
            // Lines whose proceeds match no price tier get their revenue from the exchange rates.
            unconverted = convertPendingRevenue(importedPaths).notificationText();
        }
        jobs.pause(1);

        MDJobResult result;
        result.changedData = true;
        result.notices.append({tr("Import"), tr("Import completed")});
        // "Import completed" alone would pass a file that was not imported off as done.
        if (!failures.isEmpty()) {
            const MDJobNotice notice{
                tr("Import"),
                failures.size() == 1 ? tr("%1 was not imported: %2").arg(failures.first(), firstError)
                                     : tr("%1 of %2 files were not imported (%3): %4")
                                           .arg(failures.size())
                                           .arg(paths.size())
                                           .arg(failures.join(QStringLiteral(", ")), firstError)};
            result.notices.append(notice);
            jobs.setProblem({notice.title, notice.text, {}, imported > 0});
        }
        if (!unconverted.isEmpty())
            result.notices.append({tr("Import"), unconverted});
        return result;
    };
    return job;
}

MDJob AppDelegate::syncJob()
{
    MDJob job;
    job.name = QStringLiteral("sync");
    job.title = tr(kSyncTitle);
    job.worker = m_sync.worker;
    job.reload = MDJob::Reload::Data;
    job.body = [run = m_sync.run, worker = m_sync.worker](MDJobQueue &) {
        run();
        if (!worker->isCanceled())
            Database::noteBulkChange();
        const QString done = Settings::stringValue(QStringLiteral("Sync Folder")).isEmpty()
                                 ? tr("Dropbox sync completed")
                                 : tr("Sync with the shared folder completed");
        return MDJobResult{true, {{tr("Sync"), done}}};
    };
    return job;
}
