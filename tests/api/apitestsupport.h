#pragma once

// Shared by the API tests: keys made with OpenSSL at run time, gzip and ZIP packing, an
// independent ES256 check, a fake sales-report API and a fake rate server on 127.0.0.1.

#include "httpserver.h"
#include "testzlib.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <zlib.h>

namespace ApiTest {

struct KeyPair
{
    QByteArray privatePem; // PKCS#8
    QByteArray publicPem;  // SubjectPublicKeyInfo
};

inline QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, qsizetype(length));
}

// A fresh key: "P-256", "P-384" or "RSA".
inline KeyPair generateKey(const char *kind = "P-256")
{
    EVP_PKEY *key = qstrcmp(kind, "RSA") == 0 ? EVP_RSA_gen(2048) : EVP_EC_gen(kind);
    KeyPair pair;
    if (!key)
        return pair;
    BIO *priv = BIO_new(BIO_s_mem());
    BIO *pub = BIO_new(BIO_s_mem());
    PEM_write_bio_PKCS8PrivateKey(priv, key, nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_PUBKEY(pub, key);
    pair.privatePem = bioText(priv);
    pair.publicPem = bioText(pub);
    BIO_free(priv);
    BIO_free(pub);
    EVP_PKEY_free(key);
    return pair;
}

// The same P-256 key in the older SEC1 form ("BEGIN EC PRIVATE KEY").
inline QByteArray sec1Pem(const QByteArray &pkcs8)
{
    BIO *in = BIO_new_mem_buf(pkcs8.constData(), int(pkcs8.size()));
    EVP_PKEY *key = PEM_read_bio_PrivateKey(in, nullptr, nullptr, nullptr);
    BIO_free(in);
    BIO *out = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey_traditional(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    const QByteArray text = bioText(out);
    BIO_free(out);
    EVP_PKEY_free(key);
    return text;
}

// Checks a JOSE ES256 signature (r||s) with OpenSSL directly.
inline bool verifyEs256(const QByteArray &publicPem, const QByteArray &data, const QByteArray &signature)
{
    if (signature.size() != 64)
        return false;
    BIO *in = BIO_new_mem_buf(publicPem.constData(), int(publicPem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(in, nullptr, nullptr, nullptr);
    BIO_free(in);
    if (!key)
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(signature.constData());
    ECDSA_SIG *sig = ECDSA_SIG_new();
    ECDSA_SIG_set0(sig, BN_bin2bn(bytes, 32, nullptr), BN_bin2bn(bytes + 32, 32, nullptr));
    unsigned char *der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig, &der);
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(ctx, der, size_t(derLength), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size())) == 1;
    EVP_MD_CTX_free(ctx);
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
    EVP_PKEY_free(key);
    return ok;
}

inline void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}
inline void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// A ZIP archive of one file, stored or deflated, as zip(1) writes it.
inline QByteArray zip(const QString &name, const QByteArray &content, bool deflated = true)
{
    const QByteArray fileName = name.toUtf8();
    const QByteArray packed = deflated ? deflateRaw(content, -MAX_WBITS) : content;
    const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())));
    const quint16 method = deflated ? 8 : 0;
    QByteArray out;
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, method);
    put32(out, 0); // time and date
    put32(out, crc);
    put32(out, quint32(packed.size()));
    put32(out, quint32(content.size()));
    put16(out, quint16(fileName.size()));
    put16(out, 0);
    out += fileName + packed;
    const quint32 central = quint32(out.size());
    put32(out, 0x02014b50);
    put16(out, 20);
    put16(out, 20);
    put16(out, 0);
    put16(out, method);
    put32(out, 0);
    put32(out, crc);
    put32(out, quint32(packed.size()));
    put32(out, quint32(content.size()));
    put16(out, quint16(fileName.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put32(out, 0);
    put32(out, 0); // local header at 0
    out += fileName;
    const quint32 centralSize = quint32(out.size()) - central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, centralSize);
    put32(out, central);
    put16(out, 0);
    return out;
}

// A small rate file in the bank's layout: newest day first, "N/A" where no rate was set, a
// trailing comma on every line as the bank writes it. Friday 15 November 2024, Monday 18,
// Wednesday 20 (Tuesday 19 is a day without rates, like a holiday).
inline QByteArray rateFile()
{
    return "Date,USD,JPY,GBP,AUD,CAD,RUB,\n"
           "2024-11-20,1.0540,163.47,0.83515,1.6120,1.4720,N/A,\n"
           "2024-11-18,1.0585,163.55,0.83660,1.6243,1.4876,N/A,\n"
           "2024-11-15,1.0521,163.14,0.83450,1.6290,1.4829,N/A,\n"
           "1999-01-04,1.1789,133.73,0.71110,1.9100,1.8004,25.2100,\n";
}

