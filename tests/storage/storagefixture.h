#pragma once

#include "testhome.h"

#include "storage/database.h"
#include "storage/sqlstatement.h"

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

    static int count(sqlite3 *db, const char *sql)
    {
        SqlStatement s(db, sql);
        return s.next() ? s.columnInt(0) : -1;
    }
};
