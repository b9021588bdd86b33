/*
 * Tests MDRankParser against chart answers that FakeStore serves through the fixture's HttpServer,
 * checking what the parser asks for and what it stores. The fixture builds the parser on its
 * database and gives it three things: a delegate that records phases and steps, a poster that
 * collects notices, and a clock read from a field that the tests move. Tests choose tops and
 * stores with select and set chart answers per key. They then run parse and read back the
 * requests, the ranks table, and the status and resume key left in Settings. The page scan, the
 * line flattening and the position scan are also tested directly, the last against ICU's
 * backtracking matcher.
 */
#include "storefixture.h"

#include "store/mdrankparser.h"
#include "storage/mddate.h"

#include <QRandomGenerator>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace {

// Capture group 1 of the first match of the position pattern, as a backtracking matcher finds
// it: the reference the one-pass scan must agree with.
QString icuPosition(const QString &piece)
{
    UErrorCode status = U_ZERO_ERROR;
    // The matcher keeps a reference to its input.
    const icu::UnicodeString input(reinterpret_cast<const UChar *>(piece.utf16()), int32_t(piece.size()));
    // Without flags ICU's dot stops at line terminators, so neither .*? nor .* crosses "\n" or
    // U+2028. The lazy .*? makes group 1 the first digit run from which a closing tag is still
    // reachable: "abc 7 def 8</span>" gives "7".
    icu::RegexMatcher matcher(icu::UnicodeString(u"<span class=\"index\">.*?([0-9]+).*</span>"), input, 0, status);
    // No match and an ICU error both give an empty string, which the scan must then return too.
    if (U_FAILURE(status) || !matcher.find(status) || U_FAILURE(status))
        return QString();
    const icu::UnicodeString group = matcher.group(1, status);
    return QString(reinterpret_cast<const QChar *>(group.getBuffer()), group.length());
}

} // namespace

// The parser's clock returns the clock field, so a test moves time by assigning to it; posted
// notices pile up in notices.
class RankParserTest : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        parser = MDRankParser::initWithDatabase(db, data.references());
        parser->setDelegate(&delegate);
        parser->setPoster([this](const QString &title, const QString &text, const QString &name) {
            notices.push_back(Notice{title, text, name});
        });
        parser->setClock([this] { return clock; });
    }

    QString status() const { return Settings::stringValue(QStringLiteral("Last Ranks Update Status")); }
    QString resumeKey() const { return Settings::stringValue(QStringLiteral("Last Ranks Update Key")); }
    // "store/category/pop" of each chart request, in order.
    QStringList charts() const
    {
        // Each entry reads like "143442/36/27", in the order the requests reached the server.
        QStringList asked;
        for (const HttpServer::Request &r : requestsTo(FakeStore::chartsPath))
            asked << QStringLiteral("%1/%2/%3")
                         .arg(r.header(QStringLiteral("X-Apple-Store-Front")).section(QLatin1Char(','), 0, 0),
                              r.queryItem(QStringLiteral("id")), r.queryItem(QStringLiteral("popId")));
        return asked;
    }

    QDateTime clock = QDateTime(QDate(2024, 3, 9), QTime(10, 0));
    std::unique_ptr<MDRankParser> parser;
};

