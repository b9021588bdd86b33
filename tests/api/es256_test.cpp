#include "apitestsupport.h"

#include "testhome.h"

#include "platform/ktkeychain.h"
#include "platform/mdes256signer.h"
#include "platform/settings.h"
#include "reports/mdapikeyaccounts.h"
#include "reports/mdapireportdownloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray decode(const QByteArray &part)
{
    return QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Test processes share one keyring: key IDs of their own.
QString keyId(const char *tag)
{
    return QStringLiteral("K%1%2").arg(QLatin1String(tag)).arg(QCoreApplication::applicationPid());
}

const QString kIssuer = QStringLiteral("57246542-96fe-1a63-e053-0824d011072a");

} // namespace

TEST(Es256Signer, SignaturesAreJoseRAndSAndVerifyOnlyWithTheirKey)
{
    const ApiTest::KeyPair key = ApiTest::generateKey();
    const ApiTest::KeyPair other = ApiTest::generateKey();
    MDEs256Signer signer;
    ASSERT_TRUE(signer.setPrivateKey(key.privatePem)) << signer.error().toStdString();
    // ECDSA signatures are randomised, and DER lengths vary (leading zero bytes): many rounds.
    for (int i = 0; i < 40; ++i) {
        const QByteArray data = "header.payload" + QByteArray::number(i);
        const QByteArray signature = signer.sign(data);
        ASSERT_EQ(signature.size(), 64);
        EXPECT_TRUE(ApiTest::verifyEs256(key.publicPem, data, signature));
        EXPECT_FALSE(ApiTest::verifyEs256(other.publicPem, data, signature));
        EXPECT_FALSE(ApiTest::verifyEs256(key.publicPem, data + "x", signature));
    }
}

TEST(Es256Signer, AcceptsOnlyP256KeysInPkcs8)
{
    const ApiTest::KeyPair p256 = ApiTest::generateKey();
    QByteArray crlf = p256.privatePem;
    crlf.replace("\n", "\r\n");
    const struct
    {
        const char *what;
        QByteArray pem;
        bool accepted;
    } cases[] = {
        {"a P-256 key in PKCS#8", p256.privatePem, true},
        {"the same with CRLF line ends and blanks around", "  \n" + crlf + "\n\n", true},
        {"a P-384 key", ApiTest::generateKey("P-384").privatePem, false},
        {"an RSA key", ApiTest::generateKey("RSA").privatePem, false},
        {"a P-256 key in SEC1 form", ApiTest::sec1Pem(p256.privatePem), false},
        {"a public key", p256.publicPem, false},
        {"a damaged key", QByteArray(p256.privatePem).replace(40, 8, "AAAAAAAA"), false},
        {"nothing", QByteArray(), false},
    };
    for (const auto &c : cases) {
        MDEs256Signer signer;
        EXPECT_EQ(signer.setPrivateKey(c.pem), c.accepted) << c.what;
        EXPECT_EQ(signer.isValid(), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_FALSE(signer.error().isEmpty()) << c.what;
            EXPECT_TRUE(signer.sign("data").isEmpty()) << c.what;
        }
    }
}

TEST(ApiToken, CarriesTheRequiredClaimsAndVerifiesWithThePublicKey)
{
    const ApiTest::KeyPair key = ApiTest::generateKey();
    const MDApiKeyAccount account{kIssuer, QStringLiteral("2X9R4HXF34"), QStringLiteral("80012345")};
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1731900000);
    QString error;
    const QByteArray token = MDApiReportDownloader::token(account, key.privatePem, now, &error);
    ASSERT_FALSE(token.isEmpty()) << error.toStdString();
    const QList<QByteArray> parts = token.split('.');
    ASSERT_EQ(parts.size(), 3);
    for (const QByteArray &part : parts) {
        EXPECT_FALSE(part.contains('=')) << "base64url without padding";
        EXPECT_FALSE(part.contains('+') || part.contains('/'));
    }
    EXPECT_EQ(decode(parts[0]), QByteArray(R"({"alg":"ES256","kid":"2X9R4HXF34","typ":"JWT"})"));
    const QJsonObject payload = QJsonDocument::fromJson(decode(parts[1])).object();
    EXPECT_EQ(payload.value(QStringLiteral("iss")).toString(), kIssuer);
    EXPECT_EQ(payload.value(QStringLiteral("aud")).toString(), QStringLiteral("appstoreconnect-v1"));
    EXPECT_EQ(payload.value(QStringLiteral("iat")).toInteger(), 1731900000);
    const qint64 lifetime = payload.value(QStringLiteral("exp")).toInteger() - 1731900000;
    EXPECT_GT(lifetime, 0);
    EXPECT_LE(lifetime, 1200);
    EXPECT_TRUE(ApiTest::verifyEs256(key.publicPem, parts[0] + '.' + parts[1], decode(parts[2])));

    // A stored key that no longer reads gives no token and a reason, never the key.
    EXPECT_TRUE(MDApiReportDownloader::token(account, "-----BEGIN PRIVATE KEY-----\nAAAA\n", now, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("2X9R4HXF34"))) << error.toStdString();
}

