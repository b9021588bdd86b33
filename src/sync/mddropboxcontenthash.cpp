#include "mddropboxcontenthash.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

// OpenSSL's SHA-256: a database of some hundred megabytes is hashed after every download and
// before every upload, and this one uses the processor's SHA instructions where there are any.
struct MDDropboxContentHash::Digests
{
    struct Free
    {
        void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, Free> block{EVP_MD_CTX_new()};

    static QByteArray sha256(const QByteArray &data)
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(data.constData(), size_t(data.size()), digest, &length, EVP_sha256(), nullptr);
        return QByteArray(reinterpret_cast<const char *>(digest), int(length));
    }
};

MDDropboxContentHash::MDDropboxContentHash()
    : m_digests(std::make_unique<Digests>())
{
    EVP_DigestInit_ex(m_digests->block.get(), EVP_sha256(), nullptr);
}

MDDropboxContentHash::~MDDropboxContentHash() = default;

void MDDropboxContentHash::addData(const char *data, qsizetype size)
{
    while (size > 0) {
        const qsizetype take = qMin(size, blockSize - m_inBlock);
        EVP_DigestUpdate(m_digests->block.get(), data, size_t(take));
        m_inBlock += take;
        data += take;
        size -= take;
        if (m_inBlock == blockSize)
            finishBlock();
    }
}

void MDDropboxContentHash::finishBlock()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_digests->block.get(), digest, &length);
    m_blockHashes.append(reinterpret_cast<const char *>(digest), int(length));
    EVP_DigestInit_ex(m_digests->block.get(), EVP_sha256(), nullptr);
    m_inBlock = 0;
}

QString MDDropboxContentHash::result()
{
    // A file of whole blocks ends with its last full block, not with an empty one; an empty
    // file is one empty block.
    if (m_inBlock > 0 || m_blockHashes.isEmpty())
        finishBlock();
    return QString::fromLatin1(Digests::sha256(m_blockHashes).toHex());
}

QString MDDropboxContentHash::ofData(const QByteArray &data)
{
    MDDropboxContentHash hash;
    hash.addData(data);
    return hash.result();
}

QString MDDropboxContentHash::ofFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    MDDropboxContentHash hash;
    QByteArray buffer(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0) {
            if (error)
                *error = file.errorString();
            return QString();
        }
        if (n == 0)
            break;
        hash.addData(buffer.constData(), n);
    }
    return hash.result();
}
