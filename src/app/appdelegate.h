#pragma once

#include "platform/mdworker.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class MDMainWindow;
class MDMenuController;
class MDPrefsController;
class MDReportDownloader;
class QTimer;

// The application object: start-up in two stages, the repeating download timers, reopen, files
// opened with the application, the commands, the background jobs with their progress panel,
// and shutdown.
//
// A job is a thread of its own that drives one worker. The worker reports through this object
// (the progress delegate); every change of the window is applied on the main thread while the
// job waits, except the bar's advances, which it does not wait for. A job counts as running
// from the moment it is started until it has closed its panel; while one runs the download
// commands are disabled, and reports and ranks requests are remembered and handed over when
// it ends. Files opened with the application are imported at once, even beside a running job.
class AppDelegate : public QObject, public MDProgressDelegate
{
    Q_OBJECT

public:
    // A worker's run (download, parse, sync).
    using Run = std::function<void()>;
    // Imports one report file; answers an error sentence, or an empty text on success.
    using ImportFile = std::function<QString(const QString &path)>;
    // Waits the given seconds: the pauses of the jobs.
    using Sleeper = std::function<void(int seconds)>;
    // Posts a desktop notification (title, text) under the name "New event".
    using Poster = std::function<void(const QString &title, const QString &text)>;
    // Arms a repeating timer of the period that calls fire at every period.
    using TimerFactory = std::function<void(qint64 periodSeconds, std::function<void()> fire)>;

    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // --- Start-up and shutdown ---
    // First stage: database, schema update, data layer, main window, defaults, workers.
    void awakeFromNib();
    // Second stage: sidebar, main window shown, start-up downloads, timers.
    void applicationDidFinishLaunching();
    // Shows the main window when none is visible and removes the badge; answers whether it did.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // A later start of the application: raises the window (a reopen), and imports its files.
    void activate(const QStringList &files);
    // Imports files opened with the application, at once, whether or not a job runs.
    void openFiles(const QStringList &paths);
    // Re-indexes, compacts and closes the database. Running jobs are cancelled and given a
    // few seconds to end first, so the database is never closed under a writing job.
    void applicationShouldTerminate();
    // Jobs whose threads have not ended.
    bool hasRunningJobs() const { return m_liveThreads.load() > 0; }

    // --- Workers: each job drives one worker; a command without its worker stays disabled ---
    void setReportWorker(MDWorker *worker, Run download, ImportFile importFile);
    void setReviewWorker(MDWorker *worker, Run parse);
    void setRankWorker(MDWorker *worker, Run parse);
    void setSyncWorker(MDWorker *worker, Run startSync);
    MDReportDownloader *reportDownloader() const { return m_reportDownloader.get(); }

    // --- Hooks ---
    // The sidebar's refresh and refreshSelectedItem: refreshMenu calls both, in this order;
    // the second start-up stage calls refresh.
    void setMenuHooks(Run refresh, Run refreshSelectedItem);
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    void setPoster(Poster poster) { m_poster = std::move(poster); }
    void setTimerFactory(TimerFactory factory) { m_timerFactory = std::move(factory); }

    // --- Commands (main thread) ---
    void downloadReports();
    void downloadReviews();
    // Ratings come with the reviews: the reviews job.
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

    bool isDownloading() const { return m_isDownloading.load(); }
    bool isNeedDownloadReports() const { return m_isNeedDownloadReports.load(); }
    bool isNeedUpdateRanks() const { return m_isNeedUpdateRanks.load(); }
    // The count on the launcher badge (and in the window title); 0 when none is shown.
    qint64 badgeCount() const { return m_badgeCount; }

    MDMainWindow *mainWindow() const { return m_mainWindow.get(); }
    MDPrefsController *preferencesController() const { return m_preferencesController.get(); }
    // The last repeating timer armed by the default factory.
    QTimer *timer() const { return m_timer; }

    // --- Progress delegate (called by the workers on their job's thread) ---
    void startProgressAnimationWithTitle(const QString &title, int maximum, bool indeterminate) override;
    void stopProgressAnimation() override;
    void incrementProgressIndicatorBy(double amount) override;
    void changePhaseWithMessage(const QString &message) override;

signals:
    // A job was started (its thread is about to run) or has ended (panel closed, before its
    // hand-over). Names: "reports", "reviews", "ranks", "import", "sync".
    void jobStarted(const QString &name);
    void jobFinished(const QString &name);

private:
    struct Job;
    struct WorkerSlot
    {
        MDWorker *worker = nullptr;
        Run run;
        ImportFile importFile;
        bool isSet() const { return worker != nullptr && bool(run); }
    };
    // What a job hands over when it has ended.
    enum class HandOver { None, Reports, Ranks };

    void connectCommands();
    void updateDownloadItems(bool enabled);
    void startJob(const QString &name, std::function<HandOver()> body);
    void finishJob(const std::shared_ptr<Job> &job, HandOver handOver);
    // Runs on the main thread and waits; at once when called there.
    void runOnMain(const std::function<void()> &work);
    void pause(int seconds);
    void notify(const QString &title, const QString &text);
    void openAccountsPane();
    void setBadge(qint64 count);
    void clearBadge();
    // Reports or ranks, as the reviews job hands them over; ranks waits for the reports job.
    HandOver pendingReportsThenRanks();

    // The jobs, each on its own thread.
    HandOver downloadReportsThread();
    HandOver downloadReviewsThread();
    HandOver updateRanksThread();
    HandOver importFilesThread(const QStringList &paths);
    HandOver syncDropboxThread();

    // Done on the main thread for a job.
    void showProgressView();
    void hideProgressView();
    void startAnimation(const std::shared_ptr<Job> &job);
    void stopAnimation(const std::shared_ptr<Job> &job);
    void changeDetailsInfo(const QString &message);
    std::shared_ptr<Job> currentJob() const;
    std::shared_ptr<Job> frontJob() const;
    void showFrontJob();

    std::unique_ptr<MDMainWindow> m_mainWindow;
    std::unique_ptr<MDMenuController> m_menuController;
    std::unique_ptr<MDPrefsController> m_preferencesController;
    std::unique_ptr<MDReportDownloader> m_reportDownloader;
    WorkerSlot m_reports;
    WorkerSlot m_reviews;
    WorkerSlot m_ranks;
    WorkerSlot m_sync;

    Run m_menuRefresh;
    Run m_menuRefreshSelectedItem;
    Sleeper m_sleeper;
    Poster m_poster;
    TimerFactory m_timerFactory;
    QTimer *m_timer = nullptr;

    // Main thread only.
    QList<std::shared_ptr<Job>> m_jobs;
    qint64 m_badgeCount = 0;

    std::atomic<bool> m_isNeedDownloadReports{false};
    std::atomic<bool> m_isNeedUpdateRanks{false};
    std::atomic<bool> m_isDownloading{false};
    std::atomic<bool> m_panelClosing{false};
    std::atomic<bool> m_terminating{false};
    std::atomic<int> m_liveThreads{0};
    bool m_terminated = false;
};
