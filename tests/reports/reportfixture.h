/*
 * Shared fixtures for report import tests. ReportLine holds one line's fields as text with working
 * defaults, and ReportWriter turns lines into a file's text in layout A (27 columns) or B (18).
 * ReportTest gives each test a fresh data folder, the shared database connection, a downloader
 * bound to it and a temporary folder for report files. Tests write a file with writeReport, run
 * import, and then inspect tables through count, text and dump.
 */
#pragma once

#include "testhome.h"
#include "testzlib.h"

#include "reports/mdreportdownloader.h"
#include "storage/database.h"
#include "storage/sqlstatement.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// One line of a report as the tests write it; every field the import reads.
struct ReportLine
{
    QString vendorId = QStringLiteral("SKU-1");
    QString developer = QStringLiteral("Dev Ltd");
    QString name = QStringLiteral("Puzzle");
    QString typeCode = QStringLiteral("1");
    // Fields are text, so tests can write any value into a column, not only numbers.
    QString units = QStringLiteral("1");
    QString royalty = QStringLiteral("0.70");
    QString begin = QStringLiteral("12/05/2012");
    QString end = QStringLiteral("12/05/2012");
    QString currency = QStringLiteral("USD");
    QString country = QStringLiteral("US");
    // Import tests look for this identifier in the applications table.
    QString appleId = QStringLiteral("400100");
    QString price = QStringLiteral("0.99");
};

// Writes report files in either layout, the way the service lays them out.
class ReportWriter
{
public:
    static QString layoutAHeader()
    {
        return QStringLiteral("Provider\tProvider Country\tVendor Identifier\tUPC\tISRC\tArtist / Show\t"
                              "Title / Episode / Season\tLabel/Studio/Network\tProduct Type Identifier\t"
                              "Units\tRoyalty Price\tBegin Date\tEnd Date\tCustomer Currency\tCountry Code\t"
                              "Royalty Currency\tPreorder\tSeason Pass\tISAN\tApple Identifier\t"
                              "Customer Price\tCMA\tAsset/Content Flavor\tVendor Offer Code\tGrid\t"
                              "Promo Code\tParent Identifier");
    }
    static QString layoutBHeader()
    {
        return QStringLiteral("Provider\tProvider Country\tSKU\tDeveloper\tTitle\tVersion\t"
                              "Product Type Identifier\tUnits\tDeveloper Proceeds\tBegin Date\tEnd Date\t"
                              "Customer Currency\tCountry Code\tCurrency of Proceeds\tApple Identifier\t"
                              "Customer Price\tPromo Code\tParent Identifier");
    }
    // 27 columns.
    static QString layoutA(const ReportLine &l)
    {
        // Currency fills both the customer and the royalty currency columns, and the unused
        // columns stay blank.
        const QStringList f = {QStringLiteral("APPLE"), QStringLiteral("US"), l.vendorId, QString(), QString(),
                               l.developer, l.name, QString(), l.typeCode, l.units, l.royalty, l.begin, l.end,
                               l.currency, l.country, l.currency, QString(), QString(), QString(), l.appleId,
                               l.price, QString(), QString(), QString(), QString(), QString(), QString()};
        return f.join(QLatin1Char('\t'));
    }
    // 18 columns.
    static QString layoutB(const ReportLine &l)
    {
        // The version column is always "1.0", and currency again fills both currency columns.
        const QStringList f = {QStringLiteral("APPLE"), QStringLiteral("US"), l.vendorId, l.developer, l.name,
                               QStringLiteral("1.0"), l.typeCode, l.units, l.royalty, l.begin, l.end,
                               l.currency, l.country, l.currency, l.appleId, l.price, QString(), QString()};
        return f.join(QLatin1Char('\t'));
    }
    static QString file(char layout, const std::vector<ReportLine> &lines, bool finalLineFeed = true)
    {
        // Any layout other than 'A' is written as B.
        QStringList text{layout == 'A' ? layoutAHeader() : layoutBHeader()};
        for (const ReportLine &l : lines)
            text << (layout == 'A' ? layoutA(l) : layoutB(l));
        // With finalLineFeed false, the last line ends without a line feed.
        return text.join(QLatin1Char('\n')) + (finalLineFeed ? QStringLiteral("\n") : QString());
    }
};

// A fresh data folder with the template database (first start), and a folder for report files.
class ReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shared connection is closed before the home folder is reset, so sharedDatabase
        // reopens on the fresh template database.
        Database::close();
        TestHome::reset();
        m_db = Database::sharedDatabase();
        ASSERT_NE(m_db, nullptr);
        ASSERT_TRUE(m_files.isValid());
        m_downloader = MDReportDownloader::initWithDatabase(m_db);
    }
    void TearDown() override
    {
        // The downloader was built on m_db, so it is released before the database closes.
        m_downloader.reset();
        Database::close();
    }

    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = QDir(m_files.path()).filePath(name);
        QFile file(path);
        // This uses EXPECT because gtest's ASSERT macros only work in functions returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QString writeReport(const QString &name, char layout, const std::vector<ReportLine> &lines)
    {
        return writeFile(name, ReportWriter::file(layout, lines).toUtf8());
    }
    MDReportDownloader::ImportResult import(const QString &path, const QString &account = QString(""))
    {
        return m_downloader->importFile(path, account);
    }

    qint64 count(const QString &sql) const
    {
        SqlStatement s(m_db, sql);
        // A query that returns no row gives -1, which is distinct from a count of zero.
        return s.next() ? s.columnInt64(0) : -1;
    }
    QString text(const QString &sql) const
    {
        SqlStatement s(m_db, sql);
        return s.next() ? (s.columnIsNull(0) ? QStringLiteral("<null>") : s.columnText(0)) : QStringLiteral("<none>");
    }
    // Every row of a table as text, in storage order, for before/after comparisons.
    QStringList dump(const QString &table) const
    {
        QStringList rows;
        // The table name is pasted straight into the SQL, and ordering by rowid keeps rows in
        // insertion order for before-and-after comparisons.
        SqlStatement s(m_db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (s.next()) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(s.handle()); ++c)
                values << (s.columnIsNull(c) ? QStringLiteral("<null>") : s.columnText(c));
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    // On failure, the message includes the SQL that was run.
    void exec(const QString &sql) { ASSERT_TRUE(sqlExec(m_db, sql)) << sql.toStdString(); }

    sqlite3 *m_db = nullptr;
    QTemporaryDir m_files;
    std::unique_ptr<MDReportDownloader> m_downloader;
};
