/*
 * Tests MDPeriodGrouping, which labels days, weeks and months and groups a daily sale series into
 * day, week or month rows. showsYear decides from a range and the current year whether labels name
 * the year, and the label functions take that flag. periodRows sums each run of days into one row
 * dated from its first day and lists that run's days as detail children, newest first. Week runs
 * follow the week rules of the locale in force, and label text follows the locale set by
 * ScopedLocale. A stored integer is mapped back to a GroupBy with Day as the fallback.
 */
#include "viewmodels/mdperiodgrouping.h"

#include "storage/mddate.h"

#include "scopedlocale.h"

#include <gtest/gtest.h>

namespace {

QDateTime day(int year, int month, int dayOfMonth)
{
    // Gives local midnight of the date, so rows compare equal to dates built the same way.
    return MDDate::localMidnight(year, month, dayOfMonth);
}

// A daily series of `count` days from start; day i has i + 1 units and revenue (i + 1) × 0.7.
QList<MDSale> series(const QDateTime &start, int count)
{
    QList<MDSale> days;
    for (int i = 0; i < count; ++i) {
        MDSale sale;
        sale.setDate(MDDate::dateByAddingDays(start, i));
        // Total and sales both equal i + 1, so the totals over n days add up to n(n + 1) / 2.
        sale.setTotal(i + 1);
        sale.setSales(i + 1);
        sale.setRevenue((i + 1) * 0.7);
        days << sale;
    }
    return days;
}

QStringList labels(const QList<MDSale> &rows)
{
    QStringList out;
    for (const MDSale &row : rows)
        out << row.description();
    return out;
}

// The week rules in force, told by the week number of Sunday 28 December 2014: week 1 where a
// week starts on Sunday and the week of 1 January is the first (United States), week 52 where
// weeks start on Monday and the first has four days (ISO 8601, Germany).
enum class WeekRule { US, ISO, Other };

WeekRule weekRule()
{
    // Sunday 28 and Monday 29 December 2014 tell the week rules apart, as the comment above
    // explains. Any other pair of numbers gives Other, and the week test is then skipped.
    const int sunday = MDDate::week(day(2014, 12, 28));
    const int monday = MDDate::week(day(2014, 12, 29));
    if (sunday == 1 && monday == 1)
        return WeekRule::US;
    if (sunday == 52 && monday == 1)
        return WeekRule::ISO;
    return WeekRule::Other;
}

} // namespace

TEST(PeriodLabels, DayWeekAndMonthLabelsNameTheYearOutsideTheCurrentYear)
{
    struct Case {
        const char *what;
        QDateTime start, end;
        int currentYear;
        QString day, week, month, child;
    };
    // A range in one year that matches the current year drops the year. Otherwise the day label
    // switches to the short form with the year ("Dec 1, 2012") and the others append it. A range
    // across New Year shows the year whichever of its two years is current.
    const Case cases[] = {
        {"one day, current year", day(2012, 12, 1), day(2012, 12, 1), 2012, "December 1", "1 - 1 December", "December",
         "December 1"},
        {"one day, other year", day(2012, 12, 1), day(2012, 12, 1), 2013, "Dec 1, 2012", "1 - 1 December, 2012",
         "December 2012", "December 1, 2012"},
        {"week in one month, current year", day(2012, 12, 3), day(2012, 12, 9), 2012, "December 3", "3 - 9 December",
         "December", "December 3"},
        {"week in one month, other year", day(2012, 12, 3), day(2012, 12, 9), 2014, "Dec 3, 2012", "3 - 9 December, 2012",
         "December 2012", "December 3, 2012"},
        {"week across months, current year", day(2012, 11, 26), day(2012, 12, 2), 2012, "November 26",
         "November 26 - December 2", "November", "November 26"},
        {"week across months, other year", day(2012, 11, 26), day(2012, 12, 2), 2011, "Nov 26, 2012",
         "November 26 - December 2, 2012", "November 2012", "November 26, 2012"},
        // A range that reaches into another year names the year on both sides of New Year.
        {"week across New Year", day(2014, 12, 28), day(2015, 1, 3), 2015, "Dec 28, 2014", "December 28 - January 3, 2015",
         "December 2014", "December 28, 2014"},
        {"week across New Year, seen from the year before", day(2014, 12, 28), day(2015, 1, 3), 2014, "Dec 28, 2014",
         "December 28 - January 3, 2015", "December 2014", "December 28, 2014"},
    };
    // The labels come out in the locale's language, so this object fixes US English for the loop.
    const ScopedLocale english("en_US.UTF-8");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // showsYear is computed once and passed to all four label functions.
        const bool withYear = MDPeriodGrouping::showsYear(c.start, c.end, c.currentYear);
        EXPECT_EQ(MDPeriodGrouping::dayLabel(c.start, withYear), c.day);
        EXPECT_EQ(MDPeriodGrouping::weekLabel(c.start, c.end, withYear), c.week);
        EXPECT_EQ(MDPeriodGrouping::monthLabel(c.start, withYear), c.month);
        EXPECT_EQ(MDPeriodGrouping::childDayLabel(c.start, withYear), c.child);
    }
}

