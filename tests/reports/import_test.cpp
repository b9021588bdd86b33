/*
 * Tests the report import through the ReportTest fixture. Each case writes a layout A or B report
 * with ReportWriter, imports it through the downloader, and compares the returned ImportResult or
 * the sales and applications tables with values worked out by hand. The cases cover field
 * placement and dates, date and number parsing, product types, replacement of a product's rows
 * over the report's period, the account rule and tier-version conversion. They also cover skipped
 * lines, refused files, one transaction per file, and batches through importFiles with their stop
 * callback.
 */
#include "reportfixture.h"

#include "data/mddatalayer.h"
#include "reports/mdreportformat.h"
#include "reports/mdtiertable.h"
#include "storage/mddate.h"

#include <cmath>

#include <sys/stat.h>

namespace {

using Result = MDReportDownloader::ImportResult;

// ---------------------------------------------------------------------------------------------
// Layouts and dates

struct LayoutCase
{
    // Becomes the suffix of the instantiated test's name, so it holds only letters, digits and
    // underscores.
    const char *label;
    char layout;
    // begin and end are the raw text written into the report, in slash or eight-digit form.
    const char *begin;
    const char *end;
};

class LayoutTest : public ReportTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Every field lands in its column, with the begin day as the date of every row, whatever the
// machine's time zone (the suite also runs far east and west of UTC).
TEST_P(LayoutTest, EveryFieldIsStoredAndTheDayIsTheBeginDay)
{
    const LayoutCase c = GetParam();
    ReportLine paid;
    paid.begin = QString::fromLatin1(c.begin);
    paid.end = QString::fromLatin1(c.end);
    paid.units = QStringLiteral("3");
    // iap copies paid's dates and units, then changes every other identifying field, so two
    // columns swapped on import would show as a mismatch in one of the rows.
    ReportLine iap = paid;
    iap.vendorId = QStringLiteral("SKU-GEMS");
    iap.name = QStringLiteral("Gems — 100 ✦");
    iap.typeCode = QStringLiteral("IA1");
    iap.appleId = QStringLiteral("400200");
    iap.currency = QStringLiteral("EUR");
    iap.country = QStringLiteral("DE");
    iap.royalty = QStringLiteral("0.48");
    iap.price = QStringLiteral("0.79");

    const Result r = import(writeReport(QStringLiteral("r.txt"), c.layout, {paid, iap}));
    ASSERT_EQ(r.status, Result::Imported) << r.error.toStdString();
    EXPECT_EQ(r.layout, MDReportFormat::LayoutName(c.layout));
    EXPECT_EQ(r.linesImported, 2);
    EXPECT_EQ(r.linesSkipped, 0);
    // All three layouts must give the same day, so 20121205 and 12/05/2012 parse alike.
    EXPECT_EQ(r.beginDate, QDate(2012, 12, 5));

    const QStringList rows = dump(QStringLiteral("sales"));
    ASSERT_EQ(rows.size(), 2);
    // Version 4 (from 2012-11-01): USD 0.70 and EUR 0.48 are the first tier.
    EXPECT_EQ(rows[0], QStringLiteral("Dev Ltd|Puzzle|SKU-1|400100|1|3|USD|US|0.99|0.7|2012-12-05|0.7|0.48|0.42|60.0|0.63|0.7"));
    EXPECT_EQ(rows[1], QStringLiteral("Dev Ltd|Gems — 100 ✦|SKU-GEMS|400200|IA1|3|EUR|DE|0.79|0.48|2012-12-05|0.7|0.48|0.42|60.0|0.63|0.7"));
    // The account column stays empty here because the import names no account.
    EXPECT_EQ(dump(QStringLiteral("applications")),
              QStringList({QStringLiteral("400100|Puzzle|iphone|"), QStringLiteral("400200|Gems — 100 ✦|in-app|")}));
}

// The lambda gives instance names such as
// Layouts/LayoutTest.EveryFieldIsStoredAndTheDayIsTheBeginDay/A_slashes.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(LayoutCase{"A_slashes", 'A', "12/05/2012", "12/05/2012"},
                      LayoutCase{"A_eight_digits", 'A', "20121205", "20121205"},
                      LayoutCase{"B", 'B', "12/05/2012", "12/05/2012"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(ReportFormatTest, DatesAreReadAsCalendarDays)
{
    struct Case { const char *text; bool eightDigits; QDate expected; };
    // The second argument admits the yyyyMMdd form; the slash form is read either way. Two-digit
    // years, trailing text, month 13 and 30 February all give an invalid QDate.
    const Case cases[] = {
        {"12/05/2012", false, QDate(2012, 12, 5)},
        {"02/29/2012", false, QDate(2012, 2, 29)},
        {"2/9/2012", false, QDate(2012, 2, 9)},        // a date formatter reads one digit too
        {"20121205", true, QDate(2012, 12, 5)},
        {"20121205", false, QDate()},                  // eight digits only in layout A
        {"12/05/2012", true, QDate(2012, 12, 5)},
        {"02/30/2012", false, QDate()},
        {"13/05/2012", false, QDate()},
        {"2012-12-05", true, QDate()},
        {"12/05/12", false, QDate()},
        {"12/05/2012x", false, QDate()},
        {"20121305", true, QDate()},
        {"2012120", true, QDate()},
        {"", true, QDate()},
        {"USD", true, QDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MDReportFormat::parseDate(c.text, c.eightDigits), c.expected) << c.text;
}

TEST(ReportFormatTest, NumbersAreTheFieldsLeadingNumber)
{
    struct IntCase { const char *text; int expected; };
    // leadingInt skips leading spaces, takes a sign and digits, and stops at the first other
    // character, so 2.9 gives 2. No digits gives 0, and values past int saturate at its limits:
    // 99999999999 gives 2147483647.
    for (const IntCase &c : {IntCase{"12", 12}, IntCase{"-3", -3}, IntCase{" 7 units", 7}, IntCase{"+4", 4},
                             IntCase{"2.9", 2}, IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"-", 0},
                             IntCase{"99999999999", 2147483647}, IntCase{"-99999999999", -2147483647 - 1}})
        EXPECT_EQ(MDReportFormat::leadingInt(c.text), c.expected) << c.text;

    struct RealCase { const char *text; double expected; };
    // leadingDouble reads only a decimal number: 1,5 stops at the comma and gives 1.0. inf, nan
    // and hex give 0, underflow gives 0, and overflow gives plus or minus HUGE_VAL.
    for (const RealCase &c : {RealCase{"0.70", 0.70}, RealCase{"-0.7", -0.7}, RealCase{".5", 0.5},
                              RealCase{"4.41 CNY", 4.41}, RealCase{"1,5", 1.0}, RealCase{"1e2", 100.0},
                              RealCase{"inf", 0.0}, RealCase{"nan", 0.0}, RealCase{"0x10", 0.0},
                              RealCase{"free", 0.0}, RealCase{"", 0.0}, RealCase{"-0.00", 0.0},
                              RealCase{"1e-400", 0.0}, RealCase{"1e400", HUGE_VAL}, RealCase{"-1e400", -HUGE_VAL}})
        EXPECT_EQ(MDReportFormat::leadingDouble(c.text), c.expected) << c.text;
    // EXPECT_EQ treats -0.0 as equal to 0.0, so the sign bit is checked separately to make sure
    // the result is a positive zero.
    EXPECT_FALSE(std::signbit(MDReportFormat::leadingDouble("-0.00")));
}

// ---------------------------------------------------------------------------------------------
// Product types

TEST_F(ReportTest, TypeCodesGiveTheProductType)
{
    struct Case { const char *code; const char *type; };
    // Digit codes are iphone, a T suffix is ipad, an F suffix is universal, and an F prefix is
    // mac. IA or FI prefixes are in-app, except IA9, which is subscription. Unknown codes such as
    // 1E or lower-case ia1 still register the product, with an empty type.
    const Case cases[] = {
        {"1", "iphone"}, {"7", "iphone"}, {"1T", "ipad"}, {"7T", "ipad"}, {"1F", "universal"},
        {"7F", "universal"}, {"F1", "mac"}, {"F7", "mac"}, {"IA1", "in-app"}, {"IAY", "in-app"},
        {"FI1", "in-app"}, {"IA9", "subscription"}, {"1E", ""}, {"ia1", ""},
        {"", "<none>"}, // no type code at all: the line is skipped and registers no product
    };
    std::vector<ReportLine> lines;
    // Each line gets its own product id counting up from 500001, and the check loop recounts the
    // same way to find each code's product.
    int id = 500000;
    for (const Case &c : cases) {
        ReportLine l;
        l.typeCode = QString::fromLatin1(c.code);
        l.appleId = QString::number(++id);
        lines.push_back(l);
    }
    ASSERT_EQ(import(writeReport(QStringLiteral("types.txt"), 'B', lines)).status, Result::Imported);
    id = 500000;
    for (const Case &c : cases) {
        EXPECT_EQ(text(QStringLiteral("SELECT type FROM applications WHERE id = %1").arg(++id)),
                  QString::fromLatin1(c.type))
            << c.code;
    }
}

// ---------------------------------------------------------------------------------------------
// Replacement of the period

TEST_F(ReportTest, ImportingTwiceLeavesWhatImportingOnceLeaves)
{
    // All three lines belong to the default product on the same day. Importing twice can only
    // leave the same rows if the second import first deletes what the first inserted for that
    // period.
    ReportLine a, b, refund;
    b.country = QStringLiteral("GB");
    b.currency = QStringLiteral("GBP");
    b.royalty = QStringLiteral("0.42");
    refund.units = QStringLiteral("-1");
    const QString path = writeReport(QStringLiteral("r.txt"), 'A', {a, b, refund});
    ASSERT_EQ(import(path).status, Result::Imported);
    const QStringList sales = dump(QStringLiteral("sales"));
    const QStringList products = dump(QStringLiteral("applications"));
    ASSERT_EQ(import(path).status, Result::Imported);
    EXPECT_EQ(dump(QStringLiteral("sales")), sales);
    EXPECT_EQ(dump(QStringLiteral("applications")), products);
}

// Only the file's products lose rows, and only from begin to end inclusive.
TEST_F(ReportTest, ReplacesTheFilesProductsOverItsPeriodOnly)
{
    // Seeded rows carry 9 units so they can be told apart from the imported line's default single
    // unit.
    const auto seed = [this](const char *appleId, const char *date) {
        exec(QStringLiteral("INSERT INTO sales (apple_id, units, date) VALUES ('%1', 9, '%2')")
                 .arg(QLatin1String(appleId), QLatin1String(date)));
    };
    seed("400100", "2012-12-02"); // before the period
    seed("400100", "2012-12-03"); // first day
    seed("400100", "2012-12-06"); // inside
    seed("400100", "2012-12-09"); // last day
    seed("400100", "2012-12-10"); // after
    seed("400999", "2012-12-06"); // another product

    ReportLine week;
    week.begin = QStringLiteral("12/03/2012");
    week.end = QStringLiteral("12/09/2012");
    // The period runs from 12/03 to 12/09 inclusive. So 400100's rows on the 3rd, 6th and 9th are
    // deleted, those on the 2nd and 10th stay, and 400999, which is not in the file, keeps its
    // row.
    ASSERT_EQ(import(writeReport(QStringLiteral("w.txt"), 'B', {week})).status, Result::Imported);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE units = 9 AND apple_id = '400100'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE units = 9 AND date IN ('2012-12-02', '2012-12-10')")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE apple_id = '400999'")), 1);
    // The week's one imported row is dated on its begin day, 2012-12-03.
    EXPECT_EQ(text(QStringLiteral("SELECT date FROM sales WHERE units = 1")), QStringLiteral("2012-12-03"));
}

