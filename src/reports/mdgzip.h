#pragma once

#include <QByteArray>

// Decompression of the gzip files the reporting service sends, through zlib.
namespace MDGzip {

// True when the data starts with the gzip signature.
bool isGzip(const QByteArray &data);

// Decompresses a complete gzip stream (one or more members). False, with out left empty, when
// the data is not gzip, is damaged or cut short, or would grow beyond maxSize bytes.
bool decompress(const QByteArray &data, QByteArray *out, qint64 maxSize = qint64(512) << 20);

} // namespace MDGzip