TEST_F(RankParserTest, OneRequestPerChosenChartAndChartKind)
{
    // Two tops times three stores make six entries, each asked for three chart kinds, which gives
    // 18 requests.
    select(QStringLiteral("Selected Tops"), {kAll, kMacBusiness});
    select(QStringLiteral("Selected Stores"), {kUS, kFrance, kGermany});
    EXPECT_TRUE(parser->parse());

    const QList<HttpServer::Request> sent = requestsTo(FakeStore::chartsPath);
    ASSERT_EQ(sent.size(), 18);
    EXPECT_EQ(delegate.steps, 6);
    // Entries sorted by name; chart kinds by name within each.
    EXPECT_EQ(delegate.phases, (QStringList{"App Store - All - France", "App Store - All - Germany",
                                            "App Store - All - United States", "Mac App Store - Business - France",
                                            "Mac App Store - Business - Germany", "Mac App Store - Business - United States"}));
    // France sorts first, and its kinds go out as pops 27, 38, 30.
    EXPECT_EQ(charts().mid(0, 3), (QStringList{"143442/36/27", "143442/36/38", "143442/36/30"}));
    for (const HttpServer::Request &r : sent) {
        const bool mac = r.queryItem(QStringLiteral("id")) == QLatin1String("12001");
        // The category is sent twice, as id and as genreId, with mt=12 for either kind of store.
        EXPECT_EQ(r.query, QStringLiteral("id=%1&popId=%2&genreId=%1&mt=12").arg(r.queryItem(QStringLiteral("id")), r.queryItem(QStringLiteral("popId"))));
        EXPECT_EQ(r.header(QStringLiteral("User-Agent")),
                  mac ? QStringLiteral("MacAppStore/1.1.2 (Macintosh; U; Intel Mac OS X 10.7.5; en) AppleWebKit/534.56.5")
                      : QStringLiteral("iTunes/11.0 (Macintosh; OS X 10.7.4) AppleWebKit/534.56.5"));
        // The Mac App Store category 12001 carries ",13" after the storefront, and every other
        // category carries ",12".
        EXPECT_TRUE(r.header(QStringLiteral("X-Apple-Store-Front")).endsWith(mac ? QLatin1String(",13") : QLatin1String(",12")));
        EXPECT_EQ(r.header(QStringLiteral("X-Apple-Partner")), QStringLiteral("origin.0"));
        EXPECT_EQ(r.header(QStringLiteral("X-Apple-Connection-Type")), QStringLiteral("WiFi"));
        EXPECT_FALSE(r.hasHeader(QStringLiteral("X-Apple-Tz")));
    }
    EXPECT_EQ(status(), QStringLiteral("Ranks checked successfully"));
    EXPECT_TRUE(resumeKey().isEmpty());
    EXPECT_EQ(Settings::value(QStringLiteral("Last Ranks Update")).toDateTime(), clock);
}

