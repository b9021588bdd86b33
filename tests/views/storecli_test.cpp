/*
 * Runs the command-line tool as a child process and compares the CSV files it writes with what the
 * view models' csv() functions return for the same rows. The second test feeds wrong arguments and
 * unwritable paths. Its cases expect exit code 2 when the arguments themselves are wrong, and 1
 * when they parse but there is no chart data or the file can't be written. Every case must print a
 * message on the error stream and leave no file behind.
 */
#include "storedatafixture.h"

#include "viewmodels/mdrankhistory.h"
#include "viewmodels/mdratinglist.h"
#include "viewmodels/mdreviewlist.h"
#include "viewmodels/mdsettings.h"

#include "clirun.h"

#include <QTemporaryDir>

namespace {

CliRun cli(const QStringList &arguments)
{
    // MARDEL_CLI_PATH must be a compile-time string literal holding the tool's location.
    return CliRun::of(QStringLiteral(MARDEL_CLI_PATH), arguments);
}

QString readFile(const QString &path)
{
    QFile file(path);
    // "<missing>" differs from every expected text, so a file the tool never wrote fails the
    // comparison instead of matching as empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

} // namespace

using StoreCliTest = StoreDataTest;

// The command line writes what the views export, through the same code.
TEST_F(StoreCliTest, ExportsEqualTheViewsExports)
{
    addReferences();
    addRank(143441, 6014, 30, 500, 10, "2012-03-01");
    addRank(143441, 6014, 30, 500, 7, "2012-03-02");
    // A rank of -1 on 3 March, which the export writes as a rank like any other.
    addRank(143441, 6014, 30, 500, -1, "2012-03-03");
    addRank(143441, 6014, 30, 500, 7, "2012-03-04");
    addReview(500, 143441, QStringLiteral("@nick"), QStringLiteral("Good \"stuff\""), QStringLiteral("Really \"good\""), 5,
              "2012-03-02", true);
    // Quotes in the first review and a leading '=' in the second go through both the tool and
    // csv(). Only the first review is marked new.
    addReview(500, 143443, QStringLiteral("bob"), QStringLiteral("Meh"), QStringLiteral("=2+2"), 2, "2012-03-01", false);
    addRating(500, 143441, 4.25, {9, 3, 1, 0, 2});
    addRating(500, 143443, 2.0, {0, 1, 0, 2, 1});

    // The chart 143441:6014:30 as an MDTop, needed by MDRankHistory::csv for the expected text.
    const MDTop top = topOf(143441, 6014, 30);
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QStringList arguments;
        QString expected;
    };
    // The output path is appended to every argument list. The second case writes --product=500
    // before the subcommand, so both spellings and both positions must give the same file.
    const QList<Case> cases = {
        {"ranks, whole span",
         {"export", "ranks", "--product", "500", "--chart", "143441:6014:30"},
         MDRankHistory::csv(data.store(), 500, top, day(2012, 3, 1), day(2012, 3, 4))},
        {"ranks, a range",
         {"export", "--product=500", "ranks", "--chart", "143441:6014:30", "--from", "2012-03-02", "--to", "2012-03-03"},
         MDRankHistory::csv(data.store(), 500, top, day(2012, 3, 2), day(2012, 3, 3))},
        {"reviews", {"export", "reviews", "--product", "500"}, MDReviewList::csv(data.store(), 500)},
        {"ratings", {"export", "ratings", "--product", "500"}, MDRatingList::csv(data.store(), 500)},
        {"reviews of a product without any", {"export", "reviews", "--product", "42"}, MDReviewList::headerLine()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".csv"));
        // QStringList(...) copies the const arguments so the path can be appended.
        const CliRun run = cli(QStringList(c.arguments) << out);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(readFile(out), c.expected);
    }
    // Rows run newest first, and CHANGE is the previous day's rank minus this one: 10 − 7 = 3, 7 −
    // (−1) = 8, −1 − 7 = −8, and 0 on the first day.
    EXPECT_EQ(cases.at(0).expected, QStringLiteral("\"DATE\",\"RANK\",\"CHANGE\"\n\"2012-03-04\",\"7\",\"-8\"\n"
                                                   "\"2012-03-03\",\"-1\",\"8\"\n\"2012-03-02\",\"7\",\"3\"\n"
                                                   "\"2012-03-01\",\"10\",\"0\"\n"));
    // The export reads the unread marks, never writes them.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM reviews WHERE is_new = 1"), 1);
}

TEST_F(StoreCliTest, BadArgumentsAndFailedWrites)
{
    addReferences();
    addRank(143441, 6014, 30, 500, 10, "2012-03-01");
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.csv"));
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    // --from without --to, and chart 27 (Top Free) with no ranks for product 500, show the split
    // between code 2 and code 1.
    const QList<Case> cases = {
        {{"export", "ranks", "--product", "500", out}, 2},                                       // no chart
        {{"export", "ranks", "--product", "500", "--chart", "143441:6014", out}, 2},             // short chart
        {{"export", "ranks", "--product", "500", "--chart", "a:b:c", out}, 2},
        {{"export", "ranks", "--product", "500", "--chart", "143441:6014:30", "--from", "2012-03-01", out}, 2},
        {{"export", "ranks", "--product", "500", "--chart", "143441:6014:27", out}, 1},          // not recorded there
        {{"export", "reviews", out}, 2},                                                          // no product
        {{"export", "reviews", "--product", "x", out}, 2},
        {{"export", "ratings", "--product", "500"}, 2},                                           // no file
        {{"export", "ratings", "--product", "500", "--chart", "1:2:3", out}, 2},
        {{"export", "ratings", "--product", "500", dir.path()}, 1},                               // a folder
        {{"export", "reviews", "--product", "500", dir.filePath(QStringLiteral("no/such/dir.csv"))}, 1},
        {{"export", "ranks", "--product", "500", "--chart", "143441:6014:30", dir.path()}, 1},
    };
    for (const Case &c : cases) {
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    // All cases share one path, and none may create it, even those rejected after parsing.
    EXPECT_FALSE(QFile::exists(out));
}
