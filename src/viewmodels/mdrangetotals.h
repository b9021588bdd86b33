#pragma once

#include "data/mdsalesfigures.h"
#include "storage/mdsale.h"

#include <QDateTime>
#include <QString>

// The six figures of a range of days, of all products or of one, summed from the days' figure
// sets (revenue in double precision, so the cents are those of the rows).
class MDRangeTotals
{
public:
    // No product means all products.
    static MDSale compute(const MDSalesFigures &figures, const QDateTime &from, const QDateTime &to,
                          MDSalesFigures::Product product = {});
    // "total downloads sales updates refunds revenue", tab-separated; revenue in the display
    // currency with two decimals (none for the yen) and a "." as the decimal point, without
    // grouping, never "-0.00".
    static QString tabLine(const MDSale &total);

private:
    MDRangeTotals() = delete;
};
