// The job queue alone, without a window: fake workers, a fake panel that acknowledges its
// closing after a delay, and a recorded log of what the queue tells the window.
#include "apptestfixture.h"

#include "mdjobqueue.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// Every hook and signal of the queue writes one line to the event log, and progress signals are
// kept in fields, so a test checks the order of events and what the window was last shown.
class JobQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        queue = std::make_unique<MDJobQueue>();
        // The sleeper logs a pause of N seconds instead of sleeping, so pauses cost no time and
        // show as "pause:N".
        queue->setSleeper([this](int seconds) { log.add(QStringLiteral("pause:%1").arg(seconds)); });
        queue->setPoster([this](const QString &title, const QString &text) {
            log.add(QStringLiteral("notify:%1:%2").arg(title, text));
        });
        queue->setReloader([this](MDJob::Reload what) {
            log.add(what == MDJob::Reload::Data ? QStringLiteral("reload:data") : QStringLiteral("reload:references"));
        });
        queue->setRequestHandler(MDJobQueue::Request::Reports, [this] { log.add(QStringLiteral("handover:reports")); });
        queue->setRequestHandler(MDJobQueue::Request::Ranks, [this] { log.add(QStringLiteral("handover:ranks")); });
        MDJobQueue *q = queue.get();
        // The queue is the context object of each connection, so the lambdas run on its thread and
        // are disconnected when it is destroyed.
        QObject::connect(q, &MDJobQueue::jobStarted, q, [this](const QString &name) { log.add("start:" + name); });
        QObject::connect(q, &MDJobQueue::jobFinished, q, [this](const QString &name) { log.add("finish:" + name); });
        QObject::connect(q, &MDJobQueue::refreshRequested, q, [this] { log.add(QStringLiteral("refresh")); });
        QObject::connect(q, &MDJobQueue::progressStarted, q,
                         [this](const QString &title, int maximum, bool) { shownTitle = title, shownMaximum = maximum; });
        QObject::connect(q, &MDJobQueue::progressChanged, q, [this](double value) { shownValue = value; });
        QObject::connect(q, &MDJobQueue::cancelAvailableChanged, q, [this](bool on) { cancelAvailable = on; });
    }

    // Resetting the queue destroys it, which waits for its threads, as the last test shows.
    void TearDown() override { queue.reset(); }

    // A panel that takes 50 ms to close, as the real one animates.
    void attachSlowPanel()
    {
        queue->setWaitsForPanel(true);
        MDJobQueue *q = queue.get();
        QObject::connect(q, &MDJobQueue::panelShowRequested, q, [this] { log.add(QStringLiteral("panel opened")); });
        QObject::connect(q, &MDJobQueue::panelHideRequested, q, [this, q] {
            QTimer::singleShot(50, q, [this, q] {
                log.add(QStringLiteral("panel closed"));
                q->panelClosed();
            });
        });
    }

    // The job's title is its name followed by "...", so the progress title can be checked; the
    // body logs "run:name", runs the worker and returns the given result, and the worker, held by
    // reference, must outlive the job.
    MDJob job(const QString &name, TestWorker &worker, MDJobResult result = {})
    {
        MDJob j;
        j.name = name;
        j.title = name + QStringLiteral("...");
        j.worker = &worker;
        j.body = [this, name, &worker, result](MDJobQueue &) {
            log.add("run:" + name);
            worker.run();
            return result;
        };
        return j;
    }

    // Idle means both no exclusive work marked busy and no running job; a non-exclusive job can
    // run while the queue is still busy with another.
    bool waitIdle()
    {
        return waitUntil([this] { return !queue->isBusy() && !queue->hasRunningJobs(); });
    }

    // Keeps the log's events that start with any of the prefixes, in their logged order; the break
    // keeps an event once even when several prefixes match.
    QStringList only(const QStringList &prefixes) const
    {
        QStringList kept;
        for (const QString &event : log.events()) {
            for (const QString &prefix : prefixes) {
                if (event.startsWith(prefix)) {
                    kept.append(event);
                    break;
                }
            }
        }
        return kept;
    }

    EventLog log;
    TestWorker first;
    TestWorker second;
    std::unique_ptr<MDJobQueue> queue;
    QString shownTitle;
    // Stays at -1 until a progress start is shown.
    int shownMaximum = -1;
    double shownValue = 0;
    bool cancelAvailable = false;
};

} // namespace

