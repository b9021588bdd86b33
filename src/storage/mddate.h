#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Operations on a date (an absolute point in time) in the user's calendar: Gregorian, in the
// local time zone, with the week rules of the user's locale. A day is identified by its local
// midnight; the stored form of a day is its "yyyy-MM-dd" text.
namespace MDDate {

QDateTime truncate(const QDateTime &date);
QDateTime dateByAddingDays(const QDateTime &date, int days);
QDateTime dateByAddingMonths(const QDateTime &date, int months);
QDateTime dateByAddingHours(const QDateTime &date, int hours);
QDateTime dateByAddingMinutes(const QDateTime &date, int minutes);
// Whole days between the two truncated dates, never negative.
int daysCountBetweenDate(const QDateTime &date, const QDateTime &other);

QString dbDateRepresentation(const QDateTime &date);

// One day of a walk over the calendar: its local midnight and its stored text.
struct Day
{
    QDateTime start;
    QString text;
};
// Every day from the day of `first` to the day of `last`, from one walk of the calendar: the
// same days, in order, as stepping with dateByAddingDays from truncate(first) and taking each
// one's dbDateRepresentation, at a fraction of the cost. Empty when either date is invalid or
// first lies after last.
QList<Day> daysBetween(const QDateTime &first, const QDateTime &last);

int year(const QDateTime &date);
int month(const QDateTime &date);
int day(const QDateTime &date);
int hour(const QDateTime &date);
int minute(const QDateTime &date);
// Week of year with the first weekday and minimal first-week days of the user's locale.
int week(const QDateTime &date);
// 1 for Sunday up to 7 for Saturday.
int weekday(const QDateTime &date);
// The year a week number belongs to (the year of week-of-year, differs around New Year).
int yearForWeek(const QDateTime &date);
bool isToday(const QDateTime &date);

QString timeRepresentation(const QDateTime &date);   // "HH:mm"
QString monthName(const QDateTime &date);            // "MMMM" in the user's locale
QString UTCString(const QDateTime &date);            // "yyyy-MM-dd HH:mm:ss" in UTC
QString UTCStringWithMilliseconds(const QDateTime &date);

// Each returns an invalid date when the text does not match its layout exactly.
QDateTime dateFromDbString(const QString &text);         // local midnight of that day
QDateTime dateFromDbStringWithTime(const QString &text); // "yyyy-MM-dd HH:mm:ss", local
QDateTime dateFromUTCString(const QString &text);        // "yyyy-MM-dd HH:mm:ss", UTC

// The user's locale as ICU names it (from LC_ALL, LC_TIME or LANG), "en_US" for C/POSIX.
QByteArray userLocaleName();

// Local midnight of a calendar day.
QDateTime localMidnight(int year, int month, int day);

} // namespace MDDate
