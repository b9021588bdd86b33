#pragma once

#include "viewsfixture.h"

#include "viewmodels/mdcsv.h"

// Four products of every kind over three days of July 2012, the second day without sales.
class DashboardTest : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        addProduct(100, "Zeta", "iphone");
        addProduct(200, "Alpha", "mac");
        addProduct(300, "Coins", "in-app");
        addProduct(400, "Club", "subscription");
        addSale(100, "2012-07-01", "1", 3, 0.70);  // 3 sales
        addSale(100, "2012-07-01", "1", 5, 0.0);   // 5 free downloads
        addSale(200, "2012-07-01", "7", 2, 0.0);   // 2 updates
        addSale(300, "2012-07-01", "IA1", 4, 0.5); // 4 in-app sales
        // 2 July: nothing sold.
        addSale(200, "2012-07-03", "1", 1, 1.40);
        addSale(100, "2012-07-03", "1", -1, 0.70); // a refund
        addSale(400, "2012-07-03", "1", 0, 0.0);   // a line with no units: total 0
        data.references().reload();
    }

    // One line of the dashboard's CSV, revenue in the CSV's format.
    static QString dayLine(const char *date, int total, int downloads, int refunds, int updates, int sales, double revenue)
    {
        return MDCsv::line({QString::fromLatin1(date), QString::number(total), QString::number(downloads),
                            QString::number(refunds), QString::number(updates), QString::number(sales),
                            MDCsv::decimalString(revenue)});
    }

    static QString csvHeader()
    {
        return QStringLiteral("\"DATE\",\"TOTAL\",\"DOWNLOADS\",\"REFUNDS\",\"UPDATES\",\"SALES\",\"REVENUE\"\n");
    }
};