TEST_F(JobQueueTest, RunsOneExclusiveJobAtATime)
{
    Gate gate;
    // The gate holds the worker until the test opens it.
    first.body = [&gate](TestWorker &) { gate.wait(); };
    ASSERT_TRUE(queue->start(job(QStringLiteral("ranks"), first)));
    // Busy from the start, before the thread has shown anything.
    EXPECT_TRUE(queue->isBusy());
    ASSERT_TRUE(waitUntil([this] { return first.runs.load() == 1; }));
    EXPECT_EQ(shownTitle, QStringLiteral("ranks..."));
    EXPECT_TRUE(cancelAvailable);

    // A second exclusive job is refused, not queued: after the first ends it has still never run.
    EXPECT_FALSE(queue->start(job(QStringLiteral("reviews"), second)));
    EXPECT_EQ(queue->runningJobCount(), 1);

    gate.open();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(second.runs.load(), 0);
    EXPECT_FALSE(cancelAvailable);
    EXPECT_EQ(only({"start:", "finish:"}), (QStringList{"start:ranks", "finish:ranks"}));

    // Free again.
    EXPECT_TRUE(queue->start(job(QStringLiteral("reviews"), second)));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(second.runs.load(), 1);
}

TEST_F(JobQueueTest, PendingRequestsAreHandedOverAfterThePanelHasClosed)
{
    struct Case
    {
        const char *what;
        MDJob::HandOver handOver;
        bool reports;
        bool ranks;
        QString expected; // the hand-over that runs, empty for none
        bool reportsLeft;
        bool ranksLeft;
    };
    const QList<Case> cases = {
        {"both pending, reports first", MDJob::HandOver::ReportsThenRanks, true, true, "handover:reports", false, true},
        {"ranks alone", MDJob::HandOver::ReportsThenRanks, false, true, "handover:ranks", false, false},
        {"reports job hands ranks only", MDJob::HandOver::Ranks, true, true, "handover:ranks", true, false},
        {"ranks job hands reports only", MDJob::HandOver::Reports, false, true, QString(), false, true},
        {"nothing pending", MDJob::HandOver::ReportsThenRanks, false, false, QString(), false, false},
        {"job hands nothing over", MDJob::HandOver::None, true, true, QString(), true, true},
    };
    // Each case gets a new queue; the log is cleared between teardown and setup so no event of the
    // old queue remains.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        log.clear();
        SetUp();
        attachSlowPanel();
        Gate gate;
        first.body = [&gate](TestWorker &) { gate.wait(); };
        MDJob j = job(QStringLiteral("reviews"), first);
        j.handOver = c.handOver;
        ASSERT_TRUE(queue->start(j));
        // Pending requests are set only after the worker runs, as requests that come in during the
        // job.
        ASSERT_TRUE(waitUntil([this] { return first.runs.load() == 1; }));
        // Requests that come while the job runs.
        queue->setPending(MDJobQueue::Request::Reports, c.reports);
        queue->setPending(MDJobQueue::Request::Ranks, c.ranks);

        gate.open();
        ASSERT_TRUE(waitIdle());
        // The hand-over runs after the panel has closed and after the finish; for example, with
        // both requests pending and ReportsThenRanks, only reports is handed over and ranks stays
        // pending.
        QStringList expected{"panel opened", "run:reviews", "panel closed", "finish:reviews"};
        if (!c.expected.isEmpty())
            expected.append(c.expected);
        EXPECT_EQ(only({"panel", "run:", "finish:", "handover:"}), expected);
        EXPECT_EQ(queue->isPending(MDJobQueue::Request::Reports), c.reportsLeft);
        EXPECT_EQ(queue->isPending(MDJobQueue::Request::Ranks), c.ranksLeft);
        // The worker is reset so the next case starts with no body and zero runs.
        first.body = nullptr;
        first.runs = 0;
    }
}

TEST_F(JobQueueTest, AJobClearsItsOwnPendingRequestWhenItStarts)
{
    queue->setPending(MDJobQueue::Request::Reports, true);
    queue->setPending(MDJobQueue::Request::Ranks, true);
    MDJob j = job(QStringLiteral("reports"), first);
    // Starting the job clears the pending reports request; with no hand-over, the ranks request
    // stays pending.
    j.clears = MDJob::Clears::Reports;
    j.handOver = MDJob::HandOver::None;
    ASSERT_TRUE(queue->start(j));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(queue->isPending(MDJobQueue::Request::Reports));
    EXPECT_TRUE(queue->isPending(MDJobQueue::Request::Ranks));
}

