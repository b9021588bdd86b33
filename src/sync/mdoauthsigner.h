#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// An OAuth 1.0 key and secret pair: the consumer, a request token or an access token.
struct MDOAuthToken
{
    QString key;
    QString secret;

    bool isValid() const { return !key.isEmpty() && !secret.isEmpty(); }
    bool operator==(const MDOAuthToken &other) const = default;

    // "oauth_token=...&oauth_token_secret=..." as a token response body carries it; an invalid
    // token unless both fields are present and not empty.
    static MDOAuthToken fromResponseBody(const QByteArray &body);
    QByteArray toResponseBody() const;
};

// Signs requests with the PLAINTEXT method of OAuth 1.0 (RFC 5849): the signature is the
// consumer secret and the token secret, each percent-encoded, joined by "&", and it travels in
// the "Authorization" header. The secrets are sent as they are, so only use it over TLS.
class MDOAuthSigner
{
public:
    using Parameters = QList<QPair<QString, QString>>;

    MDOAuthSigner(const MDOAuthToken &consumer, const MDOAuthToken &token = MDOAuthToken());

    void setRealm(const QString &realm) { m_realm = realm; }
    // Extra protocol parameters, sent in the header in the order given.
    void setExtraParameters(const Parameters &parameters) { m_extra = parameters; }
    // Fixed values for tests; by default each header gets the current time and a fresh nonce.
    // An empty timestamp leaves timestamp, nonce and version out, as PLAINTEXT allows.
    void setTimestampAndNonce(const QString &timestamp, const QString &nonce);

    // The "Authorization" header value: "OAuth realm=\"...\", oauth_consumer_key=\"...\", ...".
    QString authorizationHeader() const;

    // The PLAINTEXT signature of the two secrets.
    static QString plaintextSignature(const QString &consumerSecret, const QString &tokenSecret);
    // Percent-encoding of RFC 5849 section 3.6: UTF-8, all but A-Z a-z 0-9 - . _ ~ encoded.
    static QString encode(const QString &text);
    // The header value of the parameters in the order given, each name and value encoded.
    static QString headerFromParameters(const Parameters &parameters);

private:
    MDOAuthToken m_consumer;
    MDOAuthToken m_token;
    QString m_realm;
    Parameters m_extra;
    bool m_fixedTime = false;
    QString m_timestamp;
    QString m_nonce;
};
