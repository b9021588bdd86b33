// After downloads of every kind (reports of a password account and of an API key account,
// reviews, ranks), the scheduled download's timer and a Dropbox sync, no password, private key
// or token may be found in the settings, the data folder, the cache, the temporary folder, the
// downloaded files, the copy uploaded to Dropbox, anything mardel-cli printed or the command line
// of any process it started.

#include "api/apitestsupport.h"
#include "httpserver.h"
#include "testhome.h"

#include "store/fakeservices.h"
#include "sync/fakedropbox.h"

#include "platform/ktkeychain.h"
#include "platform/settings.h"
#include "reports/mdaccounts.h"
#include "reports/mdapikeyaccounts.h"
#include "storage/database.h"
#include "storage/sqlstatement.h"
#include "sync/mddropboxsync.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

struct CliRun
{
    int exitCode = -1;
    QByteArray output;
    QList<QByteArray> children; // command lines of the processes it started
};

// Adds the command line of every process below pid that is not known yet (by pid and line).
void collectDescendants(qint64 pid, QSet<QByteArray> *seen, QList<QByteArray> *commandLines)
{
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile children(tasks.next() + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().simplified().split(' ')) {
            if (child.isEmpty())
                continue;
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(child)));
            if (cmdline.open(QIODevice::ReadOnly)) {
                QByteArray line = cmdline.readAll();
                line.replace('\0', ' ');
                const QByteArray key = child + ':' + line;
                if (!line.isEmpty() && !seen->contains(key)) {
                    seen->insert(key);
                    commandLines->append(line.trimmed());
                }
            }
            collectDescendants(child.toLongLong(), seen, commandLines);
        }
    }
}

CliRun cli(const QStringList &arguments, const QProcessEnvironment &extra, const QByteArray &input = QByteArray())
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(MARDEL_CLI_PATH), arguments);
    process.waitForStarted(10000);
    process.write(input);
    process.closeWriteChannel();
    // The processes it starts are looked at while they run.
    CliRun run;
    QSet<QByteArray> seen;
    const QDeadlineTimer deadline(180000);
    while (!process.waitForFinished(5) && process.state() != QProcess::NotRunning && !deadline.hasExpired())
        collectDescendants(process.processId(), &seen, &run.children);
    process.waitForFinished(1000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAll();
    return run;
}

// The places a secret must never reach, as (name, bytes) pairs: every file below the folders.
QList<std::pair<QString, QByteArray>> filesBelow(const QStringList &folders)
{
    QList<std::pair<QString, QByteArray>> files;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files.append({file.fileName(), file.readAll()});
        }
    }
    return files;
}

// The forms a secret could be written in: as it is, each line of a PEM body, encoded.
QList<QByteArray> formsOf(const QByteArray &secret)
{
    QList<QByteArray> forms{secret};
    for (const QByteArray &line : secret.split('\n'))
        if (line.size() >= 16 && !line.startsWith("-----"))
            forms << line;
    forms << secret.toBase64() << secret.toHex() << QUrl::toPercentEncoding(QString::fromUtf8(secret));
    return forms;
}

