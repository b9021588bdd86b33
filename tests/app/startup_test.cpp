// The start-up stages: the requests of the start-up switches, the two repeating timers, and what
// the first start of a release says about the database.
#include "apptestfixture.h"

#include "storage/mdsummarytables.h"
#include "storage/sqlstatement.h"

#include <QApplication>

#include <iostream>
#include <optional>
#include <vector>

using StartUp = AppTest;

TEST_F(StartUp, TimersArePeriodsOfTheSettingsInSeconds)
{
    struct Case
    {
        std::optional<int> reportsEvery;
        std::optional<int> ranksEvery;
        QList<qint64> periods; // reports timer first, then ranks
    };
    const QList<Case> cases = {
        {6, 12, {21600, 45000}},
        {1, 24, {3600, 88200}},
        {2, std::nullopt, {7200}},
        {std::nullopt, 6, {23400}},
        {0, 0, {}},
        {std::nullopt, std::nullopt, {}},
        {-1, -6, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.reportsEvery.value_or(999) << " / " << c.ranksEvery.value_or(999));
        TearDown();
        SetUp();
        makeDelegate();
        // The defaults were registered by the preferences controller; absent means removed.
        Settings::remove(QStringLiteral("Check Reports Every"));
        Settings::remove(QStringLiteral("Update Ranks Every"));
        if (c.reportsEvery)
            Settings::setValue(QStringLiteral("Check Reports Every"), *c.reportsEvery);
        if (c.ranksEvery)
            Settings::setValue(QStringLiteral("Update Ranks Every"), *c.ranksEvery);

        delegate->start();
        // As vectors: Qt 6.4's QList == passes memcmp a null pointer when both lists are empty,
        // which UndefinedBehaviorSanitizer stops the sanitized suite on.
        EXPECT_EQ(std::vector<qint64>(timerPeriods.cbegin(), timerPeriods.cend()),
                  std::vector<qint64>(c.periods.cbegin(), c.periods.cend()));
        // Arming a timer starts nothing: the first firing is one period away.
        EXPECT_FALSE(delegate->hasRunningJobs());
    }
}

TEST_F(StartUp, TimerFiringsCallTheirCommands)
{
    makeDelegate();
    Settings::setValue(QStringLiteral("Check Reports Every"), 6);
    Settings::setValue(QStringLiteral("Update Ranks Every"), 12);
    delegate->start();
    ASSERT_EQ(timerFires.size(), 2u);

    Gate gate;
    ranks.body = [&gate](TestWorker &) { gate.wait(); };
    timerFires[1]();
    ASSERT_TRUE(waitUntil([this] { return ranks.runs.load() == 1; }));
    // The reports timer firing during a job leaves a pending request, not a second job.
    timerFires[0]();
    EXPECT_TRUE(delegate->isReportsDownloadPending());
    EXPECT_FALSE(delegate->preferencesController()->window()->isVisible());
    gate.open();
    ASSERT_TRUE(waitIdle());
    // Handed over: without accounts the reports command opens the accounts pane.
    EXPECT_FALSE(delegate->isReportsDownloadPending());
    EXPECT_TRUE(delegate->preferencesController()->window()->isVisible());
    EXPECT_EQ(delegate->preferencesController()->selectedIdentifier(), QStringLiteral("TOOLBAR_APPLEID"));
}

