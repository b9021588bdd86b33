// Subscription and subscription event reports: reading them by their header names, and writing
// them a day at a time.

#include "reportfixture.h"
#include "subscriptionfixture.h"

#include "reports/mdparsedsubscriptions.h"
#include "reports/mdsubscriptionformat.h"
#include "reports/mdsubscriptionimporter.h"

#include <cmath>

namespace {

using namespace SubscriptionFixture;
using Kind = MDSubscriptionFormat::Kind;
using Status = MDParsedSubscriptions::Status;
using Result = MDReportDownloader::ImportResult;

// Both names carry a vendor and a day, so a report parsed under kSnapshotName gets vendor 80012345
// and day 2024-11-18 from the name alone. kEventName does the same for event reports, where the
// importer has to take the day from the name.
const QString kSnapshotName = QStringLiteral("Subscription_80012345_20241118_V1_3.txt");
const QString kEventName = QStringLiteral("Subscription_Event_80012345_20241118_V1_3.txt");

// --- The format: file names and durations ------------------------------------------------------

TEST(SubscriptionFormat, FileNamesGiveKindVendorAndDay)
{
    // Each case pairs a name with the kind, vendor and day parseFileName must give. A name it
    // refuses must give Kind::None, an empty vendor and an invalid QDate together. The cases show
    // that case does not matter, a ".gz" ending and a "_V1_3" suffix are both optional, and a day
    // that does not exist (20241131) makes the whole name unrecognised.
    const struct
    {
        const char *name;
        Kind kind;
        const char *vendor;
        QDate day;
    } cases[] = {
        {"Subscription_80012345_20241118.txt", Kind::Subscription, "80012345", QDate(2024, 11, 18)},
        {"Subscription_80012345_20241118_V1_3.txt.gz", Kind::Subscription, "80012345", QDate(2024, 11, 18)},
        {"subscription_event_8001_20230301_v1_3.TXT", Kind::Event, "8001", QDate(2023, 3, 1)},
        {"Subscription_Event_80012345_20171231.txt", Kind::Event, "80012345", QDate(2017, 12, 31)},
        {"Subscription_80012345_20241131.txt", Kind::None, "", QDate()},  // no such day
        {"S_D_80012345_20241118.txt", Kind::None, "", QDate()},
        {"Subscription_../x_20241118.txt", Kind::None, "", QDate()},
        {"my subscriptions.txt", Kind::None, "", QDate()},
    };
    // The name is streamed into each expectation, so a failure says which case broke.
    for (const auto &c : cases) {
        const MDSubscriptionFormat::FileName parsed = MDSubscriptionFormat::parseFileName(QString::fromLatin1(c.name));
        EXPECT_EQ(parsed.kind, c.kind) << c.name;
        EXPECT_EQ(parsed.vendor, QLatin1String(c.vendor)) << c.name;
        EXPECT_EQ(parsed.day, c.day) << c.name;
    }
    // What the download saves reads back as what it was saved for.
    const QString saved = MDSubscriptionFormat::fileName(Kind::Event, QStringLiteral("80012345"), QDate(2024, 11, 20));
    // fileName always writes the "_V1_3" suffix, and parseFileName must read the day back from it.
    EXPECT_EQ(saved, QStringLiteral("Subscription_Event_80012345_20241120_V1_3.txt"));
    EXPECT_EQ(MDSubscriptionFormat::parseFileName(saved).day, QDate(2024, 11, 20));
}

// monthlyFactor turns a count per duration into a count per month, with a week as 52 weeks over 12
// months: "1 Week" gives 52/12, about 4.33. "7 Days" must give the same figure, and "2 Weeks" half
// of it (26/12). Blanks around a duration and its case are ignored. No count, a word alone, or a
// count of 0 gives no factor.
TEST(SubscriptionFormat, DurationsAreNormalisedToAMonth)
{
    const struct
    {
        const char *duration;
        double factor; // < 0: not a duration
    } cases[] = {
        {"7 Days", 52.0 / 12.0}, {"1 Week", 52.0 / 12.0}, {"2 Weeks", 26.0 / 12.0}, {"1 Month", 1.0},
        {"2 Months", 0.5},       {"3 Months", 1.0 / 3.0}, {"6 Months", 1.0 / 6.0}, {"1 Year", 1.0 / 12.0},
        {" 1 year ", 1.0 / 12.0}, {"", -1},             {"Monthly", -1},         {"0 Months", -1},
    };
    for (const auto &c : cases) {
        const std::optional<double> factor = MDSubscriptionFormat::monthlyFactor(QString::fromLatin1(c.duration));
        // A negative expected factor stands for "no duration".
        if (c.factor < 0) {
            EXPECT_FALSE(factor.has_value()) << c.duration;
            continue;
        }
        // ASSERT rather than EXPECT, so *factor is never read from an empty optional.
        ASSERT_TRUE(factor.has_value()) << c.duration;
        EXPECT_DOUBLE_EQ(*factor, c.factor) << c.duration;
    }
}

// --- Reading by header name ---------------------------------------------------------------------

// One subscription row read through headers in different orders, cases and versions: the
// figures read must not depend on where a column stands or how its name is written.
TEST(SubscriptionParsing, ColumnsAreFoundByNameWhateverTheirOrderAndCase)
{
    // The row is keyed by column name. report() places each value under wherever the header being
    // tested puts that name, so one row serves every header order. The 5, 31 and 6 given here may
    // only be read when the header has those columns.
    const Row row = snapshot("7001", "1 Month", "6.12", "USD", "BY",
                             {{"Active Standard Price Subscriptions", "20"},
                              {"Active Free Trial Introductory Offer Subscriptions", "4"},
                              {"Pay As You Go Promotional Offer Subscriptions", "2"},
                              {"Billing Retry", "3"},
                              {"Grace Period", "1"},
                              {"Free Trial Offer Code Subscriptions", "5"},
                              {"Subscribers", "31"},
                              {"Free Trial Win-back Offers", "6"}});
    // The version 1_3 header with its columns in the opposite order.
    QStringList reversed = snapshotHeader13();
    std::reverse(reversed.begin(), reversed.end());
    // Every name in upper case with a blank on each side, so lookup has to trim and ignore case.
    QStringList shouted;
    for (const QString &name : snapshotHeader13())
        shouted << QStringLiteral(" %1 ").arg(name.toUpper());
    // Version 1_3 plus the three win-back columns and one name the parser does not know. An
    // unknown column must be passed over, not refused. Only this header carries the win-back value
    // 6.
    const QStringList withWinBack = snapshotHeader13() << "Free Trial Win-back Offers" << "Pay Up Front Win-back Offers"
                                                       << "Pay As You Go Win-back Offers" << "Some Later Column";
    // Version 1_2 has no offer-code, subscriber or win-back columns, so those counts read 0 even
    // though the row holds values for them.
    const struct
    {
        const char *label;
        QStringList header;
        int offerCodes;  // what the version writes of the offer codes, subscribers and win-backs
        int subscribers;
        int winBack;
    } cases[] = {
        {"version 1_2", snapshotHeader12(), 0, 0, 0},
        {"version 1_3", snapshotHeader13(), 5, 31, 0},
        {"reversed", reversed, 5, 31, 0},
        {"upper case, blanks around the names", shouted, 5, 31, 0},
        {"later columns, known and unknown", withWinBack, 5, 31, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const MDParsedSubscriptions parsed = MDParsedSubscriptions::parse(report(c.header, {row}), kSnapshotName);
        // ASSERT stops the case before front() is called on an empty list, and the parser's error
        // is printed with the failure.
        ASSERT_EQ(parsed.status(), Status::Parsed) << parsed.error().toStdString();
        EXPECT_EQ(parsed.kind(), Kind::Subscription);
        ASSERT_EQ(parsed.rows().size(), 1u);
        const MDSubscriptionSnapshotRow &r = parsed.rows().front();
        EXPECT_EQ(r.subscriptionId, 7001);
        EXPECT_EQ(r.appId, 610000103);
        EXPECT_EQ(r.duration, QStringLiteral("1 Month"));
        // Exact double comparison: "6.12" must read as the same double as the literal 6.12.
        EXPECT_EQ(r.proceeds, 6.12);
        EXPECT_EQ(r.proceedsCurrency, QStringLiteral("USD"));
        EXPECT_EQ(r.country, QStringLiteral("BY"));
        EXPECT_EQ(r.count(MDSubscriptionCount::Standard), 20);
        EXPECT_EQ(r.count(MDSubscriptionCount::FreeTrial), 4);
        EXPECT_EQ(r.count(MDSubscriptionCount::PromoPayAsYouGo), 2);
        EXPECT_EQ(r.count(MDSubscriptionCount::BillingRetry), 3);
        EXPECT_EQ(r.count(MDSubscriptionCount::GracePeriod), 1);
        EXPECT_EQ(r.count(MDSubscriptionCount::CodeFree), c.offerCodes);
        EXPECT_EQ(r.count(MDSubscriptionCount::Subscribers), c.subscribers);
        EXPECT_EQ(r.count(MDSubscriptionCount::WinBackFree), c.winBack);
    }
}

// Each case removes columns that a snapshot or event row needs. The event cases are parsed under
// the snapshot's file name, yet must still report Kind::Event: the kind comes from the header, not
// the name.
TEST(SubscriptionParsing, AMissingColumnTheFiguresNeedRefusesTheFileNamingIt)
{
    const struct
    {
        const char *label;
        QStringList header;
        QStringList removed;
        Kind kind;
    } cases[] = {
        {"billing retry", snapshotHeader13(), {"Billing Retry"}, Kind::Subscription},
        {"two at once", snapshotHeader12(), {"Developer Proceeds", "Country"}, Kind::Subscription},
        {"the events' quantity", eventHeader12(), {"Quantity"}, Kind::Event},
        {"the offer type of events", eventHeader12(), {"Subscription Offer Type"}, Kind::Event},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // c.header is const, so the columns are removed from a copy.
        QStringList header = c.header;
        for (const QString &name : c.removed)
            header.removeAll(name);
        // No rows are needed: the header alone decides both the kind and the refusal.
        const MDParsedSubscriptions parsed = MDParsedSubscriptions::parse(report(header, {}), kSnapshotName);
        EXPECT_EQ(parsed.kind(), c.kind);
        EXPECT_EQ(parsed.status(), Status::MissingColumns);
        // The missing names are compared as an ordered list, so the order they are reported in
        // must match too.
        EXPECT_EQ(parsed.missingColumns(), c.removed);
        for (const QString &name : c.removed)
            EXPECT_TRUE(parsed.error().contains(QLatin1Char('"') + name + QLatin1Char('"'))) << parsed.error().toStdString();
    }
    // Columns that only later versions write, or that the figures do not need, may be absent.
    QStringList lean = snapshotHeader12();
    // Removing these columns must still leave a parsable version 1_2 header: none of them is
    // needed for the figures.
    for (const char *name : {"Subscription Group ID", "Promotional Offer Name", "Customer Price", "Device", "Marketing Opt-Ins"})
        lean.removeAll(QString::fromLatin1(name));
    EXPECT_EQ(MDParsedSubscriptions::parse(report(lean, {}), kSnapshotName).status(), Status::Parsed);
}

// Blanks come as nothing or as a single space, and a field may carry spaces after it; numbers
// and texts are read trimmed, and blank counts are 0.
TEST(SubscriptionParsing, FieldsAreTrimmedAndBlankCountsAreZero)
{
    // Every field is padded: the duration on both sides, the currency with trailing blanks, the
    // country with one blank each side. Counts are " 20 ", an empty field and a single space.
    Row row = snapshot("7002", " 1 Year ", "2065.00", "RUB      ", " RU ",
                       {{"Active Standard Price Subscriptions", " 20 "}, {"Billing Retry", ""}, {"Grace Period", " "}});
    // A blank offer name must read as empty, not as " ".
    row.insert("Promotional Offer Name", " ");
    // CRLF line ends, so a trailing "\r" must not stay in the last field of a line.
    const MDParsedSubscriptions parsed =
        MDParsedSubscriptions::parse(report(snapshotHeader12(), {row}, QStringLiteral("\r\n")), kSnapshotName);
    ASSERT_EQ(parsed.status(), Status::Parsed) << parsed.error().toStdString();
    const MDSubscriptionSnapshotRow &r = parsed.rows().front();
    EXPECT_EQ(r.duration, QStringLiteral("1 Year"));
    EXPECT_EQ(r.proceedsCurrency, QStringLiteral("RUB"));
    EXPECT_EQ(r.country, QStringLiteral("RU"));
    EXPECT_TRUE(r.offerName.isEmpty());
    EXPECT_EQ(r.count(MDSubscriptionCount::Standard), 20);
    EXPECT_EQ(r.count(MDSubscriptionCount::BillingRetry), 0);
    EXPECT_EQ(r.count(MDSubscriptionCount::GracePeriod), 0);
    EXPECT_EQ(r.count(MDSubscriptionCount::Subscribers), 0) << "a version 1_2 file has no subscribers column";
}

TEST(SubscriptionParsing, EventsCarryTheirOwnDatesAndShortLinesAreSkipped)
{
    // Three event rows, then a line with too few fields appended after the report. The row dated
    // "not a day" and the short line are both skipped, giving 2. The two good rows keep their file
    // order, so index 1 is the cancellation.
    const QByteArray text = report(eventHeader12(), {event("2020-10-06", "Renew", "7001", "1"),
                                                     event("2020-10-04", "Canceled from Billing Retry", "7001", "2",
                                                           "Free Trial", "Billing issue", "UA"),
                                                     event("not a day", "Renew", "7001", "1")})
                            + "2020-10-05\tRenew\tcut short\n";
    // "events.txt" gives no vendor or day, so the day is taken from the rows: the latest event
    // date, 2020-10-06, not the earlier 2020-10-04.
    const MDParsedSubscriptions parsed = MDParsedSubscriptions::parse(text, QStringLiteral("events.txt"));
    ASSERT_EQ(parsed.status(), Status::Parsed) << parsed.error().toStdString();
    EXPECT_EQ(parsed.kind(), Kind::Event);
    EXPECT_EQ(parsed.linesSkipped(), 2);
    ASSERT_EQ(parsed.events().size(), 2u);
    const MDSubscriptionEventRow &cancel = parsed.events()[1];
    EXPECT_EQ(cancel.eventDate, QDate(2020, 10, 4));
    EXPECT_EQ(cancel.event, QStringLiteral("Canceled from Billing Retry"));
    EXPECT_EQ(cancel.offerType, QStringLiteral("Free Trial"));
    EXPECT_EQ(cancel.cancellationReason, QStringLiteral("Billing issue"));
    EXPECT_EQ(cancel.country, QStringLiteral("UA"));
    EXPECT_EQ(cancel.quantity, 2);
    EXPECT_TRUE(parsed.events()[0].cancellationReason.isEmpty());
    // A name that does not give the day: the events were reported by their latest day.
    EXPECT_EQ(parsed.day(), QDate(2020, 10, 6));
    EXPECT_TRUE(parsed.vendor().isEmpty());
}

TEST(SubscriptionParsing, TheDayComesFromTheDownloadThenTheFileName)
{
    // One snapshot row under the version 1_3 header, parsed three ways so that only the source of
    // the day and vendor changes.
    const QByteArray text = report(snapshotHeader13(), {snapshot("7001", "1 Month", "6.12", "USD", "US")});
    const MDParsedSubscriptions named = MDParsedSubscriptions::parse(text, kSnapshotName);
    EXPECT_EQ(named.day(), QDate(2024, 11, 18));
    EXPECT_EQ(named.vendor(), QStringLiteral("80012345"));

    // A vendor and day passed in, as a download knows them, win over those in the file name.
    const MDParsedSubscriptions downloaded = MDParsedSubscriptions::parse(text, kSnapshotName, QStringLiteral("999"), QDate(2024, 11, 19));
    EXPECT_EQ(downloaded.day(), QDate(2024, 11, 19));
    EXPECT_EQ(downloaded.vendor(), QStringLiteral("999"));

    // A snapshot has no date column: without the service's name its day cannot be told.
    const MDParsedSubscriptions renamed = MDParsedSubscriptions::parse(text, QStringLiteral("subs.txt"));
    EXPECT_EQ(renamed.status(), Status::UnknownDay);
    EXPECT_TRUE(renamed.error().contains(QStringLiteral("Subscription_<vendor>_<yyyymmdd>.txt")));
}

TEST(SubscriptionParsing, OnlySubscriptionReportsAreTaken)
{
    // This header has an "Event Date" and subscriber columns but no subscription figures. It is
    // recognised yet refused as Unsupported, which is a different status from a file that is not a
    // subscription report at all.
    const QByteArray subscriber = "Event Date\tApp Name\tSubscription Name\tSubscription Apple ID\tSubscriber ID\tUnits\n";
    EXPECT_EQ(MDParsedSubscriptions::parse(subscriber, kSnapshotName).status(), Status::Unsupported);
    // A sales report ('B') whose header kindOfHeader does not take for either subscription kind.
    // Parsing it gives NotSubscriptions.
    const QByteArray sales = ReportWriter::file('B', {ReportLine()}).toUtf8();
    EXPECT_EQ(MDSubscriptionFormat::kindOfHeader(sales), Kind::None);
    EXPECT_EQ(MDParsedSubscriptions::parse(sales, kSnapshotName).status(), Status::NotSubscriptions);
}

// --- Writing a day at a time ------------------------------------------------------------------

class SubscriptionImportTest : public ReportTest
{
protected:
    // Runs the query on the test's database and joins each row's columns with '|'. NULL is written
    // "<null>" so it can be told from empty text and from "0.0".
    QStringList rows(const QString &sql) const
    {
        QStringList result;
        SqlStatement s(m_db, sql);
        while (s.next()) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(s.handle()); ++c)
                values << (s.columnIsNull(c) ? QStringLiteral("<null>") : s.columnText(c));
            result << values.join(QLatin1Char('|'));
        }
        return result;
    }
};

