#include "appdelegate.h"

#include "mddatawatcher.h"
#include "mdidlecompactor.h"
#include "mdmainwindow.h"
#include "mdprefscontroller.h"
#include "mdprogresspanel.h"
#include "mdwindowfiller.h"
#include "mdworkerset.h"

#include "platform/config.h"
#include "platform/launcherentry.h"
#include "platform/mdstatustext.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "reports/mdreportfile.h"
#include "storage/database.h"
#include "storage/mdsummarytables.h"
#include "storage/mdupdater.h"
#include "store/mdstoreservice.h"
#include "sync/mddropboxsync.h"
#include "views/mdmenucontroller.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <chrono>
#include <climits>

namespace {

// How long quitting waits for cancelled jobs to end.
constexpr int kQuitWaitMs = 10000;

} // namespace

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
    , m_jobs(std::make_unique<MDJobQueue>())
    , m_catalogue(m_data.queries())
{
    // Every reload a job asks for is the reference lists': the figures read the database afresh.
    m_jobs->setReloader([references = &m_data.references()](MDJob::Reload what) {
        if (what != MDJob::Reload::None)
            references->reload();
    });
    m_jobs->setPoster([](const QString &title, const QString &text) { Notifications::post(title, text); });
    m_jobs->setRequestHandler(MDJobQueue::Request::Reports, [this] { downloadReports(); });
    m_jobs->setRequestHandler(MDJobQueue::Request::Ranks, [this] { updateRanks(); });
    connect(m_jobs.get(), &MDJobQueue::jobStarted, this, &AppDelegate::jobStarted);
    connect(m_jobs.get(), &MDJobQueue::jobFinished, this, &AppDelegate::jobFinished);
    connect(m_jobs.get(), &MDJobQueue::refreshRequested, this, &AppDelegate::refreshMenu);
    connect(m_jobs.get(), &MDJobQueue::busyChanged, this, [this](bool busy) {
        updateDownloadCommands(!busy);
        // Figures another process committed while the job ran come in when it has ended.
        if (m_dataWatcher)
            m_dataWatcher->setJobRunning(busy);
    });
    connect(m_jobs.get(), &MDJobQueue::jobEnded, this, &AppDelegate::jobEnded);
    m_catalogue.setUnitsAddedHandler([this](qint64 units) { addUnitsToBadge(units); });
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
    if (m_filler)
        m_filler->stop();
}

// --- Start-up and shutdown ---

bool AppDelegate::openDatabase()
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
    if (!updated.notice.isEmpty())
        m_jobs->notify(tr("Database"), updated.notice);
    m_data.references().reload();
    return true;
}

void AppDelegate::start()
{
    if (m_databaseUnusable || !m_mainWindow)
        return;
    m_filler->showAndFill();
    if (m_dataWatcher)
        m_dataWatcher->start();
    startDownloadsOnStartup();
    armTimers();
}

void AppDelegate::startDownloadsOnStartup()
{
    m_jobs->setPending(MDJobQueue::Request::Ranks, false);
    m_jobs->setPending(MDJobQueue::Request::Reports, false);
    // First, so the downloads asked for below wait for it and hand over after it.
    sqlite3 *db = Database::sharedDatabase();
    const MDSummaryTables::State summaries = MDSummaryTables::state(db);
    if (summaries == MDSummaryTables::State::Missing)
        MDSummaryTables::markStale(db);
    if (summaries != MDSummaryTables::State::Current)
        m_jobs->start(m_catalogue.summariesJob());
    const bool reportsOnStartup = Settings::boolValue(QStringLiteral("Download On Startup"));
    if (reportsOnStartup)
        downloadReports();
    if (Settings::boolValue(QStringLiteral("Check Ranks On Startup"))) {
        if (reportsOnStartup)
            m_jobs->setPending(MDJobQueue::Request::Ranks, true);
        else
            updateRanks();
    }
}