// ---------------------------------------------------------------------------------------------
// Accounts

TEST_F(ReportTest, AccountRuleOfManualAndDownloadedImports)
{
    // One product already has an account and one has NULL; the report also brings 400200, which
    // does not exist yet.
    exec(QStringLiteral("INSERT INTO applications (id, name, type, account) VALUES "
                        "(400100, 'Old name', 'iphone', 'seller@example.com'), "
                        "(400300, 'No account', 'iphone', NULL)"));
    ReportLine known, unknown, nullAccount;
    unknown.appleId = QStringLiteral("400200");
    nullAccount.appleId = QStringLiteral("400300");
    const QString path = writeReport(QStringLiteral("r.txt"), 'B', {known, unknown, nullAccount});

    // With an empty account, 400100 keeps its stored account while its name is overwritten from
    // the report. The new 400200 and the NULL 400300 both end with an empty account.
    ASSERT_EQ(import(path, QString("")).status, Result::Imported);
    EXPECT_EQ(dump(QStringLiteral("applications")),
              QStringList({QStringLiteral("400100|Puzzle|iphone|seller@example.com"),
                           QStringLiteral("400200|Puzzle|iphone|"),
                           QStringLiteral("400300|Puzzle|iphone|")}));

    // A download names the account, which wins.
    ASSERT_EQ(import(path, QStringLiteral("other@example.com")).status, Result::Imported);
    // All three products take the downloaded account, including 400100, which had another one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM applications WHERE account = 'other@example.com'")), 3);
}