// The sales-report API: checks every request's token (signature with the public key, header,
// audience, issuer and lifetime) and answers each day as told: 200 with the gzipped report,
// 404 with an error list, or first some 429s. A day not told gets 404. Sales reports are asked
// for in version 1_0; the subscription and subscription event reports in the version the
// server serves (1_3 unless told), any other version is refused with a 400 naming it.
class FakeSalesApi
{
public:
    struct Day
    {
        int status = 404;
        QByteArray report; // for 200
        int tooMany = 0;   // 429s before the answer
        QByteArray retryAfter; // the 429s' "Retry-After", if any
    };

    FakeSalesApi(QByteArray publicPem, QString keyId, QString issuer)
        : m_publicPem(std::move(publicPem))
        , m_keyId(std::move(keyId))
        , m_issuer(std::move(issuer))
    {
        m_server.on(QStringLiteral("GET"), QStringLiteral("/v1/salesReports"),
                    [this](const httplib::Request &req, httplib::Response &res) { answer(req, res); });
    }

    HttpServer &server() { return m_server; }
    QString baseUrl() const { return m_server.baseUrl(); }
    void setDay(const QString &day, const Day &answer) { setDay(QStringLiteral("SALES"), day, answer); }
    // A day of a report type: "SALES", "SUBSCRIPTION" or "SUBSCRIPTION_EVENT".
    void setDay(const QString &reportType, const QString &day, const Day &answer)
    {
        QMutexLocker lock(&m_mutex);
        m_days[reportType + QLatin1Char('/') + day] = answer;
    }
    // The version of the subscription reports the server serves.
    void setSubscriptionVersion(const QString &version)
    {
        QMutexLocker lock(&m_mutex);
        m_subscriptionVersion = version;
    }
    // Every request answered 401 (a revoked key), or 403.
    void refuseAll(int status)
    {
        QMutexLocker lock(&m_mutex);
        m_refuse = status;
    }
    // The days asked for of a report type, in request order.
    QStringList requestedDays(const QString &reportType = QStringLiteral("SALES")) const
    {
        QStringList days;
        for (const auto &request : m_server.requests())
            if (request.queryItem(QStringLiteral("filter[reportType]")) == reportType)
                days << request.queryItem(QStringLiteral("filter[reportDate]"));
        return days;
    }
    // The moment tokens are checked against; the real clock when not set.
    void setNow(qint64 secondsSinceEpoch)
    {
        QMutexLocker lock(&m_mutex);
        m_now = secondsSinceEpoch;
    }
    // Why a token was turned down, the last time one was.
    QString tokenProblem() const
    {
        QMutexLocker lock(&m_mutex);
        return m_tokenProblem;
    }

private:
    QString checkToken(const QString &authorization) const
    {
        if (!authorization.startsWith(QLatin1String("Bearer ")))
            return QStringLiteral("no bearer token");
        const QList<QByteArray> parts = authorization.mid(7).toLatin1().split('.');
        if (parts.size() != 3)
            return QStringLiteral("not three parts");
        const auto decode = [](const QByteArray &part) {
            return QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        };
        if (!verifyEs256(m_publicPem, parts[0] + '.' + parts[1], decode(parts[2])))
            return QStringLiteral("bad signature");
        const QJsonObject header = QJsonDocument::fromJson(decode(parts[0])).object();
        const QJsonObject payload = QJsonDocument::fromJson(decode(parts[1])).object();
        if (header.value(QStringLiteral("alg")).toString() != QLatin1String("ES256")
            || header.value(QStringLiteral("typ")).toString() != QLatin1String("JWT"))
            return QStringLiteral("bad header");
        if (header.value(QStringLiteral("kid")).toString() != m_keyId)
            return QStringLiteral("wrong kid");
        if (payload.value(QStringLiteral("aud")).toString() != QLatin1String("appstoreconnect-v1"))
            return QStringLiteral("wrong aud");
        if (payload.value(QStringLiteral("iss")).toString() != m_issuer)
            return QStringLiteral("wrong iss");
        const qint64 iat = payload.value(QStringLiteral("iat")).toInteger(-1);
        const qint64 exp = payload.value(QStringLiteral("exp")).toInteger(-1);
        const qint64 now = m_now ? m_now : QDateTime::currentSecsSinceEpoch();
        if (iat < 0 || exp <= iat || exp - iat > 1200)
            return QStringLiteral("lifetime over 20 minutes");
        if (exp <= now || iat > now + 60)
            return QStringLiteral("expired or not yet valid");
        return QString();
    }

