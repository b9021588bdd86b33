#pragma once

#include "mdjob.h"

#include "platform/mdworker.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

// Runs the background jobs, each on a thread the queue owns, one at a time.
//
// A job counts as running from start() until it has closed its panel; while one runs, start()
// refuses another exclusive job, and the reports and ranks requests are remembered (setPending)
// and handed over, reports first, when the running job has closed its panel. A job that is not
// exclusive (files opened from outside) starts at once, beside a running one.
//
// The queue is the workers' progress delegate. It keeps what each job shows and tells the
// window through signals, always on the main thread; a job's thread waits until the main thread
// has applied each change, except the bar's advances. It knows no widget: the progress panel
// only listens, and acknowledges a finished closing animation with panelClosed().
class MDJobQueue : public QObject, public MDProgressDelegate
{
    Q_OBJECT

public:
    enum class Request { Reports, Ranks };

    // Waits the given seconds: the jobs' pauses. The default one is cut short by shutdown().
    using Sleeper = std::function<void(int seconds)>;
    // Posts a desktop notification (title, text).
    using Poster = std::function<void(const QString &title, const QString &text)>;
    // Reloads the data layer, on the job's thread; none is set until the application sets one.
    using Reloader = std::function<void(MDJob::Reload what)>;

    explicit MDJobQueue(QObject *parent = nullptr);
    // Shuts down and waits for every thread: no job outlives the queue.
    ~MDJobQueue() override;

    // Main thread. Starts the job on a thread of its own; false (nothing started) when an
    // exclusive job is asked for while one runs, or after shutdown().
    bool start(MDJob job);

    // True from the start of a job until it has closed its panel (the download commands are
    // disabled meanwhile).
    bool isBusy() const { return m_busy.load(); }
    // Threads that have not ended yet.
    bool hasRunningJobs() const { return m_liveThreads.load() > 0; }
    int runningJobCount() const { return int(m_jobs.size()); }

    bool isPending(Request request) const;
    void setPending(Request request, bool pending);
    // The command a hand-over runs on the main thread (it may start the next job, or find the
    // request cannot be served and do something else).
    void setRequestHandler(Request request, std::function<void()> handler);

    // Asks the worker of every running job to stop.
    void cancel();
    // Quitting: cancels, cuts pauses short, lets no job wait for the main thread any more, and
    // waits up to timeoutMs for the threads. True when every thread has ended.
    bool shutdown(int timeoutMs);
    bool isShuttingDown() const { return m_terminating.load(); }

    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    void setPoster(Poster poster) { m_poster = std::move(poster); }
    void setReloader(Reloader reloader) { m_reloader = std::move(reloader); }
    // A panel listens: a job that closes it waits for panelClosed() (at most two seconds)
    // before it hands anything over, so the next job's panel opens after it has closed.
    void setWaitsForPanel(bool waits) { m_waitsForPanel = waits; }

    // For the jobs' bodies, on their threads (on the main thread they act at once).
    void pause(int seconds);
    void runOnMain(const std::function<void()> &work);
    void notify(const QString &title, const QString &text);
    // The running job ended on this problem (a failure, or something the user must do): the
    // window shows it once the job has ended. On the job's thread, from its body or its
    // worker's run; the last one set counts.
    void setProblem(const MDJobProblem &problem);

    // The progress delegate.
    void beginProgress(const QString &title, int maximum, bool indeterminate) override;
    void endProgress() override;
    void advanceProgress(double amount) override;
    void setPhase(const QString &message) override;

public slots:
    // The panel has finished closing.
    void panelClosed();

signals:
    // A job was started (its thread is about to run) or has ended (panel closed, before its
    // hand-over).
    void jobStarted(const QString &name);
    void jobFinished(const QString &name);
    // Right after jobFinished: the problem the job ended on (none set when it went well), and
    // whether the user cancelled it.
    void jobEnded(const QString &name, const MDJobProblem &problem, bool canceled);
    void busyChanged(bool busy);

    // What the panel shows: always of the most recent job that shows progress.
    void panelShowRequested();
    void panelHideRequested();
    void progressStarted(const QString &title, int maximum, bool indeterminate);
    // No job animates any more: the bar stops and there is nothing left to cancel.
    void progressStopped();
    void phaseChanged(const QString &message);
    void progressChanged(double value);
    void cancelAvailableChanged(bool available);

    // A job changed the data and has reloaded it: refresh the sidebar and the current view.
    void refreshRequested();

private:
    struct Running;

    void runJob(const std::shared_ptr<Running> &running);
    void finish(const std::shared_ptr<Running> &running);
    void handOver(MDJob::HandOver handOver);
    void showProgressView();
    void hideProgressView();
    void reload(MDJob::Reload what);
    std::shared_ptr<Running> currentJob() const;
    std::shared_ptr<Running> frontJob() const;
    void showFrontJob();
    void setBusy(bool busy);
    void reapThread(QThread *thread);

    QList<std::shared_ptr<Running>> m_jobs; // main thread only
    QList<QThread *> m_threads;             // main thread only; owned

    Sleeper m_sleeper;
    Poster m_poster;
    Reloader m_reloader;
    std::function<void()> m_reportsHandler;
    std::function<void()> m_ranksHandler;
    bool m_waitsForPanel = false;

    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_needReports{false};
    std::atomic<bool> m_needRanks{false};
    std::atomic<bool> m_panelClosing{false};
    std::atomic<bool> m_terminating{false};
    std::atomic<int> m_liveThreads{0};

    // A job's thread waits here for the main thread, or for shutdown.
    std::mutex m_mainMutex;
    std::condition_variable m_mainDone;
};
