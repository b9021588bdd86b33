#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// ES256 (ECDSA over P-256 with SHA-256, as JOSE uses it) through OpenSSL. Holds one private
// key read from PKCS#8 PEM, the form of the key files the App Store Connect API hands out.
// The key's bytes are never logged or shown; error texts name only what is wrong.
class MDEs256Signer
{
public:
    MDEs256Signer();
    ~MDEs256Signer();
    MDEs256Signer(const MDEs256Signer &) = delete;
    MDEs256Signer &operator=(const MDEs256Signer &) = delete;

    // Reads a PKCS#8 PEM private key and checks that it is an EC key on the P-256 curve.
    // False with error() set otherwise.
    bool setPrivateKey(const QByteArray &pem);
    bool isValid() const { return m_key != nullptr; }
    QString error() const { return m_error; }

    // The key written back as PKCS#8 PEM: what is stored, whatever white space or line ends
    // the imported file had.
    QByteArray privateKeyPem() const;

    // The JOSE signature of the data: r and s as 32 bytes each (64 bytes), not DER. Empty when
    // there is no key or signing failed.
    QByteArray sign(const QByteArray &data) const;

    // Checks a 64-byte r||s signature against a public key in PEM (SubjectPublicKeyInfo).
    static bool verify(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature);

    // URL-safe base64 without padding, as JWTs use it.
    static QByteArray base64Url(const QByteArray &data);

private:
    struct Key; // owns the OpenSSL key
    std::unique_ptr<Key> m_key;
    QString m_error;
};