    void answer(const httplib::Request &req, httplib::Response &res)
    {
        QMutexLocker lock(&m_mutex);
        const QString problem = checkToken(QString::fromStdString(req.get_header_value("Authorization")));
        const auto errors = [&](int status, const char *code) {
            res.status = status;
            res.set_content(QStringLiteral("{\"errors\":[{\"status\":\"%1\",\"code\":\"%2\",\"title\":\"%2\",\"detail\":\"%2\"}]}")
                                .arg(status)
                                .arg(QLatin1String(code))
                                .toStdString(),
                            "application/json");
        };
        if (!problem.isEmpty()) {
            m_tokenProblem = problem;
            errors(401, "NOT_AUTHORIZED");
            return;
        }
        if (m_refuse) {
            errors(m_refuse, m_refuse == 401 ? "NOT_AUTHORIZED" : "FORBIDDEN");
            return;
        }
        const QString type = QString::fromStdString(req.get_param_value("filter[reportType]"));
        const bool sales = type == QLatin1String("SALES");
        if (!sales && type != QLatin1String("SUBSCRIPTION") && type != QLatin1String("SUBSCRIPTION_EVENT")) {
            errors(400, "PARAMETER_ERROR.INVALID");
            return;
        }
        const QString expected[][2] = {{"filter[frequency]", "DAILY"}, {"filter[reportSubType]", "SUMMARY"}};
        for (const auto &item : expected) {
            if (QString::fromStdString(req.get_param_value(item[0].toStdString())) != item[1]) {
                errors(400, "PARAMETER_ERROR.INVALID");
                return;
            }
        }
        const QString version = QString::fromStdString(req.get_param_value("filter[version]"));
        const QString served = sales ? QStringLiteral("1_0") : m_subscriptionVersion;
        if (version != served) {
            // As the service words it: the detail names the version it serves.
            res.status = 400;
            res.set_content(QStringLiteral("{\"errors\":[{\"id\":\"x\",\"status\":\"400\",\"code\":\"PARAMETER_ERROR.INVALID\","
                                           "\"title\":\"A parameter has an invalid value\",\"detail\":\"The version parameter you "
                                           "have specified is invalid. The latest version for this report is %1.\","
                                           "\"source\":{\"parameter\":\"filter[version]\"}}]}")
                                .arg(served)
                                .toStdString(),
                            "application/json");
            return;
        }
        const QString day = QString::fromStdString(req.get_param_value("filter[reportDate]"));
        Day &answer = m_days[type + QLatin1Char('/') + day];
        if (answer.tooMany > 0) {
            --answer.tooMany;
            res.status = 429;
            if (!answer.retryAfter.isEmpty())
                res.set_header("Retry-After", answer.retryAfter.toStdString());
            res.set_content("{\"errors\":[{\"status\":\"429\",\"code\":\"RATE_LIMIT_EXCEEDED\"}]}", "application/json");
            return;
        }
        if (answer.status == 200) {
            res.status = 200;
            const QByteArray body = gzipped(answer.report);
            res.set_content(body.toStdString(), "application/a-gzip");
            return;
        }
        errors(answer.status, "NOT_FOUND");
    }

    HttpServer m_server;
    QByteArray m_publicPem;
    QString m_keyId;
    QString m_issuer;
    mutable QMutex m_mutex;
    QHash<QString, Day> m_days;
    QString m_subscriptionVersion = QStringLiteral("1_3");
    int m_refuse = 0;
    qint64 m_now = 0;
    QString m_tokenProblem;
};

// The newer layout of the daily Sales Summary report: 28 columns.
struct Line28
{
    QString sku = QStringLiteral("SKU1");
    QString title = QStringLiteral("Puzzle");
    QString type = QStringLiteral("1F");
    QString units = QStringLiteral("1");
    QString proceeds;
    QString day; // MM/dd/yyyy
    QString customerCurrency;
    QString country;
    QString proceedsCurrency;
    QString appleId = QStringLiteral("1400100");
    QString price = QStringLiteral("0.99");
};

inline QByteArray report28(const QList<Line28> &lines)
{
    QStringList text{QStringLiteral(
        "Provider\tProvider Country\tSKU\tDeveloper\tTitle\tVersion\tProduct Type Identifier\tUnits\t"
        "Developer Proceeds\tBegin Date\tEnd Date\tCustomer Currency\tCountry Code\tCurrency of Proceeds\t"
        "Apple Identifier\tCustomer Price\tPromo Code\tParent Identifier\tSubscription\tPeriod\tCategory\tCMB\t"
        "Device\tSupported Platforms\tProceeds Reason\tPreserved Pricing\tClient\tOrder Type")};
    for (const Line28 &l : lines) {
        const QStringList fields = {QStringLiteral("APPLE"), QStringLiteral("US"), l.sku, QStringLiteral("Dev Ltd"),
                                    l.title, QStringLiteral("1.2"), l.type, l.units, l.proceeds, l.day, l.day,
                                    l.customerCurrency, l.country, l.proceedsCurrency, l.appleId, l.price,
                                    QString(), QString(), QString(), QString(), QStringLiteral("Games"),
                                    QString(), QStringLiteral("iPhone"), QStringLiteral("iOS"), QString(),
                                    QString(), QString(), QString()};
        text << fields.join(QLatin1Char('\t'));
    }
    return (text.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

} // namespace ApiTest
