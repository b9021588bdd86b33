#pragma once

#include "appdelegate.h"
#include "mdapplicationbuilder.h"
#include "mdmainwindow.h"
#include "mdprefscontroller.h"
#include "mdprogresspanel.h"
#include "prefswindow.h"
#include "testhome.h"

#include "platform/ktkeychain.h"
#include "platform/mdworker.h"
#include "platform/settings.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

// Runs the event loop until the condition holds or the time is up; answers the condition.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Where a test saves a picture of what it shows: in $MARDEL_WINDOW_SCREENSHOTS when set (to look
// at), otherwise nowhere (empty).
inline QString screenshotPath(const QString &name)
{
    const QString dir = qEnvironmentVariable("MARDEL_WINDOW_SCREENSHOTS");
    if (dir.isEmpty())
        return QString();
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

// The application as it starts, with no timers armed: window shown and filled (sidebar, summary
// and the selected view). Null when the database could not be used or the window did not fill.
inline std::unique_ptr<AppDelegate> launchApplication()
{
    auto delegate = std::make_unique<AppDelegate>();
    delegate->setTimerFactory([](qint64, std::function<void()>) {});
    if (!MDApplicationBuilder::build(*delegate))
        return nullptr;
    delegate->start();
    if (!waitUntil([&delegate] { return delegate->isStartUpComplete(); }))
        return nullptr;
    return delegate;
}

// A list of events written from several threads.
class EventLog
{
public:
    void add(const QString &event)
    {
        QMutexLocker lock(&m_mutex);
        m_events.append(event);
    }
    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    int count(const QString &event) const { return int(events().count(event)); }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_events.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_events;
};

// Lets a worker run on until the test opens it (bounded, so a broken test cannot hang).
class Gate
{
public:
    void open() { m_open = true; }
    void wait() const
    {
        const QDeadlineTimer deadline(20000);
        while (!m_open.load() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

private:
    std::atomic<bool> m_open{false};
};

// A worker whose run the test writes; it reports through its delegate like a real one.
class TestWorker : public MDWorker
{
public:
    std::function<void(TestWorker &)> body;
    std::atomic<int> runs{0};

    void run()
    {
        ++runs;
        if (body)
            body(*this);
    }
};

// Every test starts as on a first start (empty data and settings) with a delegate whose four
// workers are test workers, no pauses, and notifications recorded rather than posted.
class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database::close();
        TestHome::reset();
    }

    void TearDown() override
    {
        delegate.reset();
        // Table-driven tests run several cases in one fixture: each starts afresh.
        for (TestWorker *worker : {&reports, &reviews, &ranks, &sync}) {
            worker->body = nullptr;
            worker->runs = 0;
            worker->setIsCanceled(false);
            worker->setDelegate(nullptr);
        }
        importFile = nullptr;
        log.clear();
        timerPeriods.clear();
        timerFires.clear();
        for (const QString &account : m_storedAccounts)
            KTKeychain::deleteKeychainPasswordForLabel(QStringLiteral("Mardel: iTunes Connect"), account);
        Database::close();
    }

    void makeDelegate()
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->setSleeper([this](int seconds) { log.add(QStringLiteral("pause:%1").arg(seconds)); });
        delegate->setPoster([this](const QString &title, const QString &text) {
            log.add(QStringLiteral("notify:%1:%2").arg(title, text));
        });
        delegate->setTimerFactory([this](qint64 seconds, std::function<void()> fire) {
            timerPeriods.append(seconds);
            timerFires.push_back(std::move(fire));
        });
        MDApplicationBuilder::build(*delegate);
        delegate->setMenuHooks([this] { log.add(QStringLiteral("refresh")); },
                               [this] { log.add(QStringLiteral("refreshSelectedItem")); });
        for (TestWorker *worker : {&reports, &reviews, &ranks, &sync})
            worker->setDelegate(delegate->jobQueue());
        delegate->setReportWorker(
            &reports, [this] { log.add(QStringLiteral("run:reports")); reports.run(); },
            [this](const QString &path) {
                log.add(QStringLiteral("import:") + path);
                return importFile ? importFile(path) : QString();
            });
        delegate->setReviewWorker(&reviews, [this] { log.add(QStringLiteral("run:reviews")); reviews.run(); });
        delegate->setRankWorker(&ranks, [this] { log.add(QStringLiteral("run:ranks")); ranks.run(); });
        delegate->setSyncWorker(&sync, [this] { log.add(QStringLiteral("run:sync")); sync.run(); });
        QObject::connect(delegate.get(), &AppDelegate::jobStarted, delegate.get(),
                         [this](const QString &name) { log.add(QStringLiteral("start:") + name); });
        QObject::connect(delegate.get(), &AppDelegate::jobFinished, delegate.get(),
                         [this](const QString &name) { log.add(QStringLiteral("finish:") + name); });
        QObject::connect(panel(), &MDProgressPanel::closed, delegate.get(),
                         [this] { log.add(QStringLiteral("panel closed")); });
    }

    MDProgressPanel *panel() const { return delegate->mainWindow()->progressView(); }

    bool waitIdle(int timeoutMs = 10000)
    {
        return waitUntil([this] { return !delegate->hasRunningJobs() && !delegate->isDownloading(); },
                         timeoutMs);
    }

    // The keyring is needed by every path that reaches a reports job.
    static bool keyringAvailable() { return KTKeychain::isAvailable(); }

    // An account in "Accounts" with a password in the keyring; the Apple ID is unique to this
    // process, since other test programs share the keyring.
    QString addAccountWithPassword(const QString &name = QStringLiteral("seller"))
    {
        const QString appleId = QStringLiteral("%1-%2@example.com").arg(name).arg(::getpid());
        EXPECT_TRUE(KTKeychain::addKeychainPassword(QStringLiteral("secret"),
                                                    QStringLiteral("Mardel: iTunes Connect"), appleId));
        m_storedAccounts.append(appleId);
        QVariantList accounts = Settings::listValue(QStringLiteral("Accounts"));
        accounts.append(QVariantMap{{QStringLiteral("id"), appleId}, {QStringLiteral("vendor"), QStringLiteral("800")}});
        Settings::setValue(QStringLiteral("Accounts"), accounts);
        return appleId;
    }
    void rememberKeychainAccount(const QString &appleId) { m_storedAccounts.append(appleId); }

    TestWorker reports;
    TestWorker reviews;
    TestWorker ranks;
    TestWorker sync;
    std::function<QString(const QString &)> importFile;
    EventLog log;
    QList<qint64> timerPeriods;
    std::vector<std::function<void()>> timerFires;
    std::unique_ptr<AppDelegate> delegate;
    // Query objects for what a test makes without the application object (a preferences window).
    MDDataLayer data;

private:
    QStringList m_storedAccounts;
};
