#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Dropbox's content hash of a file: the file is cut into blocks of 4 MiB (the last one shorter),
// each block hashed with SHA-256, and the concatenated block hashes hashed with SHA-256 again;
// written as 64 lower-case hex digits. Dropbox answers it with every file's metadata, so a
// download can be checked against it and an upload confirmed by it.
class MDDropboxContentHash
{
public:
    static constexpr qsizetype blockSize = 4 * 1024 * 1024;

    MDDropboxContentHash();
    ~MDDropboxContentHash();
    MDDropboxContentHash(const MDDropboxContentHash &) = delete;
    MDDropboxContentHash &operator=(const MDDropboxContentHash &) = delete;

    // Feeds the next bytes of the file, in any pieces.
    void addData(const char *data, qsizetype size);
    void addData(const QByteArray &data) { addData(data.constData(), data.size()); }
    // The hash of everything fed; the object is spent afterwards.
    QString result();

    static QString ofData(const QByteArray &data);
    // The hash of a file's content; a null string with error set when it cannot be read.
    static QString ofFile(const QString &path, QString *error = nullptr);

private:
    void finishBlock();

    struct Digests;
    std::unique_ptr<Digests> m_digests;
    qsizetype m_inBlock = 0;
    QByteArray m_blockHashes;
};
