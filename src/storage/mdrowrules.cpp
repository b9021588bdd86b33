/*
 * Implements the row rules. checkRow picks a per-table checker, which reads the current row of a
 * statement by the column positions of columns(table) and returns the first Fault it finds: number
 * ranges first, then codes, then the day. checkLine applies the same number and code tests, in the
 * same order, to a report line's parsed values, so a line and a stored row break the same rule
 * under the same fault. Tally counts faults by their enum value, and entries() and reasons() turn
 * those counts into text through reason().
 */
#include "mdrowrules.h"

#include <QStringList>

#include <climits>

namespace {

using Fault = MDRowRules::Fault;

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length is checked first, so "US" fails as a currency on its length. "usd" has the right
// length but fails on its lower-case letters.
bool allUpper(std::string_view code, size_t length)
{
    if (code.size() != length)
        return false;
    for (char c : code)
        if (!isUpper(c))
            return false;
    return true;
}

// The length comes from sqlite3_column_bytes, so the view does not depend on a terminating zero. A
// value that is not text gives an empty view, so callers that need text test the type themselves,
// as textIs and dayOf do.
std::string_view textOf(sqlite3_stmt *row, int column)
{
    if (sqlite3_column_type(row, column) != SQLITE_TEXT)
        return {};
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(row, column))) : std::string_view();
}

// A text column that must be text of the given form; NULL and other types fail.
bool textIs(sqlite3_stmt *row, int column, bool (*form)(std::string_view))
{
    return sqlite3_column_type(row, column) == SQLITE_TEXT && form(textOf(row, column));
}

// Only a stored INTEGER passes. A FLOAT of 3.0 or the text "3" fails even when the value is in
// range.
bool integerIn(sqlite3_stmt *row, int column, qint64 low, qint64 high)
{
    if (sqlite3_column_type(row, column) != SQLITE_INTEGER)
        return false;
    const qint64 value = sqlite3_column_int64(row, column);
    return value >= low && value <= high;
}

// INTEGER and FLOAT are both read as a double and range-checked. TEXT and BLOB fail whatever
// nullAllowed says.
bool amountIn(sqlite3_stmt *row, int column, bool nullAllowed)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL: return nullAllowed;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return MDRowRules::amountInRange(sqlite3_column_double(row, column));
    default: return false;
    }
}

// A date that is not stored as text counts as Day, never DayRange, because there is no day to
// compare.
Fault dayOf(sqlite3_stmt *row, int column, const QDate &today)
{
    if (sqlite3_column_type(row, column) != SQLITE_TEXT)
        return Fault::Day;
    return MDRowRules::checkDayText(textOf(row, column), today);
}

Fault checkSale(sqlite3_stmt *row, const QDate &today)
{
    // developer 0, application_name 1, application_id 2, apple_id 3, type_id 4, units 5,
    // currency_code 6, country_code 7, price 8, royalty 9, date 10, converted 11-16.
    if (!integerIn(row, 5, -MDRowRules::maxUnits, MDRowRules::maxUnits))
        return Fault::Units;
    // Price and royalty must be present. Columns 11 to 16 (the six converted amounts) may be NULL.
    if (!amountIn(row, 8, false) || !amountIn(row, 9, false))
        return Fault::Proceeds;
    for (int c = 11; c < 17; ++c)
        if (!amountIn(row, c, true))
            return Fault::Proceeds;
    // The codes are tested only after the numbers. A row with both bad units and a bad currency is
    // therefore counted under Units alone.
    if (!textIs(row, 4, MDRowRules::isTypeCode))
        return Fault::TypeCode;
    if (!textIs(row, 6, MDRowRules::isCurrencyCode))
        return Fault::Currency;
    if (!textIs(row, 7, MDRowRules::isCountryCode))
        return Fault::Country;
    return dayOf(row, 10, today);
}

Fault checkReview(sqlite3_stmt *row, const QDate &today)
{
    // store_id 0, application_id 1, title 2, name 3, text 4, rating 5, version 6, date 7, is_new 8
    if (!integerIn(row, 5, 1, 5))
        return Fault::Rating;
    return dayOf(row, 7, today);
}

