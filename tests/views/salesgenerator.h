/*
 * Fills the applications and sales tables of an open SQLite database with generated rows inside
 * one transaction. Each product gets its own INSERT OR REPLACE, then a single INSERT ... SELECT
 * over three recursive counters (day, product, country line) writes days × products × countries
 * sales rows, so callers can check the exact count.
 */
#pragma once

#include "storage/sqlstatement.h"

#include <QString>

// Writes a plausible sales history straight into the database with one statement: `days` days
// from start, `products` applications (ids 1000...), `countries` report lines per product and
// day. Units rise over time and swing by weekday; every fifth country line is an update.
inline bool generateSales(sqlite3 *db, const QString &start, int days, int products, int countries)
{
    if (!sqlExec(db, "BEGIN"))
        return false;
    for (int p = 0; p < products; ++p) {
        SqlStatement app(db, "INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (?, ?, ?, '')");
        app.bind(1, qint64(1000 + p));
        // p = 0 gives "Product A", 25 gives "Product Z" and 26 gives "Product A26".
        app.bind(2, QStringLiteral("Product %1").arg(QChar(QLatin1Char('A' + p % 26))) + (p >= 26 ? QString::number(p) : QString()));
        app.bind(3, p % 4 == 3 ? "in-app" : p % 4 == 2 ? "mac" : "iphone");
        app.exec();
    }
    // Each counter runs from 0 to n-1 and the cross join yields every combination. Example: day 0,
    // product 0, country 1 gives (0 + 0 + 1) % 97 = 1, so units are 1 + 0 + 0 + 11 % 4 = 4.
    SqlStatement insert(db,
                        "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
                        "currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, "
                        "royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) "
                        "WITH RECURSIVE d(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM d WHERE i < ?1 - 1), "
                        "p(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM p WHERE j < ?2 - 1), "
                        "c(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM c WHERE k < ?3 - 1) "
                        "SELECT 'Dev', 'App', 'SKU', CAST(1000 + j AS TEXT), CASE WHEN k % 5 = 4 THEN '7' WHEN j % 4 = 3 THEN 'IA1' ELSE '1' END, "
                        "CASE WHEN (i * 13 + j * 7 + k) % 97 = 0 THEN -1 ELSE "
                        "  1 + (i * (j + 3) / 60) % 7 + (CASE WHEN (i % 7) IN (5, 6) THEN 3 ELSE 0 END) + (k * 11 + i) % 4 END, "
                        "'USD', printf('C%02d', k), 0.99, "
                        "CASE WHEN j % 4 = 0 THEN 0.0 ELSE 0.7 END, date(?4, '+' || i || ' days'), "
                        "CASE WHEN j % 4 = 0 THEN 0.0 ELSE 0.7 END, 0.5, 0.45, 85.0, 0.9, 0.88 "
                        "FROM d, p, c");
    insert.bind(1, days);
    insert.bind(2, products);
    insert.bind(3, countries);
    insert.bind(4, start);
    const bool ok = insert.exec();
    // Returns true only when both the insert and the COMMIT succeed.
    return sqlExec(db, ok ? "COMMIT" : "ROLLBACK") && ok;
}
