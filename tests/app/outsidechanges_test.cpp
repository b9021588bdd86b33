// Figures another process (mardel-cli) commits become visible in the running window: the data
// layer is reloaded and the sidebar and the current view refresh, as after a job.
#include "apptestfixture.h"

#include "mddatawatcher.h"

#include "data/mddatalayer.h"
#include "storage/mdsummarytables.h"
#include "storage/sqlstatement.h"

namespace {

constexpr qint64 kProduct = 987654321;

// A second connection to the same file, as another process would have.
class OtherProcess
{
public:
    OtherProcess()
    {
        EXPECT_EQ(sqlite3_open_v2(Database::defaultPath().toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~OtherProcess() { sqlite3_close(m_db); }

    void importProduct()
    {
        ASSERT_TRUE(sqlExec(m_db, "BEGIN IMMEDIATE"));
        SqlStatement sale(m_db, "INSERT INTO sales (apple_id, type_id, units, date) VALUES (?, '1', 40, '2024-01-02')");
        sale.bind(1, QString::number(kProduct));
        ASSERT_TRUE(sale.exec());
        SqlStatement product(m_db, "INSERT INTO applications (id, name, type, account) VALUES (?, 'Outside', 'iphone', '')");
        product.bind(1, kProduct);
        ASSERT_TRUE(product.exec());
        ASSERT_TRUE(sqlExec(m_db, "COMMIT"));
    }

private:
    sqlite3 *m_db = nullptr;
};

bool knowsProduct(const MDReferenceData &references)
{
    for (const MDApplication &application : references.applications()) {
        if (application.identifier() == kProduct)
            return true;
    }
    return false;
}

} // namespace

using OutsideChanges = AppTest;

TEST_F(OutsideChanges, ACommitOfAnotherConnectionReloadsAndRefreshes)
{
    makeDelegate();
    delegate->start();
    EXPECT_TRUE(delegate->dataWatcher()->isActive());
    log.clear();

    // Nothing new: nothing happens.
    EXPECT_FALSE(delegate->checkForOutsideChanges());
    // Our own connection's commits are the jobs' business: they refresh themselves.
    sqlExec(Database::sharedDatabase(), "INSERT INTO sales (units, date) VALUES (1, '2024-01-01')");
    EXPECT_FALSE(delegate->checkForOutsideChanges());
    EXPECT_TRUE(log.events().isEmpty());
    EXPECT_FALSE(knowsProduct(delegate->dataLayer().references()));

    OtherProcess().importProduct();
    EXPECT_TRUE(delegate->checkForOutsideChanges());
    // The other connection writes as an older release does, leaving the days it touched to be
    // summed: the catch-up job sums them.
    EXPECT_EQ(log.events(), (QStringList{"refresh", "refreshSelectedItem", "start:summaries"}));
    EXPECT_TRUE(knowsProduct(delegate->dataLayer().references()));
    EXPECT_EQ(delegate->dataLayer().figures().totalDownloads(), 41);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(MDSummaryTables::isCurrent(Database::sharedDatabase()));
    EXPECT_EQ(delegate->dataLayer().figures().totalDownloads(), 41);
    log.clear();
    // Seeing another process's commit makes no work: the other process notes its own imports
    // for the rebuild of the indexes, and nothing is compacted at quit.
    EXPECT_FALSE(Database::isReindexDue());

    // Seen once.
    EXPECT_FALSE(delegate->checkForOutsideChanges());
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 0);
}

TEST_F(OutsideChanges, TheTimerNoticesWithoutBeingAsked)
{
    makeDelegate();
    delegate->start();
    delegate->dataWatcher()->start(20);
    log.clear();
    OtherProcess().importProduct();
    ASSERT_TRUE(waitUntil([this] { return log.count(QStringLiteral("refreshSelectedItem")) == 1; }));
    EXPECT_TRUE(knowsProduct(delegate->dataLayer().references()));
}

TEST_F(OutsideChanges, AChangeDuringAJobIsShownWhenTheJobHasEnded)
{
    makeDelegate();
    delegate->start();
    Gate gate;
    reviews.body = [&gate](TestWorker &) { gate.wait(); };
    delegate->downloadReviews();
    ASSERT_TRUE(waitUntil([this] { return reviews.runs.load() == 1; }));
    log.clear();

    OtherProcess().importProduct();
    EXPECT_TRUE(delegate->checkForOutsideChanges());
    // Not under the running job's feet.
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 0);

    gate.open();
    ASSERT_TRUE(waitIdle());
    // Shown once the job has ended (the reviews job refreshes after every run as well, since it
    // rewrites its rows, so the count of refreshes is not the point here).
    EXPECT_GE(log.count(QStringLiteral("refresh")), 1);
    EXPECT_GE(log.count(QStringLiteral("refreshSelectedItem")), 1);
    EXPECT_TRUE(knowsProduct(delegate->dataLayer().references()));
}
