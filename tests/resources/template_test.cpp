// The built template database: layout, reference rows, and the price tiers as the importer's
// look-up finds them.

#include "testdb.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// Read from the build directory, so these tests check the database the build produced, not a file
// kept in the source tree.
const QString templatePath = QStringLiteral(MARDEL_RESOURCE_BUILD_DIR "/Database.sqlite");

// The importer's tier look-up, as it stands.
const QString lookup = QStringLiteral(
    "SELECT t.royalty_in_usd, t.royalty_in_eur, t.royalty_in_gbp, t.royalty_in_jpy, t.royalty_in_aud, "
    "t.royalty_in_cad FROM tiers t, currencies c WHERE c.tier_currency_code = t.currency_code "
    "AND c.currency_code = ? AND t.royalty = ? AND c.version = ? AND t.version = ? LIMIT 1");

// One TestDb is opened per suite through TestDb::copyOf and shared by every test. Tests that
// insert rows delete them again, so later tests see the template as built.
class TemplateTest : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite.
    static void SetUpTestSuite() { s_db = new TestDb(TestDb::copyOf(templatePath)); }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }
    // If the database did not open, each test fails here with its error, instead of failing on the
    // queries that follow.
    void SetUp() override { ASSERT_TRUE(s_db->isOpen()) << s_db->error().toStdString(); }

    // A const reference is enough: exec and rows are called through it.
    static const TestDb &db() { return *s_db; }

    // Query results as text, one string per row with the columns joined by "|".
    static QStringList texts(const QString &sql, const QVariantList &params = {})
    {
        // A NULL comes back as an invalid QVariant and is written "NULL". The error check after
        // the query makes a bad statement fail with its SQL shown, rather than pass as an empty
        // result.
        QStringList result;
        for (const QVariantList &row : db().rows(sql, params)) {
            QStringList cells;
            for (const QVariant &cell : row)
                cells << (cell.isValid() ? cell.toString() : QStringLiteral("NULL"));
            result << cells.join(u'|');
        }
        EXPECT_TRUE(db().error().isEmpty()) << sql.toStdString() << ": " << db().error().toStdString();
        return result;
    }

private:
    static TestDb *s_db;
};

// The static pointer stays null between suites. TearDownTestSuite deletes it and resets it.
TestDb *TemplateTest::s_db = nullptr;

// --- Layout ---------------------------------------------------------------------------------------