// The last line of a product decides its name and type (each line rewrites the product).
TEST_F(ReportTest, LastLineOfAProductNamesIt)
{
    ReportLine app, update;
    update.name = QStringLiteral("Puzzle HD");
    update.typeCode = QStringLiteral("7T");
    // Both lines use the default product 400100, so the second line's 7T decides the type, ipad.
    ASSERT_EQ(import(writeReport(QStringLiteral("r.txt"), 'B', {app, update})).status, Result::Imported);
    EXPECT_EQ(dump(QStringLiteral("applications")), QStringList({QStringLiteral("400100|Puzzle HD|ipad|")}));
}

// ---------------------------------------------------------------------------------------------
// Tier versions

struct VersionCase
{
    const char *begin;
    int version;
};

class TierVersionTest : public ReportTest, public ::testing::WithParamInterface<VersionCase>
{
};

// Three lines tell the versions apart: USD 0.70 is worth £0.36 before 2011-07-20 and £0.42
// after; DKK has tiers of its own from version 3, RUB from version 4.
TEST_P(TierVersionTest, TheBeginDayChoosesTheTierVersion)
{
    const VersionCase c = GetParam();
    ReportLine usd, dkk, rub;
    // All three lines share the begin day. They sit in rowid order usd, dkk, rub, which the reads
    // below rely on.
    for (ReportLine *l : {&usd, &dkk, &rub})
        l->begin = l->end = QString::fromLatin1(c.begin);
    dkk.currency = QStringLiteral("DKK");
    dkk.royalty = QStringLiteral("4.03");
    dkk.appleId = QStringLiteral("400200");
    rub.currency = QStringLiteral("RUB");
    rub.royalty = QStringLiteral("21.70");
    rub.appleId = QStringLiteral("400300");
    ASSERT_EQ(import(writeReport(QStringLiteral("v.txt"), 'A', {usd, dkk, rub})).status, Result::Imported);
    // Version 2 starts on 2011-07-20, version 3 on 2012-03-01 and version 4 on 2012-11-01.
    EXPECT_EQ(MDReportFormat::tierVersionForDay(MDReportFormat::parseDate(c.begin, false)), c.version);

    SqlStatement rows(m_db, "SELECT royalty_in_gbp, royalty_in_usd FROM sales ORDER BY rowid");
    ASSERT_TRUE(rows.next());
    EXPECT_DOUBLE_EQ(rows.columnDouble(0), c.version == 1 ? 0.36 : 0.42);
    ASSERT_TRUE(rows.next());
    // A USD conversion of 0.0 means no tier row matched the currency in that version.
    EXPECT_DOUBLE_EQ(rows.columnDouble(1), c.version >= 3 ? 0.70 : 0.0);
    ASSERT_TRUE(rows.next());
    EXPECT_DOUBLE_EQ(rows.columnDouble(1), c.version >= 4 ? 0.70 : 0.0);

    // The single conversion answers the same for that day, given as a local date and time.
    const QDate day = MDReportFormat::parseDate(c.begin, false);
    // The 23:00 local time puts the moment on another UTC day in zones west of UTC. A conversion
    // that read the day in UTC would pick the wrong version at a boundary.
    const QVariantMap single = m_downloader->tiersFroCurrency(QStringLiteral("USD"), 0.70,
                                                              MDDate::localMidnight(day.year(), day.month(), day.day()).addSecs(23 * 3600));
    EXPECT_DOUBLE_EQ(single.value(QStringLiteral("royalty_in_gbp")).toDouble(), c.version == 1 ? 0.36 : 0.42);
    // Six entries, one per royalty_in_ column of the tiers table.
    EXPECT_EQ(single.size(), 6);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, TierVersionTest,
                         ::testing::Values(VersionCase{"07/19/2011", 1}, VersionCase{"07/20/2011", 2},
                                           VersionCase{"02/29/2012", 2}, VersionCase{"03/01/2012", 3},
                                           VersionCase{"10/31/2012", 3}, VersionCase{"11/01/2012", 4}));

