// The start-up figures: computed away from the main thread, and exactly those the sidebar and
// the dashboard compute themselves.
#include "apptestfixture.h"

#include "data/mddatalayer.h"
#include "storage/sqlstatement.h"
#include "viewmodels/mddashboardfilter.h"
#include "viewmodels/mddashboardreport.h"
#include "viewmodels/mdsummaryinfo.h"
#include "views/mddashboardcontroller.h"
#include "views/mdmenucontroller.h"

#include <QApplication>

// Each test gets a fresh home and a database with two applications and six sales lines; the test
// launches the application itself.
class StartUpFigures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared connection is closed before the home is reset, so sharedDatabase opens the
        // database of the new home.
        Database::close();
        TestHome::reset();
        sqlite3 *db = Database::sharedDatabase();
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(sqlExec(db, "INSERT INTO applications (id, name, type, account) VALUES (400100, 'Puzzle', 'iphone', ''),"
                                " (400200, 'Atlas', 'mac', '')"));
        struct Line
        {
            qint64 product;
            const char *date;
            const char *type;
            int units;
            double royalty;
        };
        // The lines include a negative and a zero unit count and two type ids, so the views and
        // the start-up figures must treat these rows alike for the sums to agree.
        const Line lines[] = {
            {400100, "2024-01-02", "1", 3, 0.70}, {400100, "2024-01-02", "7", 5, 0},
            {400200, "2024-01-05", "1", 2, 1.40}, {400100, "2024-02-10", "1", -1, 0.70},
            {400200, "2024-03-01", "1", 0, 0},    {400200, "2024-03-01", "1", 7, 0},
        };
        for (const Line &l : lines) {
            SqlStatement s(db, "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
                               "currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, "
                               "royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) "
                               "VALUES ('Dev', 'App', 'SKU', ?, ?, ?, 'USD', 'US', 0.99, ?, ?, ?, ?, ?, ?, ?, ?)");
            s.bind(1, QString::number(l.product));
            s.bind(2, l.type);
            s.bind(3, l.units);
            s.bind(4, l.royalty);
            s.bind(5, l.date);
            // Parameters 6 to 11 are the six royalty_in_ columns, all set to the royalty, so the
            // figures agree in whichever currency is chosen.
            for (int column = 6; column <= 11; ++column)
                s.bind(column, l.royalty);
            ASSERT_TRUE(s.exec());
        }
        // The dashboard selected, as on a first start.
        Settings::remove(QStringLiteral("Selected Menu Item"));
    }
    void TearDown() override
    {
        // The delegate goes first, so it is never left holding the database that close() ends.
        delegate.reset();
        Database::close();
    }

    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(StartUpFigures, AreThoseTheViewsComputeThemselves)
{
    // Covers both stored values of Summary Info Type. TearDown and SetUp between runs give each a
    // fresh database and no delegate.
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        TearDown();
        SetUp();
        Settings::setValue(QStringLiteral("Summary Info Type"), stored);
        delegate = launchApplication();
        ASSERT_NE(delegate, nullptr);

        MDMenuController *menu = delegate->menuController();
        // The sidebar's figures must equal those MDSummaryInfo computes directly from the same
        // queries for the menu's own info type.
        EXPECT_EQ(menu->summaryInfo(), MDSummaryInfo::summaryInfo(delegate->dataLayer().queries(), menu->infoType()));
        EXPECT_FALSE(menu->summaryInfo().isEmpty());

        MDDashboardFilter filter;
        // The filter is loaded from the same figures the dashboard uses, so the expected report
        // covers the same dates and grouping.
        filter.load(delegate->dataLayer().figures());
        MDDashboardReport expected;
        expected.compute(delegate->dataLayer().queries(), filter.fromDate(), filter.toDate(), filter.groupBy());
        const MDDashboardReport &shown = menu->dashboardController()->report();
        EXPECT_EQ(shown.series(), expected.series());
        EXPECT_EQ(shown.rows().size(), expected.rows().size());
        EXPECT_EQ(shown.downloadsSum(), expected.downloadsSum());
        EXPECT_EQ(shown.salesSum(), expected.salesSum());
        EXPECT_EQ(shown.updatesSum(), expected.updatesSum());
        EXPECT_DOUBLE_EQ(shown.revenueSum(), expected.revenueSum());
        // A positive sum rules out both sides agreeing only because both are empty.
        EXPECT_GT(shown.salesSum(), 0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Quitting while the figures are being computed waits for them before the database closes.
TEST_F(StartUpFigures, QuitBeforeTheyComeClosesTheDatabaseAfterThem)
{
    delegate = std::make_unique<AppDelegate>();
    // The timer factory arms nothing, so no repeating job starts during the test.
    delegate->setTimerFactory([](qint64, std::function<void()>) {});
    ASSERT_TRUE(MDApplicationBuilder::build(*delegate));
    delegate->start();
    // One round of events: the figures may or may not have arrived, and the test records which.
    QCoreApplication::processEvents();
    const bool completeBefore = delegate->isStartUpComplete();
    delegate->shutDown();
    // Once quitting, the sidebar is never filled from the closed database.
    QCoreApplication::processEvents();
    // Further events after shutDown must not complete start-up, so results that come late are
    // dropped.
    EXPECT_EQ(delegate->isStartUpComplete(), completeBefore);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The delegate is destroyed here, before TearDown closes the database.
    delegate.reset();
}
