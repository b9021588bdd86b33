/*
 * Checks the MDDate helpers and the MDUtilities formatters against fixed calendar dates. Database
 * date text is parsed to local midnight and written back, and days are walked, counted and
 * truncated across leap days and daylight-saving changes. Labels, numbers and money are then
 * formatted per locale. Most tests build their moments with dateFromDbString, so a failure there
 * shows up across the file. Expectations that depend on the running locale are either chosen
 * through germanWeekRules or set per case with ScopedLocale.
 */
#include "storage/mdcurrency.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include "scopedlocale.h"

#include <QDate>
#include <QList>

#include <gtest/gtest.h>

using namespace MDDate;

namespace {

// True when the user's locale name starts with "de". Tests whose results depend on the running
// locale use it to pick the German or the US expectation instead of setting a locale.
bool germanWeekRules()
{
    return userLocaleName().startsWith("de");
}

} // namespace

TEST(Dates, DbTextRoundTripsToLocalMidnight)
{
    const QDateTime day = dateFromDbString(QStringLiteral("2012-07-05"));
    ASSERT_TRUE(day.isValid());
    EXPECT_EQ(dbDateRepresentation(day), QStringLiteral("2012-07-05"));
    // Zero hours and minutes, and a local time of 00:00, show that the parsed day begins at local
    // midnight rather than at UTC midnight.
    EXPECT_EQ(hour(day), 0);
    EXPECT_EQ(minute(day), 0);
    EXPECT_EQ(day.toLocalTime().time(), QTime(0, 0));
    // Any moment of the day gives the day's text.
    EXPECT_EQ(dbDateRepresentation(dateByAddingMinutes(day, 23 * 60 + 59)), QStringLiteral("2012-07-05"));
}

TEST(Dates, DbTextInAnotherLayoutGivesNoDate)
{
    // Only the zero-padded year-month-day form with no time part is accepted. Slashes, a missing
    // pad, an impossible date such as 30 February, empty text and a trailing time all give an
    // invalid QDateTime.
    for (const char *text : {"2012/07/05", "07/05/2012", "2012-7-5", "2012-02-30", "", "2012-07-05 10:00:00"})
        EXPECT_FALSE(dateFromDbString(QString::fromLatin1(text)).isValid()) << text;
}

TEST(Dates, WalkingDayByDayNeverSkipsOrRepeatsADay)
{
    // Crosses New Year, a leap day and both daylight-saving changes of every zone under test.
    // The one-walk form gives the same days, from any moment of the first day to any of the last.
    const QDateTime first = dateFromDbString(QStringLiteral("2011-10-01"));
    // The walk starts 13 hours into 2011-10-01 and ends at 23:59 on 2013-12-08. That is 731 days
    // to 2013-10-01 (2012 being a leap year) plus 68 more to 8 December, 799 in all, so the
    // inclusive range holds 800 days.
    const QList<Day> walk = daysBetween(dateByAddingHours(first, 13), dateByAddingMinutes(dateFromDbString(QStringLiteral("2013-12-08")), 23 * 60 + 59));
    ASSERT_EQ(walk.size(), 800);
    QDateTime d = first;
    QDate expected(2011, 10, 1);
    for (int i = 0; i < 800; ++i) {
        ASSERT_EQ(dbDateRepresentation(d), expected.toString(Qt::ISODate)) << "step " << i;
        // Stepping with dateByAddingDays must land on local midnight every time, even across a 23-
        // or 25-hour day, because truncate of a midnight is that midnight itself.
        ASSERT_EQ(truncate(d), d) << "day " << i << " does not start at its local midnight";
        ASSERT_EQ(walk.at(i).start, d) << "step " << i;
        ASSERT_EQ(walk.at(i).text, expected.toString(Qt::ISODate)) << "step " << i;
        d = dateByAddingDays(d, 1);
        expected = expected.addDays(1);
    }
    // One day, and a range the wrong way round.
    EXPECT_EQ(daysBetween(first, first).size(), 1);
    // A start after the end gives no days, and so does an invalid start, rather than a negative or
    // open-ended walk.
    EXPECT_TRUE(daysBetween(dateByAddingDays(first, 1), first).isEmpty());
    EXPECT_TRUE(daysBetween(QDateTime(), first).isEmpty());
}

TEST(Dates, DaysCountIsWholeDaysInEitherOrder)
{
    struct Case { const char *a; const char *b; int days; };
    // Each pair spans a change where calendar days and 24-hour periods differ. For instance,
    // 2012-03-10 to 2012-03-12 in a US zone lasts 47 hours yet counts as 2 days.
    const Case cases[] = {
        {"2012-03-01", "2012-02-28", 2},  // leap year
        {"2011-03-01", "2011-02-28", 1},
        {"2012-03-10", "2012-03-12", 2},  // US daylight saving starts 2012-03-11
        {"2012-03-24", "2012-03-26", 2},  // EU daylight saving starts 2012-03-25
        {"2012-10-27", "2012-10-29", 2},  // EU daylight saving ends 2012-10-28
        {"2012-09-29", "2012-10-01", 2},  // Auckland daylight saving starts 2012-09-30
        {"2011-12-31", "2012-01-01", 1},
        {"2012-07-05", "2012-07-05", 0},
    };
    for (const Case &c : cases) {
        const QDateTime a = dateFromDbString(QString::fromLatin1(c.a));
        const QDateTime b = dateFromDbString(QString::fromLatin1(c.b));
        EXPECT_EQ(daysCountBetweenDate(a, b), c.days) << c.a << " " << c.b;
        EXPECT_EQ(daysCountBetweenDate(b, a), c.days) << c.b << " " << c.a;
        // Times of day do not change the count.
        EXPECT_EQ(daysCountBetweenDate(dateByAddingHours(a, 23), b), c.days) << c.a;
    }
}

