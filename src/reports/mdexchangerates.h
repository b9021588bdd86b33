#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

class HttpClient;

// The euro foreign-exchange reference rates of the European Central Bank: for each working day
// the units of each currency that one euro buys. Read from the bank's historical file
// ("Date,USD,JPY,…", one line per day, "N/A" where no rate was set), fetched from
// MARDEL_RATES_URL (the ZIP the bank publishes, or the CSV itself) and cached in the data
// folder apart from the sales database.
//
// Rates are kept as exact decimals (millionths), so conversions can round once, exactly.
class MDExchangeRates
{
public:
    // Millionths of a currency unit per euro; 1.0565 USD is 1056500.
    using Rate = qint64;
    static constexpr Rate kScale = 1000000;

    // Replaces the rates with those of the CSV text. False, with error set and the rates left
    // as they were, when the text is not in the bank's layout.
    bool parse(const QByteArray &csv, QString *error);

    bool isEmpty() const { return m_days.isEmpty(); }
    QDate newestDay() const { return m_days.isEmpty() ? QDate() : m_days.lastKey(); }
    QDate oldestDay() const { return m_days.isEmpty() ? QDate() : m_days.firstKey(); }
    // Every currency the file names, in its order, without "EUR".
    QStringList currencies() const { return m_currencies; }

    // The rate of the currency on the day, or on the last published day before it (the bank
    // publishes none on weekends and holidays). "EUR" is always 1. False when the currency has
    // no rate on that day (N/A, not in the file, or the day before the file's first).
    bool rate(const QString &currency, const QDate &day, Rate *rate, QDate *publishedDay = nullptr) const;

    // Whether the rates of the day are settled: published, or the day lies before the newest
    // published day, or it is a weekend whose Friday or a later day is published.
    bool covers(const QDate &day) const;

    // "~/.local/share/Mardel/eurofxref-hist.csv".
    static QString cachePath();
    // Loads the cache; false when there is none or it is unreadable.
    bool load(const QString &path = cachePath());
    // Downloads the rates from MARDEL_RATES_URL, and on success replaces the cache atomically
    // and these rates. False with a sentence for the user in error otherwise (cache unchanged).
    bool fetch(HttpClient &http, QString *error, const QString &cache = cachePath());

private:
    QMap<QDate, QHash<QString, Rate>> m_days;
    QStringList m_currencies;
};