// Recognised by its header through the import of any report file, compressed or not, and
// stored under the vendor and day of its name; proceeds wait for their exchange rate unless 0.
TEST_F(SubscriptionImportTest, ASubscriptionFileImportsThroughTheReportImport)
{
    // The first row has proceeds to convert. The second has 0.00 in KZT, which converts to 0 in
    // any currency.
    const QByteArray text = report(snapshotHeader13(),
                                   {snapshot("7001", "1 Month", "6.12", "USD", "US", {{"Active Standard Price Subscriptions", "20"}}),
                                    snapshot("7001", "1 Month", "0.00", "KZT", "KZ", {{"Billing Retry", "1"}})});
    // The name says gzipped and the content is gzipped. The general report import has to recognise
    // a subscription report from its header and store it under the name's vendor and day.
    const Result r = import(writeFile(kSnapshotName + QStringLiteral(".gz"), gzipped(text)));
    ASSERT_EQ(r.status, Result::Imported) << r.error.toStdString();
    EXPECT_EQ(r.linesImported, 2);
    EXPECT_EQ(r.beginDate, QDate(2024, 11, 18));
    // The US row's converted proceeds stay NULL, waiting for an exchange rate. The zero row gets
    // 0.0 at once. A count a row does not give is stored as 0: standard for KZ, billing_retry for
    // US.
    EXPECT_EQ(rows("SELECT vendor, date, subscription_id, country, standard, billing_retry, proceeds, "
                   "proceeds_in_usd, proceeds_in_jpy FROM subscription_snapshots ORDER BY rowid"),
              (QStringList{"80012345|2024-11-18|7001|US|20|0|6.12|<null>|<null>",
                           "80012345|2024-11-18|7001|KZ|0|1|0.0|0.0|0.0"}));
    // One row per vendor, kind and day records that the report was imported.
    EXPECT_EQ(rows("SELECT vendor, kind, date FROM subscription_reports"),
              QStringList{"80012345|SUBSCRIPTION|2024-11-18"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 0);
    // hasReport is keyed by kind as well: the same vendor and day have no event report.
    EXPECT_TRUE(MDSubscriptionImporter(m_db).hasReport(QStringLiteral("80012345"), Kind::Subscription, QDate(2024, 11, 18)));
    EXPECT_FALSE(MDSubscriptionImporter(m_db).hasReport(QStringLiteral("80012345"), Kind::Event, QDate(2024, 11, 18)));
}

// A day imported again replaces that vendor's rows of that kind and day, and nothing else.
TEST_F(SubscriptionImportTest, ReimportingADayReplacesItsRowsOnly)
{
    MDSubscriptionImporter importer(m_db);
    // "x.txt" gives neither vendor nor day, so both come from the arguments. ASSERT is allowed
    // inside the lambda because it returns void.
    const auto importSnapshot = [&](const QString &vendor, const QDate &day, const QList<Row> &snapshotRows) {
        const Result r = importer.importData(report(snapshotHeader13(), snapshotRows), QStringLiteral("x.txt"), vendor, day);
        ASSERT_EQ(r.status, Result::Imported) << r.error.toStdString();
    };
    // a and b differ only in country and standard count, so the stored rows show which import each
    // came from.
    const Row a = snapshot("7001", "1 Month", "6.12", "USD", "US", {{"Active Standard Price Subscriptions", "20"}});
    const Row b = snapshot("7001", "1 Month", "6.12", "USD", "DE", {{"Active Standard Price Subscriptions", "5"}});
    importSnapshot("V1", QDate(2024, 11, 18), {a, b});
    importSnapshot("V1", QDate(2024, 11, 19), {a});
    importSnapshot("V2", QDate(2024, 11, 18), {b});
    // An event report for V1 on 2024-11-18: same vendor and day as the first snapshot, but the
    // other kind. Replacing snapshots must leave it alone.
    const Result events = importer.importData(report(eventHeader12(), {event("2024-11-17", "Renew", "7001", "3")}),
                                              QStringLiteral("e.txt"), QStringLiteral("V1"), QDate(2024, 11, 18));
    ASSERT_EQ(events.status, Result::Imported);

    // Importing twice must not double b: each import first removes that vendor's snapshot rows for
    // that day.
    importSnapshot("V1", QDate(2024, 11, 18), {b});
    importSnapshot("V1", QDate(2024, 11, 18), {b});
    // V1's 18th now holds only DE; the US row from the first import is gone. V1's 19th and V2's
    // 18th are unchanged.
    EXPECT_EQ(rows("SELECT vendor, date, country, standard FROM subscription_snapshots ORDER BY vendor, date, country"),
              (QStringList{"V1|2024-11-18|DE|5", "V1|2024-11-19|US|20", "V2|2024-11-18|DE|5"}));
    // The event keeps the report's day (18th) apart from its own event date (17th).
    EXPECT_EQ(rows("SELECT vendor, report_date, event_date, quantity FROM subscription_events"),
              QStringList{"V1|2024-11-18|2024-11-17|3"});
    // Four distinct vendor, kind and day records: V1 18th and 19th snapshots, V2 18th snapshot, V1
    // 18th events. Re-imports add none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM subscription_reports"), 4);

    // An empty report is a day without subscriptions: its old rows go.
    importSnapshot("V1", QDate(2024, 11, 19), {});
    EXPECT_EQ(count("SELECT COUNT(*) FROM subscription_snapshots WHERE vendor = 'V1' AND date = '2024-11-19'"), 0);
    EXPECT_TRUE(importer.hasReport(QStringLiteral("V1"), Kind::Subscription, QDate(2024, 11, 19)));
}

// A statement failing half-way through a file leaves the day as it was.
TEST_F(SubscriptionImportTest, AFailedWriteLeavesTheDayAsItWas)
{
    MDSubscriptionImporter importer(m_db);
    const QByteArray before = report(eventHeader12(), {event("2024-11-17", "Renew", "7001", "3")});
    // Vendor 80012345 and day 2024-11-18 come from kEventName, even though the event itself is
    // dated the 17th.
    ASSERT_EQ(importer.importData(before, kEventName).status, Result::Imported);
    // The trigger lets the Subscribe row through and aborts on the Cancel row. The import
    // therefore fails after it has already replaced part of the day.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON subscription_events WHEN NEW.event = 'Cancel' "
         "BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    const QByteArray after = report(eventHeader12(), {event("2024-11-18", "Subscribe", "7001", "1"),
                                                      event("2024-11-18", "Cancel", "7001", "1")});
    // Same name, so same vendor and day: the old Renew row is due to be replaced. Because the
    // import fails, its removal and the Subscribe insert must both be undone.
    const Result r = importer.importData(after, kEventName);
    EXPECT_EQ(r.status, Result::DatabaseError);
    // The message raised by the trigger reaches the result's error text.
    EXPECT_TRUE(r.error.contains(QStringLiteral("disk full"))) << r.error.toStdString();
    EXPECT_EQ(rows("SELECT event_date, event, quantity FROM subscription_events"), QStringList{"2024-11-17|Renew|3"});
}

