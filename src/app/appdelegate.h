#pragma once

#include "mdjobqueue.h"

#include "platform/mdworker.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class MDDataWatcher;
class MDIdleCompactor;
class MDDropboxSync;
class MDMainWindow;
class MDApiReportDownloader;
class MDMenuController;
class MDPrefsController;
class MDRankParser;
class MDReportDownloader;
class MDReviewParser;
class QThread;
class QTimer;
class QUrl;

// The application object: start-up in two stages, the repeating download timers, reopen, files
// opened with the application, the commands, and shutdown. The background jobs run in the job
// queue (MDJobQueue); this object describes each job, wires the queue to the progress panel and
// the sidebar, and passes the workers' progress reports on to it.
//
// It also notices commits of other processes (mardel-cli beside the window) through the
// database's change counter, and then reloads and refreshes as after a job.
class AppDelegate : public QObject, public MDProgressDelegate
{
    Q_OBJECT

public:
    // A worker's run (download, parse, sync).
    using Run = std::function<void()>;
    // Imports one report file; answers an error sentence, or an empty text on success.
    using ImportFile = std::function<QString(const QString &path)>;
    // Waits the given seconds: the pauses of the jobs.
    using Sleeper = MDJobQueue::Sleeper;
    // Posts a desktop notification (title, text) under the name "New event".
    using Poster = MDJobQueue::Poster;
    // Arms a repeating timer of the period that calls fire at every period.
    using TimerFactory = std::function<void(qint64 periodSeconds, std::function<void()> fire)>;
    // Shows a critical message (the database cannot be used) and waits for the user.
    using Alerter = std::function<void(const QString &message)>;
    // What keeps a worker's run from doing anything (nothing chosen to download), asked before
    // its job starts; none set when the run can go ahead.
    using Precheck = std::function<MDJobProblem()>;
    // Opens an address in the user's browser; false when none could be started.
    using UrlOpener = std::function<bool(const QUrl &url)>;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // --- Start-up and shutdown ---
    // First stage: database, schema update, data layer, main window, defaults, workers.
    // False when the database is locked, unreadable or no Mardel database: the message has been
    // shown, the file is left as it was, and the application must quit (nothing else starts).
    bool awakeFromNib();
    // The database could not be used: quitting closes it and touches nothing else.
    bool isDatabaseUnusable() const { return m_databaseUnusable; }
    // Second stage: main window shown, start-up downloads, timers; the sidebar is filled
    // (with the selected view's figures) as soon as the window has painted.
    void applicationDidFinishLaunching();
    // Shows the main window when none is visible and removes the badge; answers whether it did.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // A later start of the application: raises the window (a reopen), and imports its files.
    void activate(const QStringList &files);
    // Imports files opened with the application, at once, whether or not a job runs.
    void openFiles(const QStringList &paths);
    // Closes the database. It never compacts (that happens while idle, MDIdleCompactor), and
    // the start-up figures still being computed are stopped. Running jobs are cancelled and
    // given a few seconds to end first, so the database is never closed under a writing job.
    void applicationShouldTerminate();
    // The window is up and filled: sidebar, summary line and the selected view's figures.
    bool isStartUpComplete() const { return m_startUpComplete; }
    // Jobs whose threads have not ended.
    bool hasRunningJobs() const { return m_jobs->hasRunningJobs(); }

    // --- Workers: each job drives one worker; a command without its worker stays disabled ---
    void setReportWorker(MDWorker *worker, Run download, ImportFile importFile);
    void setReviewWorker(MDWorker *worker, Run parse, Precheck precheck = {});
    void setRankWorker(MDWorker *worker, Run parse, Precheck precheck = {});
    void setSyncWorker(MDWorker *worker, Run startSync);
    MDReportDownloader *reportDownloader() const { return m_reportDownloader.get(); }
    MDApiReportDownloader *apiReportDownloader() const { return m_apiReportDownloader.get(); }
    MDReviewParser *reviewParser() const { return m_reviewParser.get(); }
    MDRankParser *rankParser() const { return m_rankParser.get(); }

