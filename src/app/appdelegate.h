#pragma once

#include "mdjobcatalogue.h"
#include "mdjobqueue.h"

#include "data/mddatalayer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MDApiReportDownloader;
class MDDataWatcher;
class MDIdleCompactor;
class MDMainWindow;
class MDMenuController;
class MDPrefsController;
class MDRankParser;
class MDReportDownloader;
class MDReviewParser;
class MDWindowFiller;
class MDWorkerSet;
class QTimer;
class QUrl;

// The application object: start-up in two stages (MDApplicationBuilder makes and connects the
// parts of the first), the commands, and shutdown. The background
// jobs are described by the job catalogue (MDJobCatalogue) and run by the job queue
// (MDJobQueue); the workers they drive come from MDWorkerSet; the data watcher (MDDataWatcher)
// notices commits of other processes (mardel-cli beside the window).
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    using Run = MDJobCatalogue::Run;
    using ImportFile = MDJobCatalogue::ImportFile;
    using Precheck = MDJobCatalogue::Precheck;
    // Waits the given seconds: the pauses of the jobs.
    using Sleeper = MDJobQueue::Sleeper;
    // Posts a desktop notification (title, text) under the name "New event".
    using Poster = MDJobQueue::Poster;
    // Arms a repeating timer of the period that calls fire at every period.
    using TimerFactory = std::function<void(qint64 periodSeconds, std::function<void()> fire)>;
    // Shows a critical message (the database cannot be used) and waits for the user.
    using Alerter = std::function<void(const QString &message)>;
    // Opens an address in the user's browser; false when none could be started.
    using UrlOpener = std::function<bool(const QUrl &url)>;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // --- Start-up and shutdown ---
    // The first stage (database, window, workers) is MDApplicationBuilder::build.
    // The database could not be used: quitting closes it and touches nothing else.
    bool isDatabaseUnusable() const { return m_databaseUnusable; }
    // Second stage: main window shown, start-up downloads, timers; the sidebar is filled
    // (with the selected view's figures) as soon as the window has painted.
    void start();
    // Shows the main window when none is visible and removes the badge; answers whether it did.
    bool reopen(bool hasVisibleWindows);
    // A later start of the application: raises the window (a reopen), and imports its files.
    void activate(const QStringList &files);
    // Imports files opened with the application, at once, whether or not a job runs.
    void openFiles(const QStringList &paths);
    // Closes the database. It never compacts (that happens while idle, MDIdleCompactor), and
    // the start-up figures still being computed are stopped. Running jobs are cancelled and
    // given a few seconds to end first, so the database is never closed under a writing job.
    void shutDown();
    // The window is up and filled: sidebar, summary line and the selected view's figures.
    bool isStartUpComplete() const { return m_startUpComplete; }
    // Jobs whose threads have not ended.
    bool hasRunningJobs() const { return m_jobs->hasRunningJobs(); }

    // --- Workers: each job drives one worker; a command without its worker stays disabled ---
    void setReportWorker(MDWorker *worker, Run download, ImportFile importFile);
    void setReviewWorker(MDWorker *worker, Run parse, Precheck precheck = {});
    void setRankWorker(MDWorker *worker, Run parse, Precheck precheck = {});
    void setSyncWorker(MDWorker *worker, Run startSync);
    MDReportDownloader *reportDownloader() const;
    MDApiReportDownloader *apiReportDownloader() const;
    MDReviewParser *reviewParser() const;
    MDRankParser *rankParser() const;

    // --- Hooks ---
    // The sidebar's refresh and refreshSelectedItem: refreshMenu calls both, in this order;
    // the second start-up stage calls refresh.
    void setMenuHooks(Run refresh, Run refreshSelectedItem);
    void setSleeper(Sleeper sleeper) { m_jobs->setSleeper(std::move(sleeper)); }
    void setPoster(Poster poster) { m_jobs->setPoster(std::move(poster)); }
    void setTimerFactory(TimerFactory factory) { m_timerFactory = std::move(factory); }
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    // Set before MDApplicationBuilder::build; the default shows a critical message box.
    void setAlerter(Alerter alerter) { m_alerter = std::move(alerter); }

    // --- Commands (main thread) ---
    void downloadReports();
    void downloadReviews();
    // The ratings alone (the current store service); with the legacy service ratings come
    // with the reviews: the reviews job.
    void downloadRatings();
    void updateRanks();
    void importReports();
    void syncDropbox();
    void cancelDownloads();
    void preferences();
    void visitWebSite();
    void about();
    void refreshMenu();
    void enableDownloadCommands();
    void disableDownloadCommands();

    // --- The message bar ---
    // Shows the problem of a job (by its name: "reports", "reviews", "ranks", "import", "sync")
    // or of a command ("website") with its buttons; a later run of the same job that goes well
    // takes it away.
    void showProblem(const QString &source, const MDJobProblem &problem);
    // What a button of the bar does.
    void applyFix(MDJobProblem::Fix fix, const QString &source);

    // --- Commits of other processes ---
    // Checks the database's change counter now (the timer does so every few seconds); when
    // another connection has committed, reloads the data layer and refreshes the sidebar and
    // the current view, or does so when the running job has ended. Answers whether it found
    // a change.
    bool checkForOutsideChanges();
    MDDataWatcher *dataWatcher() const { return m_dataWatcher.get(); }
    MDIdleCompactor *idleCompactor() const { return m_compactor.get(); }

    bool isDownloading() const { return m_jobs->isBusy(); }
    bool isReportsDownloadPending() const { return m_jobs->isPending(MDJobQueue::Request::Reports); }
    bool isRanksUpdatePending() const { return m_jobs->isPending(MDJobQueue::Request::Ranks); }
    // The count on the launcher badge (and in the window title); 0 when none is shown.
    qint64 badgeCount() const { return m_badgeCount; }

    // The query objects every view, job and worker of the window reads through.
    MDDataLayer &dataLayer() { return m_data; }
    MDJobQueue *jobQueue() const { return m_jobs.get(); }
    MDMainWindow *mainWindow() const { return m_mainWindow.get(); }
    MDMenuController *menuController() const { return m_menuController.get(); }
    MDPrefsController *preferencesController() const { return m_preferencesController.get(); }
    // The last repeating timer armed by the default factory.
    QTimer *timer() const { return m_timer; }

