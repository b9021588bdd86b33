#pragma once

#include <QDateTime>
#include <QString>

#include <limits>

// Ascending three-way comparisons shared by the record types: -1, 0 or 1.
namespace MDCompare {

template<typename T>
int values(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Plain, case-sensitive text order (by UTF-16 code units), not the locale's collation.
inline int text(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// An absent date sorts first.
inline int dates(const QDateTime &a, const QDateTime &b)
{
    const qint64 x = a.isValid() ? a.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 y = b.isValid() ? b.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    return values(x, y);
}

} // namespace MDCompare
