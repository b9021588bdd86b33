/*
 * Links storefronts to country codes both ways. load reads every row of stores once, keeping the
 * full list and an index from a valid two-letter code to the store's id, and storeForTerritory
 * goes from an alpha-3 territory to alpha-2 through a table read once per process from the
 * iso-codes JSON file, then through that index. Each look-up answers -1 when any step finds
 * nothing.
 */
#include "mdstorefronts.h"

#include "storage/sqlstatement.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The ISO 3166-1 table is about 40 kB; anything far larger is not it.
constexpr qint64 kMaxIsoFileSize = 4 * 1024 * 1024;

// Pairs without a two-letter alpha_2 and a three-letter alpha_3 are skipped; an unreadable,
// oversized or malformed file gives an empty table, and since the table is read once, every later
// alpha-3 look-up in the process answers empty.
QHash<QString, QString> readAlpha3Table()
{
    QHash<QString, QString> table;
    QFile file(MDStorefronts::isoCodesPath());
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIsoFileSize)
        return table;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonArray countries = document.object().value(QStringLiteral("3166-1")).toArray();
    for (const QJsonValue &value : countries) {
        const QJsonObject country = value.toObject();
        const QString alpha2 = country.value(QStringLiteral("alpha_2")).toString().toUpper();
        const QString alpha3 = country.value(QStringLiteral("alpha_3")).toString().toUpper();
        if (alpha2.size() == 2 && alpha3.size() == 3)
            table.insert(alpha3, alpha2);
    }
    return table;
}

} // namespace

QString MDStorefronts::isoCodesPath()
{
    return QStringLiteral("/usr/share/iso-codes/json/iso_3166-1.json");
}

QString MDStorefronts::alpha2ForAlpha3(const QString &alpha3)
{
    // Read once per process; the initialisation of a local static is thread-safe.
    static const QHash<QString, QString> table = readAlpha3Table();
    return table.value(alpha3.trimmed().toUpper());
}

MDStorefronts MDStorefronts::load(sqlite3 *db)
{
    MDStorefronts storefronts;
    SqlStatement select(db, "SELECT id, name, country_code FROM stores ORDER BY name");
    while (select.next()) {
        Storefront storefront;
        storefront.identifier = select.columnInt64(0);
        storefront.name = select.columnText(1);
        const QString code = select.columnText(2).trimmed().toUpper();
        // Two letters, nothing else: the code goes into request addresses.
        const auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
        // "gb " becomes "GB" and is kept; "G1" or a three-letter code leaves the storefront
        // without a code, absent from m_byCountry but still in m_all.
        if (code.size() == 2 && isLetter(code.at(0)) && isLetter(code.at(1))) {
            storefront.countryCode = code;
            // Two rows with the same code leave the later one by name in m_byCountry, since insert
            // replaces the earlier.
            storefronts.m_byCountry.insert(code, storefront.identifier);
        }
        storefronts.m_all.append(storefront);
    }
    return storefronts;
}

QList<MDStorefronts::Storefront> MDStorefronts::withCountryCode() const
{
    QList<Storefront> served;
    for (const Storefront &storefront : m_all)
        if (!storefront.countryCode.isEmpty())
            served.append(storefront);
    return served;
}

qint64 MDStorefronts::storeForCountry(const QString &alpha2) const
{
    return m_byCountry.value(alpha2.trimmed().toUpper(), -1);
}

qint64 MDStorefronts::storeForTerritory(const QString &alpha3) const
{
    const QString alpha2 = alpha2ForAlpha3(alpha3);
    // "FRA" gives "FR", then the storefront whose row carries FR; an unknown territory gives an
    // empty code and so -1.
    return alpha2.isEmpty() ? -1 : storeForCountry(alpha2);
}
