/*
 * Turns dates, runs of days and numbers into locale-specific text with ICU, for the views and for
 * fixed US English messages. The public MDUtilities methods pick a locale, the user's when none is
 * given, and call the helpers above. Those helpers build ICU formatters on first use and keep them
 * in thread_local maps keyed by pattern or skeleton and locale. Small round-robin arrays remember
 * the last few forms asked for, and date labels also remember their texts per moment. Currency
 * amounts are assembled by hand: plain decimals, then a sign, gap and minus read once per locale
 * from ICU's currency pattern.
 */
#include "mdutilities.h"

#include "mdcurrency.h"
#include "mddate.h"

#include <QHash>

#include <unicode/decimfmt.h>
#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

QString toQString(const icu::UnicodeString &text)
{
    // The QString is built from the UTF-16 code units of the ICU string, so no conversion happens.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// Formatters are costly to make, not thread-safe, and the views format every row: each thread
// keeps one per pattern and locale.
icu::SimpleDateFormat *dateFormat(const icu::UnicodeString &pattern, const char *locale)
{
    // Map nodes never move, so the raw pointers handed out stay valid for the thread's lifetime,
    // even while other entries are added.
    thread_local std::map<std::pair<std::u16string, std::string>, std::unique_ptr<icu::SimpleDateFormat>> formats;
    auto &format = formats[{std::u16string(pattern.getBuffer(), size_t(pattern.length())), locale}];
    // A new entry holds a null pointer. A failed construction is reset to null again, so the next
    // call with the same key retries instead of caching the failure.
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format = std::make_unique<icu::SimpleDateFormat>(pattern, icu::Locale(locale), status);
        if (U_FAILURE(status)) {
            format.reset();
            return nullptr;
        }
        // Without this, the formatter would keep ICU's zone from the time it was built. With it,
        // the moment is written in the local zone.
        format->adoptTimeZone(icu::TimeZone::createDefault());
    }
    return format.get();
}

QString formatDate(const QDateTime &date, const icu::UnicodeString &pattern, const char *locale)
{
    // An invalid date gives an empty text, and no formatter is built for it.
    icu::SimpleDateFormat *format = date.isValid() ? dateFormat(pattern, locale) : nullptr;
    if (!format)
        return QString();
    icu::UnicodeString out;
    // UDate is milliseconds since the epoch as a double, the same unit QDateTime gives.
    format->format(UDate(date.toMSecsSinceEpoch()), out);
    return toQString(out);
}

// The locale's pattern for a skeleton ("yMMMMd" gives "MMMM d, y" in US English, "d. MMMM y"
// in German).
icu::UnicodeString skeletonPattern(const char *skeleton, const char *locale)
{
    thread_local std::map<std::pair<std::string, std::string>, icu::UnicodeString> patterns;
    const auto key = std::make_pair(std::string(skeleton), std::string(locale));
    const auto found = patterns.find(key);
    if (found != patterns.end())
        return found->second;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu::Locale(locale), status));
    // When the generator cannot be made or finds no pattern, the skeleton itself is used as the
    // pattern. That fallback is cached like a real result, so it is not retried.
    icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(skeleton);
    if (U_SUCCESS(status) && generator) {
        const icu::UnicodeString best = generator->getBestPattern(pattern, status);
        if (U_SUCCESS(status))
            pattern = best;
    }
    patterns.emplace(key, pattern);
    return pattern;
}

// The formatter of a skeleton in a locale, with the texts it made. The views label every row of
// a table with one form, and label the same days again at every refresh: the last few forms
// asked for are kept at hand, found without building a key, each with its recent texts by moment.
struct SkeletonFormat
{
    // Compared by pointer, not by text. The literals from skeletonOf and localizedShortDate hit
    // this cache. Another pointer to the same text takes a fresh slot, but still reuses the
    // formatter cached by text in dateFormat.
    const char *skeleton = nullptr;
    QByteArray locale;
    // Owned by dateFormat's map, not by this slot. It can be null when the formatter failed to
    // build.
    icu::SimpleDateFormat *format = nullptr;
    // Texts keyed by milliseconds since the epoch, so two moments on one day are stored apart.
    QHash<qint64, QString> texts;
};

