#pragma once

#include <QByteArray>
#include <QString>

// One sign-in attempt's proof key (RFC 7636, method S256) and its "state": both drawn from the
// system's random source, never written anywhere, and the verifier handed out only once, to
// the one code exchange it belongs to. Neither has a way to be printed on purpose.
class MDPkce
{
public:
    // An empty, invalid attempt.
    MDPkce() = default;
    // A new verifier (32 random bytes, 43 characters) and state (24 random bytes, 32
    // characters), base64url without padding. Invalid when the random source failed.
    static MDPkce generate();

    bool isValid() const { return !m_state.isEmpty(); }
    // BASE64URL(SHA-256(verifier)), sent with the authorization request.
    QString challenge() const { return m_challenge; }
    static QString challengeMethod() { return QStringLiteral("S256"); }
    // Sent with the authorization request and expected back with the code.
    const QString &state() const { return m_state; }
    // Whether the verifier was handed out already.
    bool isUsed() const { return m_used; }
    // The verifier for the code exchange; empty on the second call and after.
    QString takeVerifier();

    static QString challengeFor(const QString &verifier);
    // Fills the buffer from the system's random source (getrandom); false when it cannot.
    static bool randomBytes(char *buffer, qsizetype size);
    static QString base64Url(const QByteArray &bytes);

private:
    QString m_verifier;
    QString m_challenge;
    QString m_state;
    bool m_used = false;
};
