// The report read from its bytes alone, and its writing beside other writers of the connection.

#include "reportfixture.h"

#include "reports/mdparsedreport.h"
#include "reports/mdreportformat.h"
#include "reports/mdreportimporter.h"
#include "storage/mdwritetransaction.h"

#include <QThread>

#include <atomic>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::string_view_literals;
using Status = MDParsedReport::Status;

// Layout B: SKU, developer, name, type, units, proceeds, begin, end, currency, country, Apple
// identifier, price; 18 columns.
const char kHeaderB[] = "Provider\tProvider Country\tSKU\tDeveloper\tTitle\tVersion\tProduct Type Identifier\t"
                        "Units\tDeveloper Proceeds\tBegin Date\tEnd Date\tCustomer Currency\tCountry Code\t"
                        "Currency of Proceeds\tApple Identifier\tCustomer Price\tPromo Code\tParent Identifier\n";

// Four data lines under the layout B header. The third has only four columns, so three lines
// remain. Identifier 400100 appears on the first and fourth lines, so the report yields two
// products in first-seen order. Each product takes the name and type code of its last line.
TEST(ParsedReportTest, EveryFieldOfEveryLineFromTheBytes)
{
    // The first line ends in a carriage return and line feed, so its last, empty field must not
    // keep the carriage return.
    const QByteArray bytes = QByteArray(kHeaderB)
        + "APPLE\tUS\tSKU-1\tDev Ltd\tPuzzle\t1.0\t1\t3\t0.70\t12/05/2012\t12/06/2012\tUSD\tUS\tUSD\t400100\t0.99\t\t\r\n"
          "APPLE\tUS\tSKU-G\tDev Ltd\tGems\t1.0\tIA1\t-2\t0.48\t12/05/2012\t12/06/2012\tEUR\tDE\tEUR\t400200\t0.79\t\t\n"
          "APPLE\tUS\tSKU-1\tDev Ltd\n" // too few columns
          "APPLE\tUS\tSKU-1\tDev Ltd\tPuzzle HD\t1.0\t1T\t1\t0.70\t12/05/2012\t12/06/2012\tUSD\tCA\tUSD\t400100\t0.99\t\t\n";
    const MDParsedReport report = MDParsedReport::parse(bytes);

    ASSERT_EQ(report.status(), Status::Parsed) << report.error().toStdString();
    EXPECT_EQ(report.layout(), MDReportFormat::LayoutName::B);
    // Slash dates are read month first: the first number of each date becomes the month.
    EXPECT_EQ(report.beginDate(), QDate(2012, 12, 5));
    EXPECT_EQ(report.endDate(), QDate(2012, 12, 6));
    // A line with too few columns is counted and skipped rather than failing the whole report, so
    // the status stays Parsed.
    EXPECT_EQ(report.linesSkipped(), 1);
    ASSERT_EQ(report.lines().size(), 3u);

    const MDReportLine &first = report.lines()[0];
    EXPECT_EQ(first.vendorId, "SKU-1"sv);
    EXPECT_EQ(first.developer, "Dev Ltd"sv);
    EXPECT_EQ(first.name, "Puzzle"sv);
    EXPECT_EQ(first.typeCode, "1"sv);
    EXPECT_EQ(first.units, 3);
    EXPECT_DOUBLE_EQ(first.royalty, 0.70);
    EXPECT_EQ(first.currency, "USD"sv);
    EXPECT_EQ(first.country, "US"sv);
    EXPECT_EQ(first.appleId, "400100"sv);
    EXPECT_DOUBLE_EQ(first.price, 0.99);
    // Units keep their sign, so returns come through as negative counts.
    EXPECT_EQ(report.lines()[1].units, -2);
    EXPECT_EQ(report.lines()[2].country, "CA"sv);

    // Each identifier is listed once, although 400100 is on two lines.
    EXPECT_EQ(report.appleIds(), (std::vector<std::string_view>{"400100"sv, "400200"sv}));
    ASSERT_EQ(report.products().size(), 2u);
    EXPECT_EQ(report.products()[0].id, 400100);
    EXPECT_EQ(report.products()[0].name, "Puzzle HD"sv) << "the product's last line names it";
    EXPECT_EQ(report.products()[0].typeCode, "1T"sv);
    EXPECT_EQ(report.products()[1].name, "Gems"sv);
}

