#pragma once

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sqlite3.h>

// The indexes of the sales rows by country that releases before 1.6.7 kept, and no schema row 20.
#define MARDEL_BACK_TO_166 \
    "CREATE INDEX IF NOT EXISTS sales_tcd_index ON sales (type_id, country_code, date);" \
    "CREATE INDEX IF NOT EXISTS sales_cd_index ON sales (country_code, date); DELETE FROM schema WHERE id = 20;"

// The statements that take a file back to what 1.6.5 left: no summary tables per day and per month
// and country, the table per day and product keyed by day first (its sums kept), the indexes by
// country, and no schema rows 19 and 20.
inline const char *const kBackTo165 =
    MARDEL_BACK_TO_166
    "DROP TABLE IF EXISTS sales_by_day; DROP TABLE IF EXISTS sales_by_month_country; DELETE FROM schema WHERE id = 19;"
    "CREATE TEMP TABLE back_to_165 AS SELECT * FROM sales_by_day_product; DROP TABLE sales_by_day_product;"
    "CREATE TABLE sales_by_day_product (date TEXT NOT NULL, apple_id TEXT NOT NULL, rows INTEGER NOT NULL, "
    "total INTEGER NOT NULL, updates INTEGER NOT NULL, refunds INTEGER NOT NULL, sales INTEGER NOT NULL, "
    "royalty_in_usd INTEGER NOT NULL, royalty_in_eur INTEGER NOT NULL, royalty_in_gbp INTEGER NOT NULL, "
    "royalty_in_jpy INTEGER NOT NULL, royalty_in_aud INTEGER NOT NULL, royalty_in_cad INTEGER NOT NULL, "
    "PRIMARY KEY (date, apple_id)) WITHOUT ROWID;"
    "INSERT INTO sales_by_day_product SELECT * FROM back_to_165; DROP TABLE back_to_165;"
    "CREATE INDEX sales_by_day_product_ad_index ON sales_by_day_product (apple_id, date);";

// The statements that take away what 1.6.5 to 1.6.7 changed: the summary tables of the sales rows,
// their triggers, the index they sum a day by and the schema rows; the indexes by country back.
inline const char *const kDropSalesSummaries =
    MARDEL_BACK_TO_166
    "DROP TABLE IF EXISTS sales_by_day; DROP TABLE IF EXISTS sales_by_month_country; DELETE FROM schema WHERE id = 19;"
    "DROP TRIGGER IF EXISTS sales_summary_insert; DROP TRIGGER IF EXISTS sales_summary_delete;"
    "DROP TRIGGER IF EXISTS sales_summary_update; DROP INDEX IF EXISTS sales_date_index;"
    "DROP TABLE IF EXISTS sales_by_day_product; DROP TABLE IF EXISTS sales_by_day_country;"
    "DROP TABLE IF EXISTS sales_summary_state; DROP TABLE IF EXISTS sales_summary_dirty;"
    "DELETE FROM schema WHERE id = 18;";

// Writes at path a database as releases before 1.6.4 left it: the template's tables and rows,
// without the incremental-vacuum mode, the 1.6.4 row and what 1.6.5 to 1.6.7 changed. Then runs fill on it (rows, or
// a table dropped to leave free pages). Answers an error text, empty on success.
inline QString writePre164Database(const QString &path, const char *fill = nullptr)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    if (!QFile::copy(Paths::resource(QStringLiteral("Database.sqlite")), path))
        return QStringLiteral("cannot copy the template");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("cannot open the copy");
    }
    char *message = nullptr;
    QString error;
    if (sqlite3_exec(db, kDropSalesSummaries, nullptr, nullptr, &message) != SQLITE_OK
        || sqlite3_exec(db, "DELETE FROM schema WHERE id = 17; PRAGMA auto_vacuum = NONE; VACUUM;", nullptr, nullptr,
                        &message) != SQLITE_OK
        || (fill && sqlite3_exec(db, fill, nullptr, nullptr, &message) != SQLITE_OK))
        error = QString::fromUtf8(message ? message : "cannot write the copy");
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}
