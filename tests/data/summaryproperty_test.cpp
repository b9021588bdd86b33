// Property: whatever writes brought the rows in (import, re-import, merge, revenue conversion,
// another program's writes, in random order), every sales figure read from the summary tables
// equals the one the rows give, to the unit and the cent, over random ranges, for all products
// and each one, in every display currency.

#include "../storage/storagefixture.h"

#include "data/mdquerystatus.h"
#include "data/mdsalesfigures.h"
#include "platform/settings.h"
#include "reports/mdexchangerates.h"
#include "reports/mdproceedscurrencies.h"
#include "reports/mdreportimporter.h"
#include "reports/mdrevenueconverter.h"
#include "storage/mddate.h"
#include "storage/mdsummarytables.h"
#include "sync/mdsynccopy.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// A product id paired with the type code its report lines carry; each id appears once, so the
// figures of each product can be compared on their own.
struct Product {
    qint64 id;
    const char *type;
};

// Every kind of code: sales, updates, the in-app kinds, "FI1", and one the figures do not know.
const Product kProducts[] = {
    {400100, "1"}, {400101, "7"}, {400200, "1T"}, {400201, "7T"}, {400300, "1F"}, {400301, "7F"},
    {400400, "F1"}, {400401, "F7"}, {400500, "IA1"}, {400600, "IA9"}, {400700, "IAY"}, {400800, "FI1"},
    {400900, "1E"},
};

// A country code with the currency written into both the customer currency and the proceeds
// currency columns of a report line.
struct Market {
    const char *country;
    const char *currency;
};

// Countries in both regions and outside them; currencies with and without price tiers.
const Market kMarkets[] = {
    {"US", "USD"}, {"DE", "EUR"}, {"FR", "EUR"}, {"GB", "GBP"}, {"JP", "JPY"}, {"AU", "AUD"},
    {"CA", "CAD"}, {"MX", "MXN"}, {"BR", "BRL"}, {"CH", "CHF"}, {"SE", "SEK"},
};

// Euro reference rates for every day the test writes (the bank's layout).
QByteArray rates()
{
    // Every day from 1 December 2018 to 31 January 2024 gets the same row of rates, a span that
    // holds every day randomDay can return and the widest range the test queries.
    QByteArray csv = "Date,USD,JPY,GBP,AUD,CAD,MXN,BRL,CHF,SEK,\n";
    for (QDate day(2018, 12, 1); day <= QDate(2024, 1, 31); day = day.addDays(1))
        csv += day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + ",1.0921,157.31,0.8612,1.6263,1.4577,18.9,5.39,0.9386,11.2,\n";
    return csv;
}

class SummaryPropertyTest : public StorageTest
{
protected:
    // Takes the fixture's shared database and parses the rates once per test; a failed assertion
    // here ends SetUp and the test body is not run.
    void SetUp() override
    {
        StorageTest::SetUp();
        m_db = Database::sharedDatabase();
        ASSERT_TRUE(m_db);
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(m_rates.parse(rates(), &error)) << error.toStdString();
    }

    // A random day of 2019, 2020, 2022 or 2023: 2021 is a year without sales.
    QDate randomDay()
    {
        static const int years[] = {2019, 2020, 2022, 2023};
        // bounded(4) gives 0 to 3 as the year index; addDays(bounded(daysInYear)) gives an offset
        // of 0 to daysInYear - 1, so in 2020 offsets 0 to 365 reach 31 December.
        const QDate first(years[m_random.bounded(4)], 1, 1);
        return first.addDays(m_random.bounded(first.daysInYear()));
    }