// The in-memory look-ups give, for every key of every version, what the statement gives.
TEST_F(ReportTest, TierLookUpsFromMemoryEqualTheStatement)
{
    for (int version = 1; version <= 4; ++version) {
        MDTierTable table(m_db, version);
        // Lists every currency and royalty pair that can be reached through the
        // currencies-to-tiers mapping of this version, so each key the in-memory table holds is
        // compared with lookUp.
        SqlStatement keys(m_db, "SELECT DISTINCT c.currency_code, t.royalty FROM tiers t, currencies c "
                                "WHERE c.tier_currency_code = t.currency_code AND c.version = ?1 AND t.version = ?1");
        keys.bind(1, version);
        int checked = 0;
        while (keys.next()) {
            const QByteArray currency = keys.columnText(0).toUtf8();
            const double royalty = keys.columnDouble(1);
            // The string_view points into currency, which stays alive until the end of the loop
            // body.
            ASSERT_EQ(table.conversion(std::string_view(currency.constData(), size_t(currency.size())), royalty),
                      MDTierTable::lookUp(m_db, QString::fromUtf8(currency), royalty, version))
                << version << " " << currency.constData() << " " << royalty;
            ++checked;
        }
        // Keeps the test from passing with an empty loop if the version's tier rows were missing.
        EXPECT_GT(checked, 80) << version;
        // A royalty that is not a tier value, or an unknown currency, gives a default Conversion.
        EXPECT_EQ(table.conversion("USD", 0.71), MDTierTable::Conversion{});
        EXPECT_EQ(table.conversion("XXX", 0.70), MDTierTable::Conversion{});
    }
}

// A currency mapped to two tier currencies whose rows disagree: the statement's first row wins,
// in the import as in the single conversion.
TEST_F(ReportTest, AmbiguousTierRowsAnswerAsTheStatement)
{
    // QQQ maps to two tier currencies in version 4, both with royalty 5.5 but converting to 1 and
    // 2. The import, dated 2012-12-05 in version 4, must pick the same one as the single
    // conversion.
    exec(QStringLiteral("INSERT INTO currencies VALUES ('QQQ', 'QQA', 4), ('QQQ', 'QQB', 4)"));
    exec(QStringLiteral("INSERT INTO tiers (tier, currency_code, price, royalty, royalty_in_usd, royalty_in_eur, "
                        "royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad, version) VALUES "
                        "('1', 'QQA', 1, 5.5, 1, 1, 1, 1, 1, 1, 4), ('1', 'QQB', 1, 5.5, 2, 2, 2, 2, 2, 2, 4)"));
    ReportLine l;
    l.currency = QStringLiteral("QQQ");
    l.royalty = QStringLiteral("5.5");
    ASSERT_EQ(import(writeReport(QStringLiteral("q.txt"), 'B', {l})).status, Result::Imported);
    const double expected = m_downloader->tiersFroCurrency(QStringLiteral("QQQ"), 5.5, QDate(2012, 12, 5))
                                .value(QStringLiteral("royalty_in_usd")).toDouble();
    EXPECT_TRUE(expected == 1.0 || expected == 2.0);
    // The stored value is compared as text with one decimal, so 1.0 is expected as 1.0.
    EXPECT_EQ(text(QStringLiteral("SELECT royalty_in_usd FROM sales")), QString::number(expected, 'f', 1));
}

// ---------------------------------------------------------------------------------------------
// Line structure

