#pragma once

#include "../storage/storagefixture.h"

#include "data/mddatalayer.h"
#include "storage/mddate.h"

#include "scopedlocale.h"

#include <QDateTime>

// A fresh database per test, with helpers that write products and sales rows directly. Labels
// and figures are checked as a US English user reads them; a test of another locale sets its
// own.
class ViewsTest : public StorageTest
{
protected:
    const ScopedLocale m_english{"en_US.UTF-8"};

    void SetUp() override
    {
        StorageTest::SetUp();
        db = Database::sharedDatabase();
        ASSERT_NE(db, nullptr);
        data.references().reload();
    }

    static QDateTime day(const char *text) { return MDDate::dateFromDbString(QString::fromLatin1(text)); }
    static QDateTime day(int year, int month, int dayOfMonth) { return MDDate::localMidnight(year, month, dayOfMonth); }

    void addProduct(qint64 id, const char *name, const char *type)
    {
        SqlStatement s(db, "INSERT INTO applications (id, name, type, account) VALUES (?, ?, ?, '')");
        s.bind(1, id);
        s.bind(2, name);
        s.bind(3, type);
        ASSERT_TRUE(s.exec());
    }

    // One report line: units of a product on a day; type "1" with a royalty is a sale, "1" without
    // one a free download, "7" an update; negative units are refunds.
    void addSale(qint64 product, const QString &date, const char *typeId, int units, double royalty,
                 const char *country = "US")
    {
        SqlStatement s(db, "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
                           "currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, "
                           "royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad) "
                           "VALUES ('Dev', 'App', 'SKU', ?, ?, ?, 'USD', ?, 0.99, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(1, QString::number(product));
        s.bind(2, typeId);
        s.bind(3, units);
        s.bind(4, country);
        s.bind(5, royalty);
        s.bind(6, date);
        for (int column = 7; column <= 12; ++column)
            s.bind(column, royalty);
        ASSERT_TRUE(s.exec());
    }
    void addSale(qint64 product, const char *date, const char *typeId, int units, double royalty)
    {
        addSale(product, QString::fromLatin1(date), typeId, units, royalty);
    }

    sqlite3 *db = nullptr;
    // The query objects the views and view models of the test read through.
    MDDataLayer data;
};
