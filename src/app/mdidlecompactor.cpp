/*
 * Coordinates two kinds of database maintenance with MDJobQueue. A thread of its own (runSlices)
 * frees pages a slice at a time and pauses while m_paused mirrors the queue's busy state;
 * onBusyChanged wakes it when the queue goes idle. On the main thread, planMaintenance arms a
 * single-shot timer for the conversion or the rebuild of the indexes, and startMaintenance turns
 * the timeout into a queue job built by maintenanceJob. The application-wide event filter pushes
 * the rebuild's timer back on input and cancels a running rebuild. start() and stop() bracket all
 * of this, and the destructor's stop() joins the thread, which uses this.
 */
#include "mdidlecompactor.h"

#include "mdjobqueue.h"

#include "storage/database.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <chrono>

namespace {

// Marked for translation under the MDIdleCompactor context; tr() translates it when the job is
// built.
const char *const kCompactTitle = QT_TRANSLATE_NOOP("MDIdleCompactor", "Compacting the database...");
// The bar counts in hundredths.
constexpr int kSteps = 100;

} // namespace

MDIdleCompactor::MDIdleCompactor(MDJobQueue *jobs, QObject *parent)
    : QObject(parent)
    , m_jobs(jobs)
    , m_maintenanceTimer(new QTimer(this))
{
    m_maintenanceTimer->setSingleShot(true);
    connect(m_maintenanceTimer, &QTimer::timeout, this, &MDIdleCompactor::startMaintenance);
    connect(m_jobs, &MDJobQueue::busyChanged, this, &MDIdleCompactor::onBusyChanged);
}

MDIdleCompactor::~MDIdleCompactor()
{
    stop();
}

void MDIdleCompactor::start()
{
    // A second start() while planning is ignored.
    if (m_planning)
        return;
    m_db = Database::sharedDatabase();
    // Without a shared database nothing starts, and isRunning() stays false.
    if (!m_db)
        return;
    m_planning = true;
    // Set before the thread starts, so its first look already knows whether a job runs.
    m_paused = m_jobs->isBusy();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
    }
    m_thread = std::thread([this] { runSlices(); });
    // A filter on the application sees the events of every object.
    QCoreApplication::instance()->installEventFilter(this);
    planMaintenance();
}

void MDIdleCompactor::stop()
{
    m_planning = false;
    m_maintenanceTimer->stop();
    // The destructor may run after the application object is gone.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Setting the flag under the mutex means the thread's wait cannot miss it between its
        // check and its sleep.
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int MDIdleCompactor::runSlice()
{
    // Also works before start(), with the shared database in place of m_db.
    sqlite3 *db = m_db ? m_db : Database::sharedDatabase();
    return Database::freePages(db, m_timing.slicePages, m_timing.sliceBudgetMs);
}

void MDIdleCompactor::runSlices()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    int waitMs = m_timing.sliceIntervalMs;
    while (!m_stopping) {
        // The first slice comes after sliceIntervalMs; the wait ends early only when stopping.
        m_wake.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_stopping; });
        if (m_stopping)
            break;
        if (m_paused.load()) {
            waitMs = m_timing.restIntervalMs;
            continue;
        }
        // The mutex is released during the slice, so stop() can take it to set m_stopping.
        lock.unlock();
        const int freed = runSlice();
        lock.lock();
        // With the default timing, a slice that freed pages brings the next in 60 ms, while 0 or
        // -1 (file busy) waits 5000 ms.
        waitMs = freed > 0 ? m_timing.sliceIntervalMs : m_timing.restIntervalMs;
    }
}

