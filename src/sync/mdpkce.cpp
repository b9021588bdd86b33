/*
 * Draws random bytes with getrandom, turns them into the base64url verifier and state, and derives
 * the S256 challenge from the verifier. takeVerifier then hands the verifier out once and wipes
 * the stored copy.
 */
#include "mdpkce.h"

#include <QCryptographicHash>

#include <cerrno>
#include <sys/random.h>

bool MDPkce::randomBytes(char *buffer, qsizetype size)
{
    qsizetype filled = 0;
    while (filled < size) {
        const ssize_t n = ::getrandom(buffer + filled, size_t(size - filled), 0);
        // An interrupted call is retried; short reads continue where they stopped, and any other
        // error or a zero return fails.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        filled += n;
    }
    return true;
}

QString MDPkce::base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString MDPkce::challengeFor(const QString &verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

MDPkce MDPkce::generate()
{
    MDPkce pkce;
    QByteArray verifier(32, '\0');
    QByteArray state(24, '\0');
    if (!randomBytes(verifier.data(), verifier.size()) || !randomBytes(state.data(), state.size()))
        return MDPkce();
    pkce.m_verifier = base64Url(verifier);
    pkce.m_challenge = challengeFor(pkce.m_verifier);
    pkce.m_state = base64Url(state);
    // Overwrites the raw verifier bytes before the buffer is freed.
    verifier.fill('\0');
    return pkce;
}

QString MDPkce::takeVerifier()
{
    if (m_used)
        return QString();
    m_used = true;
    QString verifier = m_verifier;
    // Overwrites the stored verifier before clearing it; the copy being returned still holds the
    // value.
    m_verifier.fill(QLatin1Char('\0'));
    m_verifier.clear();
    return verifier;
}