TEST_F(JobQueueTest, OpenedFilesAreImportedAtOnceBesideARunningJob)
{
    attachSlowPanel();
    Gate gate;
    // The worker shows a title, a maximum of 10 and a value of 3 through its delegate, then waits
    // at the gate.
    first.body = [&gate](TestWorker &worker) {
        worker.beginProgress(QStringLiteral("Updating ranks..."), 10, false);
        worker.advanceProgress(3);
        gate.wait();
    };
    // The queue as delegate carries the worker's reports to the progress signals; it is detached
    // at the end of the test.
    first.setDelegate(queue.get());
    MDJob ranks = job(QStringLiteral("ranks"), first);
    ASSERT_TRUE(queue->start(ranks));
    ASSERT_TRUE(waitUntil([this] { return shownValue == 3.0; }));

    MDJob import = job(QStringLiteral("import"), second);
    import.exclusive = false;
    import.maximum = [] { return 2; };
    ASSERT_TRUE(queue->start(import));
    ASSERT_TRUE(waitUntil([this] { return log.count(QStringLiteral("finish:import")) == 1; }));
    EXPECT_EQ(second.runs.load(), 1);
    // The ranks job still runs: its panel stays open, showing it again, and the queue stays busy.
    EXPECT_EQ(log.count(QStringLiteral("panel closed")), 0);
    EXPECT_TRUE(queue->isBusy());
    EXPECT_EQ(shownTitle, QStringLiteral("Updating ranks..."));
    EXPECT_EQ(shownMaximum, 10);
    EXPECT_DOUBLE_EQ(shownValue, 3.0);

    gate.open();
    ASSERT_TRUE(waitIdle());
    // Each job opened the panel once, but it closed only once, after the ranks job ended.
    EXPECT_EQ(log.count(QStringLiteral("panel opened")), 2);
    EXPECT_EQ(log.count(QStringLiteral("panel closed")), 1);
    first.setDelegate(nullptr);
}