// The parsed report owns its bytes: the caller's buffer may change or go.
TEST(ParsedReportTest, LinesOutliveTheCallersBuffer)
{
    auto bytes = std::make_unique<QByteArray>(
        QByteArray(kHeaderB) + "APPLE\tUS\tSKU-1\tDev\tPuzzle\t1.0\t1\t3\t0.70\t12/05/2012\t12/05/2012\tUSD\tUS\tUSD\t400100\t0.99\t\t\n");
    MDParsedReport report = MDParsedReport::parse(*bytes);
    // Overwriting and then freeing the source would corrupt or dangle the lines' string views if
    // they pointed into the caller's buffer.
    bytes->fill('x');
    bytes.reset();
    // The move must carry the owned bytes along with the views that point into them.
    const MDParsedReport moved = std::move(report);
    ASSERT_EQ(moved.lines().size(), 1u);
    EXPECT_EQ(moved.lines()[0].name, "Puzzle"sv);
}

TEST(ParsedReportTest, WhatCannotBeImportedSaysWhy)
{
    struct Case
    {
        const char *label;
        QByteArray bytes;
        Status status;
        MDReportFormat::LayoutName layout;
    };
    // This layout A header has 21 columns, fewer than the fixture writer's 27, and it still
    // parses.
    const QByteArray layoutA =
        "Provider\tPC\tVendor Identifier\tUPC\tISRC\tArtist\tTitle\tLabel\tType\tUnits\tRoyalty\tBegin\tEnd\tCur\tCountry\t"
        "RC\tPre\tSeason\tISAN\tApple Identifier\tPrice\n"
        "APPLE\tUS\tSKU\t\t\tDev\tPuzzle\t\t1\t1\t0.70\t20121205\t20121205\tUSD\tUS\tUSD\t\t\t\t400100\t0.99\n";
    // Layout stays None whenever no data line settles it. In the dates case, "soon" and "later"
    // sit in the begin and end positions of layout B and match neither date form.
    const Case cases[] = {
        {"nothing", QByteArray(), Status::Empty, MDReportFormat::LayoutName::None},
        {"header only", QByteArray(kHeaderB), Status::Empty, MDReportFormat::LayoutName::None},
        {"not UTF-8", QByteArray(kHeaderB) + "\xff\xfe\x00\x01", Status::Unreadable, MDReportFormat::LayoutName::None},
        {"dates of neither layout", QByteArray(kHeaderB) + "a\tb\tc\td\te\tf\tg\th\ti\tsoon\tlater\tl\tm\tn\to\tp\n",
         Status::UnreadableDates, MDReportFormat::LayoutName::None},
        {"layout A, eight-digit dates", layoutA, Status::Parsed, MDReportFormat::LayoutName::A},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const MDParsedReport report = MDParsedReport::parse(c.bytes);
        EXPECT_EQ(report.status(), c.status);
        EXPECT_EQ(report.layout(), c.layout);
        // The error text is empty only for Parsed and Empty; every failing status carries a
        // message.
        EXPECT_EQ(report.error().isEmpty(), c.status == Status::Parsed || c.status == Status::Empty);
    }
}

