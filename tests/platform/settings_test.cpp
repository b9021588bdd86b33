/*
 * Checks the Settings store through its static interface. It covers absent names reading as
 * defaults, each kind of value surviving a write to the file and a fresh read, short lists,
 * removal and the listing of names, and writes from several threads at once. Every test starts and
 * ends with TestHome::reset(), so no test sees another's file. reload() stands for a restart, and
 * the tests read only after it so that values come from the file rather than from the cache.
 */
#include "platform/settings.h"
#include "testhome.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    // Resetting before each test as well as after it means a test starts empty whatever ran before
    // it.
    void SetUp() override { TestHome::reset(); }
    void TearDown() override { TestHome::reset(); }

    // Writes to disk and drops the cache, as a restart of the application would.
    static void reload()
    {
        // Sync must come first: resetting first would drop values not yet written, and the reads
        // after a restart would return defaults.
        Settings::sync();
        Settings::reset();
    }
};

TEST_F(SettingsTest, AbsentNamesReadAsTheirDefaults)
{
    // This name is never set here, so each typed getter returns its fallback: false, 0, a null
    // string, empty containers, or the default passed in.
    const QString name = QStringLiteral("Download On Startup");
    EXPECT_FALSE(Settings::contains(name));
    EXPECT_FALSE(Settings::value(name).isValid());
    EXPECT_FALSE(Settings::boolValue(name));
    EXPECT_TRUE(Settings::boolValue(name, true));
    EXPECT_EQ(Settings::intValue(name), 0);
    EXPECT_EQ(Settings::intValue(name, 4), 4);
    // The check is for a null string, which is stricter than an empty one.
    EXPECT_TRUE(Settings::stringValue(name).isNull());
    EXPECT_EQ(Settings::stringValue(name, QStringLiteral("Unknown")), QStringLiteral("Unknown"));
    EXPECT_TRUE(Settings::mapValue(name).isEmpty());
    EXPECT_TRUE(Settings::listValue(name).isEmpty());
}

// Every kind of value keeps its meaning across a restart (written, read back from the file).
TEST_F(SettingsTest, ValuesSurviveARestart)
{
    // Built in UTC, so the value read back has to be the same instant whatever zone the machine is
    // in.
    const QDateTime checked(QDate(2024, 3, 2), QTime(14, 30, 5), QTimeZone::utc());
    QVariantMap account;
    account.insert(QStringLiteral("id"), QStringLiteral("me@example.com"));
    account.insert(QStringLiteral("vendor"), QStringLiteral("80012345"));
    QVariantMap selected;
    selected.insert(QStringLiteral("284417350"), true);
    selected.insert(QStringLiteral("143441"), true);
    QVariantMap filters;
    filters.insert(QStringLiteral("Dashboard Min Date"), QDate(2024, 1, 1));
    // A list of mixed int, text and bool nested inside a map checks that the element types survive
    // at depth.
    filters.insert(QStringLiteral("Nested"), QVariantList{1, QStringLiteral("two"), true});

    Settings::setValue(QStringLiteral("Download On Startup"), true);
    Settings::setValue(QStringLiteral("Reports Interval"), 6);
    // Non-ASCII letters and spaces in a path must come back unchanged.
    Settings::setValue(QStringLiteral("Download Path"), QStringLiteral("/home/ü ser/Sales Reports"));
    // Text full of characters a text-based store may treat as syntax (an @Variant prefix,
    // semicolons, '=', commas, quotes, a trailing backslash) must be returned verbatim.
    Settings::setValue(QStringLiteral("Odd Text"), QStringLiteral("@Variant; a=b, \"quoted\"\\"));
    Settings::setValue(QStringLiteral("Last Reports Check"), checked);
    // A list holding two maps; after reading, the size and the first map are compared.
    Settings::setValue(QStringLiteral("Accounts"), QVariantList{account, account});
    Settings::setValue(QStringLiteral("Selected Apps"), selected);
    Settings::setValue(QStringLiteral("Filters"), filters);
    reload();

    EXPECT_TRUE(Settings::boolValue(QStringLiteral("Download On Startup")));
    EXPECT_EQ(Settings::intValue(QStringLiteral("Reports Interval")), 6);
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Download Path")), QStringLiteral("/home/ü ser/Sales Reports"));
    EXPECT_EQ(Settings::stringValue(QStringLiteral("Odd Text")), QStringLiteral("@Variant; a=b, \"quoted\"\\"));
    EXPECT_EQ(Settings::value(QStringLiteral("Last Reports Check")).toDateTime(), checked);
    const QVariantList accounts = Settings::listValue(QStringLiteral("Accounts"));
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].toMap(), account);
    EXPECT_EQ(Settings::mapValue(QStringLiteral("Selected Apps")), selected);
    const QVariantMap readFilters = Settings::mapValue(QStringLiteral("Filters"));
    EXPECT_EQ(readFilters.value(QStringLiteral("Dashboard Min Date")).toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(readFilters.value(QStringLiteral("Nested")).toList(), (QVariantList{1, QStringLiteral("two"), true}));
}

