/*
 * Decompresses gzip data through zlib, member after member, into a buffer bounded by maxSize, and
 * rejects damaged, truncated or non-gzip input. InflateStream ties inflateEnd to scope, so every
 * early return releases zlib's state.
 */
#include "mdgzip.h"

#include <zlib.h>

#include <climits>

namespace MDGzip {

namespace {

struct InflateStream
{
    z_stream stream{};
    bool initialized = false;
    ~InflateStream()
    {
        if (initialized)
            inflateEnd(&stream);
    }
};

} // namespace

bool isGzip(const QByteArray &data)
{
    return data.size() >= 2 && uchar(data[0]) == 0x1f && uchar(data[1]) == 0x8b;
}

bool decompress(const QByteArray &data, QByteArray *out, qint64 maxSize)
{
    out->clear();
    // avail_in is a uInt, so the whole input must fit one; out is cleared first, so any failure
    // below leaves it empty.
    if (!isGzip(data) || data.size() > qint64(INT_MAX))
        return false;

    InflateStream z;
    // 16 + MAX_WBITS: a gzip wrapper only, never raw deflate or zlib data.
    if (inflateInit2(&z.stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    z.initialized = true;

    QByteArray result;
    const auto *input = reinterpret_cast<const Bytef *>(data.constData());
    qint64 offset = 0;
    const qint64 total = data.size();
    char buffer[64 * 1024];
    while (true) {
        z.stream.next_in = const_cast<Bytef *>(input + offset);
        // All remaining input is handed over at once; the inner loop only drains output 64 KiB at
        // a time.
        z.stream.avail_in = uInt(total - offset);
        int status = Z_OK;
        do {
            z.stream.next_out = reinterpret_cast<Bytef *>(buffer);
            z.stream.avail_out = sizeof(buffer);
            status = inflate(&z.stream, Z_NO_FLUSH);
            // Z_BUF_ERROR is not fatal: it means no progress was possible, which the check below
            // turns into "input ran out".
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                out->clear();
                return false;
            }
            const qint64 produced = qint64(sizeof(buffer) - z.stream.avail_out);
            // Checked before appending, so the result never grows beyond maxSize.
            if (result.size() + produced > maxSize)
                return false;
            result.append(buffer, produced);
            if (status == Z_BUF_ERROR && produced == 0)
                break; // needs more input than there is
        } while (status != Z_STREAM_END);
        // next_in has stopped just past the member's trailer, which is where a following member
        // would start.
        offset = qint64(reinterpret_cast<const Bytef *>(z.stream.next_in) - input);
        if (status != Z_STREAM_END)
            return false; // cut short
        // Another member may follow; trailing zero padding is tolerated as gzip(1) does.
        qint64 rest = offset;
        while (rest < total && data[rest] == '\0')
            ++rest;
        if (rest == total)
            break;
        const QByteArray tail = QByteArray::fromRawData(data.constData() + offset, total - offset);
        if (!isGzip(tail))
            return false;
        // inflateReset keeps the gzip window settings for the next member.
        if (inflateReset(&z.stream) != Z_OK)
            return false;
    }
    *out = result;
    return true;
}

} // namespace MDGzip