TEST(Dates, TruncateGivesTheDaysOwnMidnight)
{
    for (const char *text : {"2012-07-05", "2012-03-11", "2012-03-25", "2012-10-28", "2012-09-30", "2012-02-29"}) {
        const QDateTime midnight = dateFromDbString(QString::fromLatin1(text));
        const QDateTime lateEvening = dateByAddingMinutes(dateByAddingHours(midnight, 23), 59);
        // On a 23-hour day such as 2012-03-11 in a US zone, midnight plus 23:59 already falls on
        // the next day. The text check catches that and switches to 22 hours after midnight to
        // stay inside the day.
        const QDateTime late = dbDateRepresentation(lateEvening) == QString::fromLatin1(text)
                                   ? lateEvening
                                   : dateByAddingHours(midnight, 22); // a 23-hour day
        EXPECT_EQ(truncate(late), midnight) << text;
        EXPECT_EQ(truncate(midnight), midnight) << text;
    }
}

// No locale is set here, so these English forms are expected under whatever locale the process
// runs in. The short forms drop the year, the period forms put the day first, and the time is
// 24-hour.
TEST(Dates, StatusLineLabelsAreEnglishWhateverTheLocale)
{
    const QDateTime d = dateFromDbString(QStringLiteral("2012-07-05"));
    EXPECT_EQ(MDUtilities::localizedShortDateWithFullMonth(d), QStringLiteral("July 5"));
    EXPECT_EQ(MDUtilities::localizedShortPeriodDateWithFullMonth(d), QStringLiteral("5 July"));
    EXPECT_EQ(MDUtilities::localizedMediumDateWithFullMonth(d), QStringLiteral("July 5, 2012"));
    EXPECT_EQ(MDUtilities::localizedMediumPeriodDateWithFullMonth(d), QStringLiteral("5 July, 2012"));
    EXPECT_EQ(MDUtilities::localizedMonthName(dateFromDbString(QStringLiteral("2012-03-31"))), QStringLiteral("March"));
    EXPECT_EQ(timeRepresentation(dateByAddingMinutes(d, 14 * 60 + 7)), QStringLiteral("14:07"));
}

// What the views write: dates, counts, decimals and money as the user's locale writes them, the
// yen without a minor unit.
TEST(Dates, ViewLabelsAndFiguresFollowTheLocale)
{
    // 14:30 on 2012-12-13 exercises both the date forms and the 12- versus 24-hour time in each
    // locale.
    const QDateTime d = dateByAddingMinutes(dateFromDbString(QStringLiteral("2012-12-13")), 14 * 60 + 30);
    using Form = MDUtilities::DateForm;
    const MDCurrency usd = MDCurrency::fromIndex(MDCurrency::USD);
    const MDCurrency yen = MDCurrency::fromIndex(MDCurrency::JPY);
    const MDCurrency euro = MDCurrency::fromIndex(MDCurrency::EUR);
    struct Case {
        const char *locale;
        QStringList dates;   // Day, DayWithYear, ShortDayWithYear, Month, MonthWithYear, Time, a filter's range
        QStringList numbers; // count, average, rating, money, yen money
        QStringList money;   // dollars, a refund, yen, euros
    };
    // The US time has a narrow no-break space before PM, and the German money has a no-break space
    // before the symbol, so the expected texts carry those characters as escapes. Yen is rounded
    // to whole units (344759.37 gives 344,759), and -0.001 euro rounds to zero shown without a
    // minus sign.
    const Case cases[] = {
        {"en_US.UTF-8",
         {"December 13", "December 13, 2012", "Dec 13, 2012", "December", "December 2012", "2:30\u202fPM",
          "Dec 13 – Dec 13, 2012"},
         {"6,885", "18.9", "4.25", "1,234.50", "344,759"},
         {"$1,234.50", "-$0.70", "¥344,759", "€0.00"}},
        {"de_DE.UTF-8",
         {"13. Dezember", "13. Dezember 2012", "13. Dez. 2012", "Dezember", "Dezember 2012", "14:30",
          "13. Dez. – 13. Dez. 2012"},
         {"6.885", "18,9", "4,25", "1.234,50", "344.759"},
         {"1.234,50\u00a0$", "-0,70\u00a0$", "344.759\u00a0¥", "0,00\u00a0€"}},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE adds the locale name to every failure reported in this iteration.
        SCOPED_TRACE(c.locale);
        const ScopedLocale locale(c.locale);
        const QStringList dates = {MDUtilities::dateLabel(d, Form::Day), MDUtilities::dateLabel(d, Form::DayWithYear),
                                   MDUtilities::dateLabel(d, Form::ShortDayWithYear), MDUtilities::dateLabel(d, Form::Month),
                                   MDUtilities::dateLabel(d, Form::MonthWithYear), MDUtilities::dateLabel(d, Form::Time),
                                   QStringLiteral("%1 – %2").arg(MDUtilities::localizedShortDate(d), MDUtilities::localizedMediumDate(d))};
        EXPECT_EQ(dates, c.dates);
        // 18.94 rounded to one fraction digit gives 18.9, and 4.249 to two gives 4.25. moneyString
        // writes the amount without a symbol, while currencyString below adds the symbol in the
        // locale's position.
        const QStringList numbers = {MDUtilities::countString(6885), MDUtilities::decimalString(18.94, 1, 1),
                                     MDUtilities::decimalString(4.249, 2, 2), MDUtilities::moneyString(1234.5, usd),
                                     MDUtilities::moneyString(344759.37, yen)};
        EXPECT_EQ(numbers, c.numbers);
        const QStringList money = {MDUtilities::currencyString(1234.5, usd), MDUtilities::currencyString(-0.7, usd),
                                   MDUtilities::currencyString(344759.37, yen), MDUtilities::currencyString(-0.001, euro)};
        EXPECT_EQ(money, c.money);
    }
}

