#pragma once

#include "mdjob.h"

#include "platform/mdworker.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sqlite3.h>

class MDJobQueue;
class QTimer;

// Keeps the database compact without the user ever waiting for it.
//
// While no job runs, a thread of its own gives the file's free pages back a slice at a time
// (Database::freePages: a few milliseconds each, never waiting for a lock), so the file shrinks
// soon after rows were deleted. The long maintenance runs as a job of the queue, with progress
// and a cancel button: the one-time conversion of a file from before 1.6.4 to incremental vacuum
// shortly after the start (the window reads on while it builds the new file), and the rebuild
// of the indexes after imports or merges once the user has left the window alone for a while;
// the rebuild holds the file for long, so it gives way to the next key or mouse press and waits
// for the next idle while. A conversion that was cancelled or failed is tried again at the next
// start. Quitting stops all of it at once.
class MDIdleCompactor : public QObject
{
    Q_OBJECT

public:
    struct Timing
    {
        int slicePages = 512;     // at most per slice
        int sliceBudgetMs = 15;   // a slice stops after about this long
        int sliceIntervalMs = 60; // between slices while free pages remain
        int restIntervalMs = 5000; // between looks when none were free or the file was busy
        int conversionDelayMs = 3000;         // without a job before the conversion starts
        int reindexDelayMs = 10 * 60 * 1000;  // without a job or input before the indexes are rebuilt
    };

    // The queue runs the maintenance job; its busy state pauses the slices.
    explicit MDIdleCompactor(MDJobQueue *jobs, QObject *parent = nullptr);
    ~MDIdleCompactor() override;

    void setTiming(const Timing &timing) { m_timing = timing; }
    const Timing &timing() const { return m_timing; }

    // Main thread, once the window is filled: the slices begin and the maintenance is planned.
    void start();
    // Stops the slices, waiting for the one running (milliseconds), and plans nothing more.
    // A maintenance job that runs is the queue's to cancel.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    // One slice on the calling thread, as the idle thread runs it: the pages freed, -1 when the
    // file was busy.
    int runSlice();
    // Starts the maintenance job now when the conversion or a rebuild of the indexes is due and
    // no job runs; answers whether it started one.
    bool startMaintenance();

    // The maintenance job's worker: the queue cancels it with the others.
    MDWorker *worker() { return &m_worker; }

protected:
    // Key and mouse presses anywhere: the user is there.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onBusyChanged(bool busy);
    void planMaintenance();
    MDJob maintenanceJob(bool convert);
    void runSlices();

    MDJobQueue *m_jobs;
    MDWorker m_worker;
    Timing m_timing;
    sqlite3 *m_db = nullptr;
    QTimer *m_maintenanceTimer = nullptr;
    bool m_planning = false;
    bool m_reindexPlanned = false; // the timer waits for an idle while, not for the conversion
    bool m_reindexing = false;     // a rebuild of the indexes runs
    // The rebuild gave way to the user: it is tried again after the next idle while.
    std::atomic<bool> m_yielded{false};
    // A run was cancelled or failed otherwise: the next start tries again, not this session.
    std::atomic<bool> m_givenUp{false};

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false; // under m_mutex
    std::atomic<bool> m_paused{false};
};
