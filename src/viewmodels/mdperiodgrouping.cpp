#include "mdperiodgrouping.h"

#include "storage/mddate.h"
#include "storage/mdutilites.h"

int MDPeriodGrouping::currentYear()
{
    return MDDate::year(QDateTime::currentDateTime());
}

QString MDPeriodGrouping::dayLabel(const QDateTime &day, int currentYear)
{
    return MDDate::year(day) == currentYear ? MDUtilites::localizedShortDateWithFullMonth(day)
                                            : MDUtilites::localizedMediumDate(day);
}

QString MDPeriodGrouping::weekLabel(const QDateTime &start, const QDateTime &end, int currentYear)
{
    const bool thisYear = MDDate::year(start) == currentYear && MDDate::year(end) == currentYear;
    const bool sameMonth = MDDate::year(start) == MDDate::year(end) && MDDate::month(start) == MDDate::month(end);
    if (thisYear) {
        if (sameMonth)
            return QStringLiteral("%1 - %2").arg(MDDate::day(start)).arg(MDUtilites::localizedShortPeriodDateWithFullMonth(end));
        return QStringLiteral("%1 - %2").arg(MDUtilites::localizedShortDateWithFullMonth(start),
                                             MDUtilites::localizedShortDateWithFullMonth(end));
    }
    if (sameMonth)
        return QStringLiteral("%1 - %2").arg(MDDate::day(start)).arg(MDUtilites::localizedMediumPeriodDateWithFullMonth(end));
    return QStringLiteral("%1 - %2").arg(MDUtilites::localizedShortDateWithFullMonth(start),
                                         MDUtilites::localizedMediumDateWithFullMonth(end));
}

QString MDPeriodGrouping::monthLabel(const QDateTime &start)
{
    return MDUtilites::localizedMonthName(start);
}

QString MDPeriodGrouping::childDayLabel(const QDateTime &day)
{
    return MDUtilites::localizedShortDateWithFullMonth(day);
}

MDPeriodGrouping::GroupBy MDPeriodGrouping::groupByFromStored(int index)
{
    switch (index) {
    case Week:
        return Week;
    case Month:
        return Month;
    default:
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
    return -1;
}

QList<MDSale> MDPeriodGrouping::periodRows(const QList<MDSale> &daily, GroupBy groupBy, int currentYear)
{
    QList<MDSale> rows;
    if (groupBy == Day) {
        rows.reserve(daily.size());
        for (const MDSale &entry : daily) {
            MDSale row = entry;
            row.setDescription(dayLabel(row.date(), currentYear));
            row.setIsDetail(false);
            rows << row;
        }
        return rows;
    }

    qsizetype runStart = 0;
    while (runStart < daily.size()) {
        const int key = periodKey(daily.at(runStart).date(), groupBy);
        qsizetype runEnd = runStart + 1;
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
        for (qsizetype i = runEnd - 1; i >= runStart; --i) {
            MDSale day = daily.at(i);
            day.setDescription(childDayLabel(day.date()));
            day.setIsDetail(true);
            day.details().clear();
            days.push_back(std::move(day));
        }
        row.setDetails(std::move(days));
        row.setIsDetail(false);
        const QDateTime &first = daily.at(runStart).date();
        const QDateTime &last = daily.at(runEnd - 1).date();
        row.setDescription(groupBy == Week ? weekLabel(first, last, currentYear) : monthLabel(first));
        rows << row;
        runStart = runEnd;
    }
    return rows;
}