TEST_F(ReportTest, FinalLineFeedAndCarriageReturnsDoNotMakeData)
{
    ReportLine a, b;
    b.appleId = QStringLiteral("400200");
    // The third argument of file decides whether the text ends with a line feed. dos then turns
    // every line feed into a CR LF pair.
    const QString unix = ReportWriter::file('B', {a, b}, true);
    const QString noFinal = ReportWriter::file('B', {a, b}, false);
    QString dos = unix;
    dos.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    ASSERT_EQ(import(writeFile(QStringLiteral("unix.txt"), unix.toUtf8())).linesImported, 2);
    // Each later import covers the same day and products, so it replaces these rows and must leave
    // exactly the same table.
    const QStringList expected = dump(QStringLiteral("sales"));
    for (const QString &content : {noFinal, dos}) {
        const Result r = import(writeFile(QStringLiteral("other.txt"), content.toUtf8()));
        EXPECT_EQ(r.linesImported, 2);
        EXPECT_EQ(r.linesSkipped, 0);
        EXPECT_EQ(dump(QStringLiteral("sales")), expected);
    }
}

TEST_F(ReportTest, LinesWithTooFewColumnsAreSkippedAndTheRestImported)
{
    ReportLine first, cut, last;
    cut.appleId = QStringLiteral("400200");
    last.appleId = QStringLiteral("400300");
    QStringList text{ReportWriter::layoutAHeader(), ReportWriter::layoutA(first)};
    // 20 columns: the price column is missing.
    text << ReportWriter::layoutA(cut).split(QLatin1Char('\t')).mid(0, 20).join(QLatin1Char('\t'));
    text << QString();                      // an empty line inside the file
    text << QStringLiteral("Total\t3");     // a summary line
    text << ReportWriter::layoutA(last);
    const Result r = import(writeFile(QStringLiteral("short.txt"), (text.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()));
    ASSERT_EQ(r.status, Result::Imported);
    EXPECT_EQ(r.linesImported, 2);
    EXPECT_EQ(r.linesSkipped, 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM applications WHERE id = 400200")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM applications WHERE id IN (400100, 400300)")), 2);
}

// A line whose values the database does not take is skipped and counted with its reason, like a
// short line; the rest of the file is imported. Nothing is clamped into range.
TEST_F(ReportTest, LinesOutOfRangeAreSkippedWithTheirReason)
{
    // field points at the ReportLine member to spoil. A null skipped means the line must import;
    // otherwise it is the reason text expected.
    struct Case { const char *what; QString ReportLine::*field; const char *value; const char *skipped; };
    const Case cases[] = {
        {"units that do not fit 32 bits", &ReportLine::units, "2147483648", "units out of range"},
        {"units of twenty digits", &ReportLine::units, "99999999999999999999", "units out of range"},
        {"units past a billion", &ReportLine::units, "-1000000001", "units out of range"},
        {"a billion units", &ReportLine::units, "1000000000", nullptr},
        {"proceeds too large for a number", &ReportLine::royalty, "1e400", "proceeds out of range"},
        {"a price past a billion", &ReportLine::price, "-1000000000.5", "proceeds out of range"},
        {"proceeds of a billion", &ReportLine::royalty, "1000000000", nullptr},
        {"no type code", &ReportLine::typeCode, "", "not a product type"},
        {"a bundle's type code", &ReportLine::typeCode, "F1-B", nullptr},
        {"a lower-case currency", &ReportLine::currency, "usd", "not a currency code"},
        {"a country of three letters", &ReportLine::country, "USA", "not a country code"},
    };
    ReportLine good;
    // all collects the good line and every case line for the single-file check after the loop.
    std::vector<ReportLine> all{good};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportLine line;
        line.appleId = QStringLiteral("400200");
        line.*c.field = QString::fromLatin1(c.value);
        all.push_back(line);
        const Result r = import(writeReport(QStringLiteral("range.txt"), 'B', {good, line}));
        ASSERT_EQ(r.status, Result::Imported) << r.error.toStdString();
        EXPECT_EQ(r.linesImported, c.skipped ? 1 : 2);
        EXPECT_EQ(r.skippedText(), c.skipped ? QStringLiteral("1 line skipped: %1").arg(QLatin1String(c.skipped)) : QString());
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE apple_id = '400200'")), c.skipped ? 0 : 1);
        // Clears the rows so the next case's count for 400200 starts at zero.
        exec(QStringLiteral("DELETE FROM sales"));
    }
    // Every reason of one file, with a short line among them.
    QString text = ReportWriter::file('B', all);
    // A three-column line, adding a too-few-columns reason at the end of the file.
    text += QStringLiteral("APPLE\tUS\tSKU-1\n");
    const Result r = import(writeFile(QStringLiteral("all.txt"), text.toUtf8()));
    // Imported are the good line plus the three accepted cases: a billion units, proceeds of a
    // billion and the bundle code.
    EXPECT_EQ(r.linesImported, 4);
    // The eight refused cases plus the short line make 9. Reasons appear in a fixed order, not in
    // file order, since too few columns comes first although that line is last.
    EXPECT_EQ(r.skippedText(), QStringLiteral("9 lines skipped: too few columns (1), units out of range (3), proceeds out "
                                              "of range (2), not a product type (1), not a currency code (1), not a "
                                              "country code (1)"));
    // The sums over what was imported can be computed.
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(ABS(units)) FROM sales")), 1000000003);
}

