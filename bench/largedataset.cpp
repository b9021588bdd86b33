/*
 * Builds the large benchmark database and hands it out once built. generate() copies the template
 * database, drops the sales indexes, writes the generator's lines day by day in transactions of
 * sixty days, records each product in applications, then recreates the indexes from their saved
 * SQL. ensure() runs generate() into a ".part" file and renames it, so only a complete file ever
 * sits at path(). The row count sets the file name and, through productCount() and linesPerDay(),
 * the catalogue size and the countries per product that bring the rows near the target.
 */
#include "largedataset.h"

#include "samplereportgenerator.h"

#include "platform/paths.h"
#include "reports/mdreportformat.h"
#include "reports/mdtiertable.h"
#include "storage/mddate.h"
#include "storage/sqlstatement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <cmath>
#include <memory>

namespace {

// Deleter for the connection's unique_ptr, so every early return in generate() closes the file.
struct Closer
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};

// Seventeen placeholders; generate() binds them by position, the six converted royalties at 12 to
// 17.
const char *const kInsertSql =
    "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
    "currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, "
    "royalty_in_jpy, royalty_in_aud, royalty_in_cad) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Days between two commits: big transactions, bounded journal-free work.
constexpr int kDaysPerTransaction = 60;

// SQLITE_STATIC keeps no copy, so text must outlive the step; in generate() each array lives until
// sqlite3_step in the same loop pass, or longer.
void bindText(sqlite3_stmt *s, int index, const QByteArray &text)
{
    sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_STATIC);
}

// An amount as the report file writes it (two decimals) and the import reads it back.
double asReported(double amount)
{
    // Rounds through text as the import would see it, e.g. 3.14159 is written "3.14" and read back
    // as 3.14.
    return MDReportFormat::leadingDouble(QByteArray::number(amount, 'f', 2).toStdString());
}

// A fixed seed gives the same lines each run; a failure to load the tiers shows only in *error,
// which generate() checks after both generators are made.
SampleReportGenerator makeGenerator(quint32 seed, int products, double countriesPerProduct, QString *error)
{
    SampleReportGenerator generator(seed);
    generator.loadTiers(Paths::resource(QStringLiteral("Database.sqlite")), error);
    generator.setProducts(SampleReportGenerator::benchCatalogue(products));
    generator.setCountriesPerProduct(countriesPerProduct);
    return generator;
}

// Lines a day has on average with the given countries per product, from days spread over the
// span: lines grow with the countries and not with the units, so one trial gives the scale.
double linesPerDay(int products, double countriesPerProduct, QString *error)
{
    // A separate seed and generator, so the trial leaves the real generator's sequence untouched.
    SampleReportGenerator trial = makeGenerator(99, products, countriesPerProduct, error);
    constexpr int samples = 24;
    qint64 lines = 0;
    for (int i = 0; i < samples; ++i) {
        // Twenty-four days spread evenly over the span, stepping by dayCount / 24 days (integer
        // division).
        const int index = i * (LargeDataSet::dayCount / samples);
        lines += trial.linesForDay(LargeDataSet::firstDay().addDays(index), index).size();
    }
    return double(lines) / samples;
}

} // namespace

QDateTime LargeDataSet::from()
{
    const QDate day = firstDay();
    return MDDate::localMidnight(day.year(), day.month(), day.day());
}

QDateTime LargeDataSet::to()
{
    const QDate day = lastDay();
    return MDDate::localMidnight(day.year(), day.month(), day.day());
}

int LargeDataSet::productCount(qint64 rows)
{
    // The lines a product has a day in the default set.
    constexpr double linesPerProductDay = double(defaultRows) / (dayCount * 1200.0);
    // Scales 1200 products at the default rows by the row count: a tenth of the default rows gives
    // 120. The result is clamped to 8..1200, so 10000 rows, which would round to 1, still get 8.
    return int(qBound(8.0, std::round(double(rows) / (dayCount * linesPerProductDay)), 1200.0));
}

QString LargeDataSet::userCacheFolder()
{
    // A cache folder outside the private home, so the set survives from one run to the next.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("mardel-bench"));
}

LargeDataSet::LargeDataSet(qint64 rows, const QString &folder)
    : m_rows(rows)
    , m_folder(folder)
{
}

QString LargeDataSet::path() const
{
    // Named by the row count, so sets of different sizes sit side by side.
    return QDir(m_folder).filePath(QStringLiteral("sales-%1.sqlite").arg(m_rows));
}

QList<qint64> LargeDataSet::products() const
{
    QList<qint64> ids;
    // The same catalogue call that makeGenerator() makes for generate(), with the same count.
    for (const SampleReportGenerator::Product &product : SampleReportGenerator::benchCatalogue(productCount(m_rows)))
        ids << product.appleId;
    return ids;
}

bool LargeDataSet::ensure(const std::function<void(const QString &)> &log, QString *error) const
{
    // An existing file is taken as finished: only a successful rename puts one at this path.
    if (QFileInfo::exists(path()))
        return true;
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("cannot create %1").arg(m_folder);
        return false;
    }
    const QString part = path() + QStringLiteral(".part");
    // Clears a part file an interrupted run left behind.
    QFile::remove(part);
    const bool made = generate(part, log, error);
    if (made && QFile::rename(part, path()))
        return true;
    QFile::remove(part);
    // When generate() failed it has already set *error.
    if (made)
        *error = QStringLiteral("cannot move %1 into place").arg(part);
    return false;
}

