/*
 * Reads the bank's historical rate file into a date-ordered map of per-currency rates held as
 * exact millionths, answers lookups that fall back to the newest published day at or before the
 * one asked, and downloads and caches that file. fetch parses into a separate object, writes the
 * cache through QSaveFile, and replaces this object only once both succeeded, so a failed download
 * leaves the rates and the cache as they were. load goes through the same parse and drops its
 * error text.
 */
#include "mdexchangerates.h"

#include "mdzipreader.h"

#include "platform/config.h"
#include "platform/httpclient.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// "1.0565" → 1056500; false for anything but plain decimals with at most six places.
bool parseRate(QByteArrayView text, MDExchangeRates::Rate *rate)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    // whole is capped at 1000000000 below, so whole * kScale stays far inside qint64.
    MDExchangeRates::Rate whole = 0;
    MDExchangeRates::Rate fraction = 0;
    int places = -1;
    for (char c : text) {
        // Only the first dot starts the fraction; a second one fails the digit test below.
        if (c == '.' && places < 0) {
            places = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        if (places < 0) {
            whole = whole * 10 + (c - '0');
            if (whole > 1000000000)
                return false;
        } else {
            if (++places > 6)
                return false;
            fraction = fraction * 10 + (c - '0');
        }
    }
    // Pads the fraction to six places: "1.0565" reads whole 1, fraction 565 at four places, two
    // more tens give 56500, so 1 * 1000000 + 56500 = 1056500; "12" has places -1, six tens, and
    // gives 12000000.
    for (int i = std::max(places, 0); i < 6; ++i)
        fraction *= 10;
    *rate = whole * MDExchangeRates::kScale + fraction;
    // Zero is refused, so "0", "0.000" and a lone "." all count as no rate.
    return *rate > 0;
}

} // namespace

bool MDExchangeRates::parse(const QByteArray &csv, QString *error)
{
    const QList<QByteArray> lines = csv.split('\n');
    if (lines.isEmpty() || !lines.first().trimmed().startsWith("Date,")) {
        *error = QStringLiteral("the rate file does not start with the header \"Date,…\"");
        return false;
    }
    QStringList columns;
    // Column 0 is "Date"; each further header name keys the rates of its column.
    for (const QByteArray &name : lines.first().trimmed().split(','))
        columns << QString::fromLatin1(name.trimmed());

    QMap<QDate, QHash<QString, Rate>> days;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(',');
        const QDate day = QDate::fromString(QString::fromLatin1(fields.first()), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid()) {
            *error = QStringLiteral("line %1 of the rate file has no date").arg(i + 1);
            return false;
        }
        // A date seen twice merges into one entry, later values replacing earlier ones.
        QHash<QString, Rate> &rates = days[day];
        // Fields beyond the header are ignored; a short line just lacks the missing currencies
        // that day.
        for (qsizetype c = 1; c < fields.size() && c < columns.size(); ++c) {
            Rate value = 0;
            // "N/A" and empty fields: no rate that day.
            if (!columns[c].isEmpty() && parseRate(QByteArrayView(fields[c]), &value))
                rates.insert(columns[c], value);
        }
    }
    if (days.isEmpty()) {
        *error = QStringLiteral("the rate file holds no day");
        return false;
    }
    // State changes only here, after every line was read, so any earlier failure leaves the rates
    // untouched.
    m_days = std::move(days);
    m_currencies.clear();
    for (qsizetype c = 1; c < columns.size(); ++c)
        if (!columns[c].isEmpty() && columns[c] != QLatin1String("EUR"))
            m_currencies << columns[c];
    return true;
}

bool MDExchangeRates::rate(const QString &currency, const QDate &day, Rate *rate, QDate *publishedDay) const
{
    // upperBound finds the first day after the one asked; stepping back gives the newest day at or
    // before it, e.g. a Sunday falls to the Friday before. A day before the file's first leaves it
    // at begin.
    auto it = m_days.upperBound(day);
    if (it == m_days.constBegin())
        return false;
    --it;
    if (publishedDay)
        *publishedDay = it.key();
    // EUR answers 1 only when some day at or before the one asked exists.
    if (currency == QLatin1String("EUR")) {
        *rate = kScale;
        return true;
    }
    const auto found = it.value().constFind(currency);
    if (found == it.value().constEnd())
        return false;
    *rate = found.value();
    return true;
}

bool MDExchangeRates::covers(const QDate &day) const
{
    if (m_days.isEmpty() || !day.isValid())
        return false;
    QDate settled = day;
    // No rates are set on weekends: a Saturday or Sunday takes Friday's.
    if (day.dayOfWeek() == Qt::Saturday)
        settled = day.addDays(-1);
    else if (day.dayOfWeek() == Qt::Sunday)
        settled = day.addDays(-2);
    return newestDay() >= settled;
}

QString MDExchangeRates::cachePath()
{
    return QDir(Paths::dataFolder()).filePath(QStringLiteral("eurofxref-hist.csv"));
}

bool MDExchangeRates::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString error;
    return parse(file.readAll(), &error);
}

bool MDExchangeRates::fetch(HttpClient &http, QString *error, const QString &cache)
{
    const QString url = Config::ratesUrl();
    const HttpClient::Response response = http.get(url);
    if (response.failed) {
        *error = QStringLiteral("The exchange rates could not be downloaded: %1").arg(response.errorDescription);
        return false;
    }
    if (response.status != 200) {
        *error = QStringLiteral("The exchange rates could not be downloaded: the server answered HTTP %1").arg(response.status);
        return false;
    }
    QByteArray csv = response.body;
    if (MDZipReader::isZip(csv)) {
        QString why;
        // The ZIP content is capped at 64 MiB; csv then holds the extracted text, which is what
        // gets cached.
        if (!MDZipReader::extract(response.body, QString(), &csv, &why, qint64(64) << 20)) {
            *error = QStringLiteral("The exchange rates could not be read: %1").arg(why);
            return false;
        }
    }
    MDExchangeRates fetched;
    QString why;
    if (!fetched.parse(csv, &why)) {
        *error = QStringLiteral("The exchange rates could not be read: %1").arg(why);
        return false;
    }
    // The data folder may not exist yet on a first run.
    QDir().mkpath(QFileInfo(cache).absolutePath());
    // QSaveFile writes a temporary file and only commit() puts it in place, so a failed write
    // never leaves a half-written cache.
    QSaveFile file(cache);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size() || !file.commit()) {
        *error = QStringLiteral("The exchange rates could not be saved to %1: %2").arg(cache, file.errorString());
        return false;
    }
    *this = std::move(fetched);
    return true;
}
