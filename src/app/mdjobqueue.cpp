#include "mdjobqueue.h"

#include "platform/mdstatustext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <thread>

// A running job and what the panel shows of it.
struct MDJobQueue::Running
{
    MDJob job;
    QString title;
    QString details;
    int maximum = 0;
    bool indeterminate = true;
    double value = 0;
    bool hasDisplay = false;
    bool animating = false;
    bool panelShown = false;
    // Written by the job's thread before it hands over to finish() on the main thread.
    MDJobProblem problem;
    // Main thread: the user asked the job to stop.
    bool canceled = false;
};

namespace {

// The job whose thread this is; progress calls from its worker are its own.
thread_local std::shared_ptr<void> t_running;

const char *const kReloading = QT_TRANSLATE_NOOP("MDJobQueue", "Reloading data...");

// How long a job waits for the panel's closing animation (0.2 s) before it hands over anyway.
constexpr int kPanelWaitMs = 2000;

} // namespace

MDJobQueue::MDJobQueue(QObject *parent)
    : QObject(parent)
{
    m_sleeper = [this](int seconds) {
        const QDeadlineTimer deadline(std::chrono::seconds{seconds});
        while (!deadline.hasExpired() && !m_terminating.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(qMin<qint64>(50, deadline.remainingTime())));
    };
    m_poster = [](const QString &, const QString &) {};
}

MDJobQueue::~MDJobQueue()
{
    shutdown(0);
    // Nothing a job waits for is left (pauses end, main-thread requests are dropped, workers are
    // cancelled): each thread ends at its worker's next loop point.
    for (QThread *thread : std::as_const(m_threads)) {
        thread->wait();
        delete thread;
    }
    m_threads.clear();
}

// --- Starting, pending requests, cancel, shutdown ---

bool MDJobQueue::start(MDJob job)
{
    if (m_terminating.load() || !job.body)
        return false;
    if (job.exclusive && m_busy.load())
        return false;

    auto running = std::make_shared<Running>();
    running->job = std::move(job);
    m_jobs.append(running);
    // The job counts from its start, so that a second command right now cannot start another.
    setBusy(true);
    ++m_liveThreads;
    emit jobStarted(running->job.name);

    QThread *thread = QThread::create([this, running] {
        t_running = running;
        runJob(running);
        runOnMain([this, running] { finish(running); });
        t_running.reset();
        // The last use of the queue by this thread.
        --m_liveThreads;
    });
    thread->setObjectName(QStringLiteral("job ") + running->job.name);
    m_threads.append(thread);
    connect(thread, &QThread::finished, this, [this, thread] { reapThread(thread); }, Qt::QueuedConnection);
    thread->start();
    return true;
}

void MDJobQueue::reapThread(QThread *thread)
{
    if (!m_threads.removeOne(thread))
        return;
    thread->wait();
    delete thread;
}

bool MDJobQueue::isPending(Request request) const
{
    return request == Request::Reports ? m_needReports.load() : m_needRanks.load();
}

void MDJobQueue::setPending(Request request, bool pending)
{
    (request == Request::Reports ? m_needReports : m_needRanks).store(pending);
}

void MDJobQueue::setRequestHandler(Request request, std::function<void()> handler)
{
    (request == Request::Reports ? m_reportsHandler : m_ranksHandler) = std::move(handler);
}

void MDJobQueue::cancel()
{
    for (const std::shared_ptr<Running> &running : std::as_const(m_jobs)) {
        running->canceled = true;
        if (running->job.worker)
            running->job.worker->setIsCanceled(true);
    }
    emit cancelAvailableChanged(false);
}

bool MDJobQueue::shutdown(int timeoutMs)
{
    cancel();
    {
        std::lock_guard<std::mutex> lock(m_mainMutex);
        m_terminating = true;
    }
    m_mainDone.notify_all();
    const QDeadlineTimer deadline(timeoutMs);
    for (QThread *thread : std::as_const(m_threads)) {
        if (!thread->wait(deadline))
            break;
    }
    return m_liveThreads.load() == 0;
}