bool LargeDataSet::generate(const QString &target, const std::function<void(const QString &)> &log,
                            QString *error) const
{
    QElapsedTimer clock;
    clock.start();
    if (!QFile::copy(Paths::resource(QStringLiteral("Database.sqlite")), target)) {
        *error = QStringLiteral("cannot copy the template database to %1").arg(target);
        return false;
    }
    // The copy may keep the resource's read-only mode; the owner must be able to write to it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("cannot open %1").arg(target);
        return false;
    }
    // A half-made file is thrown away, so it needs no journal; a big cache makes the indexes
    // quickly once the rows are in.
    sqlExec(db.get(), "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -262144");

    const int products = productCount(m_rows);
    const double perDay = double(m_rows) / dayCount;
    // Lines grow in proportion to the countries, so the trial at six scales linearly: a target of
    // 9000 lines a day against a trial of 3000 gives 18 countries.
    const double countries = 6.0 * perDay / linesPerDay(products, 6.0, error);
    SampleReportGenerator generator = makeGenerator(42, products, countries, error);
    if (!error->isEmpty())
        return false;

    // The sales indexes are made after the rows: one sort each instead of ten million inserts.
    QList<QPair<QString, QString>> indexes;
    {
        // Indexes with NULL sql are SQLite's automatic ones for constraints; they cannot be
        // dropped, so they are left out.
        SqlStatement list(db.get(), "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'sales' "
                                    "AND sql IS NOT NULL");
        while (list.next())
            indexes.append({list.columnText(0), list.columnText(1)});
    }
    for (const auto &index : std::as_const(indexes))
        sqlExec(db.get(), QStringLiteral("DROP INDEX \"%1\"").arg(index.first));

    struct ProductText
    {
        QByteArray name, sku, appleId;
    };
    // Lines point into the generator's products, which stay put from here on; each product's text
    // is encoded once instead of once per row.
    QHash<const SampleReportGenerator::Product *, ProductText> texts;
    for (const SampleReportGenerator::Product &product : generator.products())
        texts.insert(&product, {product.name.toUtf8(), product.sku.toUtf8(), QByteArray::number(product.appleId)});
    const QByteArray developer = QByteArrayLiteral("Quayside Labs");

    MDTierTable tiers(db.get(), 4);
    qint64 written = 0;
    sqlExec(db.get(), "BEGIN");
    {
        SqlStatement insert(db.get(), kInsertSql);
        sqlite3_stmt *h = insert.handle();
        for (int index = 0; index < dayCount; ++index) {
            const QDate day = firstDay().addDays(index);
            const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            for (const SampleReportGenerator::Line &line : generator.linesForDay(day, index)) {
                const ProductText &product = texts[line.product];
                const QByteArray type = line.typeCode.toUtf8();
                const QByteArray currency = line.currency.toUtf8();
                const QByteArray country = line.country.toUtf8();
                // The royalty is rounded first, so the converted amounts derive from the value the
                // row stores.
                const double royalty = asReported(line.royalty);
                const MDTierTable::Conversion conversion =
                    tiers.conversion(std::string_view(currency.constData(), size_t(currency.size())), royalty);
                // Resetting before binding reuses the one prepared statement for every row.
                sqlite3_reset(h);
                bindText(h, 1, developer);
                bindText(h, 2, product.name);
                bindText(h, 3, product.sku);
                bindText(h, 4, product.appleId);
                bindText(h, 5, type);
                sqlite3_bind_int(h, 6, line.units);
                bindText(h, 7, currency);
                bindText(h, 8, country);
                sqlite3_bind_double(h, 9, asReported(line.price));
                sqlite3_bind_double(h, 10, royalty);
                bindText(h, 11, date);
                for (int c = 0; c < 6; ++c)
                    sqlite3_bind_double(h, 12 + c, conversion[size_t(c)]);
                if (sqlite3_step(h) != SQLITE_DONE) {
                    *error = QStringLiteral("cannot write a sales row: %1").arg(QString::fromUtf8(sqlite3_errmsg(db.get())));
                    return false;
                }
                ++written;
            }
            // Commits after days 60, 120 and so on; the days after the last full group go in with
            // the final COMMIT below.
            if ((index + 1) % kDaysPerTransaction == 0) {
                sqlExec(db.get(), "COMMIT; BEGIN");
                log(QStringLiteral("  %1 of %2 days, %3 rows, %4 s")
                        .arg(index + 1).arg(dayCount).arg(written).arg(clock.elapsed() / 1000));
            }
        }
    }
    // Runs inside the transaction still open, so the products commit with the last rows.
    SqlStatement product(db.get(), "INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (?, ?, ?, '')");
    for (const SampleReportGenerator::Product &p : generator.products()) {
        product.reset();
        product.bind(1, p.appleId);
        product.bind(2, p.name);
        product.bind(3, MDReportFormat::productType(p.saleType.toStdString()));
        product.exec();
    }
    // Releases the statement before the last commit, as the braces do for the insert statement
    // above.
    product = SqlStatement();
    if (!sqlExec(db.get(), "COMMIT")) {
        *error = QStringLiteral("cannot commit the rows: %1").arg(QString::fromUtf8(sqlite3_errmsg(db.get())));
        return false;
    }
    log(QStringLiteral("  rows written in %1 s; making the indexes").arg(clock.elapsed() / 1000));
    // Each index is recreated from its saved CREATE statement, one sort per index over the
    // finished rows.
    for (const auto &index : std::as_const(indexes)) {
        if (!sqlExec(db.get(), index.second)) {
            *error = QStringLiteral("cannot make %1: %2").arg(index.first, QString::fromUtf8(sqlite3_errmsg(db.get())));
            return false;
        }
    }
    // No ANALYZE: the application never runs it, so the plans measured are the ones it gets.
    log(QStringLiteral("  %1 sales rows, %2 products, %3 days, made in %4 s")
            .arg(written).arg(products).arg(dayCount).arg(clock.elapsed() / 1000));
    return true;
}
