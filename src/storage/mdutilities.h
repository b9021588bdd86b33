#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

class MDCurrency;

// Date labels and number formats.
//
// The views write dates and figures in the user's locale (the one the week rules follow, read
// from LC_ALL, LC_TIME or LANG; see MDDate::userLocaleName): month names, date order, decimal
// and grouping separators and where a currency sign goes all come from it. The other
// "localized..." formatters are the fixed US English forms of the status lines and
// notifications, whose sentences are English too.
class MDUtilities
{
public:
    // The dates of a filter's range ("Jul 5 – Dec 13, 2012"), in the user's locale.
    static QString localizedShortDate(const QDateTime &date);                     // "MMM d"
    static QString localizedMediumDate(const QDateTime &date);                    // "MMM d, yyyy"

    static QString localizedShortDateWithFullMonth(const QDateTime &date);        // "MMMM d"
    static QString localizedShortPeriodDateWithFullMonth(const QDateTime &date);  // "d MMMM"
    static QString localizedMediumDateWithFullMonth(const QDateTime &date);       // "MMMM d, yyyy"
    static QString localizedMediumPeriodDateWithFullMonth(const QDateTime &date); // "d MMMM, yyyy"
    static QString localizedMonthName(const QDateTime &date);                     // "MMMM"

    // The user's locale, as ICU names it ("de_DE"); "en_US" for C and POSIX.
    static QByteArray userLocale();

    // The label forms of the views, each written as the locale writes it (US English shown).
    enum class DateForm {
        Day,              // December 13
        DayWithYear,      // December 13, 2012
        ShortDayWithYear, // Dec 13, 2012
        Month,            // December
        MonthWithYear,    // December 2012
        Time,             // 2:30 PM (the time of day alone)
    };
    // In the given locale, the user's when none is given.
    static QString dateLabel(const QDateTime &date, DateForm form, const QByteArray &locale = QByteArray());
    // A run of days, as a week row shows it. In US English "3 - 9 December", "November 26 -
    // December 2", with the year "3 - 9 December, 2012" or "December 26, 2012 - January 1, 2013";
    // elsewhere the locale's own form of a range of days ("3.–9. Dezember 2012").
    static QString rangeLabel(const QDateTime &start, const QDateTime &end, bool withYear,
                              const QByteArray &locale = QByteArray());

    // The count format: whole numbers with the locale's grouping separators.
    static QString countString(qint64 value);
    // A number with at least `minDigits` and at most `maxDigits` decimals and grouping, in the
    // given locale (the user's when none is given).
    static QString decimalString(double value, int minDigits, int maxDigits, const QByteArray &locale = QByteArray());
    // The money format "#,##0.00" without a currency sign, with as many decimals as the
    // currency's minor unit has: none for the yen. The display currency when none is given.
    static QString moneyString(double value);
    static QString moneyString(double value, const MDCurrency &currency);
    // An amount with its currency sign, placed as the locale writes money: "$1,234.50" and
    // "-$3.00" in US English, "1.234,50 $" in German, "¥344,759" for yen.
    static QString currencyString(double value);
    static QString currencyString(double value, const MDCurrency &currency);
    // An amount of the display currency written with `symbol`.
    static QString currencyString(double value, const QString &symbol);

    // Formats a date with an ICU pattern in the local time zone and the given locale.
    static QString format(const QDateTime &date, const char *pattern, const char *locale = "en_US");

    // Reverses a list in place by exchanging elements i and count - 1 - i.
    template<typename List>
    static void reverse(List &list)
    {
        const auto count = list.size();
        for (decltype(list.size()) i = 0; i < count / 2; ++i)
            std::swap(list[i], list[count - 1 - i]);
    }
};
