#pragma once

#include "../viewmodels/viewsfixture.h"

#include "viewmodels/mdcsv.h"

#include "storage/mdutilities.h"

// Two products sold in a few countries:
// - 100 "Solo" sold on 2 July 2012 only: 3 paid units at 0.70 and 2 free ones in the US, one
//   update in Germany;
// - 200 "Globe" on 1 July (4 paid in the US, 2 in the UK, at 1.00) and on 5 July (1 paid in France,
//   one refund in the US).
class SalesByCountryTest : public ViewsTest
{
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        addProduct(100, "Solo", "iphone");
        addProduct(200, "Globe", "mac");
        addSale(100, QStringLiteral("2012-07-02"), "1", 3, 0.70, "US");
        addSale(100, QStringLiteral("2012-07-02"), "1", 2, 0.0, "US");
        addSale(100, QStringLiteral("2012-07-02"), "7", 1, 0.0, "DE");
        addSale(200, QStringLiteral("2012-07-01"), "1", 4, 1.0, "US");
        addSale(200, QStringLiteral("2012-07-01"), "1", 2, 1.0, "GB");
        addSale(200, QStringLiteral("2012-07-05"), "1", 1, 1.0, "FR");
        addSale(200, QStringLiteral("2012-07-05"), "1", -1, 1.0, "US");
        data.references().reload();
    }

    static QString countryLine(const char *name, const char *code, qint64 total, qint64 downloads, qint64 refunds,
                               qint64 updates, qint64 sales, double revenue)
    {
        return MDCsv::line({QString::fromUtf8(name), QString::fromLatin1(code), QString::number(total),
                            QString::number(downloads), QString::number(refunds), QString::number(updates),
                            QString::number(sales), MDCsv::decimalString(revenue)});
    }
    static QString countryHeader()
    {
        return QStringLiteral("\"NAME\",\"CODE\",\"TOTAL\",\"DOWNLOADS\",\"REFUNDS\",\"UPDATES\",\"SALES\",\"REVENUE\"\n");
    }
};
