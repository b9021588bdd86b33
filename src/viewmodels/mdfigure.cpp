/*
 * Reads one of six figures from a sale as a double, formats it as money or as a rounded count, and
 * translates between figures and the five-entry graph-type list, which leaves out refunds.
 */
#include "mdfigure.h"

#include "storage/mdutilities.h"

#include <array>
#include <cmath>

namespace {
// A stored graph-type index is a position in this array.
constexpr std::array<MDFigure::Kind, 5> kGraphTypes{MDFigure::Total, MDFigure::Downloads, MDFigure::Sales,
                                                    MDFigure::Updates, MDFigure::Revenue};
}

double MDFigure::value(const MDSale &sale, Kind kind)
{
    switch (kind) {
    case Total:
        return double(sale.total());
    case Downloads:
        return double(sale.downloads());
    case Sales:
        return double(sale.sales());
    case Updates:
        return double(sale.updates());
    case Refunds:
        return double(sale.refunds());
    case Revenue:
        return sale.revenue();
    }
    // Reached only when kind holds a value outside the enum.
    return 0;
}

QString MDFigure::format(double value, Kind kind)
{
    if (isMoney(kind))
        return MDUtilities::moneyString(value);
    // Rounds to the nearest whole number, halves away from zero, so 12.5 shows as 13.
    return MDUtilities::countString(qint64(std::llround(value)));
}

MDFigure::Kind MDFigure::fromGraphType(int index)
{
    // Any index outside 0 to 4, such as -1 or 7, falls back to Total.
    return index >= 0 && index < int(kGraphTypes.size()) ? kGraphTypes[size_t(index)] : kGraphTypes[0];
}

int MDFigure::graphType(Kind kind)
{
    for (size_t i = 0; i < kGraphTypes.size(); ++i)
        if (kGraphTypes[i] == kind)
            return int(i);
    return 0;
}
