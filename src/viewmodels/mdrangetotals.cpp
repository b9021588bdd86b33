/*
 * Sums a range's daily figure sets into one MDSale and writes the six figures as one tab-separated
 * line, with revenue rounded to the display currency's fraction digits.
 */
#include "mdrangetotals.h"

#include "data/mdsalesfigures.h"
#include "storage/mdcurrency.h"

#include <cmath>

namespace {
MDSale sum(const QList<MDSale> &days)
{
    MDSale total;
    for (const MDSale &day : days)
        total.add(day);
    return total;
}
} // namespace

MDSale MDRangeTotals::compute(const MDSalesFigures &figures, const QDateTime &from, const QDateTime &to,
                              MDSalesFigures::Product product)
{
    return sum(figures.salesFromDate(from, to, product));
}

QString MDRangeTotals::tabLine(const MDSale &total)
{
    const int digits = MDCurrency::display().fractionDigits();
    const double unit = std::pow(10.0, digits);
    // With two digits, 12.345 becomes round(1234.5) / 100 = 12.35. A revenue of -0.001 rounds to
    // -0.0, which compares equal to 0.0 and is reset below.
    double revenue = std::round(total.revenue() * unit) / unit;
    if (revenue == 0.0 || !std::isfinite(revenue))
        revenue = 0.0; // no "-0.00"
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
        .arg(total.total())
        .arg(total.downloads())
        .arg(total.sales())
        .arg(total.updates())
        .arg(total.refunds())
        .arg(QString::number(revenue, 'f', digits));
}