TEST(ApiKeyAccounts, IdsMustBeSafeForRequestsAndFileNames)
{
    const struct
    {
        MDApiKeyAccount account;
        bool valid;
    } cases[] = {
        {{kIssuer, QStringLiteral("2X9R4HXF34"), QStringLiteral("80012345")}, true},
        {{QString(), QStringLiteral("2X9R4HXF34"), QStringLiteral("80012345")}, false},
        {{kIssuer, QStringLiteral("2X9R/../x"), QStringLiteral("80012345")}, false},
        {{kIssuer, QStringLiteral("2X9R4HXF34"), QStringLiteral("../../etc")}, false},
        {{kIssuer, QStringLiteral("2X9R4HXF34"), QStringLiteral("8001&filter")}, false},
        {{kIssuer + QStringLiteral("\""), QStringLiteral("2X9R4HXF34"), QStringLiteral("1")}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MDApiKeyAccounts::validate(c.account).isEmpty(), c.valid)
            << c.account.issuerId.toStdString() << " " << c.account.keyId.toStdString() << " " << c.account.vendor.toStdString();
}

class ApiKeyAccountsKeyring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestHome::reset();
        Settings::reset();
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
    }
    void TearDown() override
    {
        for (const char *tag : {"A", "B"})
            KTKeychain::deleteKeychainPasswordForLabel(MDApiKeyAccounts::keychainService(), keyId(tag));
    }
    static QString settingsFile()
    {
        Settings::sync();
        QFile file(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("Mardel/Mardel.conf")));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }
};

TEST_F(ApiKeyAccountsKeyring, TheKeyIsKeptOnlyInTheKeyringAndLeavesWithTheAccount)
{
    const ApiTest::KeyPair key = ApiTest::generateKey();
    const MDApiKeyAccount first{kIssuer, keyId("A"), QStringLiteral("80012345")};
    const MDApiKeyAccount second{kIssuer, keyId("B"), QStringLiteral("80099999")};
    QString error;
    ASSERT_TRUE(MDApiKeyAccounts::add(first, key.privatePem, &error)) << error.toStdString();
    ASSERT_TRUE(MDApiKeyAccounts::add(second, key.privatePem, &error)) << error.toStdString();

    const QList<MDApiKeyAccount> accounts = MDApiKeyAccounts::accounts();
    ASSERT_EQ(accounts.size(), 2);
    EXPECT_EQ(accounts[0].keyId, first.keyId);
    EXPECT_EQ(accounts[1].vendor, QStringLiteral("80099999"));
    EXPECT_EQ(Settings::listValue(MDApiKeyAccounts::settingsKey()).first().toMap().keys(),
              QStringList({QStringLiteral("issuer"), QStringLiteral("key"), QStringLiteral("vendor")}));
    // The stored key signs like the file it came from; the settings never hold any of it.
    const QByteArray stored = MDApiKeyAccounts::privateKey(first.keyId);
    MDEs256Signer signer;
    ASSERT_TRUE(signer.setPrivateKey(stored));
    EXPECT_TRUE(ApiTest::verifyEs256(key.publicPem, "x", signer.sign("x")));
    const QByteArray keyBody = key.privatePem.split('\n').at(1);
    EXPECT_FALSE(settingsFile().contains(QString::fromLatin1(keyBody.left(20))));
    EXPECT_FALSE(settingsFile().contains(QStringLiteral("PRIVATE")));

    // Adding the key ID again replaces the account; removing takes the keyring item with it.
    ASSERT_TRUE(MDApiKeyAccounts::add({kIssuer, first.keyId, QStringLiteral("1")}, key.privatePem, &error));
    EXPECT_EQ(MDApiKeyAccounts::accounts().size(), 2);
    EXPECT_TRUE(MDApiKeyAccounts::remove(first.keyId));
    EXPECT_FALSE(MDApiKeyAccounts::hasPrivateKey(first.keyId));
    EXPECT_FALSE(MDApiKeyAccounts::find(first.keyId));
    EXPECT_TRUE(MDApiKeyAccounts::hasPrivateKey(second.keyId));
    EXPECT_FALSE(MDApiKeyAccounts::remove(first.keyId, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ApiKeyAccountsKeyring, ABadKeyStoresNothing)
{
    const MDApiKeyAccount account{kIssuer, keyId("A"), QStringLiteral("80012345")};
    QString error;
    const QByteArray rsa = ApiTest::generateKey("RSA").privatePem;
    EXPECT_FALSE(MDApiKeyAccounts::add(account, rsa, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("P-256"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QString::fromLatin1(rsa.mid(40, 20))));
    EXPECT_FALSE(MDApiKeyAccounts::hasPrivateKey(account.keyId));
    EXPECT_TRUE(MDApiKeyAccounts::accounts().isEmpty());
}
