// The tier resources the updater reads line by line: their form, and that the template holds
// exactly what running them gives.

#include "testdb.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// MARDEL_RESOURCE_BUILD_DIR must expand to a string literal for this concatenation. A missing file
// gives an empty array, which the tests then assert against.
QByteArray readResource(const char *name)
{
    QFile file(QStringLiteral(MARDEL_RESOURCE_BUILD_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// version and to_date are absent from the resource INSERTs, so they stay NULL when the file is
// loaded into this table; the first test checks exactly that.
const char tiersTable[] =
    "CREATE TABLE tiers (tier TEXT, currency_code TEXT, price REAL, royalty REAL, royalty_in_usd REAL, "
    "royalty_in_eur REAL, royalty_in_gbp REAL, royalty_in_jpy REAL, royalty_in_aud REAL, royalty_in_cad REAL, "
    "from_date TEXT, to_date TEXT, version INTEGER)";

// Runs a resource as the updater does: split at "\n", one statement per non-empty piece.
// Unlike the updater, a piece that fails is reported here.
QStringList runLines(const TestDb &db, const QByteArray &text)
{
    // Reports are numbered from 1. Empty pieces are skipped, so the empty piece after the final
    // "\n" causes no failure, and execSingle rejects a line holding two statements.
    QStringList failures;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (!lines[i].isEmpty() && !db.execSingle(lines[i]))
            failures << QStringLiteral("line %1: %2").arg(i + 1).arg(db.error());
    }
    return failures;
}

// version is the value expected in the template's version column for this file's rows. currencies
// lists those that must each reach 85 distinct tiers.
struct TierFile
{
    const char *name;
    int version;
    QStringList currencies; // tier currencies the version's mappings need
};

// gtest calls this to print a parameter in failure messages instead of dumping the struct's bytes.
void PrintTo(const TierFile &file, std::ostream *out)
{
    *out << file.name;
}

class TierFileTest : public ::testing::TestWithParam<TierFile>
{
};

TEST_P(TierFileTest, LinesAreSingleInsertsWithoutVersion)
{
    const TierFile &f = GetParam();
    const QByteArray text = readResource(f.name);
    // A non-empty, LF-only file ending in "\n" is required. This lets chopped(1) drop that final
    // newline, so "A\nB\n" splits into exactly the two statements A and B.
    ASSERT_FALSE(text.isEmpty()) << f.name;
    ASSERT_FALSE(text.contains('\r'));
    ASSERT_TRUE(text.endsWith('\n'));
    // The jpy column must be a bare integer while the other amounts may carry a point, the tier
    // has one or two digits, and from_date is quoted as dd-mm-yyyy.
    const QRegularExpression form(QStringLiteral(
        R"(^INSERT INTO tiers \(tier, currency_code, price, royalty, royalty_in_usd, royalty_in_eur, )"
        R"(royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad, from_date\) )"
        R"(VALUES \('\d{1,2}', '[A-Z]{3}', [\d.]+, [\d.]+, [\d.]+, [\d.]+, [\d.]+, \d+, [\d.]+, [\d.]+, )"
        R"('\d\d-\d\d-\d{4}'\)$)"));
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    for (const QByteArray &line : lines)
        ASSERT_TRUE(form.match(QString::fromUtf8(line)).hasMatch()) << line.constData();

    // Loaded as the updater loads it: every line inserts one row, none carries a version.
    TestDb db = TestDb::empty();
    ASSERT_TRUE(db.exec(tiersTable));
    EXPECT_EQ(runLines(db, text), QStringList());
    // Equal to the line count only if every line inserted exactly one row.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tiers").toInt(), lines.size());
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tiers WHERE version IS NOT NULL OR to_date IS NOT NULL").toInt(), 0);
    for (const QString &currency : f.currencies) {
        EXPECT_EQ(db.value("SELECT COUNT(DISTINCT tier) FROM tiers WHERE currency_code = ?", {currency}).toInt(), 85)
            << f.name << " " << currency.toStdString();
    }
}

TEST_P(TierFileTest, TemplateHoldsTheFileAsItsVersion)
{
    // The template is built by running the same file; a stale or different copy shows up here.
    const TierFile &f = GetParam();
    TestDb db = TestDb::copyOf(QStringLiteral(MARDEL_RESOURCE_BUILD_DIR "/Database.sqlite"));
    ASSERT_TRUE(db.isOpen()) << db.error().toStdString();
    // The copy gets a temporary table with the same columns, so the file's rows can be compared
    // with the template's inside one connection.
    ASSERT_TRUE(db.exec(QString::fromLatin1(tiersTable).replace("TABLE tiers", "TEMP TABLE loaded")));
    // Load into the temporary table by renaming the target of each line.
    QByteArray text = readResource(f.name);
    // Every occurrence is rewritten, which redirects each line's INSERT to the temporary table.
    text.replace("INSERT INTO tiers ", "INSERT INTO loaded ");
    EXPECT_EQ(runLines(db, text), QStringList());
    const QString columns = QStringLiteral(
        "tier, currency_code, price, royalty, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, "
        "royalty_in_aud, royalty_in_cad, from_date");
    // Only the template rows of this file's version and from_date are selected; the single ? is
    // bound to fromDate in each query below.
    const QString fromTemplate = QStringLiteral("SELECT %1 FROM main.tiers WHERE version = %2 AND from_date = ?")
                                     .arg(columns)
                                     .arg(f.version);
    const QString fromFile = QStringLiteral("SELECT %1 FROM loaded").arg(columns);
    // value() takes the first row; the next check makes sure it is the only distinct date.
    const QString fromDate = db.value("SELECT DISTINCT from_date FROM loaded").toString();
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT from_date) FROM loaded").toInt(), 1);
    // Two EXCEPT queries, one each way, show that the two sets are equal. EXCEPT drops duplicates,
    // though, so the row-count check below is what catches a row present twice on one side.
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2)").arg(fromTemplate, fromFile), {fromDate})
                  .toInt(),
              0);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2)").arg(fromFile, fromTemplate), {fromDate})
                  .toInt(),
              0);
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(fromTemplate), {fromDate}).toInt(),
              db.value("SELECT COUNT(*) FROM loaded").toInt());
}

