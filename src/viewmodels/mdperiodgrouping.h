#pragma once

#include "storage/mdsale.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Groups a daily series into period rows (days, week runs, month runs) and writes their labels.
// Plain functions of their inputs: the current year is passed in, so labels can be checked for
// any year.
class MDPeriodGrouping
{
public:
    enum GroupBy { Day, Week, Month };

    // The grouping choice as stored in "Filters" (0 day, 1 week, 2 month); a stored index
    // outside the list selects the first item, as a pop-up list does.
    static GroupBy groupByFromStored(int index);
    static int storedGroupBy(GroupBy groupBy) { return int(groupBy); }
    static int groupByCount() { return 3; }
    // The grouping as a word inside a sentence ("Total by day"): its own translation, since
    // languages differ in how a noun is written there (German keeps its capital).
    static QString inSentence(int storedIndex);

    // The year of today in the user's calendar.
    static int currentYear();

    // Whether the labels of a range of days name the year: whenever the range does not lie in
    // the current year, so that two Decembers (or two December 13ths) can be told apart.
    static bool showsYear(const QDateTime &first, const QDateTime &last, int currentYear);

    // Labels in the given locale (the user's when none is given). A day row: "December 13", with
    // the year "Dec 13, 2012".
    static QString dayLabel(const QDateTime &day, bool withYear, const QByteArray &locale = QByteArray());
    // A run of days from start to end, as the week rows show it.
    static QString weekLabel(const QDateTime &start, const QDateTime &end, bool withYear,
                             const QByteArray &locale = QByteArray());
    // "December", with the year "December 2012".
    static QString monthLabel(const QDateTime &start, bool withYear, const QByteArray &locale = QByteArray());
    // A day under a week or month row: "December 13", with the year "December 13, 2012".
    static QString childDayLabel(const QDateTime &day, bool withYear, const QByteArray &locale = QByteArray());

    // The key that cuts runs: the week of year (locale rules) or the month, -1 for days.
    static int periodKey(const QDateTime &day, GroupBy groupBy);

    // Period rows in ascending order. Day rows are the daily entries themselves, labelled and
    // without children; week and month rows carry their days, newest first, as children. Labels
    // name the year when the series does not lie in the current year.
    static QList<MDSale> periodRows(const QList<MDSale> &daily, GroupBy groupBy, int currentYear);
    static QList<MDSale> periodRows(const QList<MDSale> &daily, GroupBy groupBy)
    {
        return periodRows(daily, groupBy, currentYear());
    }

private:
    MDPeriodGrouping() = delete;
};
