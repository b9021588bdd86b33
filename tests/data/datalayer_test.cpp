/*
 * Tests the data layer's sales figures, reference lists and failure reporting against rows written
 * straight into the shared SQLite database. Each DataLayerTest starts from StorageTest's set-up,
 * takes the shared connection and fills the sales table through insert(), then checks what
 * MDDataLayer's figures(), references() and store() answer against hand-computed counts and
 * revenues. Several tests check that two routes agree: the per-day statements against the grouped
 * series, and the statement texts against the in-memory sums built from the type-code table. The
 * last tests show that an MDQueryStatus opened on the stack collects the first failure reported on
 * its thread, while the failing query returns an empty result.
 */
#include "../storage/storagefixture.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "data/mdregions.h"
#include "platform/settings.h"
#include "storage/mdcurrency.h"
#include "storage/mddate.h"
#include "storage/mdproducttypes.h"

#include <QThread>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Parses the database's date text with the same function the layer uses, so test dates compare
// equal to the dates it returns.
QDateTime day(const char *text)
{
    return MDDate::dateFromDbString(QString::fromLatin1(text));
}

// A Line holds one sales row as insert() binds it. usd and eur fill royalty_in_usd and
// royalty_in_eur; the other currency columns are left at zero.
struct Line {
    const char *appleId;
    const char *type;
    int units;
    double royalty;      // proceeds per unit in the line's currency
    double usd;          // converted proceeds per unit
    double eur;
    const char *country;
    const char *currency;
    const char *date;
};

} // namespace

class DataLayerTest : public StorageTest
{
protected:
    // db is the shared connection that MDDataLayer also reads, so rows inserted through it are
    // visible to the next query without any reload.
    void SetUp() override
    {
        StorageTest::SetUp();
        db = Database::sharedDatabase();
        ASSERT_NE(db, nullptr);
    }

    void insert(std::initializer_list<Line> lines)
    {
        // One prepared statement is reused, with reset() before each row's binds. Parameters
        // follow the VALUES order, so currency is bound to 4 (currency_code) and country to 5
        // (country_code), the reverse of the struct's order. Price is fixed at 0.99.
        SqlStatement s(db, "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) VALUES ('Dev', 'App', 'SKU', ?, ?, ?, ?, ?, 0.99, ?, ?, ?, ?, 0, 0, 0, 0)");
        for (const Line &l : lines) {
            s.reset();
            s.bind(1, l.appleId); s.bind(2, l.type); s.bind(3, l.units); s.bind(4, l.currency);
            s.bind(5, l.country); s.bind(6, l.royalty); s.bind(7, l.date); s.bind(8, l.usd); s.bind(9, l.eur);
            // In a helper, ASSERT returns only from insert(): a failed row skips the remaining
            // lines, but the calling test keeps running.
            ASSERT_TRUE(s.exec());
        }
    }

    sqlite3 *db = nullptr;
    MDDataLayer data;
};

// On an empty database every sum is zero, and a day with no rows still keeps the date it was asked
// for. The first and last sale dates fall back to the current moment, checked within 5 seconds.
TEST_F(DataLayerTest, EmptyDatabaseGivesEmptyResults)
{
    data.references().reload();
    EXPECT_TRUE(data.references().allSaleItems().isEmpty());
    EXPECT_TRUE(data.references().countryNameByCode(QStringLiteral("ZZ")).isNull());
    EXPECT_EQ(MDCurrency::display().column(), QStringLiteral("royalty_in_usd"));
    EXPECT_TRUE(data.figures().salesFromDate(day("2012-01-01"), day("2012-12-31")).isEmpty());
    const MDSale sale = data.figures().saleForDate(day("2012-07-05"));
    EXPECT_EQ(sale.total() + sale.sales() + sale.downloads(), 0);
    EXPECT_EQ(sale.date(), day("2012-07-05"));
    EXPECT_EQ(data.figures().totalSale().revenue(), 0.0);
    EXPECT_EQ(data.figures().revenueFromDate(day("2012-01-01"), day("2012-12-31")), 0.0);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    EXPECT_LE(std::llabs(data.figures().minSaleDate().toSecsSinceEpoch() - now), 5);
    EXPECT_LE(std::llabs(data.figures().maxSaleDate().toSecsSinceEpoch() - now), 5);
    EXPECT_EQ(data.figures().totalDownloads(), 0);
    EXPECT_EQ(data.store().newReviewsCount(), 0);
}

