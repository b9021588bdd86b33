// After downloads with a password account and an API key account, no password, private key or
// token may be found in the settings, the data folder, the cache, the downloaded files or
// anything mardel-cli printed.

#include "api/apitestsupport.h"
#include "httpserver.h"
#include "testhome.h"

#include "platform/ktkeychain.h"
#include "platform/settings.h"
#include "reports/mdaccounts.h"
#include "reports/mdapikeyaccounts.h"
#include "storage/database.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct CliRun
{
    int exitCode = -1;
    QByteArray output;
};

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
    process.waitForFinished(180000);
    CliRun run;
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

// The forms a secret could be written in: as it is, and each line of a PEM body.
QList<QByteArray> formsOf(const QByteArray &secret)
{
    QList<QByteArray> forms{secret};
    for (const QByteArray &line : secret.split('\n'))
        if (line.size() >= 16 && !line.startsWith("-----"))
            forms << line;
    forms << secret.toBase64() << secret.toHex();
    return forms;
}

const QString kIssuer = QStringLiteral("69a6de70-03db-47e3-e053-5b8c7c11a4d1");

} // namespace

TEST(SecretsTest, NoPasswordKeyOrTokenIsWrittenOrPrintedByTheDownloads)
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
    QTemporaryDir files;
    const QString downloads = files.filePath(QStringLiteral("downloads"));
    QDir().mkpath(downloads);
    const QString keyFile = files.filePath(QStringLiteral("AuthKey.p8"));
    {
        QFile file(keyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(key.privatePem);
    }

    QByteArray printed;
    const auto run = [&](const QStringList &arguments, const QByteArray &input = QByteArray()) {
        const CliRun result = cli(arguments, env, input);
        printed += result.output;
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
    QList<Secret> secrets{{"password", password}, {"private key", key.privatePem}};
    for (const QByteArray &token : tokens) {
        secrets.append({"token", token});
        secrets.append({"token signature", token.split('.').value(2)});
    }
    QList<std::pair<QString, QByteArray>> places = filesBelow({qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_DATA_HOME"),
                                                               qEnvironmentVariable("XDG_CACHE_HOME"), downloads});
    ASSERT_FALSE(places.isEmpty());
    places.append({QStringLiteral("mardel-cli's output"), printed});
    for (const Secret &secret : secrets)
        for (const QByteArray &form : formsOf(secret.value))
            for (const auto &[name, content] : places)
                EXPECT_FALSE(content.contains(form)) << secret.what << " found in " << name.toStdString();

    run({QStringLiteral("account"), QStringLiteral("remove"), keyId});
    run({QStringLiteral("account"), QStringLiteral("remove"), appleId});
    KTKeychain::deleteKeychainPasswordForLabel(MDApiKeyAccounts::keychainService(), keyId);
}
