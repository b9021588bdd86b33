/*
 * Finds one entry of a ZIP archive held in memory by reading the central directory located through
 * the end record. It then reads that entry's local header to reach the data, unpacks the data
 * stored or raw-deflated through zlib, and checks the size and CRC. Reader wraps the archive with
 * bounds checks and little-endian reads, and each offset taken from the archive passes has()
 * before it is read. Inflater ends the zlib stream on every return path of inflateRaw.
 */
#include "mdzipreader.h"

#include <zlib.h>

#include <climits>

namespace MDZipReader {

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfCentral = 0x06054b50;
constexpr qint64 kEndOfCentralSize = 22;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;

// Holds a reference, not a copy, so the archive must outlive the Reader. u16 and u32 check nothing
// themselves, so callers test has() first.
class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : m_data(data)
    {
    }
    bool has(qint64 offset, qint64 length) const
    {
        // Compares length against the room left after offset instead of adding the two, so huge
        // values from a damaged header cannot overflow. For example, size 100, offset 90 and
        // length 20 fails because 20 > 10.
        return offset >= 0 && length >= 0 && offset <= m_data.size() && length <= m_data.size() - offset;
    }
    quint16 u16(qint64 offset) const
    {
        // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
        return quint16(uchar(m_data[offset])) | quint16(uchar(m_data[offset + 1])) << 8;
    }
    quint32 u32(qint64 offset) const { return quint32(u16(offset)) | quint32(u16(offset + 2)) << 16; }
    const QByteArray &data() const { return m_data; }

private:
    const QByteArray &m_data;
};

struct Inflater
{
    z_stream stream{};
    bool initialized = false;
    ~Inflater()
    {
        if (initialized)
            inflateEnd(&stream);
    }
};

bool inflateRaw(const char *input, qint64 length, qint64 expected, QByteArray *out)
{
    // avail_in is an unsigned int and the result buffer's size goes through int, so larger values
    // are refused before the casts.
    if (length > qint64(UINT_MAX) || expected > qint64(INT_MAX))
        return false;
    Inflater z;
    // A negative window size makes zlib read raw deflate data with no zlib header, which is the
    // form ZIP stores.
    if (inflateInit2(&z.stream, -MAX_WBITS) != Z_OK)
        return false;
    z.initialized = true;
    QByteArray result(qsizetype(expected), '\0');
    z.stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input));
    z.stream.avail_in = uInt(length);
    z.stream.next_out = reinterpret_cast<Bytef *>(result.data());
    z.stream.avail_out = uInt(expected);
    // One call with Z_FINISH into a buffer of exactly expected bytes. Output longer than expected
    // leaves the stream unfinished, and shorter output leaves avail_out above zero; both cases
    // fail below.
    const int status = inflate(&z.stream, Z_FINISH);
    // The entry must unpack to exactly the size the directory gives, no more.
    if (status != Z_STREAM_END || z.stream.avail_out != 0)
        return false;
    *out = result;
    return true;
}

} // namespace

// Checks only the first four bytes; extract() does all the structural checks.
bool isZip(const QByteArray &data)
{
    return data.size() >= 4 && Reader(data).u32(0) == kLocalHeader;
}