TEST_F(StartUp, StartUpSwitchesRequestReportsNowAndRanksAfter)
{
    struct Case
    {
        const char *what;
        std::optional<bool> downloadOnStartup;
        std::optional<bool> ranksOnStartup;
        QStringList jobs;
    };
    const QList<Case> cases = {
        {"both", true, true, {"reports", "ranks"}},
        {"ranks only", false, true, {"ranks"}},
        {"ranks, reports switch absent", std::nullopt, true, {"ranks"}},
        {"reports only", true, false, {"reports"}},
        {"neither", false, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const bool needsKeyring = c.jobs.contains(QStringLiteral("reports"));
        if (needsKeyring && !keyringAvailable()) {
            std::cout << "[   INFO   ] case \"" << c.what << "\" skipped: no Secret Service for the stored password\n";
            continue;
        }
        TearDown();
        SetUp();
        if (needsKeyring)
            addAccountWithPassword();
        makeDelegate();
        Settings::remove(QStringLiteral("Download On Startup"));
        Settings::remove(QStringLiteral("Check Ranks On Startup"));
        if (c.downloadOnStartup)
            Settings::setValue(QStringLiteral("Download On Startup"), *c.downloadOnStartup);
        if (c.ranksOnStartup)
            Settings::setValue(QStringLiteral("Check Ranks On Startup"), *c.ranksOnStartup);

        delegate->start();
        // Requested now; the panel of the first job opens once the event loop runs.
        EXPECT_EQ(delegate->hasRunningJobs(), !c.jobs.isEmpty());
        ASSERT_TRUE(waitUntil([&] {
            return !delegate->hasRunningJobs()
                   && (c.jobs.isEmpty() || log.count(QStringLiteral("finish:") + c.jobs.last()) == 1);
        }));
        QStringList started;
        for (const QString &event : log.events()) {
            if (event.startsWith(QLatin1String("start:")))
                started.append(event.mid(6));
        }
        EXPECT_EQ(started, c.jobs);
        if (c.jobs.size() == 2) {
            const QStringList events = log.events();
            EXPECT_LT(events.indexOf(QStringLiteral("finish:reports")), events.indexOf(QStringLiteral("start:ranks")));
        }
    }
}

TEST_F(StartUp, TheWindowIsOnScreenBeforeItsFiguresAreComputed)
{
    makeDelegate();
    std::optional<bool> visibleAtRefresh;
    delegate->setMenuHooks(
        [this, &visibleAtRefresh] {
            if (!visibleAtRefresh)
                visibleAtRefresh = delegate->mainWindow()->isVisible();
            log.add(QStringLiteral("refresh"));
        },
        [] {});

    delegate->start();
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
    EXPECT_FALSE(delegate->isStartUpComplete());
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 0);

    ASSERT_TRUE(waitUntil([this] { return delegate->isStartUpComplete(); }));
    EXPECT_EQ(visibleAtRefresh, std::optional<bool>(true));
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A database that took a row no figure can count (merged before the sync checked rows) is
// repaired by the first start of this release, which says so.
TEST_F(StartUp, TheFirstStartSetsAsideRowsNoFigureCanCountAndSaysSo)
{
    sqlite3 *db = Database::sharedDatabase();
    ASSERT_TRUE(sqlExec(db, "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
                            "currency_code, country_code, price, royalty, date) VALUES "
                            "('Dev', 'App', 'SKU', '400100', '1', 3, 'USD', 'US', 0.99, 0.7, '2012-12-05'), "
                            "('Dev', 'App', 'SKU', '400100', '1', 9223372036854775807, 'USD', 'US', 0.99, 0.7, '9999-12-31');"
                            // As a database of a release before the rules left it.
                            "DROP TABLE sales_set_aside; DROP TABLE reviews_set_aside; DROP TABLE ratings_set_aside; "
                            "DROP TABLE ranks_set_aside; DELETE FROM schema WHERE id >= 14;"));
    Database::close();

    makeDelegate();
    const QStringList notices = log.events().filter(QStringLiteral("notify:Database:"));
    ASSERT_EQ(notices.size(), 1) << log.events().join(u'|').toStdString();
    EXPECT_TRUE(notices.first().contains(QStringLiteral("1 sales row (units out of range)"))) << notices.first().toStdString();
    db = Database::sharedDatabase();
    SqlStatement left(db, "SELECT units FROM sales");
    ASSERT_TRUE(left.next());
    EXPECT_EQ(left.columnInt64(0), 3);
    EXPECT_FALSE(left.next());
    SqlStatement setAside(db, "SELECT COUNT(*) FROM sales_set_aside");
    ASSERT_TRUE(setAside.next());
    EXPECT_EQ(setAside.columnInt(0), 1);
}

// Summaries a schema step made over existing rows, that went missing or have days another writer
// left marked, are brought up to date by a job of the queue after the window is up, not on the main thread; the figures read the rows meanwhile.
TEST_F(StartUp, SummariesNotCurrentAreRebuiltOnTheJobQueue)
{
    struct Case
    {
        const char *what;
        const char *damage;
    };
    const Case cases[] = {
        {"stale", "UPDATE sales_summary_state SET is_current = 0"},
        {"missing", "DROP TABLE sales_by_day_country; DROP TRIGGER sales_summary_insert"},
        // The row's day is left marked: it was written without the end of a write transaction.
        {"marked", "SELECT 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        sqlite3 *db = Database::sharedDatabase();
        ASSERT_TRUE(sqlExec(db, "INSERT INTO sales (apple_id, type_id, units, royalty, date, country_code, currency_code, "
                                "royalty_in_usd) VALUES ('400100', '1', 3, 0.7, '2012-12-05', 'US', 'USD', 0.7)"));
        ASSERT_TRUE(sqlExec(db, c.damage));
        Database::close();

        makeDelegate();
        delegate->start();
        ASSERT_TRUE(waitUntil([this] { return log.count(QStringLiteral("finish:summaries")) == 1; }))
            << log.events().join(u'|').toStdString();
        ASSERT_TRUE(waitIdle());
        db = Database::sharedDatabase();
        EXPECT_EQ(MDSummaryTables::state(db), MDSummaryTables::State::Current);
        EXPECT_EQ(MDSummaryTables::check(db).total(), 0);
        SqlStatement units(db, "SELECT total FROM sales_by_day_country");
        ASSERT_TRUE(units.next());
        EXPECT_EQ(units.columnInt(0), 3);
    }
}