// The same labels as a German user reads them: month names, day-month order and the range form
// of the locale.
TEST(PeriodLabels, GermanLabelsFollowTheLocale)
{
    struct Case {
        const char *what;
        QDateTime start, end;
        bool withYear;
        QString day, week, month, child;
    };
    // German puts the day first, joins the days with an en dash, and pads the dash with thin
    // spaces when the months differ. Across New Year, the year appears on both sides.
    const Case cases[] = {
        {"week in one month", day(2012, 12, 3), day(2012, 12, 9), false, "3. Dezember", "3.–9. Dezember", "Dezember",
         "3. Dezember"},
        {"week across months, other year", day(2012, 11, 26), day(2012, 12, 2), true, "26. Nov. 2012",
         "26. November\u2009–\u20092. Dezember 2012", "November 2012", "26. November 2012"},
        {"week across New Year", day(2014, 12, 29), day(2015, 1, 4), true, "29. Dez. 2014",
         "29. Dezember 2014\u2009–\u20094. Januar 2015", "Dezember 2014", "29. Dezember 2014"},
    };
    const ScopedLocale german("de_DE.UTF-8");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MDPeriodGrouping::dayLabel(c.start, c.withYear), c.day);
        EXPECT_EQ(MDPeriodGrouping::weekLabel(c.start, c.end, c.withYear), c.week);
        EXPECT_EQ(MDPeriodGrouping::monthLabel(c.start, c.withYear), c.month);
        EXPECT_EQ(MDPeriodGrouping::childDayLabel(c.start, c.withYear), c.child);
    }
}

TEST(PeriodGrouping, OneDayGivesOneRowInEveryGrouping)
{
    const ScopedLocale english("en_US.UTF-8");
    const QList<MDSale> daily = series(day(2012, 12, 5), 1);
    for (MDPeriodGrouping::GroupBy groupBy : {MDPeriodGrouping::Day, MDPeriodGrouping::Week, MDPeriodGrouping::Month}) {
        // A single day gives one row in every grouping. That row is dated on the day itself and is
        // a top-level row, not a detail.
        const QList<MDSale> rows = MDPeriodGrouping::periodRows(daily, groupBy, 2012);
        ASSERT_EQ(rows.size(), 1) << groupBy;
        EXPECT_EQ(rows.at(0).total(), 1);
        EXPECT_EQ(rows.at(0).date(), day(2012, 12, 5));
        EXPECT_FALSE(rows.at(0).isDetail());
    }
    EXPECT_EQ(labels(MDPeriodGrouping::periodRows(daily, MDPeriodGrouping::Day, 2012)), QStringList{"December 5"});
    // A one-day week shows the same day at both ends.
    EXPECT_EQ(labels(MDPeriodGrouping::periodRows(daily, MDPeriodGrouping::Week, 2012)), QStringList{"5 - 5 December"});
    EXPECT_EQ(labels(MDPeriodGrouping::periodRows(daily, MDPeriodGrouping::Month, 2012)), QStringList{"December"});
    // An empty series gives no rows.
    EXPECT_TRUE(MDPeriodGrouping::periodRows({}, MDPeriodGrouping::Week, 2012).isEmpty());
}