// A report dated before the store's first reports or after tomorrow is refused whole, with its
// reason; its products' rows stay as they were.
TEST_F(ReportTest, ReportsDatedOutsideTheStoresDaysAreRefused)
{
    const QDate today = QDate::currentDate();
    const auto us = [](const QDate &d) { return d.toString(QStringLiteral("MM/dd/yyyy")); };
    // The period ending in 9999 covers this day, so a partial import would have replaced this row.
    exec(QStringLiteral("INSERT INTO sales (apple_id, type_id, units, date) VALUES ('400100', '1', 9, '2012-12-05')"));
    const QStringList sales = dump(QStringLiteral("sales"));
    struct Case { const char *what; QString begin; QString end; const char *refusal; };
    const Case cases[] = {
        {"the day after tomorrow", us(today.addDays(2)), us(today.addDays(2)), "after tomorrow"},
        {"year 9999", QStringLiteral("12/31/9999"), QStringLiteral("12/31/9999"), "dated 9999-12-31, after tomorrow"},
        {"a period ending in 9999", QStringLiteral("12/01/2012"), QStringLiteral("12/31/9999"), "after tomorrow"},
        {"June 2008", QStringLiteral("06/30/2008"), QStringLiteral("06/30/2008"), "before the store's first reports"},
        {"tomorrow", us(today.addDays(1)), us(today.addDays(1)), nullptr},
        {"July 2008", QStringLiteral("07/01/2008"), QStringLiteral("07/01/2008"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReportLine line;
        line.begin = c.begin;
        line.end = c.end;
        const Result r = import(writeReport(QStringLiteral("dated.txt"), 'A', {line}));
        if (!c.refusal) {
            EXPECT_EQ(r.status, Result::Imported) << r.error.toStdString();
            continue;
        }
        EXPECT_EQ(r.status, Result::DatesOutOfRange);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error.contains(QLatin1String(c.refusal))) << r.error.toStdString();
        EXPECT_EQ(dump(QStringLiteral("sales")), sales);
    }
}

// Files that cannot be read, hold no data, or whose first line's dates fit neither layout
// change nothing.
TEST_F(ReportTest, UnreadableFilesAndDatesChangeNothing)
{
    exec(QStringLiteral("INSERT INTO sales (apple_id, units, date) VALUES ('400100', 9, '2012-12-05')"));
    exec(QStringLiteral("INSERT INTO applications VALUES (400100, 'Kept', 'iphone', 'a@b.c')"));
    const QStringList sales = dump(QStringLiteral("sales"));
    const QStringList products = dump(QStringLiteral("applications"));

    struct Case { const char *label; QByteArray content; Result::Status status; };
    ReportLine iso, dayFirst, impossible, eightInB;
    iso.begin = iso.end = QStringLiteral("2012-12-05");
    dayFirst.begin = dayFirst.end = QStringLiteral("13/05/2012");
    impossible.begin = impossible.end = QStringLiteral("02/30/2012");
    eightInB.begin = eightInB.end = QStringLiteral("20121205");
    ReportLine goodBeginBadEnd;
    goodBeginBadEnd.end = QStringLiteral("never");
    // Dates are read from the first line after the header. So an empty first line is refused as
    // unreadable dates even though a good line follows.
    const std::vector<Case> cases = {
        {"iso", ReportWriter::file('A', {iso}).toUtf8(), Result::UnreadableDates},
        {"day first", ReportWriter::file('B', {dayFirst}).toUtf8(), Result::UnreadableDates},
        {"impossible day", ReportWriter::file('A', {impossible}).toUtf8(), Result::UnreadableDates},
        {"eight digits in B", ReportWriter::file('B', {eightInB}).toUtf8(), Result::UnreadableDates},
        {"bad end", ReportWriter::file('A', {goodBeginBadEnd}).toUtf8(), Result::UnreadableDates},
        {"first line empty", (ReportWriter::layoutBHeader() + QStringLiteral("\n\n") + ReportWriter::layoutB(ReportLine())).toUtf8(), Result::UnreadableDates},
        {"header only", (ReportWriter::layoutBHeader() + QStringLiteral("\n")).toUtf8(), Result::Empty},
        {"empty file", QByteArray(), Result::Empty},
        {"not UTF-8", ReportWriter::file('B', {ReportLine()}).toUtf8() + "\xff\xfe\n", Result::Unreadable},
        {"gzip cut short", gzipped(ReportWriter::file('B', {ReportLine()}).toUtf8()).chopped(8), Result::Unreadable},
        {"gzip of a binary file", gzipped(QByteArray("\xff\xfe\x00\x01", 4)), Result::Unreadable},
    };
    for (const Case &c : cases) {
        const Result r = import(writeFile(QStringLiteral("bad.txt"), c.content));
        EXPECT_EQ(r.status, c.status) << c.label;
        // Only an empty file counts as ok; every other case here is a failure.
        EXPECT_EQ(r.ok(), c.status == Result::Empty) << c.label;
        EXPECT_EQ(r.linesImported, 0) << c.label;
        EXPECT_EQ(dump(QStringLiteral("sales")), sales) << c.label;
        EXPECT_EQ(dump(QStringLiteral("applications")), products) << c.label;
    }
    // A missing file, a device that would be read for ever and a pipe that would block.
    const QString pipe = QDir(m_files.path()).filePath(QStringLiteral("pipe.txt"));
    // A named pipe blocks on open or read until a writer appears, and /dev/zero never ends. The
    // import must answer Unreadable for each instead of hanging or reading for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString &path : {QDir(m_files.path()).filePath(QStringLiteral("missing.txt")), QStringLiteral("/dev/zero"), pipe}) {
        const Result r = import(path);
        EXPECT_EQ(r.status, Result::Unreadable) << path.toStdString();
        EXPECT_FALSE(r.error.isEmpty()) << path.toStdString();
    }
    EXPECT_EQ(dump(QStringLiteral("sales")), sales);
}

