/*
 * Tests the exchange-rate chain that turns sales proceeds into six display currencies: unpacking
 * the bank's zipped rate file, parsing and looking up its rates, rounding a converted royalty to
 * the cent, and learning which currency each storefront pays proceeds in. The RevenueTest fixture
 * then runs the whole pass over the shared database, with the rate download served by a local
 * HttpServer whose URL reaches the code through MARDEL_RATES_URL. The server zips m_csv at request
 * time, so a test can change m_csv or swap the handler between passes. Tests put sales in with
 * importNovember or direct SQL before calling convertPendingRevenue, and read the outcome back
 * through revenue() and count().
 */
#include "apitestsupport.h"

#include "testhome.h"

#include "platform/httpclient.h"
#include "reports/mdexchangerates.h"
#include "reports/mdproceedscurrencies.h"
#include "reports/mdreportdownloader.h"
#include "reports/mdrevenueconverter.h"
#include "reports/mdzipreader.h"
#include "storage/database.h"
#include "storage/sqlstatement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Parses a CSV in the bank's layout into a fresh MDExchangeRates; a parse failure is recorded as a
// non-fatal failure carrying the parser's message, and the rates are still returned so the calling
// test goes on.
MDExchangeRates parsedRates(const QByteArray &csv)
{
    MDExchangeRates rates;
    QString error;
    EXPECT_TRUE(rates.parse(csv, &error)) << error.toStdString();
    return rates;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ZIP

TEST(ZipReader, ReadsTheBanksSingleEntryStoredOrDeflated)
{
    // Fifty copies of the rate file make one large entry, which the loop packs deflated and then
    // stored.
    const QByteArray csv = ApiTest::rateFile().repeated(50);
    for (bool deflated : {true, false}) {
        QByteArray out;
        QString error;
        // An empty name asks for the archive's single entry; the same archive is then asked for
        // that entry by name, which must succeed, and for a name it lacks, which must fail.
        ASSERT_TRUE(MDZipReader::extract(ApiTest::zip(QStringLiteral("eurofxref-hist.csv"), csv, deflated), QString(), &out, &error))
            << error.toStdString();
        EXPECT_EQ(out, csv);
        EXPECT_TRUE(MDZipReader::extract(ApiTest::zip(QStringLiteral("eurofxref-hist.csv"), csv, deflated),
                                         QStringLiteral("eurofxref-hist.csv"), &out, &error));
        EXPECT_FALSE(MDZipReader::extract(ApiTest::zip(QStringLiteral("eurofxref-hist.csv"), csv, deflated),
                                          QStringLiteral("other.csv"), &out, &error));
    }
}

TEST(ZipReader, RefusesDamagedArchivesWithoutReadingOutOfBounds)
{
    const QByteArray csv = ApiTest::rateFile();
    const QByteArray good = ApiTest::zip(QStringLiteral("eurofxref-hist.csv"), csv);
    // The central directory record and the end-of-directory record are found by their signatures,
    // so each patch below is placed relative to them rather than at a fixed offset.
    const qsizetype central = good.indexOf(QByteArray("PK\x01\x02", 4));
    const qsizetype end = good.indexOf(QByteArray("PK\x05\x06", 4));
    // Returns a copy of the good archive with bytes overwritten in place from offset at; the size
    // does not change, so each case damages one field and leaves the rest intact.
    const auto patched = [&](qsizetype at, QByteArray bytes) {
        QByteArray copy = good;
        copy.replace(at, bytes.size(), bytes);
        return copy;
    };
    // Each case is an input extract must refuse: nothing, text that is not a ZIP, a truncated
    // archive, a corrupted data byte, or one size, offset, length or method field pushed past what
    // the data holds.
    const struct
    {
        const char *what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a zip", QByteArray("Date,USD\n2024-11-15,1.05\n")},
        {"cut in the data", good.left(40) + good.mid(central)},
        {"cut before the directory", good.left(central)},
        {"a flipped data byte", patched(50, QByteArray(1, char(good[50] ^ 0x55)))},
        {"directory offset beyond the end", patched(end + 16, QByteArray("\xff\xff\xff\x7f", 4))},
        {"directory size beyond the end", patched(end + 12, QByteArray("\xff\xff\x00\x00", 4))},
        {"local header offset beyond the end", patched(central + 42, QByteArray("\x00\x00\x00\x70", 4))},
        {"packed size beyond the end", patched(central + 20, QByteArray("\x00\x00\x00\x10", 4))},
        {"unpacked size larger than the data", patched(central + 24, QByteArray("\x00\x10\x00\x00", 4))},
        {"an unknown method", patched(central + 10, QByteArray("\x0e\x00", 2))},
        {"name length beyond the end", patched(central + 28, QByteArray("\xff\xff", 2))},
    };
    for (const auto &c : cases) {
        QByteArray out;
        QString error;
        // Every refusal must come with an error text and leave out empty, so a caller never
        // receives part of an entry.
        EXPECT_FALSE(MDZipReader::extract(c.data, QString(), &out, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_TRUE(out.isEmpty()) << c.what;
    }
    // A size cap keeps a small archive from unpacking into a huge file.
    QByteArray out;
    QString error;
    // A megabyte of one repeated byte packs into a small archive; the last argument caps the
    // unpacked size at 1000 bytes, so extraction must fail.
    EXPECT_FALSE(MDZipReader::extract(ApiTest::zip(QStringLiteral("big.csv"), QByteArray(1 << 20, 'a')), QString(), &out,
                                      &error, 1000));
}

// ---------------------------------------------------------------------------------------------
// Rates

TEST(ExchangeRates, TheDayOrTheLastPublishedDayBeforeIt)
{
    // The EUR case below is found even though EUR is not in currencies(), which lists only the
    // file's columns.
    const MDExchangeRates rates = parsedRates(ApiTest::rateFile());
    EXPECT_EQ(rates.newestDay(), QDate(2024, 11, 20));
    EXPECT_EQ(rates.oldestDay(), QDate(1999, 1, 4));
    EXPECT_EQ(rates.currencies(), QStringList({"USD", "JPY", "GBP", "AUD", "CAD", "RUB"}));

    // For each case rate() either finds nothing or gives the rate together with the day it was
    // published, which is the asked day or the last published day before it. Rates come back as
    // whole millionths: EUR, the base, is 1000000 and USD's 1.0521 is 1052100. A day published
    // with N/A for RUB gives no rate instead of an older RUB rate.
    const struct
    {
        QString currency;
        QDate day;
        bool found;
        MDExchangeRates::Rate rate;
        QDate published;
    } cases[] = {
        {"USD", {2024, 11, 15}, true, 1052100, {2024, 11, 15}},
        {"USD", {2024, 11, 16}, true, 1052100, {2024, 11, 15}}, // Saturday: Friday's
        {"USD", {2024, 11, 17}, true, 1052100, {2024, 11, 15}}, // Sunday
        {"GBP", {2024, 11, 19}, true, 836600, {2024, 11, 18}},  // no rates that Tuesday: Monday's
        {"JPY", {2024, 11, 20}, true, 163470000, {2024, 11, 20}},
        {"EUR", {2024, 11, 19}, true, 1000000, {2024, 11, 18}},
        {"RUB", {2024, 11, 18}, false, 0, {}},                  // N/A
        {"RUB", {2000, 1, 3}, true, 25210000, {1999, 1, 4}},
        {"XYZ", {2024, 11, 18}, false, 0, {}},                  // not in the file
        {"USD", {1998, 12, 31}, false, 0, {}},                  // before the first day
    };
    for (const auto &c : cases) {
        MDExchangeRates::Rate rate = 0;
        QDate published;
        // The rate and published day are checked only when a rate is found; after a miss they are
        // left unchecked.
        EXPECT_EQ(rates.rate(c.currency, c.day, &rate, &published), c.found) << c.currency.toStdString() << " " << c.day.toString().toStdString();
        if (c.found) {
            EXPECT_EQ(rate, c.rate) << c.currency.toStdString();
            EXPECT_EQ(published, c.published) << c.currency.toStdString();
        }
    }

    // Days after the newest published one wait, but a weekend is settled by its Friday.
    MDExchangeRates friday = parsedRates("Date,USD,\n2024-11-15,1.0521,\n");
    // The one-row file ends on Friday the 15th: that day and the weekend after it are covered,
    // Monday the 18th is past the newest day.
    EXPECT_TRUE(friday.covers(QDate(2024, 11, 15)));
    EXPECT_TRUE(friday.covers(QDate(2024, 11, 16)));
    EXPECT_TRUE(friday.covers(QDate(2024, 11, 17)));
    EXPECT_FALSE(friday.covers(QDate(2024, 11, 18)));
}

TEST(ExchangeRates, AFileNotInTheBanksLayoutChangesNothing)
{
    MDExchangeRates rates = parsedRates(ApiTest::rateFile());
    // Empty input, an HTML page, day-first dates and a header without rows are each refused with
    // an error text.
    for (const QByteArray &bad : {QByteArray(), QByteArray("<html>maintenance</html>"),
                                  QByteArray("Date,USD\n15/11/2024,1.05\n"), QByteArray("Date,USD\n")}) {
        QString error;
        EXPECT_FALSE(rates.parse(bad, &error)) << bad.constData();
        EXPECT_FALSE(error.isEmpty());
    }
    // A failed parse keeps the earlier rates: the newest day is still the 20th.
    EXPECT_EQ(rates.newestDay(), QDate(2024, 11, 20));
}

TEST(RevenueConversion, RoundsOnceHalfAwayFromZeroToTheCent)
{
    // EUR rates chosen so that exact values land on half cents, where binary floating point
    // would round the wrong way (0.03 * 1.5 is 0.04499… as a double).
    const MDExchangeRates rates = parsedRates("Date,USD,JPY,GBP,AUD,CAD,\n2024-11-15,1.5,150,0.5,3,1.25,\n");
    const QDate day(2024, 11, 15);
    // Worked rounding: 0.03 EUR at 1.5 is exactly 0.045 USD and must become 0.05. Rounding once
    // matters for 0.07 USD: it is 0.04666… EUR, and times 150 exactly 7 yen and times 3 exactly
    // 0.14 AUD, where a EUR amount first rounded to 0.05 would give 8 yen and 0.15 AUD. Negative
    // royalties round away from zero to the same magnitudes, and 0.01 JPY is 0.0000666… EUR, zero
    // everywhere.
    const struct
    {
        double royalty;
        const char *currency;
        MDRevenueConverter::Conversion expected; // USD EUR GBP JPY AUD CAD
    } cases[] = {
        {0.03, "EUR", {0.05, 0.03, 0.02, 5, 0.09, 0.04}},     // 0.045, 0.015, 4.5, 0.0375
        {-0.03, "EUR", {-0.05, -0.03, -0.02, -5, -0.09, -0.04}},
        {0.07, "USD", {0.07, 0.05, 0.02, 7, 0.14, 0.06}},      // 0.0466…, 0.0233…, 0.0583…
        {1234.56, "GBP", {3703.68, 2469.12, 1234.56, 370368, 7407.36, 3086.40}},
        {0.01, "JPY", {0.00, 0.00, 0.00, 0, 0.00, 0.00}},
    };
    for (const auto &c : cases) {
        MDRevenueConverter::Conversion conversion{};
        ASSERT_TRUE(MDRevenueConverter::convertRoyalty(c.royalty, QString::fromLatin1(c.currency), day, rates, &conversion))
            << c.royalty;
        // Doubles are compared exactly, so each converted value must land on the same double as
        // the cent literal in the table.
        for (size_t i = 0; i < conversion.size(); ++i)
            EXPECT_EQ(conversion[i], c.expected[i]) << c.royalty << " " << c.currency << " into "
                                                    << MDRevenueConverter::displayCurrencies()[i];
    }
    MDRevenueConverter::Conversion conversion{};
    // RUB has no column in this file, so the conversion is refused.
    EXPECT_FALSE(MDRevenueConverter::convertRoyalty(1.0, QStringLiteral("RUB"), day, rates, &conversion));
}

TEST(ProceedsCurrencies, LearntFromTheNewerLayoutOnly)
{
    using ApiTest::Line28;
    MDProceedsCurrencies currencies;
    Line28 turkey;
    turkey.proceeds = QStringLiteral("4.24");
    turkey.day = QStringLiteral("11/19/2024");
    turkey.customerCurrency = QStringLiteral("TRY");
    turkey.country = QStringLiteral("TR");
    turkey.proceedsCurrency = QStringLiteral("USD");
    Line28 germany = turkey;
    germany.customerCurrency = germany.proceedsCurrency = QStringLiteral("EUR");
    germany.country = QStringLiteral("DE");
    // The report teaches something new, so learnFromReport returns true: Turkey's customers pay in
    // TRY but its proceeds come in USD.
    EXPECT_TRUE(currencies.learnFromReport(ApiTest::report28({turkey, germany})));
    EXPECT_EQ(currencies.currencyFor(QStringLiteral("TR"), QStringLiteral("TRY")), QStringLiteral("USD"));
    EXPECT_EQ(currencies.currencyFor(QStringLiteral("DE"), QStringLiteral("EUR")), QStringLiteral("EUR"));
    // A storefront never seen falls back to the customer's currency.
    EXPECT_EQ(currencies.currencyFor(QStringLiteral("BR"), QStringLiteral("BRL")), QStringLiteral("BRL"));
    // The same Turkish line again teaches nothing, so the result is false.
    EXPECT_FALSE(currencies.learnFromReport(ApiTest::report28({turkey})));

    // Kept across runs; a storefront that now pays in its own currency forgets the old one.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("proceeds.tsv"));
    // Saved to a temporary file and loaded into a second instance, the learnt Turkish currency
    // survives.
    ASSERT_TRUE(currencies.save(path));
    MDProceedsCurrencies loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.currencyFor(QStringLiteral("TR"), QStringLiteral("TRY")), QStringLiteral("USD"));
    turkey.proceedsCurrency = QStringLiteral("TRY");
    // A newer report where Turkey's proceeds are in TRY replaces the USD learnt before.
    EXPECT_TRUE(loaded.learnFromReport(ApiTest::report28({turkey})));
    EXPECT_EQ(loaded.currencyFor(QStringLiteral("TR"), QStringLiteral("TRY")), QStringLiteral("TRY"));
}

// ---------------------------------------------------------------------------------------------
// The pass over the database, with a fake rate server

class RevenueTest : public ::testing::Test
{
protected:
    // Any open database is closed before TestHome::reset, so the shared database is opened afresh
    // in the new home.
    void SetUp() override
    {
        Database::close();
        TestHome::reset();
        m_db = Database::sharedDatabase();
        ASSERT_NE(m_db, nullptr);
        ASSERT_TRUE(m_rates.isRunning());
        m_rates.on(QStringLiteral("GET"), QStringLiteral("/stats/eurofxref/eurofxref-hist.zip"),
                   [this](const httplib::Request &, httplib::Response &res) {
                       // The reply zips m_csv when the request arrives, so a test may set m_csv
                       // after SetUp and before a pass.
                       res.status = 200;
                       res.set_content(ApiTest::zip(QStringLiteral("eurofxref-hist.csv"), m_csv).toStdString(),
                                       "application/zip");
                   });
        qputenv("MARDEL_RATES_URL", m_rates.url(QStringLiteral("/stats/eurofxref/eurofxref-hist.zip")).toUtf8());
    }
    void TearDown() override
    {
        // After the test the rate URL points at a fixed local port instead of this fixture's
        // server, which is destroyed with the fixture.
        qputenv("MARDEL_RATES_URL", "http://127.0.0.1:9");
        Database::close();
    }

    // A November 2024 weekend and the Tuesday after it, in the newer 28-column layout:
    // Saturday 16th 3 × 0.84 USD and 2 × 0.70 GBP; Tuesday 19th (a day without rates)
    // 1 × 4.24 USD paid for in Turkish lira, 4 × 1.42 EUR and 1 × 50.00 RUB (no rate).
    void importNovember()
    {
        using ApiTest::Line28;
        // Builds a Line28 with only the fields these tests need set.
        const auto line = [](const char *apple, const char *units, const char *proceeds, const char *day,
                             const char *customer, const char *country, const char *currency) {
            Line28 l;
            l.appleId = QLatin1String(apple);
            l.units = QLatin1String(units);
            l.proceeds = QLatin1String(proceeds);
            l.day = QLatin1String(day);
            l.customerCurrency = QLatin1String(customer);
            l.country = QLatin1String(country);
            l.proceedsCurrency = QLatin1String(currency);
            return l;
        };
        const QByteArray saturday = ApiTest::report28({line("1400100", "3", "0.84", "11/16/2024", "USD", "US", "USD"),
                                                       line("1400100", "2", "0.70", "11/16/2024", "GBP", "GB", "GBP")});
        const QByteArray tuesday = ApiTest::report28({line("1400100", "1", "4.24", "11/19/2024", "TRY", "TR", "USD"),
                                                      line("1400200", "4", "1.42", "11/19/2024", "EUR", "DE", "EUR"),
                                                      line("1400200", "1", "50.00", "11/19/2024", "RUB", "RU", "RUB")});
        const auto downloader = MDReportDownloader::initWithDatabase(m_db);
        MDProceedsCurrencies proceeds;
        proceeds.load();
        for (const QByteArray &report : {saturday, tuesday}) {
            // The report's hash goes into the file name, so the Saturday and Tuesday reports land
            // in different files in m_files.
            const QString path = m_files.filePath(QStringLiteral("S_D_%1.txt").arg(qHash(report)));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(report);
            file.close();
            // Each file is imported under vendor 80012345 and must report Imported.
            ASSERT_EQ(downloader->importFile(path, QStringLiteral("80012345")).status, MDImportResult::Imported);
            // The storefront currencies are learnt from the same file, on top of any saved
            // earlier, and saved once both files are read.
            proceeds.learnFromFile(path);
        }
        proceeds.save();
    }

    // Revenue in cents (yen for JPY) of each display currency: what the views total.
    std::array<qint64, 6> revenue() const
    {
        // Totals units times the per-unit royalty in each of the six columns in one query.
        SqlStatement sum(m_db,
                         "SELECT SUM(units * royalty_in_usd), SUM(units * royalty_in_eur), SUM(units * royalty_in_gbp), "
                         "SUM(units * royalty_in_jpy), SUM(units * royalty_in_aud), SUM(units * royalty_in_cad) FROM sales");
        std::array<qint64, 6> cents{};
        if (sum.next())
            for (int i = 0; i < 6; ++i)
                cents[size_t(i)] = std::llround(sum.columnDouble(i) * (i == 3 ? 1 : 100));
        return cents;
    }
    qint64 count(const char *where) const
    {
        SqlStatement statement(m_db, QStringLiteral("SELECT COUNT(*) FROM sales WHERE %1").arg(QLatin1String(where)));
        // -1 marks a query that returned no row, so it never equals a real count.
        return statement.next() ? statement.columnInt64(0) : -1;
    }

    // Taken from Database::sharedDatabase in SetUp and closed through Database::close in TearDown.
    sqlite3 *m_db = nullptr;
    HttpServer m_rates;
    // Every test starts with the full rate file; some replace it before a pass.
    QByteArray m_csv = ApiTest::rateFile();
    QTemporaryDir m_files;
};

TEST_F(RevenueTest, TodaysProceedsGetTheirRevenueInAllSixCurrenciesToTheCent)
{
    importNovember();
    // No price tier knows these proceeds.
    ASSERT_EQ(count("royalty_in_usd = 0 AND royalty_in_eur = 0 AND royalty_in_jpy = 0"), 5);

    HttpClient http;
    // The pass downloads rates through the given HttpClient when its cached rates do not cover
    // every pending day.
    const MDRevenueConversion result = MDRevenueConverter(m_db).convertPendingRevenue(&http);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(result.fetched);
    // Four lines are converted; none waits, since the file runs to the 20th, past Tuesday; the RUB
    // line has no rate at all.
    EXPECT_EQ(result.convertedLines, 4);
    EXPECT_EQ(result.waitingLines, 0);
    EXPECT_EQ(result.unconvertedLines, 1);
    EXPECT_EQ(result.missingCurrencies, QStringList{QStringLiteral("RUB")});
    EXPECT_EQ(result.notificationText(), QStringLiteral("Revenue of 1 line unknown: no exchange rate for RUB"));
    // A successful download leaves the rate file in the cache.
    EXPECT_TRUE(QFile::exists(MDExchangeRates::cachePath()));

    // By hand, per unit rounded to the cent (whole yen), times units:
    //   Sat, Friday's rates  3 × 0.84 USD: USD 0.84 EUR 0.80 GBP 0.67 JPY 130 AUD 1.30 CAD 1.18
    //                        2 × 0.70 GBP: USD 0.88 EUR 0.84 GBP 0.70 JPY 137 AUD 1.37 CAD 1.24
    //   Tue, Monday's rates  1 × 4.24 USD: USD 4.24 EUR 4.01 GBP 3.35 JPY 655 AUD 6.51 CAD 5.96
    //                        4 × 1.42 EUR: USD 1.50 EUR 1.42 GBP 1.19 JPY 232 AUD 2.31 CAD 2.11
    const std::array<qint64, 6> expected{1452, 1377, 1152, 2247, 2239, 2042};
    // USD: 3 × 0.84 + 2 × 0.88 + 4.24 + 4 × 1.50 = 14.52, so 1452; JPY: 3 × 130 + 2 × 137 + 655 +
    // 4 × 232 = 2247 yen.
    EXPECT_EQ(revenue(), expected);
    SqlStatement turkey(m_db, "SELECT royalty_in_usd, royalty_in_eur FROM sales WHERE country_code = 'TR'");
    ASSERT_TRUE(turkey.next());
    // USD proceeds into USD give exactly 4.24, whatever the customer paid in.
    EXPECT_EQ(turkey.columnDouble(0), 4.24) << "converted from the currency of proceeds, not the lira";
    EXPECT_EQ(turkey.columnDouble(1), 4.01);
    // The rouble line keeps no revenue instead of a made-up one, and the next pass says so again.
    EXPECT_EQ(count("country_code = 'RU' AND royalty_in_usd = 0 AND royalty_in_cad = 0"), 1);
    // The second pass finds nothing new to convert and reports the RUB line again.
    const MDRevenueConversion again = MDRevenueConverter(m_db).convertPendingRevenue(&http);
    EXPECT_FALSE(again.fetched) << "cached rates settle every day; no new download";
    EXPECT_EQ(again.convertedLines, 0);
    EXPECT_EQ(again.unconvertedLines, 1);
    EXPECT_EQ(revenue(), expected);
}

TEST_F(RevenueTest, LinesImportedBeforeTheirRatesAreConvertedWhenTheyArrive)
{
    // The cache ends on Friday: Saturday is settled by it, Tuesday must wait.
    m_csv = "Date,USD,JPY,GBP,AUD,CAD,\n2024-11-15,1.0521,163.14,0.83450,1.6290,1.4829,\n";
    // Only the Friday row will be served by the first download.
    importNovember();
    HttpClient http;
    MDRevenueConversion result = MDRevenueConverter(m_db).convertPendingRevenue(&http);
    // Saturday's two lines are settled by Friday's rates; Tuesday's three, RUB among them, wait
    // for later rates.
    EXPECT_EQ(result.convertedLines, 2);
    EXPECT_EQ(result.waitingLines, 3);
    EXPECT_EQ(result.unconvertedLines, 0) << "waiting lines are not reported as without a rate";
    EXPECT_EQ(count("royalty_in_usd <> 0"), 2);

    // The rate server is down: nothing changes, the failure is told.
    m_rates.on(QStringLiteral("GET"), QStringLiteral(".*"),
               [](const httplib::Request &, httplib::Response &res) { res.status = 503; });
    // With the server answering 503 the error text carries the status and the waiting lines stay
    // unconverted.
    result = MDRevenueConverter(m_db).convertPendingRevenue(&http);
    EXPECT_TRUE(result.error.contains(QStringLiteral("503"))) << result.error.toStdString();
    EXPECT_EQ(result.waitingLines, 3);
    EXPECT_EQ(count("royalty_in_usd <> 0"), 2);
    MDExchangeRates cached;
    // load() reads the cache from its default path; the Friday-only file is still there.
    ASSERT_TRUE(cached.load());
    EXPECT_EQ(cached.newestDay(), QDate(2024, 11, 15)) << "a failed download keeps the cache";

    // Published at last: the next pass converts the rest with Monday's rates.
    m_csv = ApiTest::rateFile();
    m_rates.on(QStringLiteral("GET"), QStringLiteral(".*"), [this](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_content(ApiTest::zip(QStringLiteral("eurofxref-hist.csv"), m_csv).toStdString(), "application/zip");
    });
    // The full file now downloads: Tuesday's two convertible lines are done and the RUB line is
    // left without a rate.
    result = MDRevenueConverter(m_db).convertPendingRevenue(&http);
    EXPECT_TRUE(result.fetched);
    EXPECT_EQ(result.convertedLines, 2);
    EXPECT_EQ(result.unconvertedLines, 1);
    // The totals equal those of the test where all rates were there from the start.
    EXPECT_EQ(revenue(), (std::array<qint64, 6>{1452, 1377, 1152, 2247, 2239, 2042}));
}

TEST_F(RevenueTest, TieredLinesAndLinesWithoutProceedsAreLeftAlone)
{
    // A line the tiers converted, a free line, and a line someone's merge left with NULLs.
    ASSERT_TRUE(sqlExec(m_db,
                        "INSERT INTO sales (apple_id, units, currency_code, country_code, royalty, date, royalty_in_usd, "
                        "royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) VALUES "
                        "('1', 2, 'USD', 'US', 0.70, '2024-11-18', 0.70, 0.55, 0.45, 85, 0.99, 0.95),"
                        "('2', 9, 'USD', 'US', 0, '2024-11-18', 0, 0, 0, 0, 0, 0),"
                        "('3', 1, 'USD', 'US', 2.00, '2024-11-18', NULL, NULL, NULL, NULL, NULL, NULL)"));
    HttpClient http;
    const MDRevenueConversion result = MDRevenueConverter(m_db).convertPendingRevenue(&http);
    // Only the third line counts: the first already holds tier values and the second has no
    // royalty to convert.
    EXPECT_EQ(result.convertedLines, 1);
    EXPECT_EQ(count("apple_id = '1' AND royalty_in_eur = 0.55"), 1);
    EXPECT_EQ(count("apple_id = '2' AND royalty_in_eur = 0"), 1);
    // 2.00 / 1.0585 is 1.8895…, which rounds to 1.89.
    EXPECT_EQ(count("apple_id = '3' AND royalty_in_eur = 1.89"), 1); // 2.00 / 1.0585
}