TEST_F(RankParserTest, HeadersFollowTheCategoryKind)
{
    struct Case
    {
        int type;
        const char *agent;
        const char *storeFront;
    };
    // Types 0 and 1 take the iTunes agent and ",12", types 2 and 3 the Mac App Store agent and
    // ",13", and the four headers keep this order.
    const Case cases[] = {
        {0, "iTunes/11.0 (Macintosh; OS X 10.7.4) AppleWebKit/534.56.5", "143441,12"},
        {1, "iTunes/11.0 (Macintosh; OS X 10.7.4) AppleWebKit/534.56.5", "143441,12"},
        {2, "MacAppStore/1.1.2 (Macintosh; U; Intel Mac OS X 10.7.5; en) AppleWebKit/534.56.5", "143441,13"},
        {3, "MacAppStore/1.1.2 (Macintosh; U; Intel Mac OS X 10.7.5; en) AppleWebKit/534.56.5", "143441,13"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        MDTop top;
        auto category = std::make_shared<MDCategory>();
        category->setType(c.type);
        auto storefront = std::make_shared<MDStore>();
        storefront->setIdentifier(kUS);
        top.setCategory(category);
        top.setStore(storefront);
        const HttpClient::Headers headers = MDRankParser::requestHeaders(top);
        ASSERT_EQ(headers.size(), 4);
        EXPECT_EQ(headers[0], qMakePair(QStringLiteral("User-Agent"), QString::fromLatin1(c.agent)));
        EXPECT_EQ(headers[1], qMakePair(QStringLiteral("X-Apple-Store-Front"), QString::fromLatin1(c.storeFront)));
        EXPECT_EQ(headers[2], qMakePair(QStringLiteral("X-Apple-Partner"), QStringLiteral("origin.0")));
        EXPECT_EQ(headers[3], qMakePair(QStringLiteral("X-Apple-Connection-Type"), QStringLiteral("WiFi")));
    }
}

TEST_F(RankParserTest, NothingChosenAsksNothing)
{
    // The first run has tops but no stores, the second stores but no tops; both succeed without
    // sending a single request.
    select(QStringLiteral("Selected Tops"), {kAll});
    EXPECT_TRUE(parser->parse());
    select(QStringLiteral("Selected Tops"), {});
    select(QStringLiteral("Selected Stores"), {kUS});
    EXPECT_TRUE(parser->parse());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(status(), QStringLiteral("Ranks checked successfully"));
}

TEST_F(RankParserTest, SavesThePositionOfEachFind)
{
    select(QStringLiteral("Selected Tops"), {kAction});
    select(QStringLiteral("Selected Stores"), {kUS});
    // Item 111 is not among the referenced applications and is skipped, while kPuzzle's two
    // places, 12 and 77, both become rows.
    store.setChart(kAction, kTopFree, kUS, {200, FakeStore::chartPage({{111, 1}, {kPuzzle, 12}, {kAtlas, 40}, {kPuzzle, 77}})});
    // An item of a product that is no application is never recorded.
    store.setChart(kAction, kTopPaid, kUS, {200, FakeStore::chartPage({{kCoins, 3}, {kAtlas, 5}})});
    EXPECT_TRUE(parser->parse());

    // Each row holds store, category, pop, application, place and date. Here 143441 is the United
    // States, 7001 the action category, pops 27 and 30 the free and paid charts, and the date is
    // the clock's day.
    SqlStatement s(db, "SELECT store_id, category_id, pop_id, application_id, place, date FROM ranks ORDER BY pop_id, application_id, place");
    QStringList saved;
    while (s.next())
        saved << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(s.columnInt64(0)).arg(s.columnInt64(1)).arg(s.columnInt64(2))
                     .arg(s.columnInt64(3)).arg(s.columnInt(4)).arg(s.columnText(5));
    EXPECT_EQ(saved, (QStringList{"143441 7001 27 400100 12 2024-03-09", "143441 7001 27 400100 77 2024-03-09",
                                  "143441 7001 27 400200 40 2024-03-09", "143441 7001 30 400200 5 2024-03-09"}));
}

TEST_F(RankParserTest, ScanningAPage)
{
    struct Case
    {
        const char *name;
        QString page;
        QStringList finds; // "application:place"
    };
    // Without the separator the whole page is one piece and is still scanned. An id must match
    // whole, so 4001001 is not 400100, and the position needs an index span closed by </span>. Two
    // ids in one item both take its place, with 400100 listed first although the page names 400200
    // first. A number beyond int is dropped.
    const Case cases[] = {
        {"item with its position", QString::fromUtf8(FakeStore::chartPage({{kPuzzle, 12}})), {"400100:12"}},
        {"no separator", QStringLiteral("<p adam-id=\"400100\"><span class=\"index\">3</span></p>"), {"400100:3"}},
        {"identifier inside a longer one", QStringLiteral("<div rating-software=x adam-id=\"4001001\"><span class=\"index\">3</span>"), {}},
        {"no position in the item", QStringLiteral("<div rating-software=x adam-id=\"400100\"><span class=\"name\">3</span>"), {}},
        {"position but no closing tag", QStringLiteral("<div rating-software=x adam-id=\"400100\"><span class=\"index\">3"), {}},
        {"position split over lines",
         QStringLiteral("<div rating-software=x adam-id=\"400100\">\n  <span class=\"index\">\n   \t 45 \n </span>\n"), {"400100:45"}},
        {"both applications in one item",
         QStringLiteral("<div rating-software=x adam-id=\"400200\" adam-id=\"400100\"><span class=\"index\">9</span>"),
         {"400100:9", "400200:9"}},
        {"position beyond an integer",
         QStringLiteral("<div rating-software=x adam-id=\"400100\"><span class=\"index\">99999999999999</span>"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList finds;
        for (const MDRankParser::Find &f : MDRankParser::scanPage(c.page, {kPuzzle, kAtlas}))
            finds << QStringLiteral("%1:%2").arg(f.application).arg(f.place);
        EXPECT_EQ(finds, c.finds);
    }
}

TEST_F(RankParserTest, FlatteningTrimsCollapsesAndJoinsLines)
{
    // Lines are trimmed, inner runs of spaces and tabs become one space, and the lines are joined
    // with nothing, so "<a>", "", "x y", "</a>" give "<a>x y</a>". U+2028 does not split lines
    // here and counts as a space.
    EXPECT_EQ(MDRankParser::flattenPiece(u"  <a>\n\n\t x  \t y \r\n  </a>  \n"), QStringLiteral("<a>x y</a>"));
    EXPECT_EQ(MDRankParser::flattenPiece(u""), QString());
    EXPECT_EQ(MDRankParser::flattenPiece(u"a\u2028b\nc"), QStringLiteral("a bc"));
}

TEST_F(RankParserTest, ThePositionScanAgreesWithTheRegularExpression)
{
    const QString open = QStringLiteral("<span class=\"index\">");
    // Because the dot stops at line ends, "12\n</span>" cannot reach its closing tag and the match
    // moves on to "34". The Arabic-Indic digit is passed over for the ASCII 4, and the capitalised
    // class matches nothing.
    QStringList pieces = {
        QString(),
        open + QStringLiteral("12</span>"),
        open + QStringLiteral("abc 7 def 8</span> x"),
        QStringLiteral("x ") + open + QStringLiteral(" no digits </span>"),
        open + QStringLiteral("5") + open + QStringLiteral("6</span>"),
        open + QStringLiteral("5 no close ") + open + QStringLiteral("6"),
        open + QStringLiteral("12\n</span>") + open + QStringLiteral("34</span>"),
        open + QStringLiteral("\n12</span>") + open + QStringLiteral("34</span>"),
        open + QStringLiteral("1</span>2"),
        open + QStringLiteral("</span>3</span>"),
        open + QStringLiteral("٣4</span>"), // an Arabic-Indic digit is no [0-9]
        QStringLiteral("<span class=\"INDEX\">5</span>"),
        open + QStringLiteral("12</spa") + QStringLiteral("n>"),
    };
    // Random pieces from the pattern's own parts.
    const QStringList parts = {open, QStringLiteral("</span>"), QStringLiteral("1"), QStringLiteral("23"), QStringLiteral("x"),
                               QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("<"), QStringLiteral("\u2028")};
    // A fixed seed makes the 3000 random pieces the same on every run, so a failure can be
    // reproduced.
    QRandomGenerator random(20121205);
    for (int i = 0; i < 3000; ++i) {
        QString piece;
        const int length = random.bounded(1, 12);
        for (int j = 0; j < length; ++j)
            piece += parts[random.bounded(int(parts.size()))];
        pieces << piece;
    }
    for (const QString &piece : pieces) {
        QString shown = piece;
        // Line terminators are escaped so that the trace prints each piece on one line.
        shown.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QChar(0x2028), QStringLiteral("\\u2028"));
        SCOPED_TRACE(shown.toStdString());
        EXPECT_EQ(MDRankParser::positionInPiece(piece), icuPosition(piece));
    }
}

TEST_F(RankParserTest, AHostilePageEndsWithoutRanks)
{
    // Long runs that make a backtracking matcher retry every start: tags with digits and no
    // closing tag, in one piece that names the application.
    QString hostile = QStringLiteral("<div rating-software=x adam-id=\"400100\">");
    for (int i = 0; i < 20000; ++i)
        hostile += QStringLiteral("<span class=\"index\">1 2 3 ");
    // With no </span> anywhere, the piece yields no position and nothing is found. With one at the
    // end, group 1 is the first digit, "1", because the greedy .* runs on to that closing tag.
    EXPECT_TRUE(MDRankParser::scanPage(hostile, {kPuzzle}).isEmpty());
    EXPECT_EQ(MDRankParser::positionInPiece(hostile + QStringLiteral("</span>")), QStringLiteral("1"));
}

TEST_F(RankParserTest, AFailedChartIsCountedAndTheRunGoesOn)
{
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kUS});
    // Paid fails with 500, free finds kPuzzle at 4 and grossing falls back to the empty chart,
    // giving one row and one failed request of three.
    store.setChart(kAll, kTopPaid, kUS, {500, "down"});
    store.setChart(kAll, kTopFree, kUS, {200, FakeStore::chartPage({{kPuzzle, 4}})});
    EXPECT_TRUE(parser->parse());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ranks")), 1);
    EXPECT_EQ(status(), QStringLiteral("Ranks checked with 1 of 3 requests failing (App Store - All - United States: HTTP status 500)"));
    EXPECT_TRUE(notices.empty());

    // setEveryChart alone would not reach paid and free, whose exact keys win over "*", so those
    // two are overwritten as well. With all three failing, the run returns false, cancels and
    // posts a single notice.
    store.setEveryChart({503, "down"});
    store.setChart(kAll, kTopPaid, kUS, {503, "down"});
    store.setChart(kAll, kTopFree, kUS, {503, "down"});
    EXPECT_FALSE(parser->parse());
    EXPECT_TRUE(parser->isCanceled());
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Ranks"));
    EXPECT_EQ(notices[0].name, QStringLiteral("New event"));
    EXPECT_TRUE(status().startsWith(QStringLiteral("Ranks not checked: every request failed")));
    EXPECT_EQ(notices[0].text, status());
}

