#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

// Label formatters: local time zone, fixed "en_US" locale, so month names are always English.
class MDUtilites
{
public:
    static QString localizedShortDate(const QDateTime &date);                     // "MMM d"
    static QString localizedShortDateWithFullMonth(const QDateTime &date);        // "MMMM d"
    static QString localizedShortPeriodDateWithFullMonth(const QDateTime &date);  // "d MMMM"
    static QString localizedMediumDate(const QDateTime &date);                    // "MMM d, yyyy"
    static QString localizedMediumDateWithFullMonth(const QDateTime &date);       // "MMMM d, yyyy"
    static QString localizedMediumPeriodDateWithFullMonth(const QDateTime &date); // "d MMMM, yyyy"
    static QString localizedMonthName(const QDateTime &date);                     // "MMMM"

    // The count format: whole numbers with the user's locale's grouping separators.
    static QString countString(qint64 value);
    // The money format "#,##0.00" in the user's locale, without a currency sign.
    static QString moneyString(double value);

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