Fault checkRating(sqlite3_stmt *row, const QDate &today)
{
    // store_id 0, application_id 1, stars_5 ... stars_1 2-6, average 7, date 8. The five star
    // counts are all known or, for a service that gives only the average and a count, all NULL.
    const bool split = sqlite3_column_type(row, 2) != SQLITE_NULL;
    // Column 2 (stars_5) picks the mode. If it is not NULL, all five counts must be integers from
    // 0 to INT_MAX. If it is NULL, the other four must be NULL too. For example, (NULL, 3, NULL,
    // NULL, NULL) gives split false, and column 3 is not NULL, so the result is Stars.
    for (int c = 2; c <= 6; ++c)
        if (split ? !integerIn(row, c, 0, INT_MAX) : sqlite3_column_type(row, c) != SQLITE_NULL)
            return Fault::Stars;
    const int averageType = sqlite3_column_type(row, 7);
    if (averageType != SQLITE_NULL) {
        const double average = sqlite3_column_double(row, 7);
        // The type is tested before the value, so a text average fails even if
        // sqlite3_column_double would turn it into a number in range. The negated comparison also
        // fails for NaN.
        if ((averageType != SQLITE_INTEGER && averageType != SQLITE_FLOAT) || !(average >= 0.0 && average <= 5.0))
            return Fault::Rating;
    }
    return dayOf(row, 8, today);
}

Fault checkRank(sqlite3_stmt *row, const QDate &today)
{
    // store_id 0, category_id 1, application_id 2, pop_id 3, date 4, place 5
    if (!integerIn(row, 5, 1, MDRowRules::maxPlace))
        return Fault::Place;
    return dayOf(row, 4, today);
}

} // namespace

// None gives an empty string, which Tally never shows because it does not count None. The return
// after the switch covers values outside the enum.
QString MDRowRules::reason(Fault fault)
{
    switch (fault) {
    case Fault::None: return QString();
    case Fault::Units: return QStringLiteral("units out of range");
    case Fault::Proceeds: return QStringLiteral("proceeds out of range");
    case Fault::TypeCode: return QStringLiteral("not a product type");
    case Fault::Currency: return QStringLiteral("not a currency code");
    case Fault::Country: return QStringLiteral("not a country code");
    case Fault::Day: return QStringLiteral("not a calendar day");
    case Fault::DayRange: return QStringLiteral("date out of range");
    case Fault::Rating: return QStringLiteral("rating out of range");
    case Fault::Stars: return QStringLiteral("star counts out of range");
    case Fault::Place: return QStringLiteral("place out of range");
    }
    return QString();
}

const char *MDRowRules::tableName(Table table)
{
    switch (table) {
    case Table::Sales: return "sales";
    case Table::Reviews: return "reviews";
    case Table::Ratings: return "ratings";
    case Table::Ranks: return "ranks";
    }
    return "";
}

// Each name's position here is the column index the checkers above read. For example, units is
// index 5 of sales, and rating is index 5 of reviews.
const char *MDRowRules::columns(Table table)
{
    switch (table) {
    case Table::Sales:
        return "developer, application_name, application_id, apple_id, type_id, units, currency_code, country_code, "
               "price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, "
               "royalty_in_cad";
    case Table::Reviews: return "store_id, application_id, title, name, text, rating, version, date, is_new";
    case Table::Ratings: return "store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date";
    case Table::Ranks: return "store_id, category_id, application_id, pop_id, date, place";
    }
    return "";
}

// These must equal the number of names in columns(). Sales has 17: eleven columns plus the six
// royalty_in_ amounts.
int MDRowRules::columnCount(Table table)
{
    switch (table) {
    case Table::Sales: return 17;
    case Table::Reviews: return 9;
    case Table::Ratings: return 9;
    case Table::Ranks: return 6;
    }
    return 0;
}

// Accepts 1 to 8 ASCII letters of either case, digits or hyphens. "F1-B" passes. An empty code, a
// nine-character code and "A_1" all fail.
bool MDRowRules::isTypeCode(std::string_view code)
{
    if (code.empty() || code.size() > 8)
        return false;
    for (char c : code)
        if (!isUpper(c) && !isDigit(c) && !(c >= 'a' && c <= 'z') && c != '-')
            return false;
    return true;
}

