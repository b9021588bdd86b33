#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <sqlite3.h>

// The storefronts as the public services name them: by two-letter country code (`stores`.
// `country_code`). The App Store Connect API names a review's storefront by its territory, an
// ISO 3166 alpha-3 code; Debian's iso-codes data maps it to the two-letter code.
class MDStorefronts
{
public:
    struct Storefront
    {
        qint64 identifier = -1;
        QString name;
        QString countryCode; // upper case; empty when the row has none
    };

    // Every storefront of the database, ordered by name.
    static MDStorefronts load(sqlite3 *db);

    const QList<Storefront> &all() const { return m_all; }
    // The storefronts that have a country code, ordered by name: those the public services serve.
    QList<Storefront> withCountryCode() const;

    // The storefront of a two-letter country code (any case), or -1.
    qint64 storeForCountry(const QString &alpha2) const;
    // The storefront of an ISO 3166 alpha-3 territory (any case), or -1.
    qint64 storeForTerritory(const QString &alpha3) const;

    // ISO 3166-1 alpha-3 to alpha-2 (upper case); empty when unknown or the data is missing.
    static QString alpha2ForAlpha3(const QString &alpha3);
    // Where the iso-codes data is read from.
    static QString isoCodesPath();

private:
    QList<Storefront> m_all;
    QHash<QString, qint64> m_byCountry;
};
