#include "mdreportformat.h"

#include "storage/mdproducttypes.h"

#include <charconv>
#include <climits>
#include <limits>

namespace MDReportFormat {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Reads 1..maxDigits digits at pos; -1 when there is none.
int readNumber(std::string_view text, size_t &pos, size_t minDigits, size_t maxDigits)
{
    const size_t start = pos;
    int value = 0;
    while (pos < text.size() && pos - start < maxDigits && isDigit(text[pos]))
        value = value * 10 + (text[pos++] - '0');
    return pos - start >= minDigits ? value : -1;
}

} // namespace

std::vector<std::string_view> dataLines(const QByteArray &data, std::string_view *header)
{
    std::vector<std::string_view> lines;
    lines.reserve(size_t(data.size() / 120 + 4));
    qsizetype start = 0;
    while (start <= data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        qsizetype stop = end;
        if (stop > start && data[stop - 1] == '\r')
            --stop;
        const std::string_view line(data.constData() + start, size_t(stop - start));
        if (start > 0)
            lines.push_back(line);
        else if (header)
            *header = line;
        start = end + 1;
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

const Layout &layoutA()
{
    static const Layout layout{LayoutName::A, 21, 2, 5, 6, 8, 9, 10, 11, 12, 13, 14, 19, 20};
    return layout;
}

const Layout &layoutB()
{
    static const Layout layout{LayoutName::B, 16, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 15};
    return layout;
}

QDate parseDate(std::string_view field, bool eightDigits)
{
    // Month and day as one or two digits (as a date formatter reads "MM" and "dd"), the year
    // as four. Built from the numbers themselves, so the machine's time zone never shifts it.
    size_t pos = 0;
    const int month = readNumber(field, pos, 1, 2);
    if (month >= 0 && pos < field.size() && field[pos] == '/') {
        ++pos;
        const int day = readNumber(field, pos, 1, 2);
        if (day >= 0 && pos < field.size() && field[pos] == '/') {
            ++pos;
            const int year = readNumber(field, pos, 4, 4);
            if (year >= 0 && pos == field.size() && QDate::isValid(year, month, day))
                return QDate(year, month, day);
        }
        return QDate();
    }
    if (eightDigits && field.size() == 8) {
        pos = 0;
        const int year = readNumber(field, pos, 4, 4);
        const int m = readNumber(field, pos, 2, 2);
        const int d = readNumber(field, pos, 2, 2);
        if (year >= 0 && m >= 0 && d >= 0 && pos == 8 && QDate::isValid(year, m, d))
            return QDate(year, m, d);
    }
    return QDate();
}

namespace {

// Skips leading blanks and one sign; answers where the digits start.
size_t signedStart(std::string_view field, bool *negative)
{
    size_t pos = 0;
    while (pos < field.size() && isSpace(field[pos]))
        ++pos;
    *negative = false;
    if (pos < field.size() && (field[pos] == '+' || field[pos] == '-'))
        *negative = field[pos++] == '-';
    return pos;
}

} // namespace

int leadingInt(std::string_view field)
{
    bool negative = false;
    size_t pos = signedStart(field, &negative);
    qint64 value = 0;
    while (pos < field.size() && isDigit(field[pos])) {
        value = value * 10 + (field[pos++] - '0');
        if (value > qint64(INT_MAX) + 1)
            value = qint64(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

double leadingDouble(std::string_view field)
{
    bool negative = false;
    size_t pos = signedStart(field, &negative);
    // Only a plain decimal number: no "inf", "nan" or hexadecimal forms.
    const bool startsWithNumber = pos < field.size()
        && (isDigit(field[pos])
            || (field[pos] == '.' && pos + 1 < field.size() && isDigit(field[pos + 1])));
    if (!startsWithNumber)
        return 0.0;
    double value = 0.0;
    const char *first = field.data() + pos;
    const char *last = field.data() + field.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to tell from 0, or too large for any double: the import refuses the latter
        // as out of range rather than reading it as 0.
        const std::string_view number(first, size_t(result.ptr - first));
        const size_t exponent = number.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < number.size() && number[exponent + 1] == '-';
        if (tiny)
            return 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    if (result.ec != std::errc())
        return 0.0;
    if (value == 0.0)
        return 0.0; // never a negative zero
    return negative ? -value : value;
}

QString productType(std::string_view code)
{
    return MDProductTypes::kind(code);
}

int tierVersionForDay(const QDate &day)
{
    // A day on a boundary belongs to the later version.
    if (day < QDate(2011, 7, 20))
        return 1;
    if (day < QDate(2012, 3, 1))
        return 2;
    if (day < QDate(2012, 11, 1))
        return 3;
    return 4;
}

} // namespace MDReportFormat