    // One report file of a day in the layout with a proceeds column: random products, markets,
    // units (refunds among them) and proceeds (some free, some matching no tier).
    QByteArray report(const QDate &day)
    {
        // Eighteen tab-separated columns; each line appended below must give its values in this
        // order.
        QByteArray text = "Provider\tProvider Country\tSKU\tDeveloper\tTitle\tVersion\tProduct Type Identifier\tUnits\t"
                          "Developer Proceeds\tBegin Date\tEnd Date\tCustomer Currency\tCountry Code\tCurrency of Proceeds\t"
                          "Apple Identifier\tCustomer Price\tPromo Code\tParent Identifier\n";
        // Begin and End Date are the same day, so every line covers exactly that one day.
        const QByteArray date = day.toString(QStringLiteral("MM/dd/yyyy")).toLatin1();
        // One to twelve lines per file, with product and market drawn independently, so a product
        // can appear several times in one file and in one market.
        const int lines = 1 + m_random.bounded(12);
        for (int i = 0; i < lines; ++i) {
            const Product &p = kProducts[m_random.bounded(int(std::size(kProducts)))];
            const Market &m = kMarkets[m_random.bounded(int(std::size(kMarkets)))];
            // Units are 1 to 40, and about one line in eight becomes a refund, such as 17 turning
            // into -17.
            int units = m_random.bounded(40) + 1;
            if (m_random.bounded(8) == 0)
                units = -units;
            // About two lines in three are paid; the rest carry proceeds of 0.000.
            const bool paid = m_random.bounded(3) != 0;
            // Paid lines get 0.70 half the time; otherwise bounded(1, 100000) / 1000 gives 0.001
            // to 99.999, written with three decimals.
            const double royalty = paid ? (m_random.bounded(2) ? 0.70 : double(m_random.bounded(1, 100000)) / 1000.0) : 0.0;
            // The SKU, title and identifier columns all come from the product id, every line has
            // customer price 0.99, and promo code and parent identifier are left empty.
            text += "APPLE\tUS\tSKU-" + QByteArray::number(p.id) + "\tDev Ltd\tProduct " + QByteArray::number(p.id)
                + "\t1.0\t" + p.type + "\t" + QByteArray::number(units) + "\t" + QByteArray::number(royalty, 'f', 3) + "\t"
                + date + "\t" + date + "\t" + m.currency + "\t" + m.country + "\t" + m.currency + "\t"
                + QByteArray::number(p.id) + "\t0.99\t\t\n";
        }
        return text;
    }

    // Every imported day is added to m_days, repeats included, so the later steps pick only from
    // days that were imported; an ASSERT here returns from this helper only, which is why callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    void importDays(int count)
    {
        MDReportImporter importer(m_db);
        for (int i = 0; i < count; ++i) {
            const QDate day = randomDay();
            const MDImportResult result = importer.importData(report(day), QStringLiteral("seller@example.com"));
            ASSERT_TRUE(result.ok()) << result.error.toStdString();
            m_days << day;
        }
    }

    // Imports again a day already imported: its products' rows are replaced.
    void reimportDays(int count)
    {
        MDReportImporter importer(m_db);
        // Does nothing when no day has been imported; each new report is random, so the chosen day
        // can gain, lose or change products.
        for (int i = 0; i < count && !m_days.isEmpty(); ++i) {
            const MDImportResult result = importer.importData(report(m_days.at(m_random.bounded(int(m_days.size())))),
                                                              QStringLiteral("seller@example.com"));
            ASSERT_TRUE(result.ok()) << result.error.toStdString();
        }
    }

