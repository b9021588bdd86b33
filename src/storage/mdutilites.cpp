/*
 * Formats dates and numbers for display labels through ICU, keeping the formatters per thread.
 * `format` makes or reuses a SimpleDateFormat for each pattern and locale pair, set to the default
 * time zone, and the named date helpers pass it fixed patterns. Counts and money go through
 * `decimalFormat`, which builds one DecimalFormat per kind from the user's locale name. When ICU
 * cannot build a formatter, dates come back empty and numbers fall back to Qt's plain number text.
 */
#include "mdutilites.h"

#include "mddate.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

QString MDUtilites::format(const QDateTime &date, const char *pattern, const char *locale)
{
    if (!date.isValid())
        return QString();
    // Formatters are costly to make and the views label every row: keep one per pattern and
    // locale on each thread (ICU formatters are not thread-safe).
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    // The first use of a pair inserts an empty pointer here; resetting it on failure lets the next
    // call try again.
    auto &formatter = formatters[{pattern, locale}];
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), icu::Locale(locale), status);
        if (U_FAILURE(status)) {
            formatter.reset();
            return QString();
        }
        // The formatter adopts the zone object, so labels follow the process's default zone.
        formatter->adoptTimeZone(icu::TimeZone::createDefault());
    }
    icu::UnicodeString out;
    // UDate counts milliseconds since the epoch, the same unit as toMSecsSinceEpoch.
    formatter->format(UDate(date.toMSecsSinceEpoch()), out);
    // Both UnicodeString and QChar hold UTF-16 units, so the buffer copies over directly with its
    // length.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

QString MDUtilites::localizedShortDate(const QDateTime &date) { return format(date, "MMM d"); }
QString MDUtilites::localizedShortDateWithFullMonth(const QDateTime &date) { return format(date, "MMMM d"); }
QString MDUtilites::localizedShortPeriodDateWithFullMonth(const QDateTime &date) { return format(date, "d MMMM"); }
QString MDUtilites::localizedMediumDate(const QDateTime &date) { return format(date, "MMM d, yyyy"); }
QString MDUtilites::localizedMediumDateWithFullMonth(const QDateTime &date) { return format(date, "MMMM d, yyyy"); }
QString MDUtilites::localizedMediumPeriodDateWithFullMonth(const QDateTime &date) { return format(date, "d MMMM, yyyy"); }
QString MDUtilites::localizedMonthName(const QDateTime &date) { return format(date, "MMMM"); }

namespace {

// One formatter per thread and pattern; ICU formatters are costly to make and not thread-safe.
icu::DecimalFormat *decimalFormat(bool money)
{
    thread_local std::unique_ptr<icu::DecimalFormat> formats[2];
    // Slot 1 holds the money format and slot 0 the count format.
    auto &format = formats[money ? 1 : 0];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(MDDate::userLocaleName().constData());
        icu::DecimalFormatSymbols *symbols = new icu::DecimalFormatSymbols(locale, status);
        const char *pattern = money ? "#,##0.00" : "#,##0";
        // The DecimalFormat takes ownership of `symbols`.
        format = std::make_unique<icu::DecimalFormat>(icu::UnicodeString::fromUTF8(pattern), symbols, status);
        if (U_FAILURE(status))
            format.reset();
    }
    return format.get();
}

QString formatNumber(double value, bool money)
{
    icu::DecimalFormat *format = decimalFormat(money);
    // Without ICU, money 1234.5 gives "1234.50" and a count drops any fraction.
    if (!format)
        return money ? QString::number(value, 'f', 2) : QString::number(qint64(value));
    icu::UnicodeString out;
    format->format(value, out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace

QString MDUtilites::countString(qint64 value)
{
    // A double holds every count up to 2^53 exactly.
    return formatNumber(double(value), false);
}

QString MDUtilites::moneyString(double value)
{
    return formatNumber(value, true);
}
