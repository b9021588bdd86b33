/*
 * Answers tier royalty conversions for one version from a hash built in the constructor. Rows of
 * currencies map each tier currency to the customer currencies that use it, and every numeric
 * tiers row is stored once for each such customer currency. conversion() answers a key from the
 * hash and returns all zeros for a key it lacks. It sends keys marked ambiguous to the same SQL
 * statement that the static lookUp() prepares afresh for single calls.
 */
#include "mdtiertable.h"

namespace {

// The ambiguous path and lookUp() both run this text, so a cached answer and a queried one follow
// one definition. The version is bound twice, once for c.version and once for t.version.
const char *const kExactSql =
    "SELECT t.royalty_in_usd, t.royalty_in_eur, t.royalty_in_gbp, t.royalty_in_jpy, "
    "t.royalty_in_aud, t.royalty_in_cad FROM tiers t, currencies c "
    "WHERE c.tier_currency_code = t.currency_code AND c.currency_code = ? AND t.royalty = ? "
    "AND c.version = ? AND t.version = ?";

// Copies six consecutive real columns starting at first: columns 2 to 7 of the constructor's tiers
// read, or columns 0 to 5 of the exact statement.
MDTierTable::Conversion readConversion(const SqlStatement &statement, int first)
{
    MDTierTable::Conversion conversion{};
    for (int i = 0; i < 6; ++i)
        conversion[size_t(i)] = statement.columnDouble(first + i);
    return conversion;
}

// Text as stored, compared byte for byte like the statement's "=".
QByteArray columnBytes(const SqlStatement &statement, int column)
{
    const std::string_view text = statement.columnView(column);
    return QByteArray(text.data(), qsizetype(text.size()));
}

void bindKey(SqlStatement &statement, std::string_view currency, double royalty, int version)
{
    statement.bind(1, QString::fromUtf8(currency.data(), qsizetype(currency.size())));
    statement.bind(2, royalty);
    statement.bind(3, version);
    statement.bind(4, version);
}

} // namespace

const std::array<const char *, 6> &MDTierTable::columnNames()
{
    static const std::array<const char *, 6> names = {"royalty_in_usd", "royalty_in_eur",
                                                      "royalty_in_gbp", "royalty_in_jpy",
                                                      "royalty_in_aud", "royalty_in_cad"};
    return names;
}

MDTierTable::MDTierTable(sqlite3 *db, int version)
    : m_db(db)
    , m_version(version)
{
    // Two plain reads joined here: the tables carry no index for the join, and joining them
    // in SQL costs more than the whole rest of a report's import. Rows whose royalty is null
    // never equal a bound number, so they are left out as the look-up statement leaves them.
    QHash<QByteArray, QList<QByteArray>> customerCurrencies; // tier currency → customer currencies
    SqlStatement mappings(db, "SELECT currency_code, tier_currency_code FROM currencies "
                              "WHERE version = ? AND currency_code IS NOT NULL AND tier_currency_code IS NOT NULL");
    mappings.bind(1, version);
    while (mappings.next())
        customerCurrencies[columnBytes(mappings, 1)].append(columnBytes(mappings, 0));

    SqlStatement rows(db, "SELECT currency_code, royalty, royalty_in_usd, royalty_in_eur, royalty_in_gbp, "
                          "royalty_in_jpy, royalty_in_aud, royalty_in_cad FROM tiers "
                          "WHERE version = ? AND royalty IS NOT NULL AND currency_code IS NOT NULL");
    rows.bind(1, version);
    while (rows.next()) {
        const auto found = customerCurrencies.constFind(columnBytes(rows, 0));
        if (found == customerCurrencies.constEnd())
            continue;
        const int royaltyType = rows.columnType(1);
        if (royaltyType != SQLITE_INTEGER && royaltyType != SQLITE_FLOAT)
            continue; // a text royalty never equals a bound real
        // An integer royalty such as 1 becomes the key 1.0, which is the value a bound real 1.0
        // equals in SQL.
        const double royalty = rows.columnDouble(1);
        const Conversion conversion = readConversion(rows, 2);
        // The first row for a key is kept. A later row with the same key but different conversion
        // values marks the key ambiguous, because the statement has no ORDER BY to fix which row
        // comes first. Identical duplicates change nothing.
        for (const QByteArray &currency : *found) {
            const Key key{currency, royalty};
            auto it = m_entries.find(key);
            if (it == m_entries.end())
                m_entries.insert(key, Entry{conversion, false});
            else if (it->conversion != conversion)
                it->ambiguous = true;
        }
    }
}

MDTierTable::Conversion MDTierTable::conversion(std::string_view currency, double royalty)
{
    // fromRawData borrows the caller's bytes without copying them, which is enough because the key
    // lives only for this look-up.
    const Key key{QByteArray::fromRawData(currency.data(), qsizetype(currency.size())), royalty};
    const auto it = m_entries.constFind(key);
    // No row has this key, so the result is all zeros, as the statement gives when it finds no
    // row.
    if (it == m_entries.constEnd())
        return Conversion{};
    if (it->ambiguous)
        return lookUpAmbiguous(currency, royalty);
    return it->conversion;
}

MDTierTable::Conversion MDTierTable::lookUpAmbiguous(std::string_view currency, double royalty)
{
    // Prepared only when the first ambiguous key arrives, then kept for later ones. It is reset
    // after each use so it does not stay mid-step between calls.
    if (!m_exact.isValid())
        m_exact = SqlStatement(m_db, kExactSql);
    m_exact.reset();
    bindKey(m_exact, currency, royalty, m_version);
    Conversion conversion{};
    if (m_exact.next())
        conversion = readConversion(m_exact, 0);
    m_exact.reset();
    return conversion;
}

MDTierTable::Conversion MDTierTable::lookUp(sqlite3 *db, const QString &currency, double royalty,
                                            int version)
{
    // Prepares the statement on every call, unlike the cached path, and gives the same first-row
    // answer.
    SqlStatement statement(db, kExactSql);
    const QByteArray utf8 = currency.toUtf8();
    bindKey(statement, std::string_view(utf8.constData(), size_t(utf8.size())), royalty, version);
    Conversion conversion{};
    if (statement.next())
        conversion = readConversion(statement, 0);
    return conversion;
}
