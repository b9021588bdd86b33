/*
 * Gives each sync test its own temporary folder and TMPDIR, makes machine databases by copying the
 * bundled template, and records every connection it opens so TearDown closes them. Static helpers
 * insert sales, reviews, ratings, ranks and products through bound statements, and read results
 * back as a single count or as rows joined by "|". contents gathers the merged tables in a fixed
 * order so two states of a database compare as lists. copyOf, databaseWith and countIn pass
 * databases through MDSyncCopy snapshots and raw bytes, as another machine would receive them.
 */
#pragma once

#include "testhome.h"
#include "phaserecorder.h"

#include "platform/mdworker.h"
#include "platform/paths.h"
#include "storage/database.h"
#include "storage/sqlstatement.h"
#include "sync/mdsynccopy.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

// Machines are database files made from the template in a folder of the test; a copy is a
// snapshot of one machine's database.
class SyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared Database is closed before the home is reset and again in TearDown, so its
        // connection never carries over from one test to the next.
        Database::close();
        TestHome::reset();
        ASSERT_TRUE(m_dir.isValid());
        // A temporary folder of the test's own, so that the check for left-over private files
        // never sees those of another test process running beside it.
        m_savedTmpDir = qgetenv("TMPDIR");
        QDir().mkpath(path(QStringLiteral("tmp")));
        qputenv("TMPDIR", path(QStringLiteral("tmp")).toUtf8());
    }

    void TearDown() override
    {
        for (sqlite3 *db : m_open)
            sqlite3_close_v2(db);
        m_open.clear();
        Database::close();
        if (m_savedTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_savedTmpDir);
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A machine's database: the template with nothing sold.
    sqlite3 *machine(const QString &name)
    {
        const QString file = path(name + QStringLiteral(".sqlite"));
        // QFile::copy fails when the target exists, so the file of a previous machine of that name
        // is removed first.
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(Paths::resource(QStringLiteral("Database.sqlite")), file));
        // Owner read and write, so the copy is writable whatever permissions the template file
        // had.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return open(file);
    }

    sqlite3 *open(const QString &file)
    {
        sqlite3 *db = nullptr;
        // CREATE lets a path with no database yet open as an empty one, and FULLMUTEX serializes
        // use of the connection across threads.
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr),
                  SQLITE_OK);
        // Waits up to 5000 ms on a locked database instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        Database::ensureIndexes(db);
        // The fixture owns the handle: TearDown, or a test that clears m_open itself, closes it.
        m_open.push_back(db);
        return db;
    }

    // A snapshot of the machine's database as another machine would receive it.
    QString copyOf(sqlite3 *db, const QString &name)
    {
        const QString file = path(name);
        QString error;
        EXPECT_TRUE(MDSyncCopy::snapshot(db, file, &error)) << error.toStdString();
        return file;
    }

    // Parameters bind 1-based by type: an invalid QVariant as NULL, Int or LongLong as integer,
    // Double as real, anything else as text, so a product such as "100" is stored as text. A
    // failed ASSERT returns only from exec, not from the calling test.
    static void exec(sqlite3 *db, const QString &sql, const QVariantList &values = {})
    {
        SqlStatement s(db, sql);
        ASSERT_TRUE(s.isValid()) << sql.toStdString() << ": " << sqlite3_errmsg(db);
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values.at(i);
            if (!v.isValid())
                s.bindNull(i + 1);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                s.bind(i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                s.bind(i + 1, v.toDouble());
            else
                s.bind(i + 1, v.toString());
        }
        ASSERT_TRUE(s.exec()) << sql.toStdString() << ": " << sqlite3_errmsg(db);
    }

    static void addSale(sqlite3 *db, const QVariant &product, const QVariant &day, int units = 1,
                        const QString &country = QStringLiteral("US"))
    {
        // Only product, units, country and day vary; every other column gets the same fixed value.
        exec(db, QStringLiteral("INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) "
                                "VALUES ('Dev', 'App', 'SKU', ?, '1', ?, 'USD', ?, 0.99, 0.7, ?, 0.7, 0.5, 0.4, 60.0, 0.9, 0.8)"),
             {product, units, country, day});
    }
    // One row per day of the range, day "2012-12-<d>".
    static void addSales(sqlite3 *db, const QString &product, int firstDay, int lastDay, int units = 1)
    {
        for (int d = firstDay; d <= lastDay; ++d)
            addSale(db, product, day(d), units);
    }
    // Zero-padded to two digits: day(3) is "2012-12-03".
    static QString day(int d) { return QStringLiteral("2012-12-%1").arg(d, 2, 10, QLatin1Char('0')); }

    static void addReview(sqlite3 *db, const QVariant &title, const QVariant &nickname, int isNew = 1,
                          int store = 143441, int app = 100)
    {
        exec(db, QStringLiteral("INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new) VALUES (?, ?, ?, ?, 'Text', 5, '1.0', '2012-12-01', ?)"),
             {store, app, title, nickname, isNew});
    }
    // A review with the store's id, as today's services give them, with its reply.
    static void addIdentifiedReview(sqlite3 *db, const QString &reviewId, const QString &title, int source,
                                    const QVariant &replyText = QVariant(), const QVariant &replyDate = QVariant(),
                                    const QVariant &replyState = QVariant())
    {
        // A reply id "reply-<review id>" is made only when reply text is given; otherwise reply_id
        // is NULL.
        exec(db, QStringLiteral("INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new, "
                                "review_id, source, reply_id, reply_text, reply_date, reply_state) "
                                "VALUES (143441, 100, ?, 'ann', 'Text', 5, '', '2024-03-01', 1, ?, ?, ?, ?, ?, ?)"),
             {title, reviewId, source, replyText.isValid() ? QVariant(QStringLiteral("reply-") + reviewId) : QVariant(), replyText,
              replyDate, replyState});
    }
    static void addRating(sqlite3 *db, const QString &date, int fiveStars, int store = 143441, int app = 100)
    {
        // Only the five-star count varies; the other star columns are 0 and the average is 5.0.
        exec(db, QStringLiteral("INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date) VALUES (?, ?, ?, 0, 0, 0, 0, 5.0, ?)"),
             {store, app, fiveStars, date});
    }
    static void addRank(sqlite3 *db, const QVariant &category, int place, const QString &date,
                        int store = 143441, int app = 100, int pop = 30)
    {
        exec(db, QStringLiteral("INSERT INTO ranks (store_id, category_id, pop_id, application_id, place, date) VALUES (?, ?, ?, ?, ?, ?)"),
             {store, category, pop, app, place, date});
    }
    static void addApp(sqlite3 *db, int id, const QVariant &name, const QVariant &type, const QVariant &account)
    {
        // OR REPLACE lets a second call for the same id overwrite the product row.
        exec(db, QStringLiteral("INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (?, ?, ?, ?)"),
             {id, name, type, account});
    }

    static qint64 count(sqlite3 *db, const QString &sql)
    {
        SqlStatement s(db, sql);
        // -1 when the statement returns no row, which sets a failed query apart from a count of 0.
        return s.next() ? s.columnInt64(0) : -1;
    }

    // Every row of the statement, columns joined by "|" (NULL as "<null>").
    static QStringList rows(sqlite3 *db, const QString &sql)
    {
        QStringList out;
        SqlStatement s(db, sql);
        // The column count comes from the prepared statement, so it is known before the first row.
        const int columns = sqlite3_column_count(s.handle());
        while (s.next()) {
            QStringList fields;
            for (int c = 0; c < columns; ++c)
                fields.append(s.columnIsNull(c) ? QStringLiteral("<null>") : s.columnText(c));
            out.append(fields.join(QLatin1Char('|')));
        }
        return out;
    }

    // The merged tables' contents, without row ids, in a fixed order.
    static QStringList contents(sqlite3 *db)
    {
        QStringList all;
        // Each table is read in a fixed order, so two calls on equal data give equal lists.
        all += rows(db, QStringLiteral("SELECT * FROM sales ORDER BY apple_id, date, country_code, units"));
        all += rows(db, QStringLiteral("SELECT store_id, application_id, title, name, text, rating, version, date, is_new, review_id, source, "
                                       "reply_id, reply_text, reply_date, reply_state FROM reviews ORDER BY 1, 2, 3, 4"));
        all += rows(db, QStringLiteral("SELECT store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date, "
                                       "rating_count FROM ratings ORDER BY 1, 2"));
        all += rows(db, QStringLiteral("SELECT store_id, category_id, pop_id, application_id, place, date FROM ranks ORDER BY 1, 2, 3, 4, 6"));
        all += rows(db, QStringLiteral("SELECT * FROM applications ORDER BY id"));
        return all;
    }

    // Another machine's database as the bytes of its shared copy: the product's sales on days 1
    // to days.
    QByteArray databaseWith(const QString &product, int days)
    {
        // The remote database is named after the product, so one test can make several.
        sqlite3 *db = machine(QStringLiteral("remote-%1").arg(product));
        addSales(db, product, 1, days);
        return fileBytes(copyOf(db, QStringLiteral("remote-%1.copy").arg(product)));
    }

    // The answer of a counting statement on a copy held as bytes (a shared copy as it is now).
    qint64 countIn(const QByteArray &database, const QString &sql)
    {
        // Each call writes the bytes to a new numbered file. The connection opened on it stays in
        // m_open until TearDown.
        const QString file = path(QStringLiteral("read-%1.sqlite").arg(++m_copiesRead));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(database);
        f.close();
        return count(open(file), sql);
    }

    static QByteArray fileBytes(const QString &file)
    {
        QFile f(file);
        // An empty array when the file cannot be opened.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Private temporary files this process's sync left behind.
    static QStringList leftoverTemporaries()
    {
        // QDir::tempPath follows TMPDIR on Unix, so this lists only the test's own folder set in
        // SetUp, hidden files included.
        return QDir(QDir::tempPath()).entryList({QStringLiteral("mardel-sync-*")}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_dir;
    QByteArray m_savedTmpDir;
    int m_copiesRead = 0;
    // Every connection opened through open(), closed in TearDown.
    std::vector<sqlite3 *> m_open;
};