// The command line's batch import takes sales and subscription files together; a file that
// cannot be read is named with its reason, the others are imported.
TEST_F(SubscriptionImportTest, ABatchMixesSalesAndSubscriptionFiles)
{
    // A version 1_3 header without "Grace Period", a column the figures need.
    QStringList header = snapshotHeader13();
    header.removeAll(QStringLiteral("Grace Period"));
    // A sales report, a good snapshot, a snapshot missing a column for the 19th, and an event
    // report, in that order.
    const QStringList paths{
        writeReport(QStringLiteral("S_D_80012345_20121205.txt"), 'B', {ReportLine()}),
        writeFile(kSnapshotName, report(snapshotHeader13(), {snapshot("7001", "1 Month", "6.12", "USD", "US")})),
        writeFile(QStringLiteral("Subscription_80012345_20241119.txt"), report(header, {snapshot("7001", "1 Month", "6.12", "USD", "US")})),
        writeFile(kEventName, report(eventHeader12(), {event("2024-11-18", "Subscribe", "7001", "2")})),
    };
    // One result per path, in path order.
    const QList<Result> results = m_downloader->importFiles(paths, QStringLiteral(""));
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results[0].status, Result::Imported);
    EXPECT_EQ(results[1].status, Result::Imported);
    EXPECT_EQ(results[2].status, Result::Unreadable);
    // The refusal becomes Unreadable, and its error quotes the missing column.
    EXPECT_TRUE(results[2].error.contains(QStringLiteral("\"Grace Period\""))) << results[2].error.toStdString();
    EXPECT_EQ(results[3].status, Result::Imported);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), 1);
    // The refused file records no report for the 19th. The order is by kind as text, so
    // SUBSCRIPTION comes before SUBSCRIPTION_EVENT.
    EXPECT_EQ(rows("SELECT vendor, kind, date FROM subscription_reports ORDER BY kind"),
              (QStringList{"80012345|SUBSCRIPTION|2024-11-18", "80012345|SUBSCRIPTION_EVENT|2024-11-18"}));
}

} // namespace
