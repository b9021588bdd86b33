/*
 * Generates synthetic daily sales summary reports from the price tiers of a template SQLite
 * database. loadTiers reads, for tier versions 1 to 4, the currency-to-tier-currency mappings and
 * the prices and royalties of each tier, then builds a weighted country list. linesForDay draws a
 * random set of countries for each product and emits sale, promo, update and refund lines priced
 * from those tiers. report and formatLine turn the lines into tab-separated text in one of two
 * column layouts, and writeReports writes one file per day. One mt19937, seeded in the
 * constructor, drives every draw, and linesForDay yields nothing until loadTiers has filled the
 * country list.
 */
#include "samplereportgenerator.h"

#include "reports/mdreportformat.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Deleter for DatabaseHandle, so the connection is closed on every return path, including after a
// failed open.
struct DatabaseCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
// Deleter for StatementHandle, so each prepared statement is finalized when its handle leaves
// scope.
struct StatementFinalizer
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, DatabaseCloser>;
using StatementHandle = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Returns an empty handle when preparation fails, so the callers' if-statements skip that query
// without reporting an error.
StatementHandle prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    return StatementHandle(statement);
}

// Passes the byte count so the text is not cut at the first NUL; a NULL column has no text and
// zero bytes, which gives an empty string.
QString columnText(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// Countries that pay in a currency of their own once the store offers it.
const QHash<QString, QString> &ownCurrencies()
{
    // Built once on first use and shared by every generator.
    static const QHash<QString, QString> map = {
        {"US", "USD"}, {"CA", "CAD"}, {"MX", "MXN"}, {"GB", "GBP"}, {"AU", "AUD"}, {"NZ", "NZD"},
        {"JP", "JPY"}, {"CH", "CHF"}, {"NO", "NOK"}, {"SE", "SEK"}, {"DK", "DKK"}, {"CN", "CNY"},
        {"SG", "SGD"}, {"HK", "HKD"}, {"RU", "RUB"}, {"IN", "INR"}, {"ID", "IDR"}, {"IL", "ILS"},
        {"ZA", "ZAR"}, {"SA", "SAR"}, {"AE", "AED"},
    };
    return map;
}

// European storefronts priced in euros.
const QSet<QString> &euroCountries()
{
    static const QSet<QString> set = {"DE", "FR", "IT", "ES", "NL", "BE", "AT", "FI", "IE", "PT", "GR", "LU",
                                      "SK", "SI", "EE", "MT", "CY", "LV", "LT", "PL", "CZ", "HU", "RO",
                                      "BG", "HR", "IS"};
    return set;
}

// The large storefronts first, with their share of the downloads.
const QList<QPair<QString, double>> &popularCountries()
{
    static const QList<QPair<QString, double>> list = {
        {"US", 30}, {"GB", 8}, {"DE", 7}, {"JP", 6}, {"CA", 5}, {"AU", 5}, {"FR", 5}, {"CN", 5},
        {"IT", 3}, {"ES", 3}, {"NL", 2}, {"RU", 2}, {"BR", 2}, {"MX", 2}, {"CH", 2}, {"SE", 1.5},
        {"KR", 1.5}, {"IN", 1.5}, {"NO", 1}, {"DK", 1}, {"NZ", 1}, {"SG", 1}, {"HK", 1}, {"TW", 1},
    };
    return list;
}

// std::poisson_distribution requires a positive mean, so a zero or negative mean yields 0 without
// drawing from random.
int poisson(std::mt19937 &random, double mean)
{
    if (mean <= 0.0)
        return 0;
    return std::poisson_distribution<int>(mean)(random);
}

} // namespace

// Starts with the demonstration catalogue; setProducts can replace it before lines are generated.
SampleReportGenerator::SampleReportGenerator(quint32 seed)
    : m_random(seed)
{
    m_products = demoCatalogue();
}

