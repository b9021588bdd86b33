/*
 * Reads and writes the form-encoded token bodies of OAuth 1.0 and builds a PLAINTEXT Authorization
 * header. authorizationHeader gathers the parameters in a fixed order, appends the signature from
 * plaintextSignature last, and hands them to headerFromParameters, which encodes and joins them.
 * setTimestampAndNonce must be called before authorizationHeader for fixed values to apply.
 * Without it, each header gets the current time and a new nonce.
 */
#include "mdoauthsigner.h"

#include <QDateTime>
#include <QRandomGenerator>

MDOAuthToken MDOAuthToken::fromResponseBody(const QByteArray &body)
{
    MDOAuthToken token;
    bool hasKey = false;
    bool hasSecret = false;
    for (const QByteArray &pair : body.trimmed().split('&')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq < 0)
            continue;
        QByteArray name = pair.left(eq);
        QByteArray value = pair.mid(eq + 1);
        // '+' becomes a space before percent-decoding, as form encoding has it, so "a+b%2B"
        // decodes to "a b+".
        value.replace('+', ' ');
        const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        // Only the first value of a repeated name is kept; pairs without '=' were skipped above.
        if (name == "oauth_token" && !hasKey) {
            token.key = decoded;
            hasKey = true;
        } else if (name == "oauth_token_secret" && !hasSecret) {
            token.secret = decoded;
            hasSecret = true;
        }
    }
    // A body missing either field, or carrying it empty, gives a wholly empty token rather than a
    // half-filled one.
    if (!token.isValid())
        return MDOAuthToken();
    return token;
}

QByteArray MDOAuthToken::toResponseBody() const
{
    return "oauth_token=" + MDOAuthSigner::encode(key).toLatin1() + "&oauth_token_secret="
        + MDOAuthSigner::encode(secret).toLatin1();
}

MDOAuthSigner::MDOAuthSigner(const MDOAuthToken &consumer, const MDOAuthToken &token)
    : m_consumer(consumer)
    , m_token(token)
{
}

void MDOAuthSigner::setTimestampAndNonce(const QString &timestamp, const QString &nonce)
{
    m_fixedTime = true;
    m_timestamp = timestamp;
    m_nonce = nonce;
}

QString MDOAuthSigner::encode(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString MDOAuthSigner::plaintextSignature(const QString &consumerSecret, const QString &tokenSecret)
{
    return encode(consumerSecret) + QLatin1Char('&') + encode(tokenSecret);
}

QString MDOAuthSigner::headerFromParameters(const Parameters &parameters)
{
    QStringList items;
    for (const auto &p : parameters)
        items.append(QStringLiteral("%1=\"%2\"").arg(encode(p.first), encode(p.second)));
    return QStringLiteral("OAuth ") + items.join(QStringLiteral(", "));
}

QString MDOAuthSigner::authorizationHeader() const
{
    Parameters parameters;
    if (!m_realm.isEmpty())
        parameters.append({QStringLiteral("realm"), m_realm});
    parameters.append({QStringLiteral("oauth_consumer_key"), m_consumer.key});
    if (!m_token.key.isEmpty())
        parameters.append({QStringLiteral("oauth_token"), m_token.key});
    parameters.append({QStringLiteral("oauth_signature_method"), QStringLiteral("PLAINTEXT")});
    QString timestamp = m_timestamp;
    QString nonce = m_nonce;
    // Without fixed values, each call takes the current second and a 64-bit random nonce written
    // in hex.
    if (!m_fixedTime) {
        timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
        nonce = QString::number(QRandomGenerator::system()->generate64(), 16);
    }
    // A fixed empty timestamp drops all three fields; a fixed empty nonce beside a timestamp is
    // still sent.
    if (!timestamp.isEmpty()) {
        parameters.append({QStringLiteral("oauth_timestamp"), timestamp});
        parameters.append({QStringLiteral("oauth_nonce"), nonce});
        parameters.append({QStringLiteral("oauth_version"), QStringLiteral("1.0")});
    }
    parameters.append(m_extra);
    // The signature always comes last, after any extra parameters.
    parameters.append({QStringLiteral("oauth_signature"),
                       plaintextSignature(m_consumer.secret, m_token.secret)});
    return headerFromParameters(parameters);
}