void MDJobQueue::setBusy(bool busy)
{
    if (m_busy.exchange(busy) != busy)
        emit busyChanged(busy);
}

// --- The frame every job runs in, on its thread ---

void MDJobQueue::runJob(const std::shared_ptr<Running> &running)
{
    const MDJob &job = running->job;
    if (job.worker)
        job.worker->setIsCanceled(false);
    showProgressView();
    const int maximum = job.maximum ? job.maximum() : 0;
    beginProgress(job.title, maximum, maximum <= 0);
    if (job.clears == MDJob::Clears::Reports)
        m_needReports = false;
    else if (job.clears == MDJob::Clears::Ranks)
        m_needRanks = false;

    const MDJobResult result = job.body(*this);
    const bool canceled = job.worker && job.worker->isCanceled();

    if (result.changedData && (!canceled || job.reloadEvenIfCanceled)) {
        beginProgress(job.title, 0, true);
        setPhase(tr(kReloading));
        pause(1);
        reload(job.reload);
        runOnMain([this] { emit refreshRequested(); });
    }
    if (!canceled) {
        for (const MDJobNotice &notice : result.notices)
            notify(notice.title, notice.text);
    }

    endProgress();
    hideProgressView();
}

void MDJobQueue::reload(MDJob::Reload what)
{
    if (what != MDJob::Reload::None && m_reloader && !m_terminating.load())
        m_reloader(what);
}

void MDJobQueue::finish(const std::shared_ptr<Running> &running)
{
    m_jobs.removeOne(running);
    if (m_jobs.isEmpty()) {
        setBusy(false);
        emit cancelAvailableChanged(false);
    } else {
        showFrontJob();
    }
    emit jobFinished(running->job.name);
    emit jobEnded(running->job.name, running->problem, running->canceled);
    handOver(running->job.handOver);
}

void MDJobQueue::handOver(MDJob::HandOver handOver)
{
    // Another job still running keeps the request pending until it ends in turn.
    if (m_busy.load() || m_terminating.load())
        return;
    const bool reports = handOver == MDJob::HandOver::Reports || handOver == MDJob::HandOver::ReportsThenRanks;
    const bool ranks = handOver == MDJob::HandOver::Ranks || handOver == MDJob::HandOver::ReportsThenRanks;
    if (reports && m_needReports.exchange(false)) {
        if (m_reportsHandler)
            m_reportsHandler();
        return;
    }
    if (ranks && m_needRanks.exchange(false)) {
        if (m_ranksHandler)
            m_ranksHandler();
    }
}

// --- Main thread and pauses ---

void MDJobQueue::runOnMain(const std::function<void()> &work)
{
    if (QThread::currentThread() == thread()) {
        work();
        return;
    }
    struct Call
    {
        std::function<void()> work;
        bool done = false;
    };
    auto call = std::make_shared<Call>();
    call->work = work;
    {
        std::lock_guard<std::mutex> lock(m_mainMutex);
        if (m_terminating.load())
            return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, call] {
            // Once quitting has begun the job no longer waits: its request is dropped.
            if (!m_terminating.load())
                call->work();
            {
                std::lock_guard<std::mutex> lock(m_mainMutex);
                call->done = true;
            }
            m_mainDone.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_mainMutex);
    m_mainDone.wait(lock, [&] { return call->done || m_terminating.load(); });
}

void MDJobQueue::pause(int seconds)
{
    if (m_sleeper)
        m_sleeper(seconds);
}

// The lower layers' failures and statuses come in English: shown in the window's language.
void MDJobQueue::setProblem(const MDJobProblem &problem)
{
    if (!t_running)
        return;
    MDJobProblem shown = problem;
    shown.text = MDStatusText::shown(problem.text);
    std::static_pointer_cast<Running>(t_running)->problem = shown;
}

