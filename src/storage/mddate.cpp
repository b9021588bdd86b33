/*
 * Reads and shifts dates on the local calendar, through one ICU Gregorian calendar per thread, so
 * that days, months and weeks follow the process's time zone and locale. Each public function sets
 * that calendar to a moment, reads or adds fields, and converts back through milliseconds since
 * the epoch; an invalid date gives an invalid QDateTime, empty text or 0. Day texts in the
 * database's yyyy-MM-dd form are built by hand, and daysBetween steps one calendar along to
 * produce each midnight together with its text. Parsing goes the other way, turning database and
 * UTC strings back into local or UTC moments.
 */
#include "mddate.h"

#include "mdutilities.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// One calendar per thread: ICU calendars are not thread-safe, and creating one per call is
// costly on the views' day-by-day walks. Time zone and locale are those of the process start.
icu::Calendar &calendar()
{
    // Created on the thread's first call and destroyed when the thread ends; its state is shared
    // by every function here on that thread, so each call overwrites what the previous one set.
    thread_local std::unique_ptr<icu::Calendar> cal;
    if (!cal) {
        UErrorCode status = U_ZERO_ERROR;
        // When the environment's locale makes construction fail, en_US is tried with the same
        // default time zone.
        cal = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createDefault(),
                                                       icu::Locale(MDDate::userLocaleName().constData()),
                                                       status);
        if (U_FAILURE(status)) {
            status = U_ZERO_ERROR;
            cal = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createDefault(),
                                                           icu::Locale("en_US"), status);
        }
        // Lenient so that out-of-range fields roll over instead of failing, such as day 32 of
        // January becoming 1 February.
        cal->setLenient(true);
    }
    return *cal;
}

icu::Calendar &calendarAt(const QDateTime &date)
{
    icu::Calendar &cal = calendar();
    UErrorCode status = U_ZERO_ERROR;
    cal.setTime(UDate(date.toMSecsSinceEpoch()), status);
    return cal;
}

QDateTime fromCalendar(icu::Calendar &cal)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate ms = cal.getTime(status);
    if (U_FAILURE(status))
        return QDateTime();
    // ICU gives milliseconds as a double; rounding keeps a value just below a whole millisecond
    // from dropping to the one before.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)));
}

int field(const QDateTime &date, UCalendarDateFields f)
{
    if (!date.isValid())
        return 0;
    UErrorCode status = U_ZERO_ERROR;
    const int value = calendarAt(date).get(f, status);
    return U_SUCCESS(status) ? value : 0;
}

QDateTime added(const QDateTime &date, UCalendarDateFields f, int amount)
{
    if (!date.isValid())
        return QDateTime();
    icu::Calendar &cal = calendarAt(date);
    UErrorCode status = U_ZERO_ERROR;
    cal.add(f, amount, status);
    // ICU pins the day when a month is shorter, so adding one month to 31 January gives the last
    // day of February.
    return U_SUCCESS(status) ? fromCalendar(cal) : QDateTime();
}

// "yyyy-MM-dd" without going through a format string: the day walks make one per day.
QString dayText(int y, int m, int d)
{
    // Outside four-digit years the slower path keeps the same layout, such as 999-01-05 for the
    // year 999.
    if (y < 1000 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31)
        return QString::asprintf("%d-%02d-%02d", y, m, d);
    QString text(10, Qt::Uninitialized);
    QChar *out = text.data();
    const auto put = [&out](int value, int width) {
        // Digits are written from the right, so put(7, 2) fills "07" and then moves out past both.
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[i] = QChar(u'0' + value % 10);
        out += width;
    };
    put(y, 4);
    *out++ = u'-';
    put(m, 2);
    *out++ = u'-';
    put(d, 2);
    return text;
}

} // namespace

