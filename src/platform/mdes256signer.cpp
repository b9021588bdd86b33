#include "mdes256signer.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

struct PkeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct MdCtxDeleter
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
struct SigDeleter
{
    void operator()(ECDSA_SIG *sig) const { ECDSA_SIG_free(sig); }
};
struct BnDeleter
{
    void operator()(BIGNUM *bn) const { BN_free(bn); }
};

using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxDeleter>;
using Sig = std::unique_ptr<ECDSA_SIG, SigDeleter>;
using Bn = std::unique_ptr<BIGNUM, BnDeleter>;

constexpr int kCoordinateSize = 32;

bool isP256(EVP_PKEY *key)
{
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_EC)
        return false;
    char group[64] = {};
    size_t length = 0;
    if (EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof(group), &length) != 1)
        return false;
    const QByteArray name(group, qsizetype(length));
    return name == "prime256v1" || name == "P-256" || name == "secp256r1";
}

} // namespace

struct MDEs256Signer::Key
{
    Pkey key;
};

MDEs256Signer::MDEs256Signer() = default;
MDEs256Signer::~MDEs256Signer() = default;

bool MDEs256Signer::setPrivateKey(const QByteArray &pem)
{
    m_key.reset();
    m_error.clear();
    const QByteArray trimmed = pem.trimmed();
    // Only PKCS#8 is accepted: the form of the downloaded key files.
    if (!trimmed.startsWith("-----BEGIN PRIVATE KEY-----")) {
        m_error = QStringLiteral("not a PKCS#8 private key in PEM form (a .p8 file begins with \"-----BEGIN PRIVATE KEY-----\")");
        return false;
    }
    Bio bio(BIO_new_mem_buf(trimmed.constData(), int(trimmed.size())));
    if (!bio) {
        m_error = QStringLiteral("out of memory");
        return false;
    }
    // No pass-phrase callback: the key files are not encrypted, and nothing may prompt.
    Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, [](char *, int, int, void *) { return 0; }, nullptr));
    if (!key) {
        m_error = QStringLiteral("the private key cannot be read (damaged or encrypted)");
        return false;
    }
    if (!isP256(key.get())) {
        m_error = QStringLiteral("the key is not an elliptic-curve key on P-256");
        return false;
    }
    m_key = std::make_unique<Key>();
    m_key->key = std::move(key);
    return true;
}

QByteArray MDEs256Signer::privateKeyPem() const
{
    if (!m_key)
        return QByteArray();
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PKCS8PrivateKey(bio.get(), m_key->key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return QByteArray();
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, qsizetype(length));
}

QByteArray MDEs256Signer::sign(const QByteArray &data) const
{
    if (!m_key)
        return QByteArray();
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, m_key->key.get()) != 1)
        return QByteArray();
    size_t length = 0;
    const auto *input = reinterpret_cast<const unsigned char *>(data.constData());
    if (EVP_DigestSign(ctx.get(), nullptr, &length, input, size_t(data.size())) != 1)
        return QByteArray();
    QByteArray der(qsizetype(length), '\0');
    auto *out = reinterpret_cast<unsigned char *>(der.data());
    if (EVP_DigestSign(ctx.get(), out, &length, input, size_t(data.size())) != 1)
        return QByteArray();
    der.truncate(qsizetype(length));

    // DER SEQUENCE { r INTEGER, s INTEGER } → r||s, each left-padded to 32 bytes.
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    Sig sig(d2i_ECDSA_SIG(nullptr, &cursor, long(der.size())));
    if (!sig)
        return QByteArray();
    const BIGNUM *r = nullptr;
    const BIGNUM *s = nullptr;
    ECDSA_SIG_get0(sig.get(), &r, &s);
    QByteArray joined(2 * kCoordinateSize, '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(joined.data());
    if (BN_bn2binpad(r, bytes, kCoordinateSize) != kCoordinateSize
        || BN_bn2binpad(s, bytes + kCoordinateSize, kCoordinateSize) != kCoordinateSize)
        return QByteArray();
    return joined;
}

bool MDEs256Signer::verify(const QByteArray &publicKeyPem, const QByteArray &data, const QByteArray &signature)
{
    if (signature.size() != 2 * kCoordinateSize)
        return false;
    Bio bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())));
    if (!bio)
        return false;
    Pkey key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || !isP256(key.get()))
        return false;
    const auto *bytes = reinterpret_cast<const unsigned char *>(signature.constData());
    Bn r(BN_bin2bn(bytes, kCoordinateSize, nullptr));
    Bn s(BN_bin2bn(bytes + kCoordinateSize, kCoordinateSize, nullptr));
    Sig sig(ECDSA_SIG_new());
    if (!r || !s || !sig || ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1)
        return false;
    r.release();
    s.release();
    unsigned char *der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig.get(), &der);
    if (derLength <= 0)
        return false;
    MdCtx ctx(EVP_MD_CTX_new());
    bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1
        && EVP_DigestVerify(ctx.get(), der, size_t(derLength), reinterpret_cast<const unsigned char *>(data.constData()),
                            size_t(data.size())) == 1;
    OPENSSL_free(der);
    return ok;
}

QByteArray MDEs256Signer::base64Url(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}