// Reports saved from the store's website are gzip-compressed: they import as their text does.
TEST_F(ReportTest, ACompressedReportImportsAsItsText)
{
    ReportLine second;
    second.appleId = QStringLiteral("400200");
    second.units = QStringLiteral("4");
    const QByteArray text = ReportWriter::file('A', {ReportLine(), second}).toUtf8();
    // The same text saved plain and then gzipped with a .gz name. The tables are cleared in
    // between, so the compressed import has to rebuild them alone.
    const Result plain = import(writeFile(QStringLiteral("S_D_80000000_20121205.txt"), text));
    ASSERT_EQ(plain.status, Result::Imported) << plain.error.toStdString();
    const QStringList sales = dump(QStringLiteral("sales"));
    const QStringList products = dump(QStringLiteral("applications"));
    exec(QStringLiteral("DELETE FROM sales; DELETE FROM applications;"));

    const Result packed = import(writeFile(QStringLiteral("S_D_80000000_20121205.txt.gz"), gzipped(text)));
    ASSERT_EQ(packed.status, Result::Imported) << packed.error.toStdString();
    EXPECT_EQ(packed.linesImported, 2);
    EXPECT_EQ(dump(QStringLiteral("sales")), sales);
    EXPECT_EQ(dump(QStringLiteral("applications")), products);
}

// ---------------------------------------------------------------------------------------------
// One transaction per file

// A statement failing in the middle of a file (as a crash would stop it) leaves every replaced
// day and every product as it was.
TEST_F(ReportTest, AFailureInTheMiddleOfAFileLeavesTheOldRows)
{
    ReportLine before;
    ASSERT_EQ(import(writeReport(QStringLiteral("old.txt"), 'B', {before})).status, Result::Imported);
    exec(QStringLiteral("UPDATE applications SET account = 'seller@example.com'"));
    const QStringList sales = dump(QStringLiteral("sales"));
    const QStringList products = dump(QStringLiteral("applications"));

    // The temporary trigger aborts the insert of any line named Boom.
    exec(QStringLiteral("CREATE TEMP TRIGGER boom BEFORE INSERT ON sales WHEN NEW.application_name = 'Boom' "
                        "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END"));
    std::vector<ReportLine> lines(5);
    lines[0].units = QStringLiteral("40");
    lines[3].name = QStringLiteral("Boom");
    lines[4].appleId = QStringLiteral("400200");
    const Result r = import(writeReport(QStringLiteral("new.txt"), 'B', lines), QStringLiteral("other@example.com"));
    EXPECT_EQ(r.status, Result::DatabaseError);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QStringLiteral("disk on fire"))) << r.error.toStdString();
    EXPECT_EQ(dump(QStringLiteral("sales")), sales);
    EXPECT_EQ(dump(QStringLiteral("applications")), products);
    // Autocommit being on means the failed file left no transaction open.
    EXPECT_TRUE(sqlite3_get_autocommit(m_db)) << "the transaction is closed";

    exec(QStringLiteral("DROP TRIGGER boom"));
    // With the trigger gone, the same file imports all five lines.
    EXPECT_EQ(import(writeReport(QStringLiteral("new.txt"), 'B', lines)).linesImported, 5);
}

// ---------------------------------------------------------------------------------------------
// Figures of an imported day

