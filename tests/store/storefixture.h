#pragma once

#include "../storage/storagefixture.h"
#include "phaserecorder.h"
#include "fakeservices.h"
#include "fakestore.h"
#include "../api/apitestsupport.h"

#include "data/mddatalayer.h"
#include "platform/ktkeychain.h"
#include "platform/mdworker.h"
#include "platform/settings.h"
#include "reports/mdapikeyaccounts.h"
#include "store/mdstoreservice.h"

#include <QStringList>

#include <functional>
#include <ostream>
#include <vector>

// Readable texts in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

struct Notice
{
    QString title;
    QString text;
    QString name;
};

// A database with a few products, three storefronts, three chart kinds and four categories (one
// of each kind), and on 127.0.0.1 a fake of the store's old pages behind both legacy addresses
// and a fake of today's services behind the public and the App Store Connect addresses. The
// "Store Service" is "Legacy"; tests of the current service choose "Current".
class StoreTest : public StorageTest
{
protected:
    static constexpr qint64 kPuzzle = 400100;   // iphone
    static constexpr qint64 kAtlas = 400200;    // mac
    static constexpr qint64 kCoins = 400300;    // in-app purchase: never a reviews or chart product
    static constexpr qint64 kUS = 143441;
    static constexpr qint64 kFrance = 143442;
    static constexpr qint64 kGermany = 143443;
    static constexpr qint64 kTopFree = 27;
    static constexpr qint64 kTopPaid = 30;
    static constexpr qint64 kTopGrossing = 38;
    static constexpr qint64 kAll = 36;          // type 0
    static constexpr qint64 kAction = 7001;     // type 1
    static constexpr qint64 kMacBusiness = 12001; // type 2
    static constexpr qint64 kMacGames = 12201;  // type 3

    void SetUp() override
    {
        StorageTest::SetUp();
        ASSERT_TRUE(server.isRunning());
        db = Database::sharedDatabase();
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(sqlExec(db, "DELETE FROM stores; DELETE FROM pops; DELETE FROM categories; DELETE FROM applications; "
                                "DELETE FROM reviews; DELETE FROM ratings; DELETE FROM ranks;"));
        ASSERT_TRUE(sqlExec(db, "INSERT INTO stores (id, name, country_code) VALUES (143441, 'United States', 'US'), (143442, 'France', 'FR'),"
                                " (143443, 'Germany', 'DE');"
                                "INSERT INTO pops (id, name) VALUES (27, 'Top Free'), (30, 'Top Paid'), (38, 'Top Grossing');"
                                "INSERT INTO categories (id, genre_id, name, type_id) VALUES (36, 36, 'All', 0), (7001, 7001, 'Action', 1),"
                                " (12001, 12001, 'Business', 2), (12201, 12201, 'Arcade', 3);"
                                "INSERT INTO applications (id, name, type, account) VALUES (400100, 'Puzzle', 'iphone', ''),"
                                " (400200, 'Atlas', 'mac', ''), (400300, 'Coins', 'in-app', '');"));
        data.references().reload();
        qputenv("MARDEL_REVIEWS_URL", server.baseUrl().toUtf8());
        qputenv("MARDEL_CHARTS_URL", server.baseUrl().toUtf8());
        qputenv("MARDEL_ITUNES_URL", server.baseUrl().toUtf8());
        qputenv("MARDEL_ASC_API_URL", server.baseUrl().toUtf8());
        services.setBaseUrl(server.baseUrl());
        MDStoreService::setCurrent(MDStoreService::Kind::Legacy);
    }
    void TearDown() override
    {
        qunsetenv("MARDEL_REVIEWS_URL");
        qunsetenv("MARDEL_CHARTS_URL");
        qunsetenv("MARDEL_ITUNES_URL");
        qunsetenv("MARDEL_ASC_API_URL");
        StorageTest::TearDown();
    }

    static void select(const QString &key, std::initializer_list<qint64> ids)
    {
        QVariantMap map;
        for (qint64 id : ids)
            map.insert(QString::number(id), true);
        Settings::setValue(key, map);
    }

    // An API key account in the keyring whose vendor number brought in the application. Skips
    // the test without a Secret Service: callers go on only when IsSkipped() is false.
    void addApiAccount(qint64 application)
    {
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
        const MDApiKeyAccount account{QStringLiteral("69a6de70-03db-47e3-e053-5b8c7c11a4d1"), QStringLiteral("KEY2024AB"),
                                      QStringLiteral("85012345")};
        QString error;
        ASSERT_TRUE(MDApiKeyAccounts::add(account, ApiTest::generateKey().privatePem, &error)) << error.toStdString();
        SqlStatement s(db, "UPDATE applications SET account = ? WHERE id = ?");
        s.bind(1, account.vendor);
        s.bind(2, application);
        ASSERT_TRUE(s.exec());
        data.references().reload();
    }

    int rows(const QString &sql)
    {
        SqlStatement s(db, sql);
        return s.next() ? s.columnInt(0) : -1;
    }

    // Requests to one path, in the order received.
    QList<HttpServer::Request> requestsTo(const char *path) const
    {
        QList<HttpServer::Request> found;
        for (const HttpServer::Request &r : server.requests())
            if (r.path == QLatin1String(path))
                found << r;
        return found;
    }

    HttpServer server;
    FakeStore store{server};
    FakeServices services{server};
    PhaseRecorder delegate;
    std::vector<Notice> notices;
    sqlite3 *db = nullptr;
    // The query objects the parsers and selections of the test read through.
    MDDataLayer data;
};