    // Merges a copy holding days of its own and days this database has.
    void merge()
    {
        // m_copies numbers the files (copy-0, copy-1, …), so every merge in a run writes a new
        // file in the temporary directory.
        const QString path = m_dir.filePath(QStringLiteral("copy-%1.sqlite").arg(m_copies++));
        // The copy starts as the whole database file, so it holds every day this database has; the
        // owner read and write permissions let it be opened for writing.
        ASSERT_TRUE(QFile::copy(Database::path(), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Six days are imported under another account through a separate handle, and that handle
        // is closed before the merge reads the file.
        sqlite3 *copy = Database::openPrivate(path);
        ASSERT_TRUE(copy);
        {
            MDReportImporter importer(copy);
            for (int i = 0; i < 6; ++i)
                ASSERT_TRUE(importer.importData(report(randomDay()), QStringLiteral("other@example.com")).ok());
        }
        sqlite3_close_v2(copy);
        // The merge must end in Ready; the message is printed when it does not.
        const MDSyncCopy::Result merged = MDSyncCopy::merge(m_db, path, nullptr, nullptr);
        ASSERT_EQ(merged.status, MDSyncCopy::Ready) << merged.message.toStdString();
    }

    // Another program (an older release) changes rows without summing their days: until the
    // catch-up job sums them, the figures are not read from the summaries, and this process's
    // own writes leave their days marked as well.
    void writeFromOutside()
    {
        // Needs at least one imported day to choose from.
        ASSERT_FALSE(m_days.isEmpty());
        const QByteArray day = m_days.at(m_random.bounded(int(m_days.size()))).toString(Qt::ISODate).toLatin1();
        // Raw SQL that bypasses the summary upkeep: every positive-unit row of the chosen day
        // gains one unit and refunds stay as they are, so rows of 5 and -3 become 6 and -3.
        ASSERT_TRUE(sqlExec(m_db, QByteArray("UPDATE sales SET units = units + 1 WHERE date = '" + day + "' AND units > 0").constData()));
        // Deletes at most two rows whose rowid leaves the drawn remainder modulo 17, on any day;
        // none are deleted when no rowid matches.
        SqlStatement remove(m_db, "DELETE FROM sales WHERE rowid IN (SELECT rowid FROM sales WHERE rowid % 17 = ? LIMIT 2)");
        remove.bind(1, m_random.bounded(17));
        ASSERT_TRUE(remove.exec());
        // After such writes the tables must report Stale, and default figures must fall back to
        // the rows.
        EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Stale);
        EXPECT_FALSE(MDSalesFigures(m_db).readsSummaries());
        // On half the calls the catch-up runs at once; otherwise the stale state carries into
        // later imports, merges and conversions.
        if (m_random.bounded(2) == 0) {
            QString error;
            ASSERT_TRUE(MDSummaryTables::catchUp(m_db, &error)) << error.toStdString();
            EXPECT_EQ(MDSummaryTables::state(m_db), MDSummaryTables::State::Current);
        }
    }

    void convert()
    {
        // Converts with the rates parsed in SetUp and default proceeds currencies; an empty error
        // string counts as success.
        const MDRevenueConversion conversion = MDRevenueConverter(m_db).convert(m_rates, MDProceedsCurrencies());
        ASSERT_TRUE(conversion.error.isEmpty()) << conversion.error.toStdString();
    }

    QDateTime randomDate()
    {
        const QDate day = randomDay();
        // Local midnight of a random sale-year day, so range edges fall on local day boundaries.
        return MDDate::localMidnight(day.year(), day.month(), day.day());
    }

    // Shared for the whole test: m_days and the database keep what earlier seeds wrote, and
    // m_random is reseeded at the start of each seed.
    sqlite3 *m_db = nullptr;
    QTemporaryDir m_dir;
    MDExchangeRates m_rates;
    QRandomGenerator m_random;
    QList<QDate> m_days;
    int m_copies = 0;
};

// Counts and dates must match exactly, while revenue may differ by up to 0.005: 12.344 against
// 12.347 passes, 12.34 against 12.35 fails.
void expectSame(const MDSale &summary, const MDSale &rows, const std::string &what)
{
    EXPECT_EQ(summary.total(), rows.total()) << what;
    EXPECT_EQ(summary.downloads(), rows.downloads()) << what;
    EXPECT_EQ(summary.sales(), rows.sales()) << what;
    EXPECT_EQ(summary.updates(), rows.updates()) << what;
    EXPECT_EQ(summary.refunds(), rows.refunds()) << what;
    EXPECT_NEAR(summary.revenue(), rows.revenue(), 0.005) << what;
    EXPECT_EQ(summary.date(), rows.date()) << what;
}

// Order matters: element i of one list is compared with element i of the other, and a size
// mismatch stops the helper before any index runs past the shorter list.
template<typename Sale>
void expectSameLists(QList<Sale> summary, QList<Sale> rows, const std::string &what)
{
    ASSERT_EQ(summary.size(), rows.size()) << what;
    for (int i = 0; i < summary.size(); ++i)
        expectSame(summary.at(i), rows.at(i), what + " #" + std::to_string(i));
}

// Both lists are sorted by country code first, since the two sources may list countries in
// different orders; the pairs are then compared code by code.
void expectSameCountries(QList<MDCountrySale> summary, QList<MDCountrySale> rows, const std::string &what)
{
    const auto byCode = [](const MDCountrySale &a, const MDCountrySale &b) { return a.code() < b.code(); };
    std::sort(summary.begin(), summary.end(), byCode);
    std::sort(rows.begin(), rows.end(), byCode);
    ASSERT_EQ(summary.size(), rows.size()) << what;
    for (int i = 0; i < summary.size(); ++i) {
        EXPECT_EQ(summary.at(i).code(), rows.at(i).code()) << what;
        expectSame(summary.at(i), rows.at(i), what + " " + rows.at(i).code().toStdString());
    }
}

// Works for any map whose keys sort and convert with toStdString; the key sets must be equal, then
// each value must lie within 0.005.
template<typename Map>
void expectSameAmounts(const Map &summary, const Map &rows, const std::string &what)
{
    // A hash lists its keys in no set order.
    auto summaryKeys = summary.keys(), rowKeys = rows.keys();
    std::sort(summaryKeys.begin(), summaryKeys.end());
    std::sort(rowKeys.begin(), rowKeys.end());
    ASSERT_EQ(summaryKeys, rowKeys) << what;
    for (auto key : rowKeys)
        EXPECT_NEAR(summary.value(key), rows.value(key), 0.005) << what << " " << key.toStdString();
}

} // namespace