TEST_F(ReportTest, AHandComputedDayThroughTheDataLayer)
{
    // All four lines are for product 400100 on 2012-12-05. paid is 3 units at 0.70, free is 5
    // units at price 0, update is type 7 with 2 units, and refund is -1 unit.
    ReportLine paid, free, update, refund;
    paid.units = QStringLiteral("3");
    free.units = QStringLiteral("5");
    free.royalty = QStringLiteral("0");
    free.price = QStringLiteral("0");
    update.typeCode = QStringLiteral("7");
    update.units = QStringLiteral("2");
    update.royalty = QStringLiteral("0");
    update.price = QStringLiteral("0");
    refund.units = QStringLiteral("-1");
    ASSERT_EQ(import(writeReport(QStringLiteral("day.txt"), 'B', {paid, free, update, refund})).linesImported, 4);

    MDDataLayer data;
    data.references().reload();
    const MDSale day = data.figures().saleForDate(MDDate::localMidnight(2012, 12, 5));
    // The total counts units without sign, 3 + 5 + 2 + 1 = 11. Revenue is 3 × 0.70 minus the
    // refunded 0.70, which is 1.40.
    EXPECT_EQ(day.total(), 11);
    EXPECT_EQ(day.sales(), 3);
    EXPECT_EQ(day.updates(), 2);
    EXPECT_EQ(day.refunds(), 1);
    EXPECT_EQ(day.downloads(), 5);
    EXPECT_NEAR(day.revenue(), 3 * 0.70 - 0.70, 1e-6);
    const MDSale product = data.figures().totalSale(400100);
    EXPECT_EQ(product.total(), 11);
    EXPECT_EQ(product.downloads(), 5);
    EXPECT_EQ(data.figures().saleForDate(MDDate::localMidnight(2012, 12, 4)).total(), 0);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// Several files in shared transactions

// A batch leaves exactly what importing the files one by one leaves, a failing file included.
TEST_F(ReportTest, ABatchEqualsImportingTheFilesOneByOne)
{
    std::vector<QString> paths;
    for (int d = 1; d <= 4; ++d) {
        ReportLine a, b;
        // Four days, 12/01 to 12/04, alternate layouts, with odd days in layout A. Each file also
        // carries an in-app product 400200.
        a.begin = a.end = b.begin = b.end = QStringLiteral("12/%1/2012").arg(d, 2, 10, QLatin1Char('0'));
        a.units = QString::number(d);
        b.appleId = QStringLiteral("400200");
        b.typeCode = QStringLiteral("IA1");
        paths.push_back(writeReport(QStringLiteral("d%1.txt").arg(d), d % 2 ? 'A' : 'B', {a, b}));
    }
    ReportLine unreadable;
    unreadable.begin = QStringLiteral("someday");
    // The unreadable file sits at index 2, and the first file is repeated at the end so it
    // replaces its own day.
    paths.insert(paths.begin() + 2, writeReport(QStringLiteral("bad.txt"), 'B', {unreadable}));
    paths.push_back(paths.front()); // the first again: replaces itself
    const QStringList list(paths.begin(), paths.end());

    for (const QString &path : list)
        import(path);
    const QStringList sales = dump(QStringLiteral("sales"));
    const QStringList products = dump(QStringLiteral("applications"));
    exec(QStringLiteral("DELETE FROM sales; DELETE FROM applications;"));

    // The one-by-one import above is the reference; the tables were cleared so the batch must
    // rebuild them.
    const QList<Result> results = m_downloader->importFiles(list, QString(""));
    ASSERT_EQ(results.size(), list.size());
    QList<Result::Status> statuses;
    for (const Result &r : results)
        statuses << r.status;
    EXPECT_EQ(statuses, QList<Result::Status>({Result::Imported, Result::Imported, Result::UnreadableDates,
                                               Result::Imported, Result::Imported, Result::Imported}));
    // results[1] is d2.txt, whose two lines are both imported.
    EXPECT_EQ(results[1].linesImported, 2);
    EXPECT_EQ(dump(QStringLiteral("sales")), sales);
    EXPECT_EQ(dump(QStringLiteral("applications")), products);
    EXPECT_TRUE(sqlite3_get_autocommit(m_db));
}

// A file whose statements fail is undone alone; the files around it stay.
TEST_F(ReportTest, AFailingFileInABatchIsUndoneAlone)
{
    exec(QStringLiteral("CREATE TEMP TRIGGER boom BEFORE INSERT ON sales WHEN NEW.application_name = 'Boom' "
                        "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END"));
    ReportLine ok1, ok2, good, boom;
    ok2.appleId = QStringLiteral("400300");
    boom.name = QStringLiteral("Boom");
    // File 2 holds a good line and then Boom, both for 400200. The failure rolls back the good
    // line and the product as well, while files 1 and 3 keep their row each.
    boom.appleId = QStringLiteral("400200");
    good.appleId = QStringLiteral("400200");
    const QStringList paths = {writeReport(QStringLiteral("1.txt"), 'B', {ok1}),
                               writeReport(QStringLiteral("2.txt"), 'B', {good, boom}),
                               writeReport(QStringLiteral("3.txt"), 'B', {ok2})};
    const QList<Result> results = m_downloader->importFiles(paths, QString(""));
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].status, Result::Imported);
    EXPECT_EQ(results[1].status, Result::DatabaseError);
    EXPECT_TRUE(results[1].error.contains(QStringLiteral("disk on fire")));
    EXPECT_EQ(results[2].status, Result::Imported);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales WHERE apple_id = '400200'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM applications WHERE id = 400200")), 0);
}

// The import job's cancel between files: stopped after the second of five, the rest is not
// imported and what was imported stays.
TEST_F(ReportTest, ABatchStopsWhenItsCallerSaysSo)
{
    QStringList paths;
    for (int i = 0; i < 5; ++i) {
        ReportLine l;
        l.appleId = QString::number(400100 + i);
        paths << writeReport(QStringLiteral("f%1.txt").arg(i), 'B', {l});
    }
    QList<int> told;
    // The callback runs after each file with its index and result, and returning false stops the
    // batch. index < 1 lets file 0 continue and stops after file 1, so only two results come back.
    const QList<Result> results = m_downloader->importFiles(paths, QString(""), [&](int index, const Result &r) {
        told << index;
        EXPECT_EQ(r.status, Result::Imported);
        return index < 1;
    });
    EXPECT_EQ(told, QList<int>({0, 1}));
    EXPECT_EQ(results.size(), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales")), 2);
    EXPECT_TRUE(sqlite3_get_autocommit(m_db));
}

} // namespace
