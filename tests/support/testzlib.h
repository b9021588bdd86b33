#pragma once

#include <QByteArray>

#include <zlib.h>

// Compression for test fixtures: what the services send and what the store's website saves.
// The test executable links ZLIB::ZLIB.

// Deflates data whole: windowBits 16 + MAX_WBITS gives a gzip file, -MAX_WBITS raw deflate (as
// inside a zip archive).
inline QByteArray deflateRaw(const QByteArray &data, int windowBits)
{
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size())) + 64), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// A gzip file of data.
inline QByteArray gzipped(const QByteArray &data)
{
    return deflateRaw(data, 16 + MAX_WBITS);
}
