#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <array>
#include <string_view>

#include <sqlite3.h>

// What the database accepts as a row of sales, reviews, ratings and ranks, whoever brings it:
// the import checks every report line, the merge every row of a shared copy, and the database
// check every stored row. A value outside these ranges is never stored, because one of them is
// enough to make the sums of every figure fail (SQLite's 64-bit integers overflow).
class MDRowRules
{
public:
    enum class Fault {
        None,
        Units,    // not a whole number within ±maxUnits
        Proceeds, // a price or proceeds amount that is not a number within ±maxAmount
        TypeCode, // not of the form of a product type code
        Currency, // not three capital letters
        Country,  // not two capital letters
        Day,      // not a "yyyy-MM-dd" calendar day
        DayRange, // before the store's first reports or after tomorrow
        Rating,   // a review's stars not 1 to 5, or a rating's average not 0 to 5
        Stars,    // a star count that is negative or too large
        Place,    // a chart place not 1 to maxPlace
    };
    static constexpr int faultCount = int(Fault::Place) + 1;
    // For the user: "units out of range", "date out of range" ...
    static QString reason(Fault fault);

    // The tables whose rows are checked, and the columns the checks read, in the order every
    // statement that reads a row for checking (merge, check, repair) selects them.
    enum class Table { Sales, Reviews, Ratings, Ranks };
    static constexpr int tableCount = int(Table::Ranks) + 1;
    static const char *tableName(Table table);
    static const char *columns(Table table);
    static int columnCount(Table table);

    static constexpr qint64 maxUnits = 1000000000;
    static constexpr double maxAmount = 1e9;
    static constexpr int maxPlace = 200;
    // The first day the store reported sales, and the last day a row may carry (tomorrow: the
    // store's day may run ahead of the local one).
    static QDate firstDay() { return QDate(2008, 7, 1); }
    static QDate lastDay(const QDate &today) { return today.addDays(1); }

    static bool unitsInRange(qint64 units) { return units >= -maxUnits && units <= maxUnits; }
    // False for NaN and the infinities.
    static bool amountInRange(double amount) { return amount >= -maxAmount && amount <= maxAmount; }
    // One to eight letters, digits or hyphens: "1", "IA1", "F1-B". Codes the figures do not
    // know still count as downloads, so the form is checked, not the list.
    static bool isTypeCode(std::string_view code);
    static bool isCurrencyCode(std::string_view code);
    static bool isCountryCode(std::string_view code);
    static Fault checkDay(const QDate &day, const QDate &today);
    // The stored form, "yyyy-MM-dd", then the range.
    static Fault checkDayText(std::string_view text, const QDate &today);

    // A report line's values (the report's day is checked once for the whole file).
    static Fault checkLine(std::string_view typeCode, qint64 units, double price, double royalty,
                           std::string_view currency, std::string_view country);

    // The current row of a statement that selected columns(table) first, as SQLite holds it:
    // the value types count (units must be an integer, amounts numbers), so a text or a blob
    // in a number's column is refused. The six converted amounts of a sale may be NULL (not
    // converted yet), as may a rating's average, or all five star counts of a rating (a service
    // that gives only the average and the number of ratings).
    static Fault checkRow(Table table, sqlite3_stmt *row, const QDate &today);
    // A rating's count of ratings (`rating_count`, not among the checked columns: older files
    // lack it): NULL (unknown) or a star count's range.
    static Fault checkRatingCount(sqlite3_stmt *row, int column);

    // Rows or lines left out, counted by fault.
    class Tally
    {
    public:
        void add(Fault fault, qint64 count = 1);
        void add(const Tally &other);
        qint64 count(Fault fault) const { return m_counts[size_t(fault)]; }
        qint64 total() const;
        bool isEmpty() const { return total() == 0; }
        // "units out of range", or with several faults "units out of range (2), date out of
        // range (1)".
        QString reasons() const;
        // The faults counted, each with its reason and count, in the order of Fault.
        QList<QPair<QString, qint64>> entries() const;
        // Joins entries as reasons() does.
        static QString join(const QList<QPair<QString, qint64>> &entries);

    private:
        std::array<qint64, faultCount> m_counts{};
    };

private:
    MDRowRules() = delete;
};
