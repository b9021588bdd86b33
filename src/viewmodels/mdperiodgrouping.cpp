/*
 * Turns an ascending daily sales series into the rows of a day, week or month table, with labels
 * in a given locale. periodRows decides once whether labels name the year. For days it relabels
 * each entry; otherwise it cuts the series into runs of adjacent days with equal periodKey, sums
 * each run into a parent row and hangs the run's days under it as children. The label helpers hand
 * formatting to MDUtilities, and groupByFromStored maps the saved pop-up index onto GroupBy.
 */
#include "mdperiodgrouping.h"

#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <QCoreApplication>

int MDPeriodGrouping::currentYear()
{
    return MDDate::year(QDateTime::currentDateTime());
}

bool MDPeriodGrouping::showsYear(const QDateTime &first, const QDateTime &last, int currentYear)
{
    // Only the two ends are compared. Read in 2012, a series from December 2011 to January 2012
    // names the year because its first day's year differs.
    return MDDate::year(first) != currentYear || MDDate::year(last) != currentYear;
}

QString MDPeriodGrouping::dayLabel(const QDateTime &day, bool withYear, const QByteArray &locale)
{
    return MDUtilities::dateLabel(day, withYear ? MDUtilities::DateForm::ShortDayWithYear : MDUtilities::DateForm::Day, locale);
}

QString MDPeriodGrouping::weekLabel(const QDateTime &start, const QDateTime &end, bool withYear, const QByteArray &locale)
{
    return MDUtilities::rangeLabel(start, end, withYear, locale);
}

QString MDPeriodGrouping::monthLabel(const QDateTime &start, bool withYear, const QByteArray &locale)
{
    return MDUtilities::dateLabel(start, withYear ? MDUtilities::DateForm::MonthWithYear : MDUtilities::DateForm::Month, locale);
}

QString MDPeriodGrouping::childDayLabel(const QDateTime &day, bool withYear, const QByteArray &locale)
{
    return MDUtilities::dateLabel(day, withYear ? MDUtilities::DateForm::DayWithYear : MDUtilities::DateForm::Day, locale);
}

MDPeriodGrouping::GroupBy MDPeriodGrouping::groupByFromStored(int index)
{
    switch (index) {
    case Week:
        return Week;
    case Month:
        return Month;
    default:
        // Any other stored value, such as -1 or 3, falls back to Day.
        return Day;
    }
}

int MDPeriodGrouping::periodKey(const QDateTime &day, GroupBy groupBy)
{
    switch (groupBy) {
    case Week:
        return MDDate::week(day);
    case Month:
        return MDDate::month(day);
    case Day:
        break;
    }
    // Day gives -1 for every date; periodRows never asks for it because it handles days before
    // cutting runs.
    return -1;
}

QList<MDSale> MDPeriodGrouping::periodRows(const QList<MDSale> &daily, GroupBy groupBy, int currentYear)
{
    QList<MDSale> rows;
    if (daily.isEmpty())
        return rows;
    // The series must already be ascending, since only its first and last entries are checked for
    // the year.
    const bool withYear = showsYear(daily.first().date(), daily.last().date(), currentYear);
    if (groupBy == Day) {
        rows.reserve(daily.size());
        for (const MDSale &entry : daily) {
            MDSale row = entry;
            row.setDescription(dayLabel(row.date(), withYear));
            row.setIsDetail(false);
            rows << row;
        }
        return rows;
    }

    qsizetype runStart = 0;
    while (runStart < daily.size()) {
        const int key = periodKey(daily.at(runStart).date(), groupBy);
        qsizetype runEnd = runStart + 1;
        // A run ends at the first day whose key differs. With days 1 to 3 in week 5 and day 4 in
        // week 6, the first row holds three days.
        while (runEnd < daily.size() && periodKey(daily.at(runEnd).date(), groupBy) == key)
            ++runEnd;

        MDSale row;
        row.setDate(daily.at(runStart).date());
        std::vector<MDSale> days;
        days.reserve(size_t(runEnd - runStart));
        // Revenue is summed in double precision, as the data layer gives it: a float sum drifts
        // by cents over a month of sales.
        for (qsizetype i = runStart; i < runEnd; ++i)
            row.add(daily.at(i));
        // Walks the run backwards so the newest day comes first under its parent. Each child's own
        // details are emptied so it carries no nested rows.
        for (qsizetype i = runEnd - 1; i >= runStart; --i) {
            MDSale day = daily.at(i);
            day.setDescription(childDayLabel(day.date(), withYear));
            day.setIsDetail(true);
            day.details().clear();
            days.push_back(std::move(day));
        }
        row.setDetails(std::move(days));
        row.setIsDetail(false);
        // The week label spans the run's actual first and last days, which for a partial week at
        // the series' ends are not the week's calendar bounds.
        const QDateTime &first = daily.at(runStart).date();
        const QDateTime &last = daily.at(runEnd - 1).date();
        row.setDescription(groupBy == Week ? weekLabel(first, last, withYear) : monthLabel(first, withYear));
        rows << row;
        runStart = runEnd;
    }
    return rows;
}

QString MDPeriodGrouping::inSentence(int storedIndex)
{
    switch (groupByFromStored(storedIndex)) {
    case Week:
        return QCoreApplication::translate("MDPeriodGrouping", "week");
    case Month:
        return QCoreApplication::translate("MDPeriodGrouping", "month");
    case Day:
        break;
    }
    return QCoreApplication::translate("MDPeriodGrouping", "day");
}