TEST_F(DataLayerTest, HandComputedDay)
{
    insert({
        {"100", "1", 3, 0.70, 0.70, 0.48, "US", "USD", "2012-07-05"},
        {"100", "1", 5, 0.0, 0.0, 0.0, "US", "USD", "2012-07-05"},
        {"100", "7", 2, 0.0, 0.0, 0.0, "DE", "EUR", "2012-07-05"},
        {"100", "1", -1, 0.70, 0.70, 0.48, "US", "USD", "2012-07-05"},
        {"200", "1", 4, 0.70, 0.70, 0.48, "US", "USD", "2012-07-06"},
    });
    const MDSale sale = data.figures().saleForDate(day("2012-07-05"));
    EXPECT_EQ(sale.total(), 11);
    EXPECT_EQ(sale.sales(), 3);
    EXPECT_EQ(sale.updates(), 2);
    EXPECT_EQ(sale.refunds(), 1);
    EXPECT_EQ(sale.downloads(), 5);
    EXPECT_NEAR(sale.revenue(), 3 * 0.70 - 0.70, 1e-9);

    const MDSale product = data.figures().saleForDate(day("2012-07-06"), 200);
    EXPECT_EQ(product.sales(), 4);
    // Product 100 has no rows on the second day, so the per-product filter must give 0 there, not
    // the day's product-200 units.
    EXPECT_EQ(data.figures().saleForDate(day("2012-07-06"), 100).total(), 0) << "product bound as text";
    EXPECT_EQ(data.figures().totalSale(100).total(), 11);
    EXPECT_EQ(data.figures().totalSaleFromDate(day("2012-07-01"), day("2012-07-31"), 200).total(), 4);
    EXPECT_EQ(data.figures().totalSale().total(), 15);
    EXPECT_EQ(data.figures().totalDownloads(), 3 + 5 + 2 - 1 + 4);
    EXPECT_EQ(data.figures().salesFromDate(day("2012-07-01"), day("2012-07-31")).size(), 2);
    EXPECT_EQ(data.figures().minSaleDate(200), day("2012-07-06"));
    EXPECT_EQ(data.figures().maxSaleDate(), day("2012-07-06"));

    // Switching the display currency changes the next figures, with no reload.
    Settings::setValue(QStringLiteral("Currency"), 1);
    EXPECT_EQ(MDCurrency::display().symbol(), QStringLiteral("€"));
    EXPECT_NEAR(data.figures().saleForDate(day("2012-07-05")).revenue(), 3 * 0.48 - 0.48, 1e-9);
    Settings::setValue(QStringLiteral("Currency"), 4);
    EXPECT_EQ(MDCurrency::display().column(), QStringLiteral("royalty_in_aud"));
    EXPECT_EQ(MDCurrency::display().symbol(), QStringLiteral("$"));
    Settings::setValue(QStringLiteral("Currency"), 17);
    EXPECT_EQ(MDCurrency::display().column(), QStringLiteral("royalty_in_usd"));
}

