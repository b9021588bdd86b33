#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <string_view>
#include <vector>

// The daily sales summary report file: its two column layouts, its dates and numbers, and the
// product types of its type codes. The one place that knows the file format.
namespace MDReportFormat {

// The two column layouts; None until a report's dates were read.
enum class LayoutName : char { None = 0, A = 'A', B = 'B' };

// Column numbers of the fields read, counting from 0.
struct Layout
{
    LayoutName name;
    int columns;        // a data line needs at least this many columns
    int vendorId;       // application_id
    int developer;
    int productName;
    int typeCode;
    int units;
    int royalty;
    int beginDate;
    int endDate;
    int currency;
    int country;
    int appleId;
    int price;
};

const Layout &layoutA();
const Layout &layoutB();

// The data lines of a report's bytes (either kind): lines at line feeds, a carriage return
// before one belonging to the line end, not the data. The first line is the header (put in
// header when asked for); the empty line after a final line feed is no data line. The texts
// point into data.
std::vector<std::string_view> dataLines(const QByteArray &data, std::string_view *header = nullptr);

// "MM/dd/yyyy" (either layout) or, with eightDigits, also "yyyyMMdd". The fields are calendar
// days: no time zone is involved. An invalid date when the text is neither.
QDate parseDate(std::string_view field, bool eightDigits);

// The field's leading integer (after leading white space, with an optional sign), clamped to
// the 32-bit range; 0 when the field does not start with a number.
int leadingInt(std::string_view field);
// The field's leading decimal number with "." as the decimal point; 0 when there is none, an
// infinity when it is too large for a double.
double leadingDouble(std::string_view field);

// The `type` stored for a product type code ("1" → "iphone", "IA9" → "subscription" ...);
// empty for a code that is not in the table. Exact, case-sensitive match.
QString productType(std::string_view typeCode);

// Version of the price tiers in force on a calendar day.
int tierVersionForDay(const QDate &day);

} // namespace MDReportFormat