namespace MDDate {

QByteArray userLocaleName()
{
    // The first of these variables with a non-empty value decides; for example
    // LANG=de_DE.UTF-8@euro gives de_DE once the encoding and modifier are cut.
    for (const char *variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        QByteArray value = qgetenv(variable);
        if (value.isEmpty())
            continue;
        const int cut = value.indexOf('.');
        if (cut >= 0)
            value.truncate(cut);
        const int modifier = value.indexOf('@');
        if (modifier >= 0)
            value.truncate(modifier);
        // C and POSIX name no language, so they map to en_US, as does a value that held only an
        // encoding, such as ".UTF-8".
        if (value == "C" || value == "POSIX" || value.isEmpty())
            return QByteArrayLiteral("en_US");
        return value;
    }
    return QByteArrayLiteral("en_US");
}

QDateTime localMidnight(int year, int month, int day)
{
    icu::Calendar &cal = calendar();
    // clear() resets every field, so no hour or second from an earlier use on this thread leaks
    // into the result.
    cal.clear();
    // ICU months count from 0, hence month - 1.
    cal.set(year, month - 1, day, 0, 0, 0);
    return fromCalendar(cal);
}

QDateTime truncate(const QDateTime &date)
{
    if (!date.isValid())
        return QDateTime();
    icu::Calendar &cal = calendarAt(date);
    UErrorCode status = U_ZERO_ERROR;
    const int y = cal.get(UCAL_YEAR, status);
    const int m = cal.get(UCAL_MONTH, status);
    const int d = cal.get(UCAL_DATE, status);
    // The era is kept because UCAL_YEAR counts within an era; without it a year before 1 AD would
    // be read back as AD.
    const int era = cal.get(UCAL_ERA, status);
    cal.clear();
    cal.set(UCAL_ERA, era);
    cal.set(y, m, d, 0, 0, 0);
    return fromCalendar(cal);
}

QDateTime dateByAddingDays(const QDateTime &date, int days) { return added(date, UCAL_DATE, days); }
QDateTime dateByAddingMonths(const QDateTime &date, int months) { return added(date, UCAL_MONTH, months); }
QDateTime dateByAddingHours(const QDateTime &date, int hours) { return added(date, UCAL_HOUR_OF_DAY, hours); }
QDateTime dateByAddingMinutes(const QDateTime &date, int minutes) { return added(date, UCAL_MINUTE, minutes); }

int daysCountBetweenDate(const QDateTime &date, const QDateTime &other)
{
    if (!date.isValid() || !other.isValid())
        return 0;
    // Comparing calendar days instead of elapsed time counts a 23- or 25-hour day of a clock
    // change as one day; the absolute value makes the order of the arguments irrelevant.
    const QDate a(year(date), month(date), day(date));
    const QDate b(year(other), month(other), day(other));
    return int(std::llabs(a.daysTo(b)));
}

QString dbDateRepresentation(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    // The three fields from one setting of the calendar: the views make this text for every day
    // they walk.
    icu::Calendar &cal = calendarAt(date);
    const auto get = [&cal](UCalendarDateFields f) {
        UErrorCode status = U_ZERO_ERROR;
        const int value = cal.get(f, status);
        return U_SUCCESS(status) ? value : 0;
    };
    // The extended year gives 0 or negative years before 1 AD instead of repeating era years.
    return dayText(get(UCAL_EXTENDED_YEAR), get(UCAL_MONTH) + 1, get(UCAL_DATE));
}

QList<Day> daysBetween(const QDateTime &first, const QDateTime &last)
{
    QList<Day> days;
    const QDateTime start = truncate(first);
    // Starting from first's midnight, a first of 10:00 and a last of 08:00 on the same day still
    // give that one day; only a last before that midnight gives none.
    if (!start.isValid() || !last.isValid() || start > last)
        return days;
    const qint64 end = last.toMSecsSinceEpoch();
    days.reserve(daysCountBetweenDate(start, last) + 1);
    // The calendar is set once and stepped: each step gives the next midnight and, from the same
    // computed fields, its text.
    icu::Calendar &cal = calendarAt(start);
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const UDate ms = cal.getTime(status);
        const int y = cal.get(UCAL_EXTENDED_YEAR, status);
        const int m = cal.get(UCAL_MONTH, status) + 1;
        const int d = cal.get(UCAL_DATE, status);
        if (U_FAILURE(status))
            break;
        const qint64 moment = qint64(std::llround(ms));
        // A day is included when its midnight is not after last, so a last of exactly 00:00 still
        // counts that day.
        if (moment > end)
            break;
        days.append(Day{QDateTime::fromMSecsSinceEpoch(moment), dayText(y, m, d)});
        // Stepping a calendar day, not 24 hours, keeps every entry at local midnight across clock
        // changes.
        cal.add(UCAL_DATE, 1, status);
        if (U_FAILURE(status))
            break;
    }
    return days;
}

int year(const QDateTime &date) { return field(date, UCAL_EXTENDED_YEAR); }
int month(const QDateTime &date) { return field(date, UCAL_MONTH) + 1; }
int day(const QDateTime &date) { return field(date, UCAL_DATE); }
int hour(const QDateTime &date) { return field(date, UCAL_HOUR_OF_DAY); }
int minute(const QDateTime &date) { return field(date, UCAL_MINUTE); }
int week(const QDateTime &date) { return field(date, UCAL_WEEK_OF_YEAR); }
int weekday(const QDateTime &date) { return field(date, UCAL_DAY_OF_WEEK); }
int yearForWeek(const QDateTime &date) { return field(date, UCAL_YEAR_WOY); }

bool isToday(const QDateTime &date)
{
    // Both sides are cut to midnight, so any time on the same local day matches.
    return date.isValid() && truncate(date) == truncate(QDateTime::currentDateTime());
}

QString timeRepresentation(const QDateTime &date) { return MDUtilities::format(date, "HH:mm"); }

QString monthName(const QDateTime &date)
{
    return MDUtilities::format(date, "MMMM", userLocaleName().constData());
}

QString UTCString(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString UTCStringWithMilliseconds(const QDateTime &date)
{
    return date.isValid() ? date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QString();
}

QDateTime dateFromDbString(const QString &text)
{
    static const QRegularExpression layout(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto match = layout.match(text);
    if (!match.hasMatch())
        return QDateTime();
    const int y = match.captured(1).toInt();
    const int m = match.captured(2).toInt();
    const int d = match.captured(3).toInt();
    if (!QDate::isValid(y, m, d))
        return QDateTime();
    // QDate::isValid rejects dates such as 2023-02-30, which the lenient calendar would otherwise
    // roll into March.
    return localMidnight(y, m, d);
}

QDateTime dateFromDbStringWithTime(const QString &text)
{
    const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!parsed.isValid())
        return QDateTime();
    const QDateTime day = localMidnight(parsed.date().year(), parsed.date().month(), parsed.date().day());
    // The time is added as elapsed seconds from local midnight, so on a day the clock moves
    // forward before that time the result reads an hour later than the text.
    return day.addSecs(parsed.time().msecsSinceStartOfDay() / 1000);
}

QDateTime dateFromUTCString(const QString &text)
{
    QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!parsed.isValid())
        return QDateTime();
    // The text is parsed as local time and then only relabelled as UTC, keeping the same
    // wall-clock digits.
    parsed.setTimeZone(QTimeZone::utc());
    return parsed;
}

} // namespace MDDate