TEST_F(RankParserTest, ANetworkFailureIsResumedWithinTheWindow)
{
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kUS, kFrance, kGermany});
    Settings::setValue(QStringLiteral("Update Ranks Every"), 6);
    // France finishes, Germany breaks on its second chart kind.
    store.setChart(kAll, kTopGrossing, kGermany, {0, {}});
    EXPECT_FALSE(parser->parse());
    EXPECT_TRUE(parser->isCanceled());
    EXPECT_EQ(resumeKey(), QStringLiteral("App Store - All - France"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, QStringLiteral("Ranks"));
    EXPECT_EQ(status(), notices[0].text);
    EXPECT_EQ(charts().size(), 5);

    // Within the window (six hours here): France is fetched again (the key names it),
    // Germany and the United States follow.
    store.setChart(kAll, kTopGrossing, kGermany, {200, FakeStore::chartPage({})});
    server.clearRequests();
    // Five hours is inside the six-hour period. The canceled flag and the step count are reset by
    // hand because they carry over from the failed run.
    clock = clock.addSecs(5 * 3600);
    parser->setIsCanceled(false);
    delegate.steps = 0;
    EXPECT_TRUE(parser->parse());
    // France, Germany and the United States with three kinds each make 9 requests, starting with
    // France's first kind.
    EXPECT_EQ(charts().size(), 9);
    EXPECT_EQ(charts().first(), QStringLiteral("143442/36/27"));
    EXPECT_EQ(delegate.steps, 3);
    EXPECT_TRUE(resumeKey().isEmpty());
    EXPECT_EQ(status(), QStringLiteral("Ranks checked successfully"));
}