signals:
    // A job was started (its thread is about to run) or has ended (panel closed, before its
    // hand-over). Names: "reports", "reviews", "ratings", "ranks", "import", "sync".
    void jobStarted(const QString &name);
    void jobFinished(const QString &name);
    void startUpCompleted();

private:
    // The composition root makes the parts below and connects them to this object.
    friend class MDApplicationBuilder;

    // Opens and updates the database and loads the reference lists; false (the message shown)
    // when the file cannot be used.
    bool openDatabase();
    void connectCommands();
    void armTimers();
    void startDownloadsOnStartup();
    void jobEnded(const QString &name, const MDJobProblem &problem, bool canceled);
    void updateDownloadCommands(bool enabled);
    void openAccountsPane();
    void openPreferencesPane(const QString &identifier);
    // A precheck's problem is shown and the job not started; true when it may start.
    bool passesPrecheck(const MDJobCatalogue::WorkerSlot &slot, const QString &source);
    void addUnitsToBadge(qint64 units);
    void setBadge(qint64 count);
    void clearBadge();
    void reloadAfterOutsideChange();

    MDDataLayer m_data;
    std::unique_ptr<MDJobQueue> m_jobs;
    MDJobCatalogue m_catalogue;
    std::unique_ptr<MDDataWatcher> m_dataWatcher;
    std::unique_ptr<MDIdleCompactor> m_compactor;
    std::unique_ptr<MDMainWindow> m_mainWindow;
    std::unique_ptr<MDMenuController> m_menuController;
    std::unique_ptr<MDPrefsController> m_preferencesController;
    std::unique_ptr<MDWorkerSet> m_workers;
    std::unique_ptr<MDWindowFiller> m_filler;

    Run m_menuRefresh;
    Run m_menuRefreshSelectedItem;
    TimerFactory m_timerFactory;
    Alerter m_alerter;
    UrlOpener m_urlOpener;
    QTimer *m_timer = nullptr;

    // Main thread only.
    qint64 m_badgeCount = 0;
    bool m_startUpComplete = false;
    bool m_terminated = false;
    bool m_databaseUnusable = false;
};
