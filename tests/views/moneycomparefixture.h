/*
 * Adds an addLine helper to the views fixture. It writes one sales row whose royalty is in the
 * line's own currency and whose display columns all hold the same amount. Because of this, tests
 * can predict totals in any display currency without conversion rates.
 */
#pragma once

#include "../viewmodels/viewsfixture.h"

// Report lines with their own currency and storefront: proceeds (royalty) in the line's money,
// the same amount in every display column.
class MoneyCompareTest : public ViewsTest
{
protected:
    void addLine(qint64 product, const char *date, const char *typeId, int units, double royalty,
                 const char *currency, const char *country, double display)
    {
        // Developer, name, SKU and price are fixed. Only the bound fields vary from line to line.
        SqlStatement s(db, "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
                           "currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, "
                           "royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) "
                           "VALUES ('Dev', 'App', 'SKU', ?, ?, ?, ?, ?, 0.99, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The product identifier goes into apple_id as text, which is how lines are tied to
        // products added with addProduct.
        s.bind(1, QString::number(product));
        s.bind(2, typeId);
        s.bind(3, units);
        s.bind(4, currency);
        s.bind(5, country);
        s.bind(6, royalty);
        s.bind(7, date);
        // Columns 8 to 13 are the six royalty_in_* columns (USD, EUR, GBP, JPY, AUD, CAD), all set
        // to the display amount.
        for (int column = 8; column <= 13; ++column)
            s.bind(column, display);
        ASSERT_TRUE(s.exec());
    }
};