TEST_F(RankParserTest, TheResumeWindow)
{
    struct Case
    {
        const char *name;
        QVariant period;   // "Update Ranks Every"
        int minutesLater;  // since the interrupted run began
        int requests;      // of the next run
    };
    // Entries: France, Germany, United States; the key names Germany.
    const Case cases[] = {
        {"within the period", 6, 5 * 60, 6},
        {"after the period", 6, 6 * 60 + 1, 9},
        {"no period: two hours", QVariant(), 119, 6},
        {"no period, after two hours", QVariant(), 121, 9},
        {"period 0: two hours", 0, 121, 9},
    };
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kUS, kFrance, kGermany});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Settings persist between cases, so the no-period cases must remove the value left by
        // earlier ones.
        if (c.period.isValid())
            Settings::setValue(QStringLiteral("Update Ranks Every"), c.period);
        else
            Settings::remove(QStringLiteral("Update Ranks Every"));
        // Each case marks the interrupted run as begun at the clock's time with Germany as the
        // key. The clock is put back at the end so every case starts from the same time.
        Settings::setValue(QStringLiteral("Last Ranks Update"), clock);
        Settings::setValue(QStringLiteral("Last Ranks Update Key"), QStringLiteral("App Store - All - Germany"));
        server.clearRequests();
        const QDateTime started = clock;
        clock = clock.addSecs(c.minutesLater * 60);
        parser->setIsCanceled(false);
        delegate.steps = 0;
        EXPECT_TRUE(parser->parse());
        EXPECT_EQ(charts().size(), c.requests);
        EXPECT_EQ(delegate.steps, 3);
        EXPECT_TRUE(resumeKey().isEmpty());
        clock = started;
    }
}