// The summaries and the rows are read through the same MDSalesFigures interface, and every pair of
// results must agree.
TEST_F(SummaryPropertyTest, EveryFigureFromTheSummariesEqualsTheRowsOnes)
{
    // Three seeds run one after another on the same database, so each later seed starts from the
    // rows and days the earlier ones left.
    for (const quint32 seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        m_random.seed(seed);
        // Forty random days are imported, repeats possible, before the mixed writes begin.
        ASSERT_NO_FATAL_FAILURE(importDays(40));
        // The other writes, in an order of the seed's choosing.
        for (int step = 0; step < 8; ++step) {
            // Eight steps, each choosing one of the four writes, give each seed its own order.
            switch (m_random.bounded(4)) {
            case 0: ASSERT_NO_FATAL_FAILURE(reimportDays(8)); break;
            case 1: ASSERT_NO_FATAL_FAILURE(merge()); break;
            case 2: ASSERT_NO_FATAL_FAILURE(convert()); break;
            case 3: ASSERT_NO_FATAL_FAILURE(writeFromOutside()); break;
            }
        }
        // Whatever the steps chose, one conversion runs after all the writes, so both sources are
        // read after the same last conversion.
        ASSERT_NO_FATAL_FAILURE(convert());
        // As the catch-up job does after another program's writes.
        QString error;
        // Without this catch-up, days left stale by writeFromOutside would make the readsSummaries
        // assertion below fail.
        ASSERT_TRUE(MDSummaryTables::catchUp(m_db, &error)) << error.toStdString();

        const MDSalesFigures summaries(m_db);
        // Source::Rows makes this object read the sales rows even while the summaries are current.
        const MDSalesFigures rows(m_db, MDSalesFigures::Source::Rows);
        ASSERT_TRUE(summaries.readsSummaries());
        ASSERT_FALSE(rows.readsSummaries());
        // The summary tables' own check must report a total of 0.
        EXPECT_EQ(MDSummaryTables::check(m_db).total(), 0);

        MDQueryStatus status;
        // nullopt stands for all products together and comes first, followed by each product id.
        QList<MDSalesFigures::Product> products = {std::nullopt};
        for (const Product &p : kProducts)
            products << p.id;
        // Display currency settings 0 to 5 are tried in turn, and the setting goes back to 0 after
        // the seed.
        for (int currency = 0; currency < 6; ++currency) {
            Settings::setValue(QStringLiteral("Currency"), currency);
            EXPECT_EQ(summaries.totalDownloads(), rows.totalDownloads());
            EXPECT_EQ(summaries.minSaleDate(), rows.minSaleDate());
            EXPECT_EQ(summaries.maxSaleDate(), rows.maxSaleDate());
            // Random ranges, and ranges whose edges fall on the first and last days of months (read
            // from whole months and edge days).
            QList<QPair<QDateTime, QDateTime>> ranges;
            // Four random ranges, swapped so from is not after to; from can equal to.
            for (int range = 0; range < 4; ++range) {
                QDateTime from = randomDate(), to = randomDate();
                ranges << (from > to ? qMakePair(to, from) : qMakePair(from, to));
            }
            const auto day = [](int y, int m, int d) { return MDDate::localMidnight(y, m, d); };
            // Fixed ranges: one whole month, a year ending on leap day 2020-02-29, mid-month to
            // mid-month, a two-day New Year span, a range that runs through the sale-less 2021,
            // and the whole span of the rates, which starts and ends outside the sale years.
            ranges << qMakePair(day(2019, 3, 1), day(2019, 3, 31)) << qMakePair(day(2019, 3, 1), day(2020, 2, 29))
                   << qMakePair(day(2020, 2, 15), day(2020, 3, 14)) << qMakePair(day(2019, 12, 31), day(2020, 1, 1))
                   << qMakePair(day(2019, 1, 2), day(2021, 11, 30)) << qMakePair(day(2018, 12, 1), day(2024, 1, 31));
            for (const auto &[from, to] : std::as_const(ranges)) {
                const std::string where = QStringLiteral("currency %1, %2 to %3")
                                              .arg(currency).arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate)).toStdString();
                for (const MDSalesFigures::Product &product : products) {
                    const std::string what = where + (product ? ", product " + std::to_string(*product) : ", all");
                    expectSameLists(summaries.salesFromDate(from, to, product), rows.salesFromDate(from, to, product), what + " by day");
                    expectSame(summaries.totalSaleFromDate(from, to, product), rows.totalSaleFromDate(from, to, product), what + " total");
                    // saleForDate takes only the start of the range.
                    expectSame(summaries.saleForDate(from, product), rows.saleForDate(from, product), what + " one day");
                    expectSame(summaries.totalSale(product), rows.totalSale(product), what + " everything");
                    EXPECT_NEAR(summaries.revenueFromDate(from, to, product), rows.revenueFromDate(from, to, product), 0.005) << what;
                    EXPECT_EQ(summaries.minSaleDate(product), rows.minSaleDate(product)) << what;
                    EXPECT_EQ(summaries.maxSaleDate(product), rows.maxSaleDate(product)) << what;
                }
                expectSameCountries(summaries.salesByCountriesFromDate(from, to), rows.salesByCountriesFromDate(from, to), where + " countries");
                expectSameAmounts(summaries.revenueByCurrenciesFromDate(from, to), rows.revenueByCurrenciesFromDate(from, to), where + " currencies");
                // Each region name, the lower-case one included, must give the same revenue from
                // both sources.
                for (const char *region : {"EUROPE", "AMERICAS", "GB", "JP", "europe"})
                    EXPECT_NEAR(summaries.revenueForRegion(QString::fromLatin1(region), from, to),
                                rows.revenueForRegion(QString::fromLatin1(region), from, to), 0.005)
                        << where << " " << region;

                // moneySums returns several collections at once; the day list and the
                // currency-and-day list are compared in order, the country amounts by key.
                const auto moneyOf = [&](const MDSalesFigures &figures) { return figures.moneySums(from, to); };
                const MDSalesFigures::MoneySums a = moneyOf(summaries), b = moneyOf(rows);
                ASSERT_EQ(a.revenueByDay.size(), b.revenueByDay.size()) << where;
                for (int i = 0; i < a.revenueByDay.size(); ++i) {
                    EXPECT_EQ(a.revenueByDay.at(i).first, b.revenueByDay.at(i).first) << where;
                    EXPECT_NEAR(a.revenueByDay.at(i).second, b.revenueByDay.at(i).second, 0.005) << where;
                }
                expectSameAmounts(a.revenueByCountry, b.revenueByCountry, where + " money by country");
                ASSERT_EQ(a.proceedsByCurrencyAndDay.size(), b.proceedsByCurrencyAndDay.size()) << where;
                for (int i = 0; i < a.proceedsByCurrencyAndDay.size(); ++i) {
                    EXPECT_EQ(a.proceedsByCurrencyAndDay.at(i).day, b.proceedsByCurrencyAndDay.at(i).day) << where;
                    EXPECT_EQ(a.proceedsByCurrencyAndDay.at(i).currency, b.proceedsByCurrencyAndDay.at(i).currency) << where;
                    EXPECT_NEAR(a.proceedsByCurrencyAndDay.at(i).amount, b.proceedsByCurrencyAndDay.at(i).amount, 0.005) << where;
                }

                // What the dashboard reads: the day series and each day's products.
                expectSameLists(summaries.dailySeries(from, to), rows.dailySeries(from, to), where + " series");
                const QHash<QString, QHash<qint64, MDSale>> byDayA = summaries.productSalesByDay(from, to);
                const QHash<QString, QHash<qint64, MDSale>> byDayB = rows.productSalesByDay(from, to);
                // Only the number of days is compared here; the check then runs from the rows'
                // side, looking up each day and product of the rows in the summaries' hash.
                ASSERT_EQ(byDayA.keys().size(), byDayB.keys().size()) << where;
                for (auto d = byDayB.cbegin(); d != byDayB.cend(); ++d)
                    for (auto p = d->cbegin(); p != d->cend(); ++p)
                        expectSame(byDayA.value(d.key()).value(p.key()), *p, where + " " + d.key().toStdString());
                // What Compare reads: each product's days by their text, all products in one go.
                QList<qint64> ids;
                for (const Product &p : kProducts)
                    ids << p.id;
                // All product ids are asked for in one call; the day descriptions are compared on
                // the indexes both lists share.
                const QHash<qint64, QList<MDSale>> textA = summaries.salesByDayText(from, to, ids);
                const QHash<qint64, QList<MDSale>> textB = rows.salesByDayText(from, to, ids);
                ASSERT_EQ(textA.size(), textB.size()) << where;
                for (const qint64 id : std::as_const(ids)) {
                    const QList<MDSale> a = textA.value(id), b = textB.value(id);
                    expectSameLists(a, b, where + " compare " + std::to_string(id));
                    for (int i = 0; i < qMin(a.size(), b.size()); ++i)
                        EXPECT_EQ(a.at(i).description(), b.at(i).description()) << where;
                }
            }
        }
        // The status must still be ok after every read.
        EXPECT_TRUE(status.ok()) << status.reason().toStdString();
        // Restores currency 0 for the next seed and for later tests.
        Settings::setValue(QStringLiteral("Currency"), 0);
    }
}