// Reports every N hours, ranks every N hours plus half an hour.
void AppDelegate::armTimers()
{
    const int reportHours = Settings::intValue(QStringLiteral("Check Reports Every"));
    if (reportHours > 0)
        m_timerFactory(qint64(reportHours) * 3600, [this] { downloadReports(); });
    const int rankHours = Settings::intValue(QStringLiteral("Update Ranks Every"));
    if (rankHours > 0)
        m_timerFactory(qint64(rankHours) * 3600 + 1800, [this] { updateRanks(); });
}

bool AppDelegate::reopen(bool hasVisibleWindows)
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
    if (!reopen(m_mainWindow->isWindowVisible())) {
        // Already in sight: a second start still brings it to the front.
        m_mainWindow->raise();
        m_mainWindow->activateWindow();
    }
    openFiles(files);
}

void AppDelegate::openFiles(const QStringList &paths)
{
    if (paths.isEmpty() || !m_catalogue.canImport())
        return;
    // Folders (dropped on the window or opened) stand for the reports inside them.
    const QStringList files = MDReportFile::collect(paths);
    if (files.isEmpty()) {
        m_jobs->notify(tr("Import"),
                       tr("No report files (*.txt, *.txt.gz) in %1.").arg(QFileInfo(paths.first()).fileName()));
        return;
    }
    m_jobs->start(m_catalogue.importJob(files));
}

void AppDelegate::shutDown()
{
    if (m_terminated)
        return;
    m_terminated = true;
    // The figures' thread reads through the connection about to be closed.
    if (m_filler)
        m_filler->stop();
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
    m_catalogue.setReportWorker(worker, std::move(download), std::move(importFile));
    updateDownloadCommands(!m_jobs->isBusy());
}

void AppDelegate::setReviewWorker(MDWorker *worker, Run parse, Precheck precheck)
{
    m_catalogue.setReviewWorker(worker, std::move(parse), std::move(precheck));
    updateDownloadCommands(!m_jobs->isBusy());
}

void AppDelegate::setRankWorker(MDWorker *worker, Run parse, Precheck precheck)
{
    m_catalogue.setRankWorker(worker, std::move(parse), std::move(precheck));
    updateDownloadCommands(!m_jobs->isBusy());
}

void AppDelegate::setSyncWorker(MDWorker *worker, Run startSync)
{
    m_catalogue.setSyncWorker(worker, std::move(startSync));
    updateDownloadCommands(!m_jobs->isBusy());
}

MDReportDownloader *AppDelegate::reportDownloader() const
{
    return m_workers ? m_workers->reportDownloader() : nullptr;
}

MDApiReportDownloader *AppDelegate::apiReportDownloader() const
{
    return m_workers ? m_workers->apiReportDownloader() : nullptr;
}

MDReviewParser *AppDelegate::reviewParser() const
{
    return m_workers ? m_workers->reviewParser() : nullptr;
}

MDRankParser *AppDelegate::rankParser() const
{
    return m_workers ? m_workers->rankParser() : nullptr;
}

void AppDelegate::setMenuHooks(Run refresh, Run refreshSelectedItem)
{
    m_menuRefresh = std::move(refresh);
    m_menuRefreshSelectedItem = std::move(refreshSelectedItem);
}

// --- Commits of other processes ---

bool AppDelegate::checkForOutsideChanges()
{
    return m_dataWatcher && m_dataWatcher->check();
}

void AppDelegate::reloadAfterOutsideChange()
{
    // Products may have come or gone: the reference lists, as after a sync.
    m_data.references().reload();
    refreshMenu();
    // An older release writes rows without summing their days: the figures read the rows until
    // the job has.
    if (MDSummaryTables::hasMarkedDays(Database::sharedDatabase()))
        m_jobs->start(m_catalogue.summariesJob());
}

// --- Badge ---

void AppDelegate::addUnitsToBadge(qint64 units)
{
    // Units are counted on the badge only while the window is out of sight; they add up until
    // the user looks again.
    if (m_mainWindow && !m_mainWindow->isWindowVisible())
        setBadge(m_badgeCount + units);
}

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
