#include "mdutilites.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

QString MDUtilites::format(const QDateTime &date, const char *pattern, const char *locale)
{
    if (!date.isValid())
        return QString();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern), icu::Locale(locale), status);
    if (U_FAILURE(status))
        return QString();
    formatter.adoptTimeZone(icu::TimeZone::createDefault());
    icu::UnicodeString out;
    formatter.format(UDate(date.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

QString MDUtilites::localizedShortDate(const QDateTime &date) { return format(date, "MMM d"); }
QString MDUtilites::localizedShortDateWithFullMonth(const QDateTime &date) { return format(date, "MMMM d"); }
QString MDUtilites::localizedShortPeriodDateWithFullMonth(const QDateTime &date) { return format(date, "d MMMM"); }
QString MDUtilites::localizedMediumDate(const QDateTime &date) { return format(date, "MMM d, yyyy"); }
QString MDUtilites::localizedMediumDateWithFullMonth(const QDateTime &date) { return format(date, "MMMM d, yyyy"); }
QString MDUtilites::localizedMediumPeriodDateWithFullMonth(const QDateTime &date) { return format(date, "d MMMM, yyyy"); }
QString MDUtilites::localizedMonthName(const QDateTime &date) { return format(date, "MMMM"); }