// Both kinds of report are cut into lines alike: at line feeds, a carriage return belonging to
// the line end only right before one, the header apart and only the empty line after the final
// line feed dropped.
TEST(ReportFormatTest, DataLinesFollowTheHeader)
{
    struct Case
    {
        const char *label;
        QByteArray bytes;
        std::vector<std::string_view> lines;
    };
    // In "H\na\n\r\nb\n", the third line is empty once the carriage return before its line feed is
    // dropped. In "a\rb\r\r\n", only the last carriage return goes, so "a\rb\r" stays.
    const Case cases[] = {
        {"header without line feed", "H", {}},
        {"header and final line feed", "H\r\n", {}},
        {"line feeds", "H\na\nb\n", {"a"sv, "b"sv}},
        {"carriage returns and line feeds", "H\r\na\r\nb\r\n", {"a"sv, "b"sv}},
        {"last line without line feed", "H\na\nb", {"a"sv, "b"sv}},
        {"empty lines inside are data lines", "H\na\n\r\nb\n", {"a"sv, ""sv, "b"sv}},
        {"two final line feeds", "H\na\n\n", {"a"sv, ""sv}},
        {"a carriage return inside a line is data", "H\na\rb\r\r\n", {"a\rb\r"sv}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        std::string_view header;
        // The header comes back through the pointer, with any carriage return before its line feed
        // dropped.
        EXPECT_EQ(MDReportFormat::dataLines(c.bytes, &header), c.lines);
        EXPECT_EQ(header, "H"sv);
    }
}

// An import waits for another writer of the connection instead of joining its transaction, so
// that writer's rollback does not take the import with it.
TEST_F(ReportTest, ImportWaitsForAnotherWritersTransaction)
{
    const QString path = writeReport(QStringLiteral("r.txt"), 'B', {ReportLine()});
    std::atomic<bool> inside{false};
    // On the shared connection, this thread opens a write transaction, inserts application 7,
    // holds it for 300 ms and then rolls it back.
    std::thread other([this, &inside] {
        MDWriteTransaction transaction(m_db);
        ASSERT_TRUE(transaction.isActive());
        sqlExec(m_db, "INSERT INTO applications (id, name, type, account) VALUES (7, 'Abandoned', 'mac', '')");
        inside = true;
        QThread::msleep(300);
        transaction.rollback();
    });
    // Spin until the transaction is open, so the import starts while the other writer is still
    // inside it.
    while (!inside)
        QThread::msleep(5);

    // If the import joined the open transaction, the rollback would also undo its sales row and
    // application 400100.
    const MDImportResult result = import(path);
    other.join();

    EXPECT_EQ(result.status, MDImportResult::Imported) << result.error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sales")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM applications WHERE id = 400100")), 1);
    // Application 7 is gone, so the rollback undid only the other writer's insert.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM applications WHERE id = 7")), 0);
    // Autocommit being on shows that neither writer left a transaction open.
    EXPECT_TRUE(sqlite3_get_autocommit(m_db));
}

// Another process holding the file: the import fails cleanly and changes nothing.
TEST_F(ReportTest, ImportIntoALockedFileChangesNothing)
{
    ASSERT_EQ(import(writeReport(QStringLiteral("old.txt"), 'B', {ReportLine()})).status, MDImportResult::Imported);
    const QStringList sales = dump(QStringLiteral("sales"));
    // The import waits at most 100 ms for the lock, so the test does not hang on the held file.
    sqlite3_busy_timeout(m_db, 100);
    sqlite3 *other = Database::openPrivate(Database::path());
    // BEGIN IMMEDIATE takes the write lock on a second, separate connection, which stands in for
    // another process.
    ASSERT_TRUE(sqlExec(other, "BEGIN IMMEDIATE"));

    ReportLine more;
    more.units = QStringLiteral("9");
    const MDImportResult result = import(writeReport(QStringLiteral("new.txt"), 'B', {more}));
    // The lock is released only after the import has returned.
    sqlExec(other, "ROLLBACK");
    sqlite3_close_v2(other);

    EXPECT_EQ(result.status, MDImportResult::DatabaseError);
    EXPECT_TRUE(result.error.contains(QStringLiteral("locked"))) << result.error.toStdString();
    // Comparing the rows before and after shows that the failed import left sales untouched,
    // including the first report's row.
    EXPECT_EQ(dump(QStringLiteral("sales")), sales);
    EXPECT_TRUE(sqlite3_get_autocommit(m_db));
}

} // namespace