void MDJobQueue::notify(const QString &title, const QString &text)
{
    if (m_poster && !m_terminating.load())
        m_poster(title, MDStatusText::shown(text));
}

// --- The panel ---

std::shared_ptr<MDJobQueue::Running> MDJobQueue::currentJob() const
{
    if (t_running)
        return std::static_pointer_cast<Running>(t_running);
    return frontJob();
}

std::shared_ptr<MDJobQueue::Running> MDJobQueue::frontJob() const
{
    // The most recent job with a progress display is the one shown.
    for (auto it = m_jobs.crbegin(); it != m_jobs.crend(); ++it) {
        if ((*it)->hasDisplay)
            return *it;
    }
    return m_jobs.isEmpty() ? nullptr : m_jobs.last();
}

void MDJobQueue::showFrontJob()
{
    const std::shared_ptr<Running> job = frontJob();
    if (!job || !job->hasDisplay)
        return;
    emit progressStarted(job->title, job->maximum, job->indeterminate);
    emit phaseChanged(job->details);
    emit progressChanged(job->value);
}

void MDJobQueue::showProgressView()
{
    const std::shared_ptr<Running> job = currentJob();
    runOnMain([this, job] {
        if (job)
            job->panelShown = true;
        m_panelClosing = false;
        emit panelShowRequested();
    });
}

void MDJobQueue::hideProgressView()
{
    const std::shared_ptr<Running> job = currentJob();
    bool closing = false;
    runOnMain([this, job, &closing] {
        if (job)
            job->panelShown = false;
        for (const std::shared_ptr<Running> &other : std::as_const(m_jobs)) {
            if (other->panelShown)
                return;
        }
        m_panelClosing = m_waitsForPanel;
        closing = m_waitsForPanel;
        emit panelHideRequested();
    });
    // The panel is closed before the job hands anything over, so the next panel opens after it.
    if (closing && QThread::currentThread() != thread()) {
        const QDeadlineTimer deadline(kPanelWaitMs);
        while (m_panelClosing.load() && !m_terminating.load() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void MDJobQueue::panelClosed()
{
    m_panelClosing = false;
}

// --- Progress delegate ---

void MDJobQueue::beginProgress(const QString &title, int maximum, bool indeterminate)
{
    const std::shared_ptr<Running> job = currentJob();
    runOnMain([this, job, title, maximum, indeterminate] {
        if (job) {
            job->title = title;
            job->details.clear();
            job->maximum = maximum;
            job->indeterminate = indeterminate;
            job->value = 0;
            job->hasDisplay = true;
            job->animating = true;
        }
        if (!job || job == frontJob()) {
            emit progressStarted(title, maximum, indeterminate);
            emit phaseChanged(QString());
        }
        setBusy(true);
        emit cancelAvailableChanged(true);
    });
}

void MDJobQueue::endProgress()
{
    const std::shared_ptr<Running> job = currentJob();
    runOnMain([this, job] {
        if (job)
            job->animating = false;
        for (const std::shared_ptr<Running> &other : std::as_const(m_jobs)) {
            if (other->animating)
                return;
        }
        // The commands come back when the job has closed its panel (finish).
        emit progressStopped();
        emit cancelAvailableChanged(false);
    });
}

void MDJobQueue::advanceProgress(double amount)
{
    const std::shared_ptr<Running> job = currentJob();
    const auto advance = [this, job, amount] {
        if (m_terminating.load() || !job)
            return;
        job->value += amount;
        if (job == frontJob())
            emit progressChanged(job->value);
    };
    if (QThread::currentThread() == thread())
        advance();
    else
        QMetaObject::invokeMethod(this, advance, Qt::QueuedConnection);
}

void MDJobQueue::setPhase(const QString &english)
{
    const QString message = MDStatusText::shown(english);
    const std::shared_ptr<Running> job = currentJob();
    runOnMain([this, job, message] {
        if (job)
            job->details = message;
        if (!job || job == frontJob())
            emit phaseChanged(message);
    });
}