TEST_F(JobQueueTest, ChangedDataIsReloadedAndRefreshedBeforeTheNotices)
{
    struct Case
    {
        const char *what;
        MDJob::Reload reload;
        bool changed;
        bool canceled;
        bool reloadEvenIfCanceled;
        QStringList expected;
    };
    // A result with the notice ("Job", "done") logs as "notify:Job:done".
    const QStringList noticeOnly{"notify:Job:done"};
    // A changed result pauses one second, reloads what the job names, refreshes and then posts its
    // notice; an unchanged one posts only the notice; a cancelled job posts nothing, and with
    // reloadEvenIfCanceled it still reloads and refreshes but posts no notice.
    const QList<Case> cases = {
        {"references", MDJob::Reload::References, true, false, false,
         {"pause:1", "reload:references", "refresh", "notify:Job:done"}},
        {"whole data layer", MDJob::Reload::Data, true, false, false,
         {"pause:1", "reload:data", "refresh", "notify:Job:done"}},
        {"refresh only", MDJob::Reload::None, true, false, false, {"pause:1", "refresh", "notify:Job:done"}},
        {"nothing changed", MDJob::Reload::References, false, false, false, noticeOnly},
        {"cancelled", MDJob::Reload::References, true, true, false, {}},
        {"cancelled after adding data", MDJob::Reload::References, true, true, true,
         {"pause:1", "reload:references", "refresh"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        MDJob j = job(QStringLiteral("job"), first, MDJobResult{c.changed, {{"Job", "done"}}});
        j.reload = c.reload;
        j.reloadEvenIfCanceled = c.reloadEvenIfCanceled;
        const bool canceled = c.canceled;
        // Cancelling from inside the body stands for the user cancelling during the run.
        first.body = [this, canceled](TestWorker &) {
            if (canceled)
                queue->cancel();
        };
        ASSERT_TRUE(queue->start(j));
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(only({"pause:", "reload:", "refresh", "notify:"}), c.expected);
        // Whenever a reload or refresh follows, the last progress shown carries the job's title.
        if (c.changed && (!c.canceled || c.reloadEvenIfCanceled)) {
            EXPECT_EQ(shownTitle, QStringLiteral("job..."));
        }
    }
}

TEST_F(JobQueueTest, CancelStopsTheRunningWorker)
{
    std::atomic<int> steps{0};
    first.body = [&steps](TestWorker &worker) {
        const QDeadlineTimer deadline(10000);
        // The worker polls its cancel flag every 2 ms; the 10 second deadline ends the loop if
        // cancel never arrives.
        while (!worker.isCanceled() && !deadline.hasExpired()) {
            ++steps;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    ASSERT_TRUE(queue->start(job(QStringLiteral("reviews"), first, MDJobResult{true, {{"Reviews", "No new reviews"}}})));
    ASSERT_TRUE(waitUntil([&] { return steps.load() > 0 && cancelAvailable; }));
    queue->cancel();
    // Cancel is withdrawn at once, before the worker has stopped.
    EXPECT_FALSE(cancelAvailable);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(first.isCanceled());
    // The cancelled job's changed result brings neither notice nor refresh.
    EXPECT_TRUE(only({"notify:", "refresh"}).isEmpty());
    // The next job starts with its cancel flag cleared.
    first.body = nullptr;
    // This run returns an unchanged result, so its notice is the only event; it appears only
    // because the cancel flag was cleared.
    ASSERT_TRUE(queue->start(job(QStringLiteral("reviews"), first, MDJobResult{false, {{"Reviews", "No new reviews"}}})));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(only({"notify:"}), QStringList{"notify:Reviews:No new reviews"});
}

TEST_F(JobQueueTest, QuittingWhileAJobWaitsForTheMainThreadEndsItWithoutTheEventLoop)
{
    // The worker keeps reporting (each report waits for the main thread) until it is cancelled;
    // shutdown must not need the event loop to let it go.
    std::atomic<bool> reporting{false};
    first.setDelegate(queue.get());
    // Each phase report waits for the main thread, which in this test is inside shutdown, not an
    // event loop.
    first.body = [&reporting](TestWorker &worker) {
        const QDeadlineTimer deadline(20000);
        while (!worker.isCanceled() && !deadline.hasExpired()) {
            reporting = true;
            worker.setPhase(QStringLiteral("step"));
        }
    };
    MDJob j = job(QStringLiteral("sync"), first, MDJobResult{true, {{"Sync", "Dropbox sync completed"}}});
    j.reload = MDJob::Reload::Data;
    ASSERT_TRUE(queue->start(j));
    ASSERT_TRUE(waitUntil([&] { return reporting.load(); }));

    QElapsedTimer timer;
    timer.start();
    // Shutdown, with a 5 second limit, must succeed well within 3 seconds, having cancelled the
    // worker.
    EXPECT_TRUE(queue->shutdown(5000));
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(queue->hasRunningJobs());
    EXPECT_TRUE(first.isCanceled());
    // Nothing runs after quitting began: no reload, refresh or notice, and no new job.
    EXPECT_TRUE(only({"reload:", "refresh", "notify:"}).isEmpty());
    // After shutdown has begun, start refuses any new job.
    EXPECT_FALSE(queue->start(job(QStringLiteral("reviews"), second)));
    first.setDelegate(nullptr);
}

TEST_F(JobQueueTest, TheQueueWaitsForItsThreadsWhenItGoes)
{
    // A pause that only the shutdown ends: destroying the queue must join, not leave the
    // thread running on a dead queue.
    std::atomic<bool> ended{false};
    std::atomic<bool> paused{false};
    MDJobQueue *q = queue.get();
    // The sleeper blocks until the queue is shutting down, so only the queue's destruction can end
    // the pause.
    queue->setSleeper([q, &paused](int) {
        paused = true;
        while (!q->isShuttingDown())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    MDJob j;
    j.name = QStringLiteral("import");
    // The body pauses through the queue's sleeper and sets ended only after the pause returns.
    j.body = [&ended](MDJobQueue &jobs) {
        jobs.pause(60);
        ended = true;
        return MDJobResult{};
    };
    ASSERT_TRUE(queue->start(j));
    ASSERT_TRUE(waitUntil([&] { return paused.load(); }));
    // Destroying the queue must end the pause and join the thread, so ended is already true when
    // reset returns.
    queue.reset();
    EXPECT_TRUE(ended.load());
}