// Lists of one or no element are where a text-based store tends to lose the list.
TEST_F(SettingsTest, ShortListsStayLists)
{
    struct Case
    {
        const char *name;
        QVariantList list;
    };
    // The four cases are an empty list, one text, one map, and two texts where one holds a comma
    // that a comma-separated form could split.
    const Case cases[] = {
        {"Empty", {}},
        {"One Text", {QStringLiteral("only")}},
        {"One Map", {QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}}}},
        {"Texts", {QStringLiteral("a"), QStringLiteral("b,c")}},
    };
    for (const Case &c : cases)
        Settings::setValue(QString::fromLatin1(c.name), c.list);
    reload();
    for (const Case &c : cases) {
        // Labels any failure inside the loop with the case's name.
        SCOPED_TRACE(c.name);
        // Even the empty list must still count as present after the restart, not as an absent
        // name.
        EXPECT_TRUE(Settings::contains(QString::fromLatin1(c.name)));
        EXPECT_EQ(Settings::listValue(QString::fromLatin1(c.name)), c.list);
    }
}

TEST_F(SettingsTest, RemoveAndNames)
{
    Settings::setValue(QStringLiteral("Download On Startup"), true);
    Settings::setValue(QStringLiteral("Currency"), 1);
    Settings::setValue(QStringLiteral("284417350 Graph By"), 2);
    Settings::setValue(QStringLiteral("Filters"), QVariantMap{{QStringLiteral("k"), 1}});
    // Removed before the restart, so the file written by reload() must no longer hold the name.
    Settings::remove(QStringLiteral("Currency"));
    reload();

    // The order of names is not relied on, so they are sorted first; in that order the digits of
    // "284417350 Graph By" come before the capital letters.
    QStringList names = Settings::names();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("284417350 Graph By"), QStringLiteral("Download On Startup"),
                                  QStringLiteral("Filters")}));
    EXPECT_FALSE(Settings::contains(QStringLiteral("Currency")));
}

// Jobs write status settings from their threads while the main thread reads and writes.
TEST_F(SettingsTest, ConcurrentWritesKeepEveryValue)
{
    // 4 threads × 200 values give 800 distinct names, each written once by one thread, plus one
    // name that every thread overwrites.
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                // The value i * 10 + t is unique per thread and index because t stays below 10:
                // thread 2 at index 15 writes 152.
                Settings::setValue(QStringLiteral("Thread %1 Value %2").arg(t).arg(i), i * 10 + t);
                Settings::setValue(QStringLiteral("Last Reports Check Status"), QStringLiteral("Report %1").arg(i));
                (void)Settings::intValue(QStringLiteral("Thread %1 Value %2").arg((t + 1) % kThreads).arg(i));
                // A sync at i = 0, 50, 100 and 150 in each thread makes flushes to the file
                // overlap with the other threads' writes and reads.
                if (i % 50 == 0)
                    Settings::sync();
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    reload();
    // The default of -1 makes a lost name fail; a default of 0 would pass for thread 0 at index 0,
    // whose value is 0.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kPerThread; ++i)
            ASSERT_EQ(Settings::intValue(QStringLiteral("Thread %1 Value %2").arg(t).arg(i), -1), i * 10 + t)
                << t << " " << i;
    // The shared name keeps whichever write came last, so only its form is checked.
    EXPECT_TRUE(Settings::stringValue(QStringLiteral("Last Reports Check Status")).startsWith(QStringLiteral("Report ")));
}

} // namespace