bool extract(const QByteArray &archive, const QString &name, QByteArray *out, QString *error, qint64 maxSize)
{
    out->clear();
    const Reader zip(archive);
    const auto fail = [error](const QString &why) {
        *error = why;
        return false;
    };
    // The end-of-central-directory record: in the last 22 + 65535 bytes (a comment may follow).
    qint64 end = -1;
    // Scans backwards from the last position where the 22-byte record fits, going at most 65535
    // bytes further, because the trailing comment's length is a 16-bit field. An archive under 22
    // bytes skips the loop and fails.
    for (qint64 at = archive.size() - kEndOfCentralSize; at >= 0 && at >= archive.size() - kEndOfCentralSize - 0xffff; --at) {
        if (zip.u32(at) == kEndOfCentral) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return fail(QStringLiteral("not a ZIP archive"));
    // The entry count, directory size and directory offset sit at bytes 10, 12 and 16 of the end
    // record.
    const quint16 entries = zip.u16(end + 10);
    const qint64 directorySize = zip.u32(end + 12);
    qint64 cursor = zip.u32(end + 16);
    if (!zip.has(cursor, directorySize))
        return fail(QStringLiteral("the ZIP archive is damaged"));

    for (quint16 i = 0; i < entries; ++i) {
        if (!zip.has(cursor, kCentralSize) || zip.u32(cursor) != kCentralHeader)
            return fail(QStringLiteral("the ZIP archive is damaged"));
        const quint16 flags = zip.u16(cursor + 8);
        const quint16 method = zip.u16(cursor + 10);
        const quint32 crc = zip.u32(cursor + 16);
        const qint64 packedSize = zip.u32(cursor + 20);
        const qint64 size = zip.u32(cursor + 24);
        const qint64 nameLength = zip.u16(cursor + 28);
        const qint64 extraLength = zip.u16(cursor + 30);
        const qint64 commentLength = zip.u16(cursor + 32);
        const qint64 localOffset = zip.u32(cursor + 42);
        if (!zip.has(cursor + kCentralSize, nameLength + extraLength + commentLength))
            return fail(QStringLiteral("the ZIP archive is damaged"));
        const QString entryName = QString::fromUtf8(archive.mid(cursor + kCentralSize, nameLength));
        // The cursor moves past each entry before the entry is filtered, so skipped entries keep
        // the walk aligned.
        cursor += kCentralSize + nameLength + extraLength + commentLength;

        const bool isFolder = entryName.endsWith(QLatin1Char('/'));
        if (isFolder || (!name.isEmpty() && entryName != name))
            continue;
        // With no name given, only a one-entry archive is accepted, and folder entries count
        // toward that total.
        if (name.isEmpty() && entries != 1)
            return fail(QStringLiteral("the ZIP archive holds more than one file"));
        if (flags & 0x1)
            return fail(QStringLiteral("the ZIP entry is encrypted"));
        // The all-ones 32-bit size is refused along with any size above maxSize. This bounds the
        // buffer that inflateRaw allocates.
        if (size > maxSize || packedSize == 0xffffffff || size == 0xffffffff)
            return fail(QStringLiteral("the ZIP entry is too large"));

        if (!zip.has(localOffset, kLocalSize) || zip.u32(localOffset) != kLocalHeader)
            return fail(QStringLiteral("the ZIP archive is damaged"));
        // The data starts after the local header's own name and extra fields, whose lengths are
        // read here and can differ from the directory's.
        const qint64 dataOffset = localOffset + kLocalSize + zip.u16(localOffset + 26) + zip.u16(localOffset + 28);
        if (!zip.has(dataOffset, packedSize))
            return fail(QStringLiteral("the ZIP archive is cut short"));

        QByteArray content;
        if (method == 0) {
            // A stored entry must have equal packed and unpacked sizes, since nothing is unpacked.
            if (packedSize != size)
                return fail(QStringLiteral("the ZIP archive is damaged"));
            content = archive.mid(dataOffset, size);
        } else if (method == 8) {
            if (!inflateRaw(archive.constData() + dataOffset, packedSize, size, &content))
                return fail(QStringLiteral("the ZIP entry cannot be unpacked"));
        } else {
            return fail(QStringLiteral("the ZIP entry uses an unknown compression"));
        }
        // The CRC is computed over the unpacked bytes and compared with the directory's value.
        if (crc32(0L, reinterpret_cast<const Bytef *>(content.constData()), uInt(content.size())) != crc)
            return fail(QStringLiteral("the ZIP entry is damaged (checksum)"));
        *out = content;
        return true;
    }
    // Reached when no entry matched the name, or when the only entry was a folder.
    return fail(name.isEmpty() ? QStringLiteral("the ZIP archive holds no file")
                               : QStringLiteral("the ZIP archive holds no %1").arg(name));
}

} // namespace MDZipReader