TEST_F(TemplateTest, TablesHaveTheDocumentedColumns)
{
    // Each table with its columns space-separated in declaration order (cid), so an added,
    // removed, renamed or reordered column fails.
    const QList<std::pair<QString, QString>> tables = {
        {"sales", "developer application_name application_id apple_id type_id units currency_code "
                  "country_code price royalty date royalty_in_usd royalty_in_eur royalty_in_gbp "
                  "royalty_in_jpy royalty_in_aud royalty_in_cad"},
        {"applications", "id name type account"},
        {"stores", "id name country_code"},
        {"pops", "id name"},
        {"countries", "code name"},
        {"categories", "id genre_id name type_id"},
        {"ranks", "id store_id category_id pop_id application_id place date"},
        {"ratings", "id store_id application_id stars_5 stars_4 stars_3 stars_2 stars_1 average date rating_count"},
        {"reviews", "id store_id application_id title name text rating version date is_new review_id source reply_id "
                    "reply_text reply_date reply_state"},
        {"currencies", "currency_code tier_currency_code version"},
        {"tiers", "tier currency_code price royalty royalty_in_usd royalty_in_eur royalty_in_gbp "
                  "royalty_in_jpy royalty_in_aud royalty_in_cad from_date to_date version"},
        {"schema", "id version"},
        {"sales_set_aside", "developer application_name application_id apple_id type_id units currency_code "
                            "country_code price royalty date royalty_in_usd royalty_in_eur royalty_in_gbp "
                            "royalty_in_jpy royalty_in_aud royalty_in_cad reason set_aside_on"},
        {"reviews_set_aside", "store_id application_id title name text rating version date is_new reason set_aside_on"},
        {"ratings_set_aside", "store_id application_id stars_5 stars_4 stars_3 stars_2 stars_1 average date reason "
                              "set_aside_on"},
        {"ranks_set_aside", "store_id category_id application_id pop_id date place reason set_aside_on"},
        {"subscription_reports", "vendor kind date"},
        {"subscription_snapshots",
         "vendor date app_name app_id subscription_name subscription_id group_id duration offer_name "
         "customer_price customer_currency proceeds proceeds_currency device country standard free_trial "
         "pay_up_front pay_as_you_go promo_free promo_pay_up_front promo_pay_as_you_go code_free "
         "code_pay_up_front code_pay_as_you_go win_back_free win_back_pay_up_front win_back_pay_as_you_go "
         "opt_ins billing_retry grace_period subscribers proceeds_in_usd proceeds_in_eur proceeds_in_gbp "
         "proceeds_in_jpy proceeds_in_aud proceeds_in_cad"},
        {"subscription_events", "vendor report_date event_date event app_name app_id subscription_name "
                                "subscription_id duration offer_type offer_duration country cancellation_reason quantity"},
        {"sales_by_day", "date rows total updates refunds sales royalty_in_usd royalty_in_eur royalty_in_gbp royalty_in_jpy "
                         "royalty_in_aud royalty_in_cad group_royalty_in_usd group_royalty_in_eur group_royalty_in_gbp "
                         "group_royalty_in_jpy group_royalty_in_aud group_royalty_in_cad group_rows"},
        {"sales_by_day_product", "date apple_id rows total updates refunds sales royalty_in_usd royalty_in_eur "
                                 "royalty_in_gbp royalty_in_jpy royalty_in_aud royalty_in_cad"},
        {"sales_by_day_country", "date country_code currency_code rows total updates refunds sales royalty_in_usd "
                                 "royalty_in_eur royalty_in_gbp royalty_in_jpy royalty_in_aud royalty_in_cad "
                                 "group_royalty_in_usd group_royalty_in_eur group_royalty_in_gbp group_royalty_in_jpy "
                                 "group_royalty_in_aud group_royalty_in_cad group_rows group_proceeds"},
        {"sales_by_month_country", "month country_code currency_code rows total updates refunds sales royalty_in_usd "
                                   "royalty_in_eur royalty_in_gbp royalty_in_jpy royalty_in_aud royalty_in_cad "
                                   "group_royalty_in_usd group_royalty_in_eur group_royalty_in_gbp group_royalty_in_jpy "
                                   "group_royalty_in_aud group_royalty_in_cad group_rows group_proceeds"},
        {"sales_summary_state", "id is_current"},
        {"sales_summary_dirty", "date"},
    };
    QStringList expectedTables;
    for (const auto &[table, columns] : tables) {
        expectedTables << table;
        const QStringList names = texts(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        EXPECT_EQ(names.join(u' '), columns) << table.toStdString();
    }
    // The query returns names sorted, so the list is sorted too. The match must be exact: a table
    // not listed here also fails.
    expectedTables.sort();
    EXPECT_EQ(texts("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), expectedTables);
}

TEST_F(TemplateTest, ColumnsAreDeclaredWithTheTypesTheCodeUses)
{
    // Affinity decides what a comparison sees: apple_id must stay text, royalties real.
    const QStringList cases = {"sales|apple_id|TEXT", "sales|units|INTEGER", "sales|royalty|REAL",
                               "sales|date|TEXT",     "tiers|tier|TEXT",      "tiers|royalty|REAL",
                               "tiers|royalty_in_jpy|REAL", "tiers|version|INTEGER",
                               "currencies|version|INTEGER", "ratings|average|REAL",
                               "reviews|is_new|INTEGER", "categories|type_id|INTEGER",
                               // The store's review ids are texts (API ids are not numbers); the
                               // reply's moment is ISO 8601 text, which orders as text.
                               "reviews|review_id|TEXT", "reviews|source|INTEGER", "reviews|reply_date|TEXT",
                               "ratings|rating_count|INTEGER", "stores|country_code|TEXT"};
    for (const QString &c : cases) {
        const QStringList parts = c.split(u'|');
        EXPECT_EQ(db().value("SELECT type FROM pragma_table_info(?) WHERE name = ?", {parts[0], parts[1]}).toString(),
                  parts[2])
            << c.toStdString();
    }
}

// Each table's id must be INTEGER and the primary key. That makes it the row's own key, filled in
// when an insert leaves it out.
TEST_F(TemplateTest, RowKeysAreIntegerPrimaryKeysAssignedOnInsert)
{
    for (const char *table : {"applications", "stores", "pops", "categories", "ranks", "ratings", "reviews", "schema"}) {
        EXPECT_EQ(texts("SELECT type, pk FROM pragma_table_info(?) WHERE name = 'id'", {QString(table)}),
                  QStringList{"INTEGER|1"})
            << table;
    }
    // Each insert leaves id out.
    ASSERT_TRUE(db().exec("INSERT INTO ranks (store_id, category_id, pop_id, application_id, place, date) "
                          "VALUES (143441, 36, 27, 1, 3, '2012-12-05')"));
    ASSERT_TRUE(db().exec("INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, "
                          "stars_1, average, date) VALUES (143441, 1, 5, 4, 3, 2, 1, 3.67, '2012-12-05')"));
    ASSERT_TRUE(db().exec("INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, "
                          "is_new) VALUES (143441, 1, 't', 'n', 'x', 5, '1.0', '2012-12-05', 1)"));
    // The id read back must be an integer, not NULL. Each table is emptied again for the tests
    // that expect no user data.
    for (const char *table : {"ranks", "ratings", "reviews"}) {
        EXPECT_EQ(db().value(QStringLiteral("SELECT id FROM %1").arg(table)).typeId(), QMetaType::LongLong) << table;
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(table)));
    }
}

TEST_F(TemplateTest, IndexesHaveTheirNamesAndColumns)
{
    // Index name, table, and its columns in index order. Every user-created index must appear
    // here, and nothing else.
    const QStringList expected = {
        "ranks_scapd_index|ranks|store_id,category_id,application_id,pop_id,date",
        "ratings_app_index|ratings|application_id",
        "reviews_app_index|reviews|application_id",
        "reviews_review_id_index|reviews|application_id,review_id",
        "sales_ad_index|sales|apple_id,date",
        "sales_by_day_product_date_index|sales_by_day_product|date",
        "sales_date_index|sales|date",
        "subscription_events_date_index|subscription_events|event_date",
        "subscription_events_vr_index|subscription_events|vendor,report_date",
        "subscription_snapshots_date_index|subscription_snapshots|date",
        "subscription_snapshots_vd_index|subscription_snapshots|vendor,date",
    };
    // Indexes SQLite makes itself for key and unique constraints have NULL sql and are left out.
    // The columns are joined in seqno order.
    EXPECT_EQ(texts("SELECT m.name, m.tbl_name, (SELECT group_concat(name, ',') FROM "
                    "(SELECT name FROM pragma_index_info(m.name) ORDER BY seqno)) "
                    "FROM sqlite_master m WHERE m.type = 'index' AND m.sql IS NOT NULL ORDER BY m.name"),
              expected);
}

TEST_F(TemplateTest, SchemaRecordsEveryStepUpToTheCurrentVersion)
{
    // Every migration step that was recorded, with its id and application version. The ids are
    // checked exactly as stored.
    EXPECT_EQ(texts("SELECT id, version FROM schema ORDER BY id"),
              QStringList({"1|1.3.9", "2|1.4.0", "3|1.4.1", "4|1.4.3", "5|1.4.6", "8|1.5.0", "9|1.5.1",
                           "10|1.5.2", "11|1.5.3", "12|1.5.9", "14|1.6.1", "15|1.6.2", "16|1.6.3", "17|1.6.4", "18|1.6.5", "19|1.6.6", "20|1.6.7"}));
    // The updater's own version query must read the application's version, so it leaves the file alone.
    EXPECT_EQ(texts("SELECT MAX(id), version FROM schema"), QStringList{"20|1.6.7"});
}

// A new database frees its pages incrementally from the start, and has none to free: its first
// start has nothing to convert or compact.
TEST_F(TemplateTest, FreesPagesIncrementallyAndHasNoneFree)
{
    // The built file is opened directly rather than through the suite's shared database.
    const TestDb file = TestDb::onFile(templatePath);
    ASSERT_TRUE(file.isOpen()) << file.error().toStdString();
    // In SQLite, auto_vacuum 2 means incremental: free pages are released only when asked for.
    EXPECT_EQ(file.value(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 2);
    EXPECT_EQ(file.value(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
}

TEST_F(TemplateTest, HoldsNoUserData)
{
    // Every table that holds the user's data starts empty. Reference tables such as stores,
    // countries, currencies and tiers are left out because they ship with rows.
    for (const char *table : {"sales", "applications", "ranks", "ratings", "reviews", "sales_set_aside",
                              "reviews_set_aside", "ratings_set_aside", "ranks_set_aside", "subscription_reports",
                              "subscription_snapshots", "subscription_events", "sales_by_day_product",
                              "sales_by_day_country"})
        EXPECT_EQ(db().value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0) << table;
}

// --- Reference rows ---------------------------------------------------------------------------------

TEST_F(TemplateTest, StorefrontsChartKindsAndCategoriesAreTheStoresOwn)
{
    // 115 storefronts. The ids and names of four of them are checked exactly.
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM stores").toInt(), 115);
    EXPECT_EQ(texts("SELECT id, name FROM stores WHERE id IN (143441, 143444, 143462, 143465) ORDER BY id"),
              QStringList({"143441|United States", "143444|United Kingdom", "143462|Japan", "143465|China"}));
    // The public services name storefronts by country: every one has its code.
    EXPECT_EQ(texts("SELECT id, country_code FROM stores WHERE id IN (143441, 143444, 143462, 143465) ORDER BY id"),
              QStringList({"143441|US", "143444|GB", "143462|JP", "143465|CN"}));
    // 115 distinct two-letter codes, which equals the store count, so no two storefronts share a
    // code.
    EXPECT_EQ(db().value("SELECT COUNT(DISTINCT country_code) FROM stores WHERE length(country_code) = 2").toInt(), 115);
    EXPECT_EQ(texts("SELECT id, name FROM pops ORDER BY id"),
              QStringList({"27|Top Free", "30|Top Paid", "38|Top Grossing"}));
    EXPECT_EQ(texts("SELECT id, genre_id, name, type_id FROM categories WHERE id IN (36, 39, 6014, 12201) ORDER BY id"),
              QStringList({"36|36|All|0", "39|39|All|2", "6014|6014|Games|0", "12201|12201|Action|3"}));
    // Category types are limited to 0 to 3.
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM categories WHERE type_id NOT IN (0, 1, 2, 3)").toInt(), 0);
}

TEST_F(TemplateTest, NewsstandIsThereExactlyOnce)
{
    // The 1.5.0 step inserts it; a base that held it too would give two rows or a failed step.
    EXPECT_EQ(texts("SELECT id, genre_id, name, type_id FROM categories WHERE name = 'Newsstand' OR id = 29721 "
                    "OR genre_id = 6021"),
              QStringList{"29721|6021|Newsstand|0"});
}

TEST_F(TemplateTest, EveryStorefrontCountryHasAName)
{
    // The storefront list in the source tree: 116 lines, a header plus one line per storefront,
    // matching the 115 stores.
    QFile storefronts(QStringLiteral(MARDEL_RESOURCE_SOURCE_DIR "/reference/storefronts.tsv"));
    ASSERT_TRUE(storefronts.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(storefronts.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 116);
    for (const QString &line : lines.mid(1)) {
        // The country code is the second tab-separated field. A line without one gives an empty
        // code, whose lookup fails.
        const QString code = line.split(u'\t').value(1);
        EXPECT_FALSE(db().value("SELECT name FROM countries WHERE code = ?", {code}).toString().isEmpty())
            << code.toStdString();
    }
    // 249 countries, all coded as two upper-case letters.
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM countries").toInt(), 249);
    EXPECT_EQ(db().value("SELECT name FROM countries WHERE code = 'CI'").toString(), QStringLiteral("Côte d'Ivoire"));
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM countries WHERE length(code) <> 2 OR code <> upper(code)").toInt(), 0);
}

// --- Price tiers --------------------------------------------------------------------------------------

struct Expected
{
    // The currency the report states the proceeds in, its royalty figure, and the version the
    // lookup binds for both currencies and tiers.
    const char *currency;
    double royalty;
    int version;
    // usd, eur, gbp, jpy, aud, cad; nullopt where the figure is derived, not known.
    std::optional<double> values[6];
};

// For each currency, royalty and version, the lookup must find a row, and every known figure must
// match exactly. Figures marked n are not compared.
TEST_F(TemplateTest, KnownTierFiguresAreFoundByTheImportersLookup)
{
    const auto n = std::nullopt;
    const Expected cases[] = {
        // Early-2010 reports, version 1.
        {"USD", 0.70, 1, {0.70, 0.48, 0.36, n, n, 0.70}},
        {"USD", 1.40, 1, {1.40, 0.97, 0.72, n, n, 1.40}},
        {"CAD", 0.70, 1, {0.70, 0.48, 0.36, n, n, 0.70}},
        {"GBP", 0.36, 1, {0.70, 0.48, 0.36, n, n, 0.70}},
        {"GBP", 0.72, 1, {1.40, 0.97, 0.72, n, n, 1.40}},
        {"EUR", 0.48, 1, {0.70, 0.48, 0.36, n, n, 0.70}},
        {"EUR", 0.97, 1, {1.40, 0.97, 0.72, n, n, 1.40}},
        // Proceeds stated in another currency than the customer's.
        {"NOK", 0.48, 1, {0.70, 0.48, 0.36, n, n, 0.70}},
        {"SEK", 0.97, 1, {1.40, 0.97, 0.72, n, n, 1.40}},
        {"DKK", 0.48, 1, {0.70, 0.48, 0.36, n, n, 0.70}},
        {"CHF", 0.48, 1, {0.70, 0.48, 0.36, n, n, 0.70}},
        {"CHF", 0.97, 1, {1.40, 0.97, 0.72, n, n, 1.40}},
        {"MXN", 0.70, 1, {0.70, 0.48, 0.36, n, n, 0.70}},
        // The CNY rows of 1.5.2, stamped with version 3.
        {"CNY", 0.42, 3, {0.70, 0.48, 0.42, 60, 0.63, 0.70}},
        {"CNY", 0.91, 3, {1.40, 0.97, 0.91, 119, 1.27, 1.40}},
        {"CNY", 18.25, 3, {30.10, 20.69, 18.25, 2590, 28.63, 30.10}},
        {"CNY", 42.60, 3, {70.00, 48.69, 42.60, 5950, 69.99, 70.00}},
        {"CNY", 426.08, 3, {700.00, 486.95, 426.08, 59500, 668.18, 700.00}},
        // US-dollar proceeds are 70 % of the price taken as the next whole dollar in every version.
        {"USD", 0.70, 2, {0.70, n, n, n, n, n}},
        {"USD", 30.10, 3, {30.10, n, n, n, n, n}},
        {"USD", 38.50, 4, {38.50, n, n, n, n, n}}, // tier 51, 54.99
        {"USD", 700.00, 4, {700.00, n, n, n, n, n}},
        {"MXN", 0.70, 1, {0.70, n, n, n, n, n}},
    };
    for (const Expected &c : cases) {
        const QString what = QStringLiteral("%1 %2 v%3").arg(c.currency).arg(c.royalty).arg(c.version);
        // The version is bound twice, once for the currency mapping and once for the tier. LIMIT 1
        // allows at most one row, so a size other than 1 means nothing matched.
        const QList<QVariantList> found = db().rows(lookup, {QString(c.currency), c.royalty, c.version, c.version});
        ASSERT_EQ(found.size(), 1) << what.toStdString();
        for (int i = 0; i < 6; ++i) {
            if (c.values[i]) {
                // Exact comparison works because stored figures read back as their two-decimal
                // form (see AmountsHaveTheDigitsAReportPrints).
                EXPECT_EQ(found[0][i].toDouble(), *c.values[i]) << what.toStdString() << " column " << i;
            }
        }
    }
}

TEST_F(TemplateTest, LookupFindsNothingOutsideItsVersionOrForAnUnknownRoyalty)
{
    // Each miss binds currency, royalty, and the version for both tables.
    const QVariantList misses[] = {
        {"USD", 0.71, 1, 1},  // no tier pays that
        {"USD", 0.70, 5, 5},  // no such version
        {"CNY", 0.42, 1, 1},  // no CNY before version 2
        {"XXX", 0.70, 4, 4},  // unknown currency
    };
    for (const QVariantList &miss : misses)
        EXPECT_TRUE(db().rows(lookup, miss).isEmpty()) << miss[0].toString().toStdString();
}

TEST_F(TemplateTest, MappedCurrenciesFindTheTiersOfTheirTierCurrency)
{
    // Every tier row of the tier currency must be reachable from the report currency, with the
    // same answer the tier currency itself gives.
    const QStringList cases = {"NOK|EUR|1", "SEK|EUR|1", "DKK|EUR|1", "NZD|AUD|1", "MXN|USD|1",
                               "NOK|EUR|2", "SEK|EUR|2", "DKK|EUR|2", "NZD|AUD|2", "CHF|EUR|1", "CHF|EUR|2"};
    // Each case is report currency, tier currency and version. All 85 tier rows of the tier
    // currency are looked up by their royalty through the report currency. row.mid(1) drops the
    // royalty, leaving the six figures the lookup returns.
    for (const QString &c : cases) {
        const QStringList p = c.split(u'|');
        const int version = p[2].toInt();
        const QList<QVariantList> tierRows = db().rows(
            "SELECT royalty, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, "
            "royalty_in_cad FROM tiers WHERE currency_code = ? AND version = ?",
            {p[1], version});
        ASSERT_EQ(tierRows.size(), 85) << c.toStdString();
        for (const QVariantList &row : tierRows) {
            const QList<QVariantList> found = db().rows(lookup, {p[0], row[0].toDouble(), version, version});
            ASSERT_EQ(found.size(), 1) << c.toStdString() << " royalty " << row[0].toDouble();
            EXPECT_EQ(found[0], row.mid(1)) << c.toStdString() << " royalty " << row[0].toDouble();
        }
    }
}

TEST_F(TemplateTest, EveryCurrencyMappingHasAllEightyFiveTiers)
{
    // A mapping without tier rows turns every sale of that currency into zero revenue.
    EXPECT_EQ(texts("SELECT c.version, c.currency_code, c.tier_currency_code, "
                    "(SELECT COUNT(DISTINCT t.tier) FROM tiers t WHERE t.currency_code = c.tier_currency_code "
                    "AND t.version = c.version) AS n FROM currencies c WHERE n <> 85"),
              QStringList());
    // Tiers are stored as text. Each must be a whole number from 1 to 85 written plainly: the cast
    // round trip refuses forms such as "01" or " 5".
    EXPECT_EQ(texts("SELECT DISTINCT tier FROM tiers WHERE CAST(tier AS INTEGER) NOT BETWEEN 1 AND 85 "
                    "OR CAST(CAST(tier AS INTEGER) AS TEXT) <> tier"),
              QStringList());
}

TEST_F(TemplateTest, CurrencyMappingsAreAsTheMigrationsLeaveThem)
{
    // Mappings per version: 12, 13, 14 and 23.
    EXPECT_EQ(texts("SELECT version, COUNT(*) FROM currencies GROUP BY version"),
              QStringList({"1|12", "2|13", "3|14", "4|23"}));
    // No duplicate rows; the revenue-by-currency join reads version 2 and would count a report
    // currency mapped twice twice. Only MXN has two tier currencies, and only from version 3.
    EXPECT_EQ(texts("SELECT currency_code, tier_currency_code, version FROM currencies "
                    "GROUP BY 1, 2, 3 HAVING COUNT(*) > 1"),
              QStringList());
    EXPECT_EQ(texts("SELECT version, currency_code FROM currencies GROUP BY 1, 2 HAVING COUNT(*) > 1 ORDER BY 1"),
              QStringList({"3|MXN", "4|MXN"}));
    // Before version 3: CHF maps to itself; MXN maps to USD in version 1 and to MXP in version 2;
    // NZD maps to AUD; CNY has a mapping only from version 2.
    EXPECT_EQ(texts("SELECT version, currency_code, tier_currency_code FROM currencies "
                    "WHERE currency_code IN ('CHF', 'MXN', 'CNY', 'NZD') AND version <= 2 ORDER BY 1, 2"),
              QStringList({"1|CHF|CHF", "1|MXN|USD", "1|NZD|AUD", "2|CHF|CHF", "2|CNY|CNY", "2|MXN|MXP",
                           "2|NZD|AUD"}));
}

TEST_F(TemplateTest, ARoyaltyNeverMatchesTwoDifferentTiers)
{
    // The look-up takes the first match: two rows with one royalty but different answers would
    // make the conversion depend on row order.
    EXPECT_EQ(texts("SELECT c.version, c.currency_code, t.royalty FROM tiers t JOIN currencies c "
                    "ON c.tier_currency_code = t.currency_code AND c.version = t.version "
                    "GROUP BY 1, 2, 3 HAVING COUNT(DISTINCT t.tier || '|' || t.royalty_in_usd || '|' || "
                    "t.royalty_in_eur || '|' || t.royalty_in_gbp || '|' || t.royalty_in_jpy || '|' || "
                    "t.royalty_in_aud || '|' || t.royalty_in_cad) > 1"),
              QStringList());
}

// Columns 3 to 10 are price, royalty and the six converted figures. A figure must be stored as a
// real and be positive. It must also read back unchanged from its printed form: two decimals, or
// none for yen amounts. Example: 59500 yen is printed "59500".
TEST_F(TemplateTest, AmountsHaveTheDigitsAReportPrints)
{
    // Exact real comparison only finds figures that a two-decimal report field reads back as.
    const QList<QVariantList> rows = db().rows(
        "SELECT version, currency_code, tier, price, royalty, royalty_in_usd, royalty_in_eur, royalty_in_gbp, "
        "royalty_in_jpy, royalty_in_aud, royalty_in_cad FROM tiers");
    ASSERT_FALSE(rows.isEmpty());
    for (const QVariantList &row : rows) {
        const bool yen = row[1].toString() == QLatin1String("JPY");
        for (int i = 3; i < row.size(); ++i) {
            ASSERT_EQ(row[i].typeId(), QMetaType::Double) << row[1].toString().toStdString();
            const double v = row[i].toDouble();
            // Whole numbers for a JPY row's price and royalty (columns 3 and 4) and for
            // royalty_in_jpy (column 8) in every row.
            const int decimals = (yen && i <= 4) || i == 8 ? 0 : 2;
            const QString printed = QString::number(v, 'f', decimals);
            EXPECT_GT(v, 0);
            EXPECT_EQ(printed.toDouble(), v) << "v" << row[0].toInt() << " " << row[1].toString().toStdString()
                                             << " tier " << row[2].toString().toStdString() << " column " << i;
        }
    }
}

TEST_F(TemplateTest, TierRowsAgreeAcrossCurrenciesAndWithTheDollarRule)
{
    // Each row's US-dollar figure is the proceeds of the USD row of its tier and version.
    EXPECT_EQ(texts("SELECT t.version, t.currency_code, t.tier FROM tiers t JOIN tiers u ON u.currency_code = 'USD' "
                    "AND u.version = t.version AND u.tier = t.tier WHERE t.royalty_in_usd <> u.royalty"),
              QStringList());
    // A display currency's row states its own royalty in its own column.
    EXPECT_EQ(texts("SELECT version, currency_code, tier FROM tiers WHERE "
                    "(currency_code = 'USD' AND royalty <> royalty_in_usd) OR "
                    "(currency_code = 'EUR' AND royalty <> royalty_in_eur) OR "
                    "(currency_code = 'GBP' AND royalty <> royalty_in_gbp) OR "
                    "(currency_code = 'JPY' AND royalty <> royalty_in_jpy) OR "
                    "(currency_code = 'AUD' AND royalty <> royalty_in_aud) OR "
                    "(currency_code = 'CAD' AND royalty <> royalty_in_cad)"),
              QStringList());
    // The store's price list in US dollars and 70 % of the price rounded up to the dollar.
    for (int version = 1; version <= 4; ++version) {
        // The USD price list of each version, ordered by tier as a number rather than as text.
        const QList<QVariantList> rows = db().rows(
            "SELECT CAST(tier AS INTEGER), price, royalty FROM tiers WHERE currency_code = 'USD' AND version = ? "
            "ORDER BY 1",
            {version});
        ASSERT_EQ(rows.size(), 85) << version;
        // Prices of tiers 76 to 85, which follow no step.
        const double top[] = {299.99, 349.99, 399.99, 449.99, 499.99, 599.99, 699.99, 799.99, 899.99, 999.99};
        for (const QVariantList &row : rows) {
            const int tier = row[0].toInt();
            // Tiers 1 to 50 cost a whole dollar less a cent (tier 3 is 2.99). Tiers 51 to 60 start
            // at 54.99 and rise by 5 (tier 60 is 99.99). Tiers 61 to 75 start at 109.99 and rise
            // by 10 (tier 75 is 249.99). Then the table above.
            const double price = tier <= 50 ? tier - 0.01
                : tier <= 60               ? 54.99 + 5 * (tier - 51)
                : tier <= 75               ? 109.99 + 10 * (tier - 61)
                                           : top[tier - 76];
            EXPECT_DOUBLE_EQ(row[1].toDouble(), price) << "v" << version << " tier " << tier;
            // Royalty is 70 % of the price plus a cent. For tier 51: 54.99 becomes 55, which gives
            // 38.50. std::round absorbs the floating error of the addition.
            EXPECT_DOUBLE_EQ(row[2].toDouble(), 0.70 * std::round(price + 0.01)) << "v" << version << " tier " << tier;
        }
    }
}

TEST_F(TemplateTest, VersionsAndValidityAreStampedAsTheStepsLeaveThem)
{
    // Every tier row has a version, so a lookup bound to a version can reach it.
    EXPECT_EQ(db().value("SELECT COUNT(*) FROM tiers WHERE version IS NULL").toInt(), 0);
    // One to_date per version, compared exactly as the stored text. Version 4 has none.
    EXPECT_EQ(texts("SELECT DISTINCT version, to_date FROM tiers ORDER BY 1"),
              QStringList({"1|2011-07-20", "2|01-03-2012", "3|31-10-2012", "4|NULL"}));
    // The sterling-stated CNY rows of 1.5.2 kept their from_date and became version 3.
    EXPECT_EQ(texts("SELECT version, COUNT(*), SUM(royalty = royalty_in_gbp) FROM tiers "
                    "WHERE currency_code = 'CNY' AND from_date = '15-07-2011' GROUP BY 1"),
              QStringList{"3|85|85"});
}

} // namespace