bool SampleReportGenerator::loadTiers(const QString &databasePath, QString *error)
{
    // error must point to a string: it is written on every false return and is never checked for
    // null.
    if (databasePath.isEmpty() || !QFile::exists(databasePath)) {
        *error = QStringLiteral("no template database at '%1'").arg(databasePath);
        return false;
    }
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Wrapped before rc is checked, so a handle returned by a failed open is still closed and its
    // message can still be read.
    DatabaseHandle db(raw);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("cannot open '%1': %2").arg(databasePath, QString::fromUtf8(sqlite3_errmsg(raw)));
        return false;
    }

    // Clears all five slots, index 0 included, so a second load replaces the first instead of
    // merging with it.
    for (auto &map : m_currencyMap)
        map.clear();
    for (auto &map : m_tiers)
        map.clear();
    if (auto s = prepare(db.get(), "SELECT currency_code, tier_currency_code, version FROM currencies ORDER BY rowid")) {
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            const int version = sqlite3_column_int(s.get(), 2);
            // Versions outside 1–4 are dropped, and for a repeated currency the first row in rowid
            // order wins.
            if (version >= 1 && version <= 4 && !m_currencyMap[version].contains(columnText(s.get(), 0)))
                m_currencyMap[version].insert(columnText(s.get(), 0), columnText(s.get(), 1));
        }
    }
    if (auto s = prepare(db.get(), "SELECT currency_code, tier, price, royalty, version FROM tiers ORDER BY rowid")) {
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            const int version = sqlite3_column_int(s.get(), 4);
            // The key has the form "CUR/tier", for example "EUR/3", and must match the key that
            // tierFor builds.
            const QString key = columnText(s.get(), 0) + QLatin1Char('/') + columnText(s.get(), 1);
            if (version >= 1 && version <= 4 && !m_tiers[version].contains(key))
                m_tiers[version].insert(key, Tier{sqlite3_column_double(s.get(), 2), sqlite3_column_double(s.get(), 3)});
        }
    }
    m_countries.clear();
    m_countryWeights.clear();
    QSet<QString> known;
    if (auto s = prepare(db.get(), "SELECT code FROM countries ORDER BY code")) {
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            known.insert(columnText(s.get(), 0));
    }
    // Popular countries come first, in list order with their fixed weights, but only if the
    // database has them; remove() stops them from appearing again among the rest.
    for (const auto &popular : popularCountries()) {
        if (known.remove(popular.first)) {
            m_countries << popular.first;
            m_countryWeights << popular.second;
        }
    }
    // Every other code gets weight 0.3, in alphabetical order. With all 24 popular countries
    // present, their weights add up to 97.5, so each remaining country gets about 0.3% of the
    // picks.
    QStringList rest(known.cbegin(), known.cend());
    rest.sort();
    for (const QString &code : rest) {
        m_countries << code;
        m_countryWeights << 0.3;
    }
    // Version 4 tiers and at least one country are required; on this failure the maps keep what
    // was read.
    if (m_tiers[4].isEmpty() || m_countries.isEmpty()) {
        *error = QStringLiteral("'%1' holds no price tiers or countries").arg(databasePath);
        return false;
    }
    return true;
}

// Tier 0 marks a free product; products with a parent SKU and no update type are in-app purchases
// of that parent.
QList<SampleReportGenerator::Product> SampleReportGenerator::demoCatalogue()
{
    auto product = [](const char *sku, const char *name, qint64 id, const char *sale, const char *update, int tier,
                      const char *parent, double popularity) {
        return Product{QString::fromUtf8(sku), QString::fromUtf8(name), id, QString::fromLatin1(sale),
                       QString::fromLatin1(update), tier, QString::fromUtf8(parent), popularity};
    };
    return {
        product("HARBOR", "Harbor Lights", 610000101, "1", "7", 1, "", 1.0),
        product("HARBORHD", "Harbor Lights HD", 610000102, "1T", "7T", 3, "", 0.5),
        product("TIDES", "Tide Tables", 610000103, "1F", "7F", 0, "", 2.5),
        product("TIDES_PRO", "Tide Tables Pro Pack", 610000104, "IA1", "", 2, "TIDES", 0.3),
        product("TIDES_COINS", "Tide Tables Coins", 610000105, "IA1", "", 1, "TIDES", 0.6),
        product("TIDES_CHARTS", "Tide Tables Chart Set", 610000106, "IAY", "", 4, "TIDES", 0.15),
        product("HARBOR_WEEKLY", "Harbor Weekly", 610000107, "IA9", "", 2, "HARBOR", 0.2),
        product("TIDES_PLUS", "Tide Tables Plus", 610000108, "IA9", "", 5, "TIDES", 0.1),
        product("DECK", "Deck Planner", 610000109, "F1", "F7", 10, "", 0.2),
        product("DECK_THEMES", "Deck Planner Themes", 610000110, "FI1", "", 2, "DECK", 0.08),
        product("KNOTS", "Knots & Hitches", 610000111, "1", "7", 0, "", 1.5),
        product("MOORING", "Mooring Log", 610000112, "1F", "7F", 2, "", 0.4),
    };
}