TEST_F(RankParserTest, CancellingRemovesTheResumeKey)
{
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kUS, kFrance, kGermany});
    // Cancelling as Germany's phase begins leaves only France's three requests. The run still
    // returns true, reports "Canceled", posts nothing and removes the key entirely.
    delegate.onPhase = [this](const QString &phase) {
        if (phase == QLatin1String("App Store - All - Germany"))
            parser->setIsCanceled(true);
    };
    EXPECT_TRUE(parser->parse());
    EXPECT_EQ(status(), QStringLiteral("Canceled"));
    EXPECT_TRUE(resumeKey().isEmpty());
    EXPECT_FALSE(Settings::contains(QStringLiteral("Last Ranks Update Key")));
    EXPECT_EQ(charts().size(), 3);
    EXPECT_TRUE(notices.empty());
}

TEST_F(RankParserTest, APageOverTheCapFailsThatRequestOnly)
{
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kUS});
    // The body is one byte over kMaxAnswerBytes. Free fails on size, paid stores kPuzzle at 2 and
    // grossing is empty, so one row is stored.
    QByteArray huge(MDRankParser::kMaxAnswerBytes + 1, ' ');
    store.setChart(kAll, kTopFree, kUS, {200, huge});
    store.setChart(kAll, kTopPaid, kUS, {200, FakeStore::chartPage({{kPuzzle, 2}})});
    EXPECT_TRUE(parser->parse());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ranks")), 1);
    EXPECT_TRUE(status().contains(QStringLiteral("The answer is larger than 32 MB.")));
}

TEST_F(RankParserTest, AFailedWriteEndsTheRunAndKeepsTheResumeKey)
{
    select(QStringLiteral("Selected Tops"), {kAll});
    select(QStringLiteral("Selected Stores"), {kUS, kFrance});
    store.setChart(kAll, kTopFree, kFrance, {200, FakeStore::chartPage({{kAtlas, 3}})});
    store.setChart(kAll, kTopFree, kUS, {200, FakeStore::chartPage({{kPuzzle, 1}, {kAtlas, 2}})});
    // The trigger refuses only kAtlas at place 2, which is on the United States page; France sorts
    // first and stores its one row.
    ASSERT_TRUE(sqlExec(db, "CREATE TRIGGER refuse BEFORE INSERT ON ranks WHEN NEW.application_id = 400200 AND NEW.place = 2 "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // Unlike a failed request, a refused write ends the run with false and cancels it, and the
    // resume key stays on France.
    EXPECT_FALSE(parser->parse());
    // France was stored; of the page that failed nothing was.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ranks")), 1);
    EXPECT_EQ(resumeKey(), QStringLiteral("App Store - All - France"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, QStringLiteral("The ranks of App Store - All - United States could not be stored: refused"));
    EXPECT_TRUE(parser->isCanceled());
}
