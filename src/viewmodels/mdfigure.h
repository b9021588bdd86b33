#pragma once

#include "storage/mdsale.h"

#include <QString>

// The six figures of a figure set, as the views plot, map and tabulate them. Revenue is money
// (display currency, "#,##0.00"); the others are whole counts.
class MDFigure
{
public:
    enum Kind { Total, Downloads, Sales, Updates, Refunds, Revenue };
    static constexpr int kCount = 6;

    static double value(const MDSale &sale, Kind kind);
    static bool isMoney(Kind kind) { return kind == Revenue; }
    // The money format for revenue, the count format (rounded to a whole number) otherwise.
    static QString format(double value, Kind kind);

    // The graph-type choice of the dashboard and the application view, as stored in "Filters":
    // 0 total, 1 downloads, 2 sales, 3 updates, 4 revenue. A stored index outside the list
    // selects the first item, as a pop-up list does.
    static Kind fromGraphType(int index);
    // The index of a figure in that list; refunds, which the list does not offer, give 0.
    static int graphType(Kind kind);
    static int graphTypeCount() { return 5; }

private:
    MDFigure() = delete;
};