SkeletonFormat *skeletonFormat(const char *skeleton, const char *locale)
{
    thread_local SkeletonFormat recent[8];
    thread_local int next = 0;
    for (SkeletonFormat &r : recent)
        if (r.skeleton == skeleton && r.locale == locale)
            return &r;
    // With all eight slots in use, the oldest-filled slot is replaced in turn. Its cached texts go
    // with it.
    SkeletonFormat &slot = recent[next];
    next = (next + 1) % 8;
    slot = SkeletonFormat{skeleton, QByteArray(locale), dateFormat(skeletonPattern(skeleton, locale), locale), {}};
    return &slot;
}

QString formatSkeleton(const QDateTime &date, const char *skeleton, const char *locale)
{
    SkeletonFormat *form = date.isValid() ? skeletonFormat(skeleton, locale) : nullptr;
    // No slot, or a slot whose formatter failed, gives an empty text.
    if (!form || !form->format)
        return QString();
    const qint64 moment = date.toMSecsSinceEpoch();
    const auto known = form->texts.constFind(moment);
    if (known != form->texts.constEnd())
        return *known;
    icu::UnicodeString out;
    form->format->format(UDate(moment), out);
    const QString text = toQString(out);
    // Ten years of days; past that the texts start again.
    if (form->texts.size() >= 4096)
        form->texts.clear();
    form->texts.insert(moment, text);
    return text;
}

const char *skeletonOf(MDUtilities::DateForm form)
{
    switch (form) {
    case MDUtilities::DateForm::Day: return "MMMMd";
    case MDUtilities::DateForm::DayWithYear: return "yMMMMd";
    case MDUtilities::DateForm::ShortDayWithYear: return "yMMMd";
    case MDUtilities::DateForm::Month: return "MMMM";
    case MDUtilities::DateForm::MonthWithYear: return "yMMMM";
    case MDUtilities::DateForm::Time: return "jmm";
    }
    // Only reached for a value outside the listed forms; it falls back to the DayWithYear
    // skeleton.
    return "yMMMMd";
}

bool isUsEnglish(const char *locale)
{
    const icu::Locale l(locale);
    // "en" and "en_US" count as US English, as does any "en" locale with country "US"; "en_GB"
    // does not.
    return qstrcmp(l.getLanguage(), "en") == 0 && (l.getCountry()[0] == '\0' || qstrcmp(l.getCountry(), "US") == 0);
}

icu::DateIntervalFormat *intervalFormat(bool withYear, const char *locale)
{
    thread_local std::map<std::pair<bool, std::string>, std::unique_ptr<icu::DateIntervalFormat>> formats;
    auto &format = formats[{withYear, locale}];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        format.reset(icu::DateIntervalFormat::createInstance(icu::UnicodeString::fromUTF8(withYear ? "yMMMMd" : "MMMMd"),
                                                             icu::Locale(locale), status));
        if (U_FAILURE(status)) {
            format.reset();
            return nullptr;
        }
        format->adoptTimeZone(icu::TimeZone::createDefault());
    }
    return format.get();
}

// One decimal format per pattern and locale and thread.
icu::DecimalFormat *decimalFormat(const std::string &pattern, const char *locale)
{
    // Like dateFormat, a failed build leaves a null entry that is retried on the next call.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::DecimalFormat>> formats;
    auto &format = formats[{pattern, locale}];
    if (!format) {
        UErrorCode status = U_ZERO_ERROR;
        auto *symbols = new icu::DecimalFormatSymbols(icu::Locale(locale), status);
        format = std::make_unique<icu::DecimalFormat>(icu::UnicodeString::fromUTF8(pattern), symbols, status);
        if (U_FAILURE(status)) {
            format.reset();
            return nullptr;
        }
    }
    return format.get();
}

// Example: minDigits 1, maxDigits 3 gives "#,##0.0##", written as "1,234.5" for 1234.5. maxDigits
// 0 or below gives "#,##0", with no decimal part. When minDigits exceeds maxDigits, all maxDigits
// places are '0'.
std::string decimalPattern(int minDigits, int maxDigits)
{
    std::string pattern = "#,##0";
    if (maxDigits > 0) {
        pattern += '.';
        for (int i = 0; i < maxDigits; ++i)
            pattern += i < minDigits ? '0' : '#';
    }
    return pattern;
}

// A value that the format would write as zero is a plain zero: never "-0.00".
double withoutNegativeZero(double value, int digits)
{
    if (!std::isfinite(value))
        return 0.0;
    // The threshold is half a unit in the last place. For two digits it is 0.005, so -0.004
    // becomes 0 while -0.005 is kept. NaN and infinities are also turned into 0 here.
    return std::fabs(value) < 0.5 * std::pow(10.0, -digits) ? 0.0 : value;
}

