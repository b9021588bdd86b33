#pragma once

#include "olddatabase.h"
#include "testhome.h"

#include "storage/database.h"
#include "storage/sqlstatement.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Every test starts as on a first start: no data folder, no settings, no open connection.
class StorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database::close();
        TestHome::reset();
    }
    void TearDown() override { Database::close(); }

    static QString dataFile(const QString &name)
    {
        return QDir(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Mardel")).filePath(name);
    }

    // The statements that take a current database back to the layout an older release left:
    // "1.6.2" (without the store's review ids, the replies, the rating counts and the storefront
    // codes), "1.6.1" (nor the subscription tables) or "1.5.9" (nor the tables of rows set aside).
    static QByteArray layoutOf(const char *version)
    {
        const QByteArray wanted(version);
        QByteArray sql = QByteArray(kDropSalesSummaries) + "DELETE FROM schema WHERE id >= 16;"
                         "DROP INDEX reviews_review_id_index;"
                         "ALTER TABLE reviews DROP COLUMN review_id; ALTER TABLE reviews DROP COLUMN source;"
                         "ALTER TABLE reviews DROP COLUMN reply_id; ALTER TABLE reviews DROP COLUMN reply_text;"
                         "ALTER TABLE reviews DROP COLUMN reply_date; ALTER TABLE reviews DROP COLUMN reply_state;"
                         "ALTER TABLE ratings DROP COLUMN rating_count; ALTER TABLE stores DROP COLUMN country_code;";
        if (wanted == "1.6.2")
            return sql;
        sql += "DELETE FROM schema WHERE id = 15;"
               "DROP TABLE subscription_reports; DROP TABLE subscription_snapshots; DROP TABLE subscription_events;";
        if (wanted == "1.6.1")
            return sql;
        return sql + "DELETE FROM schema WHERE id = 14;"
                     "DROP TABLE sales_set_aside; DROP TABLE reviews_set_aside; DROP TABLE ratings_set_aside;"
                     "DROP TABLE ranks_set_aside;";
    }

    static int count(sqlite3 *db, const char *sql)
    {
        SqlStatement s(db, sql);
        return s.next() ? s.columnInt(0) : -1;
    }
};