TEST(PeriodGrouping, DayRowsAreTheDaysThemselves)
{
    const ScopedLocale english("en_US.UTF-8");
    // A range across New Year names the year on every row, the current year's too.
    const QList<MDSale> rows = MDPeriodGrouping::periodRows(series(day(2012, 12, 30), 3), MDPeriodGrouping::Day, 2013);
    // Because the range crosses into 2013, even the 2013 row names its year.
    EXPECT_EQ(labels(rows), (QStringList{"Dec 30, 2012", "Dec 31, 2012", "Jan 1, 2013"}));
    // Day rows have no children.
    for (const MDSale &row : rows)
        EXPECT_TRUE(row.details().empty());
}

TEST(PeriodGrouping, WeekRunsFollowTheLocaleWeekRules)
{
    // The rule is read before the English locale is set, so it reflects the locale the test runs
    // under.
    const WeekRule rule = weekRule();
    if (rule == WeekRule::Other)
        GTEST_SKIP() << "week rules of " << MDDate::userLocaleName().constData() << " are neither US nor ISO";
    const bool us = rule == WeekRule::US;
    const ScopedLocale english("en_US.UTF-8");

    struct Case {
        const char *what;
        QDateTime start;
        int days;
        int currentYear;
        QStringList weeks;
        QStringList months;
    };
    // The same situations under both rules; a US week runs Sunday to Saturday, an ISO week
    // Monday to Sunday.
    const Case cases[] = {
        us ? Case{"range starting on the last day of a week", day(2012, 12, 1), 10, 2012,
                  {"1 - 1 December", "2 - 8 December", "9 - 10 December"}, {"December"}}
           : Case{"range starting on the last day of a week", day(2012, 12, 2), 10, 2012,
                  {"2 - 2 December", "3 - 9 December", "10 - 11 December"}, {"December"}},
        us ? Case{"New Year inside one week number", day(2014, 12, 28), 7, 2015, {"December 28 - January 3, 2015"},
                  {"December 2014", "January 2015"}}
           : Case{"New Year inside one week number", day(2014, 12, 29), 7, 2015, {"December 29 - January 4, 2015"},
                  {"December 2014", "January 2015"}},
        us ? Case{"New Year between two week numbers", day(2016, 12, 25), 14, 2017,
                  {"25 - 31 December, 2016", "1 - 7 January, 2017"}, {"December 2016", "January 2017"}}
           : Case{"New Year between two week numbers", day(2017, 12, 25), 14, 2018,
                  {"25 - 31 December, 2017", "1 - 7 January, 2018"}, {"December 2017", "January 2018"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<MDSale> daily = series(c.start, c.days);
        const QList<MDSale> weeks = MDPeriodGrouping::periodRows(daily, MDPeriodGrouping::Week, c.currentYear);
        EXPECT_EQ(labels(weeks), c.weeks);
        EXPECT_EQ(labels(MDPeriodGrouping::periodRows(daily, MDPeriodGrouping::Month, c.currentYear)), c.months);
        ASSERT_FALSE(weeks.isEmpty());
        // A week row is dated from the range's first day, not from the calendar week's first day.
        EXPECT_EQ(weeks.first().date(), c.start) << "a row starts on the range's first day, not the calendar week's";
        qint64 total = 0;
        for (const MDSale &week : weeks)
            total += week.total();
        // For example, 10 days give 1 + … + 10 = 55. A day left out or counted twice would change
        // the sum.
        EXPECT_EQ(total, qint64(c.days) * (c.days + 1) / 2) << "every day is in exactly one run";
    }
}

TEST(PeriodGrouping, RunRowsSumTheirDaysAndListThemNewestFirst)
{
    const ScopedLocale english("en_US.UTF-8");
    // 30 November to 3 December 2012: two month runs.
    const QList<MDSale> rows = MDPeriodGrouping::periodRows(series(day(2012, 11, 30), 4), MDPeriodGrouping::Month, 2012);
    ASSERT_EQ(rows.size(), 2);
    // Runs are ordered oldest first, so November is row 0 and December is row 1.
    const MDSale &december = rows.at(1);
    EXPECT_EQ(december.description(), QStringLiteral("December"));
    EXPECT_EQ(december.date(), day(2012, 12, 1));
    EXPECT_EQ(december.total(), 2 + 3 + 4);
    EXPECT_EQ(december.sales(), 2 + 3 + 4);
    // The revenue is (2 + 3 + 4) × 0.7 = 6.3, compared with a tolerance because the sum is
    // floating point.
    EXPECT_NEAR(december.revenue(), 9 * 0.7, 1e-9);
    EXPECT_FALSE(december.isDetail());
    ASSERT_EQ(december.details().size(), 3u);
    QStringList children;
    for (const MDSale &child : december.details()) {
        children << child.description();
        EXPECT_TRUE(child.isDetail());
    }
    // Children are listed newest first.
    EXPECT_EQ(children, (QStringList{"December 3", "December 2", "December 1"}));
    // The November run holds its single day.
    EXPECT_EQ(rows.at(0).details().size(), 1u);
}

// Thirteen months from one December to the next: both Decembers, their days and the weeks that
// hold a 13 December can be told apart.
TEST(PeriodGrouping, TwoDecembersOfARangeAreToldApart)
{
    const ScopedLocale english("en_US.UTF-8");
    // 31 days of December 2011 plus the 366 days of leap year 2012 make 397 days, ending on 31
    // December 2012.
    const QList<MDSale> daily = series(day(2011, 12, 1), 397);
    const QList<MDSale> months = MDPeriodGrouping::periodRows(daily, MDPeriodGrouping::Month, 2012);
    ASSERT_EQ(months.size(), 13);
    EXPECT_EQ(months.first().description(), QStringLiteral("December 2011"));
    EXPECT_EQ(months.last().description(), QStringLiteral("December 2012"));
    // Children are newest first, so back() is the month's first day. It names the year because the
    // range spans two years.
    EXPECT_EQ(months.first().details().back().description(), QStringLiteral("December 1, 2011"));
    EXPECT_EQ(months.last().details().back().description(), QStringLiteral("December 1, 2012"));

    QStringList thirteenths;
    for (const MDSale &row : MDPeriodGrouping::periodRows(daily, MDPeriodGrouping::Day, 2012))
        if (MDDate::day(row.date()) == 13 && MDDate::month(row.date()) == 12)
            thirteenths << row.description();
    // Both 13 December day rows name their year, so the two can be told apart.
    EXPECT_EQ(thirteenths, (QStringList{"Dec 13, 2011", "Dec 13, 2012"}));
}

TEST(PeriodGrouping, StoredChoiceOutsideTheListGroupsByDay)
{
    struct Case {
        int stored;
        MDPeriodGrouping::GroupBy groupBy;
    };
    // Stored 0, 1 and 2 map to Day, Week and Month. Any other value, such as 3 or -1, falls back
    // to Day.
    for (const Case &c : {Case{0, MDPeriodGrouping::Day}, Case{1, MDPeriodGrouping::Week}, Case{2, MDPeriodGrouping::Month},
                          Case{3, MDPeriodGrouping::Day}, Case{-1, MDPeriodGrouping::Day}}) {
        EXPECT_EQ(MDPeriodGrouping::groupByFromStored(c.stored), c.groupBy) << c.stored;
    }
}
