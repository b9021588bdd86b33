#pragma once

#include <QByteArray>
#include <QString>

// Reads one entry of a ZIP archive held in memory: stored or deflated, through zlib. Every
// offset and size is checked against the data, the size of what is unpacked is capped and its
// CRC is checked, so a damaged or hostile archive is refused, never read out of bounds.
namespace MDZipReader {

// Unpacks the entry of that name, or with an empty name the archive's only file. False, with
// error set, when there is no such entry or it cannot be read.
bool extract(const QByteArray &archive, const QString &name, QByteArray *out, QString *error,
             qint64 maxSize = qint64(256) << 20);

// True when the data starts with a ZIP local header.
bool isZip(const QByteArray &data);

} // namespace MDZipReader