// The kind rotates with i % 8. The tier is 0 when i % 5 == 2 and otherwise 1 + i % 12, so i = 2 is
// free and i = 3 gets tier 4. SKUs are padded to three digits: BENCH001 and up.
QList<SampleReportGenerator::Product> SampleReportGenerator::benchCatalogue(int count)
{
    static const char *const kinds[][2] = {{"1", "7"}, {"1T", "7T"}, {"1F", "7F"}, {"F1", "F7"},
                                           {"IA1", ""}, {"IAY", ""}, {"FI1", ""}, {"IA9", ""}};
    QList<Product> products;
    for (int i = 0; i < count; ++i) {
        const auto &kind = kinds[i % 8];
        Product p;
        p.sku = QStringLiteral("BENCH%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        p.name = QStringLiteral("Bench Product %1").arg(i + 1);
        p.appleId = 700000000 + i + 1;
        p.saleType = QString::fromLatin1(kind[0]);
        p.updateType = QString::fromLatin1(kind[1]);
        p.tier = (i % 5 == 2) ? 0 : 1 + (i % 12);
        p.popularity = 0.5 + (i % 7) * 0.25;
        products << p;
    }
    return products;
}

// Index 0 is never filled, so only versions 1 to 4 can give a non-empty result; an unknown
// currency also gives an empty string.
QString SampleReportGenerator::tierCurrency(const QString &currency, int version) const
{
    return version >= 1 && version <= 4 ? m_currencyMap[version].value(currency) : QString();
}

// Lookup takes two steps: the currency maps to its tier currency under the version, then
// "TIERCUR/tier" is looked up in the same version. If a currency maps to EUR, tier 3 reads
// "EUR/3". out is left untouched when this returns false.
bool SampleReportGenerator::tierFor(const QString &currency, int tier, int version, Tier *out) const
{
    const QString tierCurrencyCode = tierCurrency(currency, version);
    if (tierCurrencyCode.isEmpty())
        return false;
    const auto it = m_tiers[version].constFind(tierCurrencyCode + QLatin1Char('/') + QString::number(tier));
    if (it == m_tiers[version].constEnd())
        return false;
    *out = *it;
    return true;
}

QString SampleReportGenerator::currencyForCountry(const QString &country, int version) const
{
    // A storefront pays in its own currency once the store prices in it, before that in euros
    // (Europe) or dollars.
    const QString own = ownCurrencies().value(country);
    // For example, JP under a version with no JPY entry falls through to USD, because JP is not in
    // the euro set.
    if (!own.isEmpty() && !tierCurrency(own, version).isEmpty())
        return own;
    if (euroCountries().contains(country))
        return QStringLiteral("EUR");
    return QStringLiteral("USD");
}

QList<SampleReportGenerator::Line> SampleReportGenerator::linesForDay(const QDate &day, int dayIndex)
{
    QList<Line> lines;
    if (m_countries.isEmpty())
        return lines;
    const int version = MDReportFormat::tierVersionForDay(day);
    // Saturdays and Sundays (dayOfWeek 6 and 7) get 25% more volume.
    const double weekday = day.dayOfWeek() >= 6 ? 1.25 : 1.0;
    // Equals 1 + 0.2·sin(dayIndex/58) + dayIndex/900. Day 0 gives 1.0; day 90 gives about 1 + 0.2
    // + 0.1 = 1.3.
    const double growth = 1.0 + 0.4 * std::sin(dayIndex / 58.0) * 0.5 + dayIndex / 900.0;
    // The distribution draws an index into m_countries, weighted by the parallel m_countryWeights
    // list.
    std::discrete_distribution<int> pickCountry(m_countryWeights.cbegin(), m_countryWeights.cend());
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    // Lognormal noise with a median of 1 scales each product's volume up or down for the day.
    std::lognormal_distribution<double> noise(0.0, 0.35);

    for (const Product &product : m_products) {
        // This is the product's expected number of units across all countries. With popularity 1
        // on a weekday at growth 1 and noise 1, it is 30.
        const double volume = product.popularity * 30.0 * weekday * growth * noise(m_random);
        // The number of countries is Poisson-distributed around m_countriesPerProduct and clamped
        // to between 1 and the size of the country list.
        const int countryCount = std::clamp(poisson(m_random, m_countriesPerProduct), 1, int(m_countries.size()));
        QSet<int> chosen;
        // Weighted draws often repeat popular countries, so attempts are capped at six times the
        // target and fewer distinct countries may result.
        for (int tries = 0; chosen.size() < countryCount && tries < countryCount * 6; ++tries)
            chosen.insert(pickCountry(m_random));
        // Sorting makes the lines follow country-list order (popular first) rather than QSet
        // iteration order.
        QList<int> order(chosen.cbegin(), chosen.cend());
        std::sort(order.begin(), order.end());
        for (int index : order) {
            const QString &country = m_countries[index];
            const QString currency = currencyForCountry(country, version);
            Tier tier;
            // A free product, or a currency and tier with no entry, leaves price and royalty at
            // zero, which yields a free download line.
            const bool paid = product.tier > 0 && tierFor(currency, product.tier, version, &tier);
            // Units are Poisson-distributed with mean volume × weight / 30, with at least 1.
            // Volume 30 in a weight-30 country gives mean 30; a weight-0.3 country gives mean 0.3,
            // which is mostly raised to 1.
            const int units = std::max(1, poisson(m_random, volume * m_countryWeights[index] / 30.0));

            Line sale;
            // The pointer points into m_products, so lines become invalid if setProducts replaces
            // the list.
            sale.product = &product;
            sale.typeCode = product.saleType;
            sale.units = units;
            sale.currency = currency;
            sale.country = country;
            if (paid) {
                sale.royalty = tier.royalty;
                sale.price = tier.price;
            }
            lines << sale;

            // The short-circuit means chance is drawn only for paid lines, so whether a product is
            // paid changes the rest of the random sequence.
            if (paid && chance(m_random) < 0.04) {
                // Promotional codes: the paid product downloaded without proceeds.
                Line promo = sale;
                promo.units = 1 + poisson(m_random, 1.0);
                promo.royalty = promo.price = 0.0;
                lines << promo;
            }
            if (!product.updateType.isEmpty() && chance(m_random) < 0.45) {
                Line update = sale;
                update.typeCode = product.updateType;
                // Updates scale with the day's sales: 1 + Poisson(0.8 × units).
                update.units = 1 + poisson(m_random, units * 0.8);
                update.royalty = update.price = 0.0;
                lines << update;
            }
            if (paid && chance(m_random) < 0.03) {
                // A refund is one unit with a negative count; it keeps the sale's price and
                // royalty.
                Line refund = sale;
                refund.units = -1;
                lines << refund;
            }
        }
    }
    return lines;
}

// Any layout other than 'A' gives layout B. Amounts are written with two decimals, and the begin
// and end dates are both the report day.
QString SampleReportGenerator::formatLine(const Line &l, const QDate &day, char layout, bool eightDigitDates) const
{
    const QString units = QString::number(l.units);
    const QString royalty = QString::number(l.royalty, 'f', 2);
    const QString price = QString::number(l.price, 'f', 2);
    const Product &p = *l.product;
    if (layout == 'A') {
        const QString date = day.toString(eightDigitDates ? QStringLiteral("yyyyMMdd") : QStringLiteral("MM/dd/yyyy"));
        // These 27 fields must match the order of the layout A header in report().
        const QStringList f = {QStringLiteral("APPLE"), QStringLiteral("US"), p.sku, QString(), QString(),
                               m_developer, p.name, QString(), l.typeCode, units, royalty, date, date,
                               l.currency, l.country, l.currency, QString(), QString(), QString(),
                               QString::number(p.appleId), price, QString(), QString(), QString(), QString(),
                               QString(), p.parentSku};
        return f.join(QLatin1Char('\t'));
    }
    const QString date = day.toString(QStringLiteral("MM/dd/yyyy"));
    // These 18 fields must match the layout B header; the version column is "1.<month of day>".
    const QStringList f = {QStringLiteral("APPLE"), QStringLiteral("US"), p.sku, m_developer, p.name,
                           QStringLiteral("1.%1").arg(day.month()), l.typeCode, units, royalty, date, date,
                           l.currency, l.country, l.currency, QString::number(p.appleId), price, QString(),
                           p.parentSku};
    return f.join(QLatin1Char('\t'));
}

QByteArray SampleReportGenerator::report(const QDate &day, const QList<Line> &lines, char layout,
                                         bool eightDigitDates) const
{
    // The header must list the same columns, in the same order, as formatLine.
    QString text = layout == 'A'
        ? QStringLiteral("Provider\tProvider Country\tVendor Identifier\tUPC\tISRC\tArtist / Show\t"
                         "Title / Episode / Season\tLabel/Studio/Network\tProduct Type Identifier\tUnits\t"
                         "Royalty Price\tBegin Date\tEnd Date\tCustomer Currency\tCountry Code\tRoyalty Currency\t"
                         "Preorder\tSeason Pass\tISAN\tApple Identifier\tCustomer Price\tCMA\t"
                         "Asset/Content Flavor\tVendor Offer Code\tGrid\tPromo Code\tParent Identifier\n")
        : QStringLiteral("Provider\tProvider Country\tSKU\tDeveloper\tTitle\tVersion\tProduct Type Identifier\t"
                         "Units\tDeveloper Proceeds\tBegin Date\tEnd Date\tCustomer Currency\tCountry Code\t"
                         "Currency of Proceeds\tApple Identifier\tCustomer Price\tPromo Code\tParent Identifier\n");
    for (const Line &line : lines) {
        text += formatLine(line, day, layout, eightDigitDates);
        text += QLatin1Char('\n');
    }
    // Every line, the last included, ends in a newline, and the text is encoded as UTF-8.
    return text.toUtf8();
}

QString SampleReportGenerator::fileName(const QDate &day) const
{
    return QStringLiteral("S_D_%1_%2.txt").arg(m_vendor, day.toString(QStringLiteral("yyyyMMdd")));
}

bool SampleReportGenerator::writeReports(const QString &folder, const QDate &end, int days, QStringList *paths,
                                         qint64 *lineCount, QString *error)
{
    // The span includes both ends: the first day is days − 1 before end. A days value of zero or
    // less writes nothing and returns true.
    const QDate first = end.addDays(-(days - 1));
    for (int index = 0; index < days; ++index) {
        const QDate day = first.addDays(index);
        const auto lines = linesForDay(day, index);
        // With days = 10, indexes 0–4 use layout B and 5–9 use layout A. Eight-digit dates start
        // at index 10 − 2 = 8, so only 8 and 9 get them.
        const char layout = index < days / 2 ? 'B' : 'A';
        const bool eightDigits = layout == 'A' && index >= days - days / 4;
        // QSaveFile writes a temporary file and replaces the target only in commit(), so a failed
        // write leaves any earlier file intact.
        QSaveFile file(QDir(folder).filePath(fileName(day)));
        // The loop stops at the first day that fails; files already written remain, and paths and
        // lineCount already include them.
        if (!file.open(QIODevice::WriteOnly) || file.write(report(day, lines, layout, eightDigits)) < 0 || !file.commit()) {
            *error = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
            return false;
        }
        if (paths)
            paths->append(file.fileName());
        // lineCount is added to, not reset, so the caller sets its starting value; paths and
        // lineCount may each be null.
        if (lineCount)
            *lineCount += lines.size();
    }
    return true;
}