// The format of a number of decimals in a locale; the last few asked for are kept at hand, as
// a table formats every cell of a column alike.
icu::DecimalFormat *recentDecimalFormat(int minDigits, int maxDigits, const char *locale)
{
    struct Recent {
        int minDigits = -1;
        int maxDigits = -1;
        QByteArray locale;
        icu::DecimalFormat *format = nullptr;
    };
    thread_local Recent recent[4];
    thread_local int next = 0;
    for (const Recent &r : recent)
        if (r.minDigits == minDigits && r.maxDigits == maxDigits && r.locale == locale)
            return r.format;
    Recent &slot = recent[next];
    next = (next + 1) % 4;
    // The pattern string is built only on a miss, not on every cell.
    slot = Recent{minDigits, maxDigits, QByteArray(locale), decimalFormat(decimalPattern(minDigits, maxDigits), locale)};
    return slot.format;
}

QString formatDecimal(double value, int minDigits, int maxDigits, const char *locale)
{
    value = withoutNegativeZero(value, maxDigits);
    icu::DecimalFormat *format = recentDecimalFormat(minDigits, maxDigits, locale);
    if (!format)
        return QString::number(value, 'f', maxDigits);
    icu::UnicodeString out;
    format->format(value, out);
    return toQString(out);
}

// Where the locale writes the currency sign: before or after the number, and what stands
// between them.
struct MoneyLayout {
    // These defaults apply when ICU gives no currency pattern, or its pattern lacks the sign or
    // digits: sign first, no gap, ASCII minus.
    bool signFirst = true;
    QString gap;
    QString minus = QStringLiteral("-");
};

const MoneyLayout &moneyLayout(const char *locale)
{
    thread_local std::map<std::string, MoneyLayout> layouts;
    const auto found = layouts.find(locale);
    if (found != layouts.end())
        return found->second;
    MoneyLayout layout;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(icu::Locale(locale), status));
    if (auto *decimal = dynamic_cast<icu::DecimalFormat *>(format.get()); U_SUCCESS(status) && decimal) {
        icu::UnicodeString pattern;
        QString positive = toQString(decimal->toPattern(pattern));
        // Only the positive subpattern before ';' is read. Negative amounts get the minus in
        // withSign instead.
        positive = positive.section(QLatin1Char(';'), 0, 0);
        // U+00A4 is ICU's placeholder for the currency sign in a pattern.
        const qsizetype sign = positive.indexOf(QChar(0x00A4));
        qsizetype first = -1, last = -1;
        for (qsizetype i = 0; i < positive.size(); ++i) {
            // The digit span runs from the first to the last digit, grouping or decimal character.
            if (QStringView(u"#0,.").contains(positive.at(i))) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        if (sign >= 0 && first >= 0) {
            layout.signFirst = sign < first;
            // Example for German "#,##0.00 ¤": first 0, last 7, sign 9. The sign is after the
            // digits, so the gap is mid(8, 1), the one space between them. For US "¤#,##0.00":
            // sign 0, first 1, so the sign comes first and the gap is empty.
            layout.gap = layout.signFirst ? positive.mid(sign + 1, first - sign - 1) : positive.mid(last + 1, sign - last - 1);
        }
        const icu::DecimalFormatSymbols *symbols = decimal->getDecimalFormatSymbols();
        if (symbols)
            layout.minus = toQString(symbols->getConstSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol));
    }
    // The map node is stable, so the returned reference stays valid for the thread.
    return layouts.emplace(locale, layout).first->second;
}

QString withSign(double value, const QString &symbol, int digits, const char *locale)
{
    // Rounding away a near-zero value first keeps "-$0.00" from appearing.
    value = withoutNegativeZero(value, digits);
    // The amount is formatted without its sign, so the minus can go before the currency sign:
    // "-$3.00" rather than "$-3.00".
    const QString amount = formatDecimal(std::fabs(value), digits, digits, locale);
    const MoneyLayout &layout = moneyLayout(locale);
    const QString written = layout.signFirst ? symbol + layout.gap + amount : amount + layout.gap + symbol;
    return value < 0 ? layout.minus + written : written;
}

} // namespace

QString MDUtilities::format(const QDateTime &date, const char *pattern, const char *locale)
{
    return formatDate(date, icu::UnicodeString::fromUTF8(pattern), locale);
}