// The first and last day are kept between calls: every way the table can change must show.
TEST_F(DataLayerTest, FirstAndLastDayFollowEveryChange)
{
    // Each step changes the table a different way: an insert through the shared connection, an
    // update and a delete on another connection, then a new database file. The next first or last
    // day must reflect every change.
    insert({{"100", "1", 1, 0.70, 0.70, 0.48, "US", "USD", "2012-07-05"}});
    EXPECT_EQ(data.figures().minSaleDate(), day("2012-07-05"));
    EXPECT_EQ(data.figures().maxSaleDate(), day("2012-07-05"));

    // A write through the shared connection.
    insert({{"100", "1", 1, 0.70, 0.70, 0.48, "US", "USD", "2012-08-01"}});
    EXPECT_EQ(data.figures().maxSaleDate(), day("2012-08-01"));

    // A commit of another connection (the command-line tool's, say).
    sqlite3 *other = Database::openPrivate(Database::path());
    ASSERT_NE(other, nullptr);
    // sqlite3_exec on the private connection runs in autocommit mode, so each statement is
    // committed before the shared connection is queried again.
    ASSERT_EQ(sqlite3_exec(other, "UPDATE sales SET date = '2011-01-02' WHERE date = '2012-07-05'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(data.figures().minSaleDate(), day("2011-01-02"));
    ASSERT_EQ(sqlite3_exec(other, "DELETE FROM sales", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close_v2(other);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // With every row deleted, the last sale day falls back to the current moment.
    EXPECT_LE(std::llabs(data.figures().maxSaleDate().toSecsSinceEpoch() - now), 5) << "no sales: the current moment";

    // Another file behind a new shared connection.
    insert({{"100", "1", 1, 0.70, 0.70, 0.48, "US", "USD", "2013-03-03"}});
    EXPECT_EQ(data.figures().minSaleDate(), day("2013-03-03"));
    // Closing the database and resetting the home leads to a new database file. db is reassigned
    // because insert() writes through it, and the first day must then come from the new file.
    Database::close();
    TestHome::reset();
    db = Database::sharedDatabase();
    insert({{"100", "1", 1, 0.70, 0.70, 0.48, "US", "USD", "2014-04-04"}});
    EXPECT_EQ(data.figures().minSaleDate(), day("2014-04-04"));
}

TEST_F(DataLayerTest, RevenueGroupCountsFI1AndRegionsAreExact)
{
    // FI1 counts with type 1, so sales are 10 + 2 + 1 + 3 + 5 + 7 = 28 and revenue is 28 × 0.70 =
    // 19.60. Every line has the same proceeds, so each region's revenue is its unit count × 0.70.
    insert({
        {"100", "1", 10, 0.70, 0.70, 0.48, "US", "USD", "2012-07-05"},
        {"100", "FI1", 2, 0.70, 0.70, 0.48, "US", "USD", "2012-07-05"},
        {"100", "1", 1, 0.70, 0.70, 0.48, "GB", "GBP", "2012-07-05"},
        {"100", "1", 3, 0.70, 0.70, 0.48, "DE", "EUR", "2012-07-05"},
        {"100", "1", 5, 0.70, 0.70, 0.48, "CA", "CAD", "2012-07-05"},
        {"100", "1", 7, 0.70, 0.70, 0.48, "MX", "XXX", "2012-07-05"},
    });
    const QDateTime from = day("2012-07-01"), to = day("2012-07-31");
    const MDSale sale = data.figures().saleForDate(day("2012-07-05"));
    EXPECT_EQ(sale.sales(), 28) << "FI1 counts as a sale";
    EXPECT_NEAR(sale.revenue(), 28 * 0.70, 1e-9) << "and in the figure sets' revenue";
    EXPECT_NEAR(data.figures().revenueFromDate(from, to), 28 * 0.70, 1e-9) << "and in the revenue group";
    EXPECT_NEAR(data.figures().revenueFromDate(from, to, 100), 28 * 0.70, 1e-9);

    struct Case { const char *region; double units; };
    // EUROPE holds 3 units (DE only), while AMERICAS and US both hold the US rows' 10 + 2 = 12.
    // Lowercase "europe" matches nothing, and product 999 gives zero in every region.
    const Case cases[] = {{"EUROPE", 3}, {"AMERICAS", 12}, {"GB", 1}, {"CA", 5}, {"europe", 0}, {"US", 12}};
    for (const Case &c : cases) {
        EXPECT_NEAR(data.figures().revenueForRegion(QString::fromLatin1(c.region), from, to), c.units * 0.70, 1e-9) << c.region;
        EXPECT_NEAR(data.figures().revenueForRegion(QString::fromLatin1(c.region), from, to, 100), c.units * 0.70, 1e-9) << c.region;
        EXPECT_EQ(data.figures().revenueForRegion(QString::fromLatin1(c.region), from, to, 999), 0.0) << c.region;
    }

    // The XXX line gets no key in the currency map. USD holds 12 × 0.70, including the FI1 line.
    const QMap<QString, double> byCurrency = data.figures().revenueByCurrenciesFromDate(from, to);
    EXPECT_FALSE(byCurrency.contains(QStringLiteral("XXX"))) << "no version-2 mapping, no entry";
    EXPECT_NEAR(byCurrency.value(QStringLiteral("USD")), 12 * 0.70, 1e-9) << "FI1 counted";
    EXPECT_NEAR(data.figures().revenueByCurrenciesFromDate(from, to, 100).value(QStringLiteral("GBP")), 0.70, 1e-9);

    const QList<MDCountrySale> countries = data.figures().salesByCountriesFromDate(from, to);
    EXPECT_EQ(countries.size(), 5);
    for (const MDCountrySale &c : countries)
        EXPECT_TRUE(c.name().isEmpty());
}

TEST_F(DataLayerTest, GroupedSeriesEqualsPerDayQueries)
{
    insert({
        {"100", "1", 3, 0.70, 0.70, 0.48, "US", "USD", "2012-02-27"},
        {"200", "IA1", 2, 1.40, 1.40, 0.97, "DE", "EUR", "2012-02-27"},
        {"100", "7", 4, 0.0, 0.0, 0.0, "US", "USD", "2012-02-29"},
        {"300", "1", -1, 0.70, 0.70, 0.48, "FR", "EUR", "2012-03-01"},
        {"200", "IA1", 1, 1.40, 1.40, 0.97, "US", "USD", "2012-03-02"},
        // Stored out of day order, an unknown type code, a paid type without proceeds.
        {"100", "1", 2, 0.70, 0.70, 0.48, "GB", "GBP", "2012-02-27"},
        {"300", "1E", 6, 0.70, 0.70, 0.48, "US", "USD", "2012-02-29"},
        {"300", "1T", 5, 0.0, 0.0, 0.0, "US", "USD", "2012-02-29"},
        {"200", "FI1", 3, 0.70, 0.70, 0.48, "US", "USD", "2012-03-01"},
    });
    // A row with only apple_id, type and date leaves units and proceeds NULL. The grouped series
    // and the per-day statements must treat it alike.
    ASSERT_TRUE(sqlExec(db, "INSERT INTO sales (apple_id, type_id, date) VALUES ('300', '1', '2012-03-01')"));
    const QDateTime from = day("2012-02-26"), to = day("2012-03-03");
    // The range spans a leap day: seven days, including days with no rows, each of which still
    // gets an entry. Every entry must equal that day's saleForDate, revenue exactly. byDay is
    // keyed by the database date text, then by product.
    const QList<MDSale> series = data.figures().dailySeries(from, to);
    ASSERT_EQ(series.size(), 7);
    const auto byDay = data.figures().productSalesByDay(from, to);
    QDateTime d = from;
    for (const MDSale &s : series) {
        const MDSale expected = data.figures().saleForDate(d);
        EXPECT_EQ(s.date(), d);
        EXPECT_EQ(s.total(), expected.total()) << MDDate::dbDateRepresentation(d).toStdString();
        EXPECT_EQ(s.downloads(), expected.downloads());
        EXPECT_EQ(s.sales(), expected.sales());
        EXPECT_EQ(s.updates(), expected.updates());
        EXPECT_EQ(s.refunds(), expected.refunds());
        EXPECT_EQ(s.revenue(), expected.revenue());
        for (qint64 product : {100, 200, 300}) {
            const MDSale one = data.figures().saleForDate(d, product);
            const MDSale grouped = byDay.value(MDDate::dbDateRepresentation(d)).value(product);
            EXPECT_EQ(grouped.total(), one.total());
            EXPECT_EQ(grouped.downloads(), one.downloads());
            EXPECT_EQ(grouped.sales(), one.sales());
            EXPECT_EQ(grouped.updates(), one.updates());
            EXPECT_EQ(grouped.refunds(), one.refunds());
            EXPECT_NEAR(grouped.revenue(), one.revenue(), 1e-9);
        }
        d = MDDate::dateByAddingDays(d, 1);
    }
    // What the dashboard combines: each day's product rows add up to the day's figures.
    qsizetype daysWithProducts = 0;
    for (const MDSale &whole : series) {
        const QHash<qint64, MDSale> products = byDay.value(MDDate::dbDateRepresentation(whole.date()));
        daysWithProducts += products.isEmpty() ? 0 : 1;
        MDSale combined;
        for (const MDSale &sale : products)
            combined.add(sale);
        EXPECT_EQ(combined.total(), whole.total());
        EXPECT_EQ(combined.downloads(), whole.downloads());
        EXPECT_EQ(combined.sales(), whole.sales());
        EXPECT_EQ(combined.refunds(), whole.refunds());
        EXPECT_NEAR(combined.revenue(), whole.revenue(), 1e-9);
    }
    EXPECT_EQ(daysWithProducts, byDay.keys().size());

    // For product 200, index 1 is the second day with its 2 IA1 sales, and index 6 is the last
    // day, which is empty. A reversed range gives an empty series.
    const QList<MDSale> one = data.figures().dailySeries(from, to, 200);
    ASSERT_EQ(one.size(), 7);
    EXPECT_EQ(one.at(1).sales(), 2);
    EXPECT_EQ(one.at(6).total(), 0);
    EXPECT_TRUE(data.figures().dailySeries(to, from).isEmpty());
}

TEST_F(DataLayerTest, ReferenceListsByKind)
{
    // applications() keeps the mac, universal and iphone kinds, sorted by name. in-app goes to
    // purchases and subscription to subscriptions. The empty type lands in no list, which leaves
    // five sale items.
    ASSERT_TRUE(sqlExec(db, "INSERT INTO applications (id, name, type, account) VALUES "
                            "(1, 'Zeta', 'iphone', ''), (2, 'Alpha', 'mac', ''), (3, 'Coins', 'in-app', ''),"
                            "(4, 'Club', 'subscription', ''), (5, 'Odd', '', ''), (6, 'Beta', 'universal', '')"));
    data.references().reload();
    QStringList names;
    for (const MDApplication &a : data.references().applications())
        names << a.name();
    EXPECT_EQ(names, (QStringList{"Alpha", "Beta", "Zeta"}));
    ASSERT_EQ(data.references().purchases().size(), 1);
    EXPECT_EQ(data.references().purchases().at(0).name(), QStringLiteral("Coins"));
    EXPECT_EQ(data.references().subscriptions().size(), 1);
    EXPECT_EQ(data.references().allSaleItems().size(), 5) << "a product of unknown kind is in no list";
    // Stores and country names do not come from the applications table: there are over 100 stores
    // and DE has a name. EUROPE's SQL list is a quoted, alphabetical code list without GB.
    EXPECT_GT(data.references().stores().size(), 100);
    EXPECT_FALSE(data.references().countryNameByCode(QStringLiteral("DE")).isEmpty());
    EXPECT_TRUE(MDRegions::sqlList(QStringLiteral("EUROPE")).startsWith(QStringLiteral("'AT', 'BE', 'BG'")));
    EXPECT_FALSE(MDRegions::sqlList(QStringLiteral("EUROPE")).contains(QStringLiteral("'GB'")));
}

TEST_F(DataLayerTest, ReloadOnAnotherThreadNeverShowsHalfLists)
{
    for (int i = 0; i < 50; ++i) {
        SqlStatement s(db, "INSERT INTO applications (id, name, type, account) VALUES (?, ?, 'iphone', '')");
        s.bind(1, 1000 + i);
        s.bind(2, QStringLiteral("App %1").arg(i));
        s.exec();
    }
    data.references().reload();
    std::atomic<bool> done{false};
    // The thread reloads 30 times while the main loop reads the size over and over. Every read
    // must see all 50 applications, never a list in the middle of a rebuild. The done flag is
    // atomic so the loop sees it once the reloads finish.
    QThread *reloader = QThread::create([&] {
        for (int i = 0; i < 30; ++i)
            data.references().reload();
        done = true;
    });
    reloader->start();
    while (!done) {
        const int size = data.references().applications().size();
        ASSERT_EQ(size, 50);
    }
    reloader->wait();
    delete reloader;
}

// The statement texts and the one-pass sums are both built from the type-code table; for every
// code they must count a line in the same figure. One line per code, each on its own day.
TEST_F(DataLayerTest, EveryTypeCodeCountsAlikeInStatementsAndInMemory)
{
    struct Case { const char *code; qint64 sales, updates, downloads; };
    // Each code gets one line of 2 units with nonzero proceeds on its own day, so a day isolates
    // its code. Sale codes give 2 sales and update codes 2 updates. "1E" and lowercase "ia1" count
    // only as downloads, so matching is exact and case-sensitive.
    const Case cases[] = {
        {"1", 2, 0, 0}, {"IA1", 2, 0, 0}, {"IA9", 2, 0, 0}, {"IAY", 2, 0, 0}, {"1T", 2, 0, 0}, {"1F", 2, 0, 0},
        {"F1", 2, 0, 0}, {"FI1", 2, 0, 0}, {"7", 0, 2, 0}, {"7T", 0, 2, 0}, {"7F", 0, 2, 0}, {"F7", 0, 2, 0},
        {"1E", 0, 0, 2}, {"ia1", 0, 0, 2},
    };
    const QDateTime first = MDDate::localMidnight(2012, 1, 1);
    int offset = 0;
    for (const Case &c : cases) {
        const QByteArray date = MDDate::dbDateRepresentation(MDDate::dateByAddingDays(first, offset++)).toLatin1();
        insert({{"500", c.code, 2, 0.5, 0.5, 0.4, "US", "USD", date.constData()}});
    }
    const QDateTime last = MDDate::dateByAddingDays(first, offset - 1);
    const auto byDay = data.figures().productSalesByDay(first, last);
    offset = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const QDateTime when = MDDate::dateByAddingDays(first, offset++);
        const MDSale statement = data.figures().saleForDate(when);
        const MDSale memory = byDay.value(MDDate::dbDateRepresentation(when)).value(500);
        EXPECT_EQ(statement.sales(), c.sales);
        EXPECT_EQ(statement.updates(), c.updates);
        EXPECT_EQ(statement.downloads(), c.downloads);
        EXPECT_EQ(memory.sales(), c.sales);
        EXPECT_EQ(memory.updates(), c.updates);
        EXPECT_EQ(memory.downloads(), c.downloads);
    }
    // "1", "1T", "1F" and "F1" appear in both the Sale and AppDownload groups.
    EXPECT_EQ(MDProductTypes::codes(MDProductTypes::Group::Sale), QStringList({"1", "IA1", "IA9", "IAY", "1T", "1F", "F1", "FI1"}));
    EXPECT_EQ(MDProductTypes::codes(MDProductTypes::Group::Update), QStringList({"7", "7T", "7F", "F7"}));
    EXPECT_EQ(MDProductTypes::codes(MDProductTypes::Group::AppDownload), QStringList({"1", "1T", "1F", "F1"}));
}

// A query that cannot be computed reports why to the status open on its thread and answers its
// empty result; the caller shows the message, never the zeros.
TEST_F(DataLayerTest, FailingQueriesAreReportedNotReadAsZero)
{
    insert({{"100", "1", 3, 0.70, 0.70, 0.48, "US", "USD", "2012-12-05"}});
    const QDateTime from = day("2012-12-01"), to = day("2012-12-31");
    MDTop top;
    struct Query { const char *name; std::function<bool()> emptyAnswer; };
    // The queries are split into unit sums, which fail on overflow, and the others, which are only
    // made to fail once the tables are gone.
    const Query sums[] = {
        {"totalSale", [&] { return data.figures().totalSale().total() == 0; }},
        {"totalSaleForApplication", [&] { return data.figures().totalSale(100).total() == 0; }},
        {"totalSaleFromDate", [&] { return data.figures().totalSaleFromDate(from, to, 100).total() == 0; }},
        {"saleForDate", [&] { return data.figures().saleForDate(day("2012-12-05")).total() == 0; }},
        {"salesFromDate", [&] { return data.figures().salesFromDate(from, to).isEmpty(); }},
        {"salesByCountriesFromDate", [&] { return data.figures().salesByCountriesFromDate(from, to).isEmpty(); }},
        {"salesByDayText", [&] { return data.figures().salesByDayText(from, to, {100}).isEmpty(); }},
        {"productSalesByDay", [&] { return data.figures().productSalesByDay(from, to).isEmpty(); }},
        {"dailySeries", [&] { return data.figures().dailySeries(from, to).isEmpty(); }},
        {"totalDownloads", [&] { return data.figures().totalDownloads() == 0; }},
    };
    const Query others[] = {
        {"revenueFromDate", [&] { return data.figures().revenueFromDate(from, to) == 0.0; }},
        {"revenueForRegion", [&] { return data.figures().revenueForRegion(QStringLiteral("EUROPE"), from, to) == 0.0; }},
        {"revenueByCurrenciesFromDate", [&] { return data.figures().revenueByCurrenciesFromDate(from, to).isEmpty(); }},
        {"moneySums", [&] { return data.figures().moneySums(from, to).revenueByDay.isEmpty(); }},
        {"minSaleDateForApplication", [&] { return MDDate::isToday(data.figures().minSaleDate(100)); }},
        {"newReviewsCount", [&] { return data.store().newReviewsCount() == 0; }},
        {"reviewListForApplication", [&] { return data.store().reviewListForApplication(100).isEmpty(); }},
        {"topsForApplication", [&] { return data.store().topsForApplication(100).isEmpty(); }},
        {"rankHistory", [&] { return data.store().rankHistory(from, to, 100, top).isEmpty(); }},
        {"ratingListForApplication", [&] { return data.store().ratingListForApplication(100).isEmpty(); }},
    };
    // The status is opened on the stack before the query runs, so the query's report lands in it.
    // The message wraps the reason in a fixed sentence.
    const auto expectFailure = [](const Query &q, const QString &reason) {
        MDQueryStatus status;
        EXPECT_TRUE(q.emptyAnswer()) << q.name;
        EXPECT_EQ(status.reason(), reason) << q.name;
        EXPECT_EQ(status.message(), QStringLiteral("The figures could not be computed: %1").arg(reason)) << q.name;
    };
    // Every query succeeds on good rows.
    for (const auto *list : {&sums, &others})
        for (const Query &q : *list) {
            MDQueryStatus status;
            q.emptyAnswer();
            EXPECT_TRUE(status.ok()) << q.name << ": " << status.reason().toStdString();
        }

    // A row no import or merge lets in, written by another program: each sum of units overflows.
    insert({{"100", "1", std::numeric_limits<int>::max(), 0.70, 0.70, 0.48, "US", "USD", "2012-12-05"}});
    ASSERT_TRUE(sqlExec(db, "UPDATE sales SET units = 9223372036854775807 WHERE units = 2147483647"));
    for (const Query &q : sums)
        expectFailure(q, QStringLiteral("integer overflow"));

    // Tables that cannot be read: every query fails, as on a damaged database.
    for (const char *table : {"sales", "reviews", "ranks", "ratings", "sales_by_day_product", "sales_by_day_country"})
        ASSERT_TRUE(sqlExec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(QLatin1String(table)).toUtf8().constData()));
    for (const auto *list : {&sums, &others})
        for (const Query &q : *list) {
            MDQueryStatus status;
            EXPECT_TRUE(q.emptyAnswer()) << q.name;
            EXPECT_TRUE(status.reason().startsWith(QStringLiteral("no such table"))) << q.name << ": " << status.reason().toStdString();
        }
}

// A report made with no status open is dropped. Nested statuses both keep the first reason, not
// the last. A status opened after they close starts ok, and a report made on another thread does
// not reach this thread's status.
TEST(MDQueryStatusTest, NestedStatusesBothSeeTheFirstFailure)
{
    MDQueryStatus::report(QStringLiteral("unseen")); // no status open: nobody hears it
    MDQueryStatus outer;
    {
        MDQueryStatus inner;
        MDQueryStatus::report(QStringLiteral("integer overflow"));
        MDQueryStatus::report(QStringLiteral("database is locked"));
        EXPECT_EQ(inner.reason(), QStringLiteral("integer overflow"));
    }
    EXPECT_EQ(outer.reason(), QStringLiteral("integer overflow"));
    MDQueryStatus later;
    EXPECT_TRUE(later.ok());
    // Another thread's failure is its own.
    QThread *thread = QThread::create([] { MDQueryStatus::report(QStringLiteral("elsewhere")); });
    thread->start();
    thread->wait();
    delete thread;
    EXPECT_TRUE(later.ok());
}
