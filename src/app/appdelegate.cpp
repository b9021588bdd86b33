#include "appdelegate.h"

#include "mdaccountscontroller.h"
#include "mdmainwindow.h"
#include "mdprefscontroller.h"
#include "mdprogresspanel.h"
#include "prefswindow.h"

#include "data/mddata.h"
#include "platform/config.h"
#include "platform/ktkeychain.h"
#include "platform/launcherentry.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "reports/mdreportdownloader.h"
#include "storage/database.h"
#include "storage/mdupdater.h"
#include "views/mdmenucontroller.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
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
#include <thread>

// What the panel shows of one job; a job's thread knows its own through t_job.
struct AppDelegate::Job
{
    QString name;
    QString title;
    QString details;
    int maximum = 0;
    bool indeterminate = true;
    double value = 0;
    bool hasDisplay = false;
    bool animating = false;
    bool panelShown = false;
};

namespace {

thread_local std::shared_ptr<void> t_job;

const QString kReportsTitle = QStringLiteral("Checking reports...");
const QString kReviewsTitle = QStringLiteral("Updating reviews...");
const QString kRanksTitle = QStringLiteral("Updating ranks...");
const QString kImportTitle = QStringLiteral("Importing reports...");
const QString kSyncTitle = QStringLiteral("Sync with Dropbox");
const QString kReloading = QStringLiteral("Reloading data...");

// How long quitting waits for cancelled jobs to end, and a job for its panel to close.
constexpr int kQuitWaitMs = 10000;
constexpr int kPanelWaitMs = 2000;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    m_sleeper = [this](int seconds) {
        // Quitting cuts a pause short, so that a cancelled job ends at once.
        const QDeadlineTimer deadline(std::chrono::seconds{seconds});
        while (!deadline.hasExpired() && !m_terminating.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(qMin<qint64>(50, deadline.remainingTime())));
    };
    m_poster = [](const QString &title, const QString &text) { Notifications::post(title, text); };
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
    // Job threads use this object to the end; they are cancelled and awaited.
    if (m_liveThreads.load() > 0) {
        m_terminating = true;
        cancelDownloads();
        const QDeadlineTimer deadline(kQuitWaitMs * 3);
        while (m_liveThreads.load() > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

// --- Start-up and shutdown ---

void AppDelegate::awakeFromNib()
{
    sqlite3 *db = Database::sharedDatabase();
    {
        MDUpdater updater = MDUpdater::initWithDatabase(db);
        updater.update();
    }
    MDData::sharedData()->reloadData();

    m_mainWindow = std::make_unique<MDMainWindow>();
    m_mainWindow->restoreFrame();
    connect(m_mainWindow.get(), &MDMainWindow::becameVisible, this, &AppDelegate::clearBadge);
    connectCommands();

    // The sidebar, the content views and the summary line.
    m_menuController = std::make_unique<MDMenuController>();
    m_menuController->setMainWindow(m_mainWindow.get());
    m_mainWindow->setSidebarView(m_menuController->sidebarWidget());
    m_mainWindow->contentArea()->addWidget(m_menuController->contentWidget());
    m_mainWindow->contentArea()->setCurrentWidget(m_menuController->contentWidget());
    m_mainWindow->bottomBarLayout()->addWidget(m_menuController->summaryButton(), 1);
    m_menuController->setPrintAction(m_mainWindow->printItem());
    m_menuController->setExportAction(m_mainWindow->exportItem());
    MDMenuController *menu = m_menuController.get();
    setMenuHooks([menu] { menu->refresh(); }, [menu] { menu->refreshSelectedItem(); });

    enableDownloadItems();

    m_preferencesController = std::make_unique<MDPrefsController>();

    m_reportDownloader = MDReportDownloader::initWithDatabase(db);
    m_reportDownloader->setDelegate(this);
    m_reportDownloader->setSleeper([this](int seconds) { pause(seconds); });
    MDReportDownloader *downloader = m_reportDownloader.get();
    setReportWorker(
        downloader, [downloader] { downloader->download(); },
        [downloader](const QString &path) {
            const MDReportDownloader::ImportResult result = downloader->importFile(path, QString());
            return result.ok() ? QString() : result.error;
        });
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_menuRefresh)
        m_menuRefresh();
    m_mainWindow->show();

    m_isNeedUpdateRanks = false;
    m_isNeedDownloadReports = false;
    const bool reportsOnStartup = Settings::boolValue(QStringLiteral("Download On Startup"));
    if (reportsOnStartup)
        downloadReports();
    if (Settings::boolValue(QStringLiteral("Check Ranks On Startup"))) {
        if (reportsOnStartup)
            m_isNeedUpdateRanks = true;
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
    startJob(QStringLiteral("import"), [this, paths] { return importFilesThread(paths); });
}

void AppDelegate::applicationShouldTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_mainWindow)
        m_mainWindow->saveFrame();

    m_terminating = true;
    if (m_liveThreads.load() > 0) {
        cancelDownloads();
        // Their requests to the main thread are answered (and dropped) while they end.
        const QDeadlineTimer deadline(kQuitWaitMs);
        while (m_liveThreads.load() > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (m_badgeCount > 0)
        LauncherEntry::setCount(0);
    if (m_liveThreads.load() > 0) {
        // A job that did not stop keeps the connection; SQLite rolls its transaction back at
        // the next start.
        qWarning("Mardel: a background job did not stop; the database is left to SQLite's recovery");
        return;
    }
    Database::reindex();
    Database::close();
}

// --- Workers and hooks ---

void AppDelegate::setReportWorker(MDWorker *worker, Run download, ImportFile importFile)
{
    m_reports = WorkerSlot{worker, std::move(download), std::move(importFile)};
    if (m_jobs.isEmpty())
        updateDownloadItems(true);
}

void AppDelegate::setReviewWorker(MDWorker *worker, Run parse)
{
    m_reviews = WorkerSlot{worker, std::move(parse), {}};
    if (m_jobs.isEmpty())
        updateDownloadItems(true);
}

void AppDelegate::setRankWorker(MDWorker *worker, Run parse)
{
    m_ranks = WorkerSlot{worker, std::move(parse), {}};
    if (m_jobs.isEmpty())
        updateDownloadItems(true);
}

void AppDelegate::setSyncWorker(MDWorker *worker, Run startSync)
{
    m_sync = WorkerSlot{worker, std::move(startSync), {}};
    if (m_jobs.isEmpty())
        updateDownloadItems(true);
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
    connect(w->progressView(), &MDProgressPanel::closed, this, [this] { m_panelClosing = false; });
}

// --- Commands ---

void AppDelegate::enableDownloadItems()
{
    updateDownloadItems(true);
    m_isDownloading = false;
}

void AppDelegate::disableDownloadItems()
{
    updateDownloadItems(false);
    m_isDownloading = true;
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
    if (m_isDownloading.load()) {
        m_isNeedDownloadReports = true;
        return;
    }
    const QVariantList accounts = Settings::listValue(QStringLiteral("Accounts"));
    if (accounts.isEmpty()) {
        openAccountsPane();
        return;
    }
    for (const QVariant &entry : accounts) {
        const QString appleId = entry.toMap().value(QStringLiteral("id")).toString();
        if (appleId.isEmpty()
            || KTKeychain::passwordForLabel(MDAccountsController::keychainService(), appleId).isEmpty()) {
            openAccountsPane();
            return;
        }
    }
    startJob(QStringLiteral("reports"), [this] { return downloadReportsThread(); });
}

void AppDelegate::downloadReviews()
{
    if (!m_reviews.isSet() || m_isDownloading.load())
        return;
    startJob(QStringLiteral("reviews"), [this] { return downloadReviewsThread(); });
}

void AppDelegate::downloadRatings()
{
    downloadReviews();
}

void AppDelegate::updateRanks()
{
    if (!m_ranks.isSet())
        return;
    if (m_isDownloading.load()) {
        m_isNeedUpdateRanks = true;
        return;
    }
    startJob(QStringLiteral("ranks"), [this] { return updateRanksThread(); });
}

void AppDelegate::importReports()
{
    if (!m_reports.importFile || m_isDownloading.load())
        return;
    auto *dialog = new QFileDialog(m_mainWindow.get(), tr("Import Reports"));
    dialog->setObjectName(QStringLiteral("importDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters({tr("Sales reports (*.txt)")});
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QFileDialog::filesSelected, this, [this](const QStringList &files) {
        if (!files.isEmpty())
            startJob(QStringLiteral("import"), [this, files] { return importFilesThread(files); });
    });
    dialog->open();
}

void AppDelegate::syncDropbox()
{
    if (!m_sync.isSet() || m_isDownloading.load())
        return;
    startJob(QStringLiteral("sync"), [this] { return syncDropboxThread(); });
}

void AppDelegate::cancelDownloads()
{
    for (const WorkerSlot *slot : {&m_reports, &m_reviews, &m_ranks, &m_sync}) {
        if (slot->worker)
            slot->worker->setIsCanceled(true);
    }
    if (m_mainWindow) {
        m_mainWindow->progressView()->cancelButton()->setEnabled(false);
        m_mainWindow->cancelItem()->setEnabled(false);
    }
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
    preferences();
    m_preferencesController->selectTabWithIndetifier(QStringLiteral("TOOLBAR_APPLEID"));
}

void AppDelegate::visitWebSite()
{
    QDesktopServices::openUrl(QUrl(Config::websiteUrl()));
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

// --- Job machinery ---

void AppDelegate::startJob(const QString &name, std::function<HandOver()> body)
{
    auto job = std::make_shared<Job>();
    job->name = name;
    m_jobs.append(job);
    // The job counts from its start, so that a second command right now cannot start another.
    disableDownloadItems();
    ++m_liveThreads;
    emit jobStarted(name);
    std::thread([this, job, body = std::move(body)] {
        t_job = job;
        const HandOver handOver = body();
        runOnMain([this, job, handOver] { finishJob(job, handOver); });
        t_job.reset();
        // The last use of this object by the thread.
        --m_liveThreads;
    }).detach();
}

void AppDelegate::finishJob(const std::shared_ptr<Job> &job, HandOver handOver)
{
    m_jobs.removeOne(job);
    if (m_jobs.isEmpty()) {
        enableDownloadItems();
        m_mainWindow->progressView()->cancelButton()->setEnabled(false);
        m_mainWindow->cancelItem()->setEnabled(false);
    } else {
        showFrontJob();
    }
    emit jobFinished(job->name);
    // Another job still running keeps the request pending until it ends in turn.
    switch (handOver) {
    case HandOver::Reports:
        downloadReports();
        break;
    case HandOver::Ranks:
        updateRanks();
        break;
    case HandOver::None:
        break;
    }
}

void AppDelegate::runOnMain(const std::function<void()> &work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    if (m_terminating.load())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, &work] {
            if (!m_terminating.load())
                work();
        },
        Qt::BlockingQueuedConnection);
}

void AppDelegate::pause(int seconds)
{
    if (m_sleeper)
        m_sleeper(seconds);
}

void AppDelegate::notify(const QString &title, const QString &text)
{
    if (m_poster && !m_terminating.load())
        m_poster(title, text);
}

std::shared_ptr<AppDelegate::Job> AppDelegate::currentJob() const
{
    if (t_job)
        return std::static_pointer_cast<Job>(t_job);
    return frontJob();
}

std::shared_ptr<AppDelegate::Job> AppDelegate::frontJob() const
{
    // The most recent job with a progress display is the one shown.
    for (auto it = m_jobs.crbegin(); it != m_jobs.crend(); ++it) {
        if ((*it)->hasDisplay)
            return *it;
    }
    return m_jobs.isEmpty() ? nullptr : m_jobs.last();
}

void AppDelegate::showFrontJob()
{
    const std::shared_ptr<Job> job = frontJob();
    if (!job || !job->hasDisplay)
        return;
    MDProgressPanel *panel = m_mainWindow->progressView();
    panel->setTitle(job->title);
    panel->setDetails(job->details);
    panel->setRange(job->maximum, job->indeterminate);
    panel->setProgress(job->value);
}

void AppDelegate::showProgressView()
{
    const std::shared_ptr<Job> job = currentJob();
    runOnMain([this, job] {
        if (job)
            job->panelShown = true;
        m_panelClosing = false;
        MDProgressPanel *panel = m_mainWindow->progressView();
        if (!panel->isOpen())
            panel->open();
    });
}

void AppDelegate::hideProgressView()
{
    const std::shared_ptr<Job> job = currentJob();
    bool closing = false;
    runOnMain([this, job, &closing] {
        if (job)
            job->panelShown = false;
        for (const std::shared_ptr<Job> &other : std::as_const(m_jobs)) {
            if (other->panelShown)
                return;
        }
        MDProgressPanel *panel = m_mainWindow->progressView();
        if (panel->isOpen()) {
            m_panelClosing = true;
            closing = true;
            panel->close();
        }
    });
    // The panel is closed before the job hands anything over, so the next panel opens after it.
    if (closing && QThread::currentThread() != thread()) {
        const QDeadlineTimer deadline(kPanelWaitMs);
        while (m_panelClosing.load() && !m_terminating.load() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void AppDelegate::startAnimation(const std::shared_ptr<Job> &job)
{
    if (job)
        job->animating = true;
    disableDownloadItems();
    m_mainWindow->progressView()->cancelButton()->setEnabled(true);
    m_mainWindow->cancelItem()->setEnabled(true);
}

void AppDelegate::stopAnimation(const std::shared_ptr<Job> &job)
{
    if (job)
        job->animating = false;
    for (const std::shared_ptr<Job> &other : std::as_const(m_jobs)) {
        if (other->animating)
            return;
    }
    // The commands come back when the job has closed its panel (finishJob); nothing is left
    // to cancel now.
    MDProgressPanel *panel = m_mainWindow->progressView();
    if (panel->isIndeterminate())
        panel->setRange(1, false);
    panel->cancelButton()->setEnabled(false);
    m_mainWindow->cancelItem()->setEnabled(false);
}

void AppDelegate::changeDetailsInfo(const QString &message)
{
    const std::shared_ptr<Job> job = currentJob();
    if (job)
        job->details = message;
    if (!job || job == frontJob())
        m_mainWindow->progressView()->setDetails(message);
}

void AppDelegate::startProgressAnimationWithTitle(const QString &title, int maximum, bool indeterminate)
{
    const std::shared_ptr<Job> job = currentJob();
    runOnMain([this, job, title, maximum, indeterminate] {
        if (job) {
            job->title = title;
            job->details.clear();
            job->maximum = maximum;
            job->indeterminate = indeterminate;
            job->value = 0;
            job->hasDisplay = true;
        }
        if (!job || job == frontJob()) {
            MDProgressPanel *panel = m_mainWindow->progressView();
            panel->setTitle(title);
            panel->setDetails(QString());
            panel->setRange(maximum, indeterminate);
        }
        startAnimation(job);
    });
}

void AppDelegate::stopProgressAnimation()
{
    const std::shared_ptr<Job> job = currentJob();
    runOnMain([this, job] { stopAnimation(job); });
}

void AppDelegate::incrementProgressIndicatorBy(double amount)
{
    const std::shared_ptr<Job> job = currentJob();
    const auto advance = [this, job, amount] {
        if (m_terminating.load())
            return;
        MDProgressPanel *panel = m_mainWindow->progressView();
        if (job) {
            job->value += amount;
            if (job == frontJob())
                panel->setProgress(job->value);
        } else {
            panel->setProgress(panel->progress() + amount);
        }
    };
    if (QThread::currentThread() == thread())
        advance();
    else
        QMetaObject::invokeMethod(this, advance, Qt::QueuedConnection);
}

void AppDelegate::changePhaseWithMessage(const QString &message)
{
    if (QThread::currentThread() == thread()) {
        changeDetailsInfo(message);
        return;
    }
    const std::shared_ptr<Job> job = currentJob();
    runOnMain([this, job, message] {
        if (job)
            job->details = message;
        if (!job || job == frontJob())
            m_mainWindow->progressView()->setDetails(message);
    });
}

AppDelegate::HandOver AppDelegate::pendingReportsThenRanks()
{
    if (m_isNeedDownloadReports.exchange(false))
        return HandOver::Reports;
    if (m_isNeedUpdateRanks.exchange(false))
        return HandOver::Ranks;
    return HandOver::None;
}

// --- The jobs ---

AppDelegate::HandOver AppDelegate::downloadReportsThread()
{
    showProgressView();
    startProgressAnimationWithTitle(kReportsTitle, 0, true);
    m_isNeedDownloadReports = false;
    m_reports.worker->setIsCanceled(false);

    MDData *data = MDData::sharedData();
    const qint64 before = data->totalDownloads();
    m_reports.run();
    const qint64 added = data->totalDownloads() - before;

    if (added > 0) {
        runOnMain([this, added] {
            // Units are counted on the badge only while the window is out of sight; they add
            // up until the user looks again.
            if (!m_mainWindow->isWindowVisible())
                setBadge(m_badgeCount + added);
        });
        changePhaseWithMessage(kReloading);
        pause(1);
        data->reloadReferences();
        runOnMain([this] { refreshMenu(); });
    }

    stopProgressAnimation();
    hideProgressView();
    return m_isNeedUpdateRanks.exchange(false) ? HandOver::Ranks : HandOver::None;
}

AppDelegate::HandOver AppDelegate::downloadReviewsThread()
{
    MDData *data = MDData::sharedData();
    const QVariantMap selected = Settings::mapValue(QStringLiteral("Selected Apps"));
    showProgressView();
    startProgressAnimationWithTitle(kReviewsTitle, int(selected.size() * data->stores().size()), false);
    m_reviews.worker->setIsCanceled(false);
    m_reviews.run();
    const int count = data->newReviewsCount();

    if (!m_reviews.worker->isCanceled()) {
        if (count > 0) {
            startProgressAnimationWithTitle(kReviewsTitle, 0, true);
            changePhaseWithMessage(kReloading);
            pause(1);
            runOnMain([this] { refreshMenu(); });
            notify(QStringLiteral("Reviews"), count == 1 ? QStringLiteral("You have new review")
                                                         : QStringLiteral("You have %1 new reviews").arg(count));
        } else {
            // The run rewrote the rows even without new ones: the list must not keep stale ids.
            runOnMain([this] { refreshMenu(); });
            notify(QStringLiteral("Reviews"), QStringLiteral("No new reviews"));
        }
    }

    stopProgressAnimation();
    hideProgressView();
    return pendingReportsThenRanks();
}

AppDelegate::HandOver AppDelegate::updateRanksThread()
{
    MDData *data = MDData::sharedData();
    const QVariantMap selectedTops = Settings::mapValue(QStringLiteral("Selected Tops"));
    const QVariantMap selectedStores = Settings::mapValue(QStringLiteral("Selected Stores"));
    int charts = 0;
    for (const MDCategory &category : data->categories()) {
        if (selectedTops.value(QString::number(category.identifier())).toBool())
            ++charts;
    }
    int stores = 0;
    for (const MDStore &store : data->stores()) {
        if (selectedStores.value(QString::number(store.identifier())).toBool())
            ++stores;
    }

    showProgressView();
    startProgressAnimationWithTitle(kRanksTitle, stores * charts, false);
    m_isNeedUpdateRanks = false;
    m_ranks.worker->setIsCanceled(false);
    m_ranks.run();

    if (!m_ranks.worker->isCanceled()) {
        startProgressAnimationWithTitle(kRanksTitle, 0, true);
        changePhaseWithMessage(kReloading);
        pause(1);
        runOnMain([this] { refreshMenu(); });
        notify(QStringLiteral("Ranks"), QStringLiteral("Ranks checked successfully"));
    }

    stopProgressAnimation();
    hideProgressView();
    return m_isNeedDownloadReports.exchange(false) ? HandOver::Reports : HandOver::None;
}

AppDelegate::HandOver AppDelegate::importFilesThread(const QStringList &paths)
{
    MDWorker *worker = m_reports.worker;
    worker->setIsCanceled(false);
    showProgressView();
    startProgressAnimationWithTitle(kImportTitle, int(paths.size()), false);

    QStringList failures;
    QString firstError;
    for (const QString &path : paths) {
        if (worker->isCanceled())
            break;
        const QString name = QFileInfo(path).fileName();
        changePhaseWithMessage(name);
        const QString error = m_reports.importFile(path);
        if (!error.isEmpty()) {
            failures.append(name);
            if (firstError.isEmpty())
                firstError = error;
        }
        incrementProgressIndicatorBy(1);
    }
    pause(1);

    if (!worker->isCanceled()) {
        startProgressAnimationWithTitle(kImportTitle, 0, true);
        changePhaseWithMessage(kReloading);
        pause(1);
        MDData::sharedData()->reloadReferences();
        runOnMain([this] { refreshMenu(); });
        notify(QStringLiteral("Import"), QStringLiteral("Import completed"));
        // "Import completed" alone would pass a file that was not imported off as done.
        if (!failures.isEmpty()) {
            notify(QStringLiteral("Import"),
                   failures.size() == 1
                       ? QStringLiteral("%1 was not imported: %2").arg(failures.first(), firstError)
                       : QStringLiteral("%1 of %2 files were not imported (%3): %4")
                             .arg(failures.size())
                             .arg(paths.size())
                             .arg(failures.join(QStringLiteral(", ")), firstError));
        }
    }

    stopProgressAnimation();
    hideProgressView();
    // A timer's request that came while importing is not lost.
    return pendingReportsThenRanks();
}

AppDelegate::HandOver AppDelegate::syncDropboxThread()
{
    m_sync.worker->setIsCanceled(false);
    showProgressView();
    startProgressAnimationWithTitle(kSyncTitle, 0, true);
    m_sync.run();

    if (!m_sync.worker->isCanceled()) {
        startProgressAnimationWithTitle(kSyncTitle, 0, true);
        changePhaseWithMessage(kReloading);
        pause(1);
        MDData::sharedData()->reloadData();
        runOnMain([this] { refreshMenu(); });
        notify(QStringLiteral("Sync"), QStringLiteral("Dropbox sync completed"));
    }

    stopProgressAnimation();
    hideProgressView();
    return pendingReportsThenRanks();
}