bool MDIdleCompactor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        // While a rebuild is planned, each press restarts the ten-minute wait; the conversion's
        // timer is left alone.
        if (m_reindexPlanned && m_maintenanceTimer->isActive())
            m_maintenanceTimer->start(m_timing.reindexDelayMs);
        // exchange lets only the first press cancel the rebuild and mark it as having yielded, so
        // its end is not counted as giving up.
        if (m_reindexing && !m_yielded.exchange(true))
            m_worker.setIsCanceled(true);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void MDIdleCompactor::onBusyChanged(bool busy)
{
    m_paused = busy;
    if (busy) {
        m_maintenanceTimer->stop();
        return;
    }
    // The queue went idle, so any maintenance job has ended. A rebuild that yielded is planned
    // again here, because m_givenUp stayed false.
    m_reindexing = false;
    m_yielded = false;
    // The slices resume at once; a job may have deleted rows.
    m_wake.notify_all();
    planMaintenance();
}

void MDIdleCompactor::planMaintenance()
{
    // Nothing is planned after stop(), after a cancelled or failed run this session, or while a
    // job runs.
    if (!m_planning || m_givenUp.load() || m_jobs->isBusy())
        return;
    // Another process's lock means: not now, the next idle moment will tell.
    Database::NoBusyWait noWait;
    m_reindexPlanned = false;
    // The conversion comes before a rebuild of the indexes.
    if (Database::isConversionDue(m_db)) {
        m_maintenanceTimer->start(m_timing.conversionDelayMs);
    } else if (Database::isReindexDue()) {
        m_reindexPlanned = true;
        m_maintenanceTimer->start(m_timing.reindexDelayMs);
    }
}

bool MDIdleCompactor::startMaintenance()
{
    m_maintenanceTimer->stop();
    // The timer can fire after a job has started or while the queue shuts down.
    if (m_jobs->isBusy() || m_jobs->isShuttingDown())
        return false;
    sqlite3 *db = m_db ? m_db : Database::sharedDatabase();
    bool convert = false;
    {
        Database::NoBusyWait noWait;
        // Asked again at this point, because the state may have changed since the planning.
        convert = Database::isConversionDue(db);
    }
    if (!convert && !Database::isReindexDue())
        return false;
    if (!m_jobs->start(maintenanceJob(convert)))
        return false;
    // Only a rebuild gives way to input; a conversion runs on.
    m_reindexing = !convert;
    return true;
}

MDJob MDIdleCompactor::maintenanceJob(bool convert)
{
    MDJob job;
    job.name = QStringLiteral("compact");
    job.title = tr(kCompactTitle);
    job.worker = &m_worker;
    // The bar runs from 0 to kSteps (100), and SQLite's fractions are scaled to it.
    job.maximum = [] { return kSteps; };
    // Requests that came meanwhile are served when it ends.
    job.handOver = MDJob::HandOver::ReportsThenRanks;
    job.body = [this, convert](MDJobQueue &jobs) {
        jobs.setPhase(convert ? tr("Converting the database (only this once)")
                                            : tr("Rebuilding the indexes"));
        // The cancel command and quitting stop SQLite within milliseconds; the file stays as
        // it was, or as far as it got where that is whole (the indexes rebuilt so far).
        Database::InterruptScope interrupt(m_worker.cancelFlag());
        double shown = 0;
        // Called while SQLite holds the connection: only the bar's advance, which waits for
        // nothing.
        const Database::Progress progress = [&jobs, &shown](double fraction) {
            // With fraction 0.37 and shown at 20, the target is 37, so the bar advances by 17. A
            // lower fraction never moves it back.
            const double target = fraction * kSteps;
            if (target > shown) {
                jobs.advanceProgress(target - shown);
                shown = target;
            }
        };
        const Database::MaintenanceResult outcome = convert ? Database::compact(progress) : Database::reindex(progress);
        // Any failed outcome other than a rebuild yielding to the user (a cancel, quitting, an
        // error) stops the planning for this session.
        if (!outcome.ok() && !m_yielded.load())
            m_givenUp = true;
        MDJobResult result;
        // Only a real failure leaves a notice; a cancel ends silently.
        if (outcome.status == Database::MaintenanceResult::Status::Failed) {
            result.notices.append({tr("Database"),
                                   tr("The database could not be compacted (%1). Mardel tries again at "
                                      "its next start.")
                                       .arg(outcome.error)});
        }
        return result;
    };
    return job;
}