bool MDRowRules::isCurrencyCode(std::string_view code)
{
    return allUpper(code, 3);
}

bool MDRowRules::isCountryCode(std::string_view code)
{
    return allUpper(code, 2);
}

// An invalid QDate is Day. A valid one must lie from firstDay() to tomorrow, both ends included,
// so tomorrow passes and the day after is DayRange.
MDRowRules::Fault MDRowRules::checkDay(const QDate &day, const QDate &today)
{
    if (!day.isValid())
        return Fault::Day;
    return day >= firstDay() && day <= lastDay(today) ? Fault::None : Fault::DayRange;
}

// The text is read at fixed positions: four year digits, month digits at 5–6 and day digits at
// 8–9. A month without its leading zero fails on length. QDate::isValid then rejects a month 13 or
// a February 30th before checkDay tests the range.
MDRowRules::Fault MDRowRules::checkDayText(std::string_view text, const QDate &today)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return Fault::Day;
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
            if (!isDigit(text[size_t(i)]))
                return Fault::Day;
            parts[p] = parts[p] * 10 + (text[size_t(i)] - '0');
        }
    }
    if (!QDate::isValid(parts[0], parts[1], parts[2]))
        return Fault::Day;
    return checkDay(QDate(parts[0], parts[1], parts[2]), today);
}

MDRowRules::Fault MDRowRules::checkLine(std::string_view typeCode, qint64 units, double price, double royalty,
                                        std::string_view currency, std::string_view country)
{
    if (!unitsInRange(units))
        return Fault::Units;
    if (!amountInRange(price) || !amountInRange(royalty))
        return Fault::Proceeds;
    if (!isTypeCode(typeCode))
        return Fault::TypeCode;
    if (!isCurrencyCode(currency))
        return Fault::Currency;
    if (!isCountryCode(country))
        return Fault::Country;
    return Fault::None;
}

// NULL passes as unknown. Any other value must be an integer from 0 to INT_MAX, so a text or float
// count is Stars.
MDRowRules::Fault MDRowRules::checkRatingCount(sqlite3_stmt *row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return Fault::None;
    return integerIn(row, column, 0, INT_MAX) ? Fault::None : Fault::Stars;
}

MDRowRules::Fault MDRowRules::checkRow(Table table, sqlite3_stmt *row, const QDate &today)
{
    switch (table) {
    case Table::Sales: return checkSale(row, today);
    case Table::Reviews: return checkReview(row, today);
    case Table::Ratings: return checkRating(row, today);
    case Table::Ranks: return checkRank(row, today);
    }
    return Fault::None;
}

// None is not counted, so total() counts only refused rows. count lets a caller add many rows of
// one fault at once.
void MDRowRules::Tally::add(Fault fault, qint64 count)
{
    if (fault != Fault::None)
        m_counts[size_t(fault)] += count;
}

void MDRowRules::Tally::add(const Tally &other)
{
    for (size_t i = 0; i < m_counts.size(); ++i)
        m_counts[i] += other.m_counts[i];
}

qint64 MDRowRules::Tally::total() const
{
    qint64 sum = 0;
    for (qint64 n : m_counts)
        sum += n;
    return sum;
}

QString MDRowRules::Tally::reasons() const
{
    return join(entries());
}

QList<QPair<QString, qint64>> MDRowRules::Tally::entries() const
{
    QList<QPair<QString, qint64>> list;
    // The loop starts at 1 to skip None and leaves out faults with a zero count, so the list
    // follows the order of Fault.
    for (int f = 1; f < faultCount; ++f) {
        if (const qint64 n = m_counts[size_t(f)])
            list.append({reason(Fault(f)), n});
    }
    return list;
}

QString MDRowRules::Tally::join(const QList<QPair<QString, qint64>> &entries)
{
    QStringList parts;
    // With one entry the count is dropped even when it is above one. "units out of range" then
    // stands alone.
    for (const auto &[why, n] : entries)
        parts << (entries.size() > 1 ? QStringLiteral("%1 (%2)").arg(why).arg(n) : why);
    return parts.join(QStringLiteral(", "));
}
