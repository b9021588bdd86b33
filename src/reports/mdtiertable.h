#pragma once

#include "storage/sqlstatement.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <array>
#include <string_view>

// The royalty conversions of one tier-table version, read once into memory so that an import
// answers every line's look-up without a query. The answer for a currency and royalty is that
// of the first row the look-up statement would find:
//   tiers t joined with currencies c on c.tier_currency_code = t.currency_code,
//   c.currency_code = currency, t.royalty = royalty, c.version = t.version = version.
// A key that matches rows with different conversions (possible in a merged or hand-edited
// database) is answered by that statement itself, so the first-row rule stays exact.
class MDTierTable
{
public:
    // royalty_in_usd, _eur, _gbp, _jpy, _aud, _cad; all 0 when no tier row matches.
    using Conversion = std::array<double, 6>;

    MDTierTable(sqlite3 *db, int version);

    int version() const { return m_version; }
    Conversion conversion(std::string_view currency, double royalty);

    // The six column names, in the order of Conversion.
    static const std::array<const char *, 6> &columnNames();
    // The look-up statement for one key, as the single-call conversion runs it.
    static Conversion lookUp(sqlite3 *db, const QString &currency, double royalty, int version);

private:
    struct Key
    {
        QByteArray currency;
        double royalty;
        bool operator==(const Key &other) const
        {
            return royalty == other.royalty && currency == other.currency;
        }
    };
    friend size_t qHash(const Key &key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.currency, key.royalty);
    }
    struct Entry
    {
        Conversion conversion{};
        bool ambiguous = false;
    };

    Conversion lookUpAmbiguous(std::string_view currency, double royalty);

    sqlite3 *m_db;
    int m_version;
    QHash<Key, Entry> m_entries;
    QByteArray m_keyBuffer;
    SqlStatement m_exact;
};