    // --- Hooks ---
    // The sidebar's refresh and refreshSelectedItem: refreshMenu calls both, in this order;
    // the second start-up stage calls refresh.
    void setMenuHooks(Run refresh, Run refreshSelectedItem);
    void setSleeper(Sleeper sleeper) { m_jobs->setSleeper(std::move(sleeper)); }
    void setPoster(Poster poster) { m_jobs->setPoster(std::move(poster)); }
    void setTimerFactory(TimerFactory factory) { m_timerFactory = std::move(factory); }
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }
    // Set before awakeFromNib; the default shows a critical message box.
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
    void enableDownloadItems();
    void disableDownloadItems();

    // --- The message bar ---
    // Shows the problem of a job (by its name: "reports", "reviews", "ranks", "import", "sync")
    // or of a command ("website") with its buttons; a later run of the same job that goes well
    // takes it away.
    void showProblem(const QString &source, const MDJobProblem &problem);
    // What a button of the bar does.
    void applyFix(MDJobProblem::Fix fix, const QString &source);
    static QString fixTitle(MDJobProblem::Fix fix);
    // Why the reports cannot be downloaded with the accounts as they are; none when they can.
    static MDJobProblem accountsProblem();

    // --- Commits of other processes ---
    // Checks the database's change counter now (the timer does so every few seconds); when
    // another connection has committed, reloads the data layer and refreshes the sidebar and
    // the current view, or does so when the running job has ended. Answers whether it found
    // a change.
    bool checkForOutsideChanges();
    MDDataWatcher *dataWatcher() const { return m_dataWatcher.get(); }
    MDIdleCompactor *idleCompactor() const { return m_compactor.get(); }

    bool isDownloading() const { return m_jobs->isBusy(); }
    bool isNeedDownloadReports() const { return m_jobs->isPending(MDJobQueue::Request::Reports); }
    bool isNeedUpdateRanks() const { return m_jobs->isPending(MDJobQueue::Request::Ranks); }
    // The count on the launcher badge (and in the window title); 0 when none is shown.
    qint64 badgeCount() const { return m_badgeCount; }

    MDJobQueue *jobQueue() const { return m_jobs.get(); }
    MDMainWindow *mainWindow() const { return m_mainWindow.get(); }
    MDMenuController *menuController() const { return m_menuController.get(); }
    MDPrefsController *preferencesController() const { return m_preferencesController.get(); }
    // The last repeating timer armed by the default factory.
    QTimer *timer() const { return m_timer; }

    // --- Progress delegate (called by the workers on their job's thread): the queue's ---
    void startProgressAnimationWithTitle(const QString &title, int maximum, bool indeterminate) override;
    void stopProgressAnimation() override;
    void incrementProgressIndicatorBy(double amount) override;
    void changePhaseWithMessage(const QString &message) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // A job was started (its thread is about to run) or has ended (panel closed, before its
    // hand-over). Names: "reports", "reviews", "ratings", "ranks", "import", "sync".
    void jobStarted(const QString &name);
    void jobFinished(const QString &name);
    void startUpCompleted();

private:
    struct WorkerSlot
    {
        MDWorker *worker = nullptr;
        Run run;
        ImportFile importFile;
        Precheck precheck;
        bool isSet() const { return worker != nullptr && bool(run); }
    };

    void connectCommands();
    void connectQueue();
    void updateDownloadItems(bool enabled);
    void openAccountsPane();
    void openPreferencesPane(const QString &identifier);
    // A precheck's problem is shown and the job not started; true when it may start.
    bool passesPrecheck(const WorkerSlot &slot, const QString &source);
    void setBadge(qint64 count);
    void clearBadge();
    void reloadAfterOutsideChange();
    void fillWindow();
    void waitForStartUpFigures();

    // The job descriptions.
    MDJob reportsJob();
    MDJob reviewsJob();
    MDJob ratingsJob();
    MDJob ranksJob();
    MDJob importJob(const QStringList &paths);
    MDJob syncJob();
    // Rebuilds summary tables that a schema step made over existing rows, or that were found
    // missing or different; the figures read the rows until it is done.
    MDJob summariesJob();

    std::unique_ptr<MDJobQueue> m_jobs;
    std::unique_ptr<MDDataWatcher> m_dataWatcher;
    std::unique_ptr<MDIdleCompactor> m_compactor;
    std::unique_ptr<MDMainWindow> m_mainWindow;
    std::unique_ptr<MDMenuController> m_menuController;
    std::unique_ptr<MDPrefsController> m_preferencesController;
    std::unique_ptr<MDReportDownloader> m_reportDownloader;
    std::unique_ptr<MDApiReportDownloader> m_apiReportDownloader;
    std::unique_ptr<MDReviewParser> m_reviewParser;
    std::unique_ptr<MDRankParser> m_rankParser;
    std::unique_ptr<MDDropboxSync> m_dropboxSync;
    WorkerSlot m_reports;
    WorkerSlot m_reviews;
    WorkerSlot m_ranks;
    WorkerSlot m_sync;
    // The review worker's ratings-only run, and the number its completion notice gives.
    Run m_ratingsRun;
    std::function<int()> m_reviewCount;

    Run m_menuRefresh;
    Run m_menuRefreshSelectedItem;
    TimerFactory m_timerFactory;
    Alerter m_alerter;
    UrlOpener m_urlOpener;
    // The actions of the message bar's buttons; replaced with each message.
    QPointer<QObject> m_fixActions;
    QTimer *m_timer = nullptr;
    // Computes the start-up figures; main thread only. Quitting stops its statements.
    QThread *m_figuresThread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_figuresCanceled = std::make_shared<std::atomic<bool>>(false);

    // Main thread only.
    qint64 m_badgeCount = 0;
    bool m_outsideChangePending = false;
    bool m_startUpComplete = false;
    bool m_terminated = false;
    bool m_databaseUnusable = false;
};