// A systemctl that logs its arguments and answers yes to everything, slowly enough that the
// test sees it run.
QString fakeSystemctl(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("systemctl"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1/systemctl.log'\nsleep 0.2\nexit 0\n").arg(folder).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

const QString kIssuer = QStringLiteral("69a6de70-03db-47e3-e053-5b8c7c11a4d1");
constexpr qint64 kApp = 400100;
constexpr qint64 kUS = 143441;
constexpr qint64 kAll = 36;

} // namespace

TEST(SecretsTest, NoPasswordKeyOrTokenIsWrittenOrPrintedByTheDownloadsOrTheSync)
{
    Database::close();
    TestHome::reset();
    if (!KTKeychain::isAvailable())
        GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";

    const QByteArray password = "s3cret-Pässword-" + QByteArray::number(QCoreApplication::applicationPid());
    const QString appleId = QStringLiteral("seller@example.com");
    const QString keyId = QStringLiteral("SECRETS%1").arg(QCoreApplication::applicationPid());
    const ApiTest::KeyPair key = ApiTest::generateKey();

    // Both services answer that the day has no report: the download runs its whole course.
    HttpServer server;
    ASSERT_TRUE(server.isRunning());
    server.reply(QStringLiteral("POST"), QStringLiteral("/autoingestion.tft"), 200, QByteArray(),
                 {{QStringLiteral("ERRORMSG"), QStringLiteral("There are no reports available to download for this selection.")}});
    server.reply(QStringLiteral("GET"), QStringLiteral("/v1/salesReports"), 404,
                 "{\"errors\":[{\"status\":\"404\",\"code\":\"NOT_FOUND\",\"title\":\"x\",\"detail\":\"x\"}]}", {},
                 QStringLiteral("application/json"));
    QProcessEnvironment env;
    env.insert(QStringLiteral("MARDEL_AUTOINGESTION_URL"), server.baseUrl());
    env.insert(QStringLiteral("MARDEL_ASC_API_URL"), server.baseUrl());
    env.insert(QStringLiteral("MARDEL_RATES_URL"), server.url(QStringLiteral("/rates.zip")));
    // The store answers one review and one chart place; Dropbox grants access at once. The
    // review comes through App Store Connect, signed with the API key (the current service).
    FakeServices services(server);
    services.setBaseUrl(server.baseUrl());
    services.setApiReviews(kApp, {FakeServices::review(QStringLiteral("rev-1"), 5, QStringLiteral("Fine"), QStringLiteral("reader"))});
    services.setChart(QStringLiteral("us"), 36, QStringLiteral("freeAppsV2"), {kApp});
    FakeDropbox dropbox(server);
    env.insert(QStringLiteral("MARDEL_ITUNES_URL"), server.baseUrl());
    for (const char *name : {"MARDEL_DROPBOX_API_URL", "MARDEL_DROPBOX_WEB_URL", "MARDEL_DROPBOX_CONTENT_URL"})
        env.insert(QString::fromLatin1(name), server.baseUrl());
    env.insert(QStringLiteral("MARDEL_DROPBOX_KEY"), FakeDropbox::consumerKey());
    env.insert(QStringLiteral("MARDEL_DROPBOX_SECRET"), FakeDropbox::consumerSecret());
    QTemporaryDir files;
    const QString downloads = files.filePath(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    const QString temporary = files.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    env.insert(QStringLiteral("TMPDIR"), temporary);
    env.insert(QStringLiteral("MARDEL_SYSTEMCTL"), fakeSystemctl(files.path()));
    const QString keyFile = files.filePath(QStringLiteral("AuthKey.p8"));
    {
        QFile file(keyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(key.privatePem);
    }

    QByteArray printed;
    QList<QByteArray> started;
    const auto run = [&](const QStringList &arguments, const QByteArray &input = QByteArray()) {
        const CliRun result = cli(arguments, env, input);
        printed += result.output;
        started += result.children;
        return result;
    };
    ASSERT_EQ(run({QStringLiteral("account"), QStringLiteral("add"), appleId, QStringLiteral("80012345")}, password + '\n').exitCode, 0)
        << printed.toStdString();
    ASSERT_EQ(run({QStringLiteral("account"), QStringLiteral("add-key"), kIssuer, keyId, QStringLiteral("80054321"),
                   QStringLiteral("--key-file"), keyFile}).exitCode, 0)
        << printed.toStdString();
    Settings::setValue(QStringLiteral("Download Path"), downloads);
    Settings::sync();
    run({QStringLiteral("download"), QStringLiteral("--days"), QStringLiteral("2"), QStringLiteral("--no-notifications")});
    run({QStringLiteral("account"), QStringLiteral("list")});

    // Reviews and ranks of one application, in one storefront and chart.
    {
        sqlite3 *db = Database::sharedDatabase();
        ASSERT_NE(db, nullptr);
        // Only the United States, Top Free: one request each. The product came with the API key's
        // vendor number, so its reviews are read with the key.
        ASSERT_TRUE(sqlExec(db, "DELETE FROM stores; DELETE FROM pops;"
                                "INSERT INTO stores (id, name, country_code) VALUES (143441, 'United States', 'US');"
                                "INSERT INTO pops (id, name) VALUES (27, 'Top Free');"
                                "INSERT OR REPLACE INTO categories (id, genre_id, name, type_id) VALUES (36, 36, 'All', 0);"
                                "INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (400100, 'Puzzle', 'iphone', '80054321');"));
        Database::close();
    }
    const std::pair<const char *, qint64> selections[] = {{"apps", kApp}, {"stores", kUS}, {"tops", kAll}};
    for (const auto &[what, id] : selections)
        ASSERT_EQ(run({QStringLiteral("select"), QString::fromLatin1(what), QStringLiteral("--add"), QString::number(id)}).exitCode, 0)
            << printed.toStdString();
    ASSERT_EQ(run({QStringLiteral("reviews"), QStringLiteral("--no-notifications")}).exitCode, 0) << printed.toStdString();
    ASSERT_EQ(run({QStringLiteral("ranks"), QStringLiteral("--no-notifications")}).exitCode, 0) << printed.toStdString();

    // The timer of the scheduled download: the one command here that starts a process.
    ASSERT_EQ(run({QStringLiteral("schedule"), QStringLiteral("enable")}).exitCode, 0) << printed.toStdString();

    // Dropbox through its legacy API: the first sync asks for access, the second takes the
    // token, merges and uploads.
    Settings::setValue(MDDropboxSync::transportSetting(), MDDropboxSync::legacyTransport());
    Settings::sync();
    EXPECT_EQ(run({QStringLiteral("sync"), QStringLiteral("--no-notifications")}).exitCode, 1) << printed.toStdString();
    ASSERT_EQ(run({QStringLiteral("sync"), QStringLiteral("--no-notifications")}).exitCode, 0) << printed.toStdString();
    ASSERT_EQ(dropbox.uploads(), 1) << printed.toStdString();
    ASSERT_EQ(dropbox.refusals(), 0);
    {
        sqlite3 *db = Database::sharedDatabase();
        SqlStatement reviews(db, "SELECT (SELECT COUNT(*) FROM reviews) + (SELECT COUNT(*) FROM ranks)");
        ASSERT_TRUE(reviews.next());
        EXPECT_EQ(reviews.columnInt(0), 2) << "the reviews or ranks download stored nothing:\n" << printed.toStdString();
        Database::close();
    }

    // The secrets did go out, to the services only.
    QList<QByteArray> tokens;
    bool passwordSent = false;
    for (const HttpServer::Request &request : server.requests()) {
        passwordSent = passwordSent || request.field(QStringLiteral("PASSWORD")).toUtf8() == password;
        const QString authorization = request.header(QStringLiteral("Authorization"));
        if (authorization.startsWith(QLatin1String("Bearer ")))
            tokens << authorization.mid(7).toLatin1();
    }
    ASSERT_TRUE(passwordSent) << "the password download did not run:\n" << printed.toStdString();
    ASSERT_FALSE(tokens.isEmpty()) << "the API download did not run:\n" << printed.toStdString();

    struct Secret
    {
        const char *what;
        QByteArray value;
    };
    QList<Secret> secrets{{"password", password},
                          {"private key", key.privatePem},
                          {"Dropbox application secret", FakeDropbox::consumerSecret().toUtf8()},
                          {"Dropbox request token secret", FakeDropbox::requestSecret().toUtf8()},
                          {"Dropbox access token", FakeDropbox::accessKey().toUtf8()},
                          {"Dropbox access token secret", FakeDropbox::accessSecret().toUtf8()}};
    for (const QByteArray &token : tokens) {
        secrets.append({"token", token});
        secrets.append({"token signature", token.split('.').value(2)});
    }
    QList<std::pair<QString, QByteArray>> places = filesBelow({qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_DATA_HOME"),
                                                               qEnvironmentVariable("XDG_CACHE_HOME"), downloads, temporary});
    ASSERT_FALSE(places.isEmpty());
    places.append({QStringLiteral("mardel-cli's output"), printed});
    places.append({QStringLiteral("the copy uploaded to Dropbox"), dropbox.file()});
    // The processes started are seen: systemctl, and nothing with a secret on its command line.
    ASSERT_TRUE(std::any_of(started.cbegin(), started.cend(), [](const QByteArray &line) { return line.contains("systemctl"); }))
        << "no process was seen that mardel-cli started";
    for (const QByteArray &line : started)
        places.append({QStringLiteral("the command line \"%1\"").arg(QString::fromUtf8(line)), line});
    for (const Secret &secret : secrets)
        for (const QByteArray &form : formsOf(secret.value))
            for (const auto &[name, content] : places)
                EXPECT_FALSE(content.contains(form)) << secret.what << " found in " << name.toStdString();

    run({QStringLiteral("schedule"), QStringLiteral("disable")});
    run({QStringLiteral("account"), QStringLiteral("remove"), keyId});
    run({QStringLiteral("account"), QStringLiteral("remove"), appleId});
    KTKeychain::deleteKeychainPasswordForLabel(MDApiKeyAccounts::keychainService(), keyId);
    KTKeychain::deleteKeychainPasswordForLabel(MDDropboxSync::keychainService(), MDDropboxSync::requestPrefix());
    KTKeychain::deleteKeychainPasswordForLabel(MDDropboxSync::keychainService(), MDDropboxSync::accessPrefix());
}