TEST(Dates, MonthNameFollowsTheUsersLocale)
{
    const QString name = monthName(dateFromDbString(QStringLiteral("2012-03-01")));
    // Unlike the status-line labels, monthName follows the user's locale, so a German locale
    // expects März.
    EXPECT_EQ(name, germanWeekRules() ? QStringLiteral("März") : QStringLiteral("March"));
}

TEST(Dates, WeekNumbersFollowTheLocalesWeekRules)
{
    // United States: weeks start on Sunday, week 1 holds 1 January.
    // Germany: weeks start on Monday, week 1 holds the first Thursday (ISO 8601).
    struct Case { const char *day; int us; int de; };
    // 2012-01-01 is a Sunday: it starts the US week that holds 1 January, but under ISO rules it
    // ends week 52 of 2011. 1 January 2010 was a Friday, so US week 1 ended Saturday the 2nd and
    // Sunday the 3rd opens week 2, while ISO puts that Sunday in week 53 of 2009.
    const Case cases[] = {
        {"2012-01-01", 1, 52},   // a Sunday
        {"2012-01-02", 1, 1},
        {"2012-07-05", 27, 27},
        {"2012-12-30", 1, 52},   // Sunday: the US week that holds 1 January 2013
        {"2013-01-01", 1, 1},
        {"2010-01-03", 2, 53},
    };
    for (const Case &c : cases) {
        const QDateTime d = dateFromDbString(QString::fromLatin1(c.day));
        EXPECT_EQ(week(d), germanWeekRules() ? c.de : c.us) << c.day;
    }
    // Thursday being 5 means weekday counts from Sunday as 1.
    EXPECT_EQ(weekday(dateFromDbString(QStringLiteral("2012-07-05"))), 5); // Thursday
}

TEST(Dates, FieldsAndUtcText)
{
    const QDateTime d = dateFromDbString(QStringLiteral("2012-02-29"));
    EXPECT_EQ(year(d), 2012);
    EXPECT_EQ(month(d), 2);
    EXPECT_EQ(day(d), 29);
    // Adding twelve months to a leap day clamps to the last day of February in the following year.
    EXPECT_EQ(dbDateRepresentation(dateByAddingMonths(d, 12)), QStringLiteral("2013-02-28"));

    // UTC text is read as UTC, not local time, so its epoch value matches a QDateTime built in
    // Qt::UTC whatever the machine's zone. Unlike database date text, it requires the time part.
    const QDateTime utc = dateFromUTCString(QStringLiteral("2012-11-01 00:00:00"));
    ASSERT_TRUE(utc.isValid());
    EXPECT_EQ(utc.toMSecsSinceEpoch(), QDateTime(QDate(2012, 11, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(UTCString(utc), QStringLiteral("2012-11-01 00:00:00"));
    EXPECT_FALSE(dateFromUTCString(QStringLiteral("2012-11-01")).isValid());
}

TEST(Dates, ReverseSwapsInPlace)
{
    struct Case { QList<int> in; QList<int> out; };
    // Empty and single-item lists must come back unchanged. The odd length checks that the middle
    // element stays, and the even one that every pair swaps.
    const Case cases[] = {
        {{}, {}},
        {{1}, {1}},
        {{1, 2, 3}, {3, 2, 1}},
        {{1, 2, 3, 4}, {4, 3, 2, 1}},
    };
    // Each case is taken by value so reverse can change the copy while the array stays const.
    for (Case c : cases) {
        MDUtilities::reverse(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}