// The v4 file needs these and ten more, and the cny file is checked as version 3 with only its own
// currency.
const QStringList v3Currencies = {"USD", "MXN", "CAD", "GBP", "EUR", "CHF", "NOK",
                                  "AUD", "NZD", "JPY", "MXP", "DKK", "SEK"};

INSTANTIATE_TEST_SUITE_P(
    Versions, TierFileTest,
    ::testing::Values(TierFile{"Tiers.v3", 3, v3Currencies},
                      TierFile{"Tiers.v4", 4,
                               v3Currencies + QStringList{"CNY", "SGD", "HKD", "RUB", "INR", "IDR", "ILS",
                                                          "ZAR", "SAR", "AED"}},
                      TierFile{"Tiers.cny", 3, {"CNY"}}),
    [](const ::testing::TestParamInfo<TierFile> &info) {
        // Test names allow only letters, digits and underscores, so the dot is dropped: "Tiers.v3"
        // becomes "Tiersv3".
        return QString::fromLatin1(info.param.name).remove(u'.').toStdString();
    });

TEST(TierCnyFile, HoldsTheStepsEightyFiveRowsInTierOrder)
{
    const QByteArray text = readResource("Tiers.cny");
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), 85);
    // The five rows the 1.5.2 step gives, to the character.
    const QString prefix = QStringLiteral(
        "INSERT INTO tiers (tier, currency_code, price, royalty, royalty_in_usd, royalty_in_eur, royalty_in_gbp, "
        "royalty_in_jpy, royalty_in_aud, royalty_in_cad, from_date) VALUES ");
    // Each tier n is compared with line n, which also checks that lines follow tier order at these
    // points.
    const QList<std::pair<int, QString>> given = {
        {1, "('1', 'CNY', 0.69, 0.42, 0.70, 0.48, 0.42, 60, 0.63, 0.70, '15-07-2011')"},
        {2, "('2', 'CNY', 1.49, 0.91, 1.40, 0.97, 0.91, 119, 1.27, 1.40, '15-07-2011')"},
        {43, "('43', 'CNY', 29.99, 18.25, 30.10, 20.69, 18.25, 2590, 28.63, 30.10, '15-07-2011')"},
        {60, "('60', 'CNY', 69.99, 42.60, 70.00, 48.69, 42.60, 5950, 69.99, 70.00, '15-07-2011')"},
        {85, "('85', 'CNY', 699.99, 426.08, 700.00, 486.95, 426.08, 59500, 668.18, 700.00, '15-07-2011')"},
    };
    for (const auto &[tier, values] : given)
        EXPECT_EQ(QString::fromUtf8(lines[tier - 1]), prefix + values) << tier;

    TestDb db = TestDb::empty();
    ASSERT_TRUE(db.exec(tiersTable));
    ASSERT_EQ(runLines(db, text), QStringList());
    QStringList tiers;
    // rowid follows insertion order, which here is line order, so this checks that tiers run from
    // 1 to 85 down the file.
    for (const QVariantList &row : db.rows("SELECT tier FROM tiers ORDER BY rowid"))
        tiers << row[0].toString();
    QStringList expected;
    for (int i = 1; i <= 85; ++i)
        expected << QString::number(i);
    EXPECT_EQ(tiers, expected);
    // All 85 rows must have the same currency and date, with royalty equal to royalty_in_gbp.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM tiers WHERE currency_code = 'CNY' AND from_date = '15-07-2011' "
                       "AND royalty = royalty_in_gbp")
                  .toInt(),
              85);
}

} // namespace