QString MDUtilities::localizedShortDate(const QDateTime &date)
{
    const QByteArray locale = userLocale();
    // The QByteArray lives to the end of the function, so the pointer passed down stays valid for
    // the whole call.
    return formatSkeleton(date, "MMMd", locale.constData());
}

QString MDUtilities::localizedMediumDate(const QDateTime &date)
{
    return dateLabel(date, DateForm::ShortDayWithYear);
}

// These five use format's default locale, so they are always in US English, whatever the user's
// locale.
QString MDUtilities::localizedShortDateWithFullMonth(const QDateTime &date) { return format(date, "MMMM d"); }
QString MDUtilities::localizedShortPeriodDateWithFullMonth(const QDateTime &date) { return format(date, "d MMMM"); }
QString MDUtilities::localizedMediumDateWithFullMonth(const QDateTime &date) { return format(date, "MMMM d, yyyy"); }
QString MDUtilities::localizedMediumPeriodDateWithFullMonth(const QDateTime &date) { return format(date, "d MMMM, yyyy"); }
QString MDUtilities::localizedMonthName(const QDateTime &date) { return format(date, "MMMM"); }

QByteArray MDUtilities::userLocale()
{
    return MDDate::userLocaleName();
}

QString MDUtilities::dateLabel(const QDateTime &date, DateForm form, const QByteArray &locale)
{
    // An empty locale means the user's.
    const QByteArray name = locale.isEmpty() ? userLocale() : locale;
    return formatSkeleton(date, skeletonOf(form), name.constData());
}

QString MDUtilities::rangeLabel(const QDateTime &start, const QDateTime &end, bool withYear, const QByteArray &locale)
{
    if (!start.isValid() || !end.isValid())
        return QString();
    const QByteArray localeName = locale.isEmpty() ? userLocale() : locale;
    const char *name = localeName.constData();
    // US English skips ICU's interval form for the fixed English forms below. Other locales fall
    // through to them only when ICU's interval format cannot be made or fails.
    if (!isUsEnglish(name)) {
        icu::DateIntervalFormat *format = intervalFormat(withYear, name);
        if (format) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::DateInterval interval(UDate(start.toMSecsSinceEpoch()), UDate(end.toMSecsSinceEpoch()));
            icu::UnicodeString out;
            icu::FieldPosition position;
            format->format(&interval, out, position, status);
            if (U_SUCCESS(status))
                return toQString(out);
        }
    }
    // The day of the start, then the end with its month: both halves of one month share it.
    const bool sameMonth = MDDate::year(start) == MDDate::year(end) && MDDate::month(start) == MDDate::month(end);
    // Example: December 3 to 9 gives "3 - 9 December", or "3 - 9 December, 2012" with the year.
    // Across months, November 26 to December 2 gives "November 26 - December 2".
    if (sameMonth)
        return QStringLiteral("%1 - %2").arg(MDDate::day(start)).arg(withYear ? localizedMediumPeriodDateWithFullMonth(end)
                                                                             : localizedShortPeriodDateWithFullMonth(end));
    return QStringLiteral("%1 - %2").arg(localizedShortDateWithFullMonth(start),
                                         withYear ? localizedMediumDateWithFullMonth(end) : localizedShortDateWithFullMonth(end));
}

QString MDUtilities::countString(qint64 value)
{
    // No decimal places, so only grouping is added: 12345 gives "12,345" in US English.
    return formatDecimal(double(value), 0, 0, userLocale().constData());
}

QString MDUtilities::decimalString(double value, int minDigits, int maxDigits, const QByteArray &locale)
{
    return formatDecimal(value, minDigits, maxDigits, locale.isEmpty() ? userLocale().constData() : locale.constData());
}

QString MDUtilities::moneyString(double value)
{
    return moneyString(value, MDCurrency::display());
}

QString MDUtilities::moneyString(double value, const MDCurrency &currency)
{
    const int digits = currency.fractionDigits();
    // The digit count is fixed at both ends, so yen gets none and dollars always get two.
    return formatDecimal(value, digits, digits, userLocale().constData());
}

QString MDUtilities::currencyString(double value)
{
    return currencyString(value, MDCurrency::display());
}

QString MDUtilities::currencyString(double value, const MDCurrency &currency)
{
    return withSign(value, currency.symbol(), currency.fractionDigits(), userLocale().constData());
}

QString MDUtilities::currencyString(double value, const QString &symbol)
{
    // The symbol is the caller's, but the decimal places follow the display currency.
    return withSign(value, symbol, MDCurrency::display().fractionDigits(), userLocale().constData());
}
