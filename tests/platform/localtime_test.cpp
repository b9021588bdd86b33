/*
 * Checks MDLocalTime::pinZone through the TZ environment variable. A TZ that is already set, even
 * to an empty string, must stay exactly as it was. An unset TZ must become ":/etc/localtime" while
 * local offsets stay the same. The fixture records TZ when it is constructed, and restores it with
 * tzset in TearDown, so no test leaks its zone into the next.
 */
#include "platform/mdlocaltime.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>

#include <ctime>
#include <optional>

namespace {

// TZ as the test found it, put back afterwards.
class LocalTimeTest : public testing::Test
{
protected:
    // Unsetting matters as much as restoring: an unset TZ and an empty TZ mean different zones, so
    // an unset original is put back as unset.
    void TearDown() override
    {
        if (m_saved)
            qputenv("TZ", *m_saved);
        else
            qunsetenv("TZ");
        // tzset makes the C library read TZ again; without it the library could keep the zone it
        // had already loaded.
        tzset();
    }
    void setZone(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv("TZ", *value);
        else
            qunsetenv("TZ");
        tzset();
    }
    // std::nullopt stands for an unset variable, unlike an empty QByteArray, which is a set but
    // empty TZ.
    static std::optional<QByteArray> zone()
    {
        if (!qEnvironmentVariableIsSet("TZ"))
            return std::nullopt;
        return qgetenv("TZ");
    }

private:
    // The default member initializer runs at construction, before any test body changes TZ.
    std::optional<QByteArray> m_saved = zone();
};

} // namespace

TEST_F(LocalTimeTest, SetZonesStayAsTheyAre)
{
    // An empty TZ means UTC to the C library: it is a choice, not an absence.
    const std::optional<QByteArray> cases[] = {QByteArray(), QByteArray("America/Los_Angeles"), QByteArray(":/etc/localtime")};
    for (const auto &value : cases) {
        // Each value is set and then pinned; pinZone must leave it byte for byte the same.
        setZone(value);
        MDLocalTime::pinZone();
        EXPECT_EQ(zone(), value) << value->constData();
    }
}

TEST_F(LocalTimeTest, AnUnsetZoneBecomesTheSameZoneReadOnce)
{
    if (!QFileInfo::exists(QStringLiteral("/etc/localtime")))
        GTEST_SKIP() << "no /etc/localtime on this machine";
    setZone(std::nullopt);
    const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0));
    const QDateTime winter(QDate(2024, 1, 1), QTime(12, 0));
    // The offsets of a summer date and a winter date are read while TZ is still unset, so the
    // check after pinning covers both sides of any daylight-saving change.
    const int summerOffset = summer.offsetFromUtc();
    const int winterOffset = winter.offsetFromUtc();

    MDLocalTime::pinZone();
    // The leading colon has the C library read the zone from the named file, so local time no
    // longer depends on TZ being unset.
    EXPECT_EQ(zone(), QByteArray(":/etc/localtime"));
    EXPECT_EQ(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).offsetFromUtc(), summerOffset);
    EXPECT_EQ(QDateTime(QDate(2024, 1, 1), QTime(12, 0)).offsetFromUtc(), winterOffset);
}
