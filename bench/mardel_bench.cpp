// mardel-bench: the report import and the daily series against their bare SQLite limits, on a
// data set of three years (over a million sales rows, 50 products, over 100 countries) built
// once per run in a temporary data folder.
//
//   mardel-bench [--benchmark_format=json] [--benchmark_filter=...]

#include "samplereportgenerator.h"

#include "data/mddata.h"
#include "platform/paths.h"
#include "reports/mdreportdownloader.h"
#include "reports/mdreportformat.h"
#include "reports/mdtiertable.h"
#include "storage/database.h"
#include "storage/mddate.h"
#include "storage/sqlstatement.h"
#include "views/mddashboardreport.h"
#include "views/mdperiodgrouping.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kProducts = 50;
constexpr int kDays = 3 * 365;
constexpr double kCountriesPerProduct = 16.0;
constexpr int kImportDays = 60;
const QDate kFirstDay(2013, 1, 1);

void note(const QString &text)
{
    // Standard error: standard output belongs to the benchmark report (JSON included).
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

const char *const kInsertSql =
    "INSERT INTO sales (developer, application_name, application_id, apple_id, type_id, units, "
    "currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, "
    "royalty_in_jpy, royalty_in_aud, royalty_in_cad) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// One sales row ready to bind, as the import would write it.
struct Row
{
    QByteArray developer, name, sku, appleId, type, currency, country, date;
    int units;
    double price, royalty;
    MDTierTable::Conversion conversion;
};

struct Connection
{
    sqlite3 *db = nullptr;
    ~Connection()
    {
        if (db)
            sqlite3_close_v2(db);
    }
};

void bindText(sqlite3_stmt *s, int index, const QByteArray &text)
{
    sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_STATIC);
}

// Inserts the rows with one prepared statement, inside whatever transaction is open.
void insertWith(SqlStatement &insert, const std::vector<Row> &rows)
{
    sqlite3_stmt *h = insert.handle();
    for (const Row &r : rows) {
        sqlite3_reset(h);
        bindText(h, 1, r.developer);
        bindText(h, 2, r.name);
        bindText(h, 3, r.sku);
        bindText(h, 4, r.appleId);
        bindText(h, 5, r.type);
        sqlite3_bind_int(h, 6, r.units);
        bindText(h, 7, r.currency);
        bindText(h, 8, r.country);
        sqlite3_bind_double(h, 9, r.price);
        sqlite3_bind_double(h, 10, r.royalty);
        bindText(h, 11, r.date);
        for (int c = 0; c < 6; ++c)
            sqlite3_bind_double(h, 12 + c, r.conversion[size_t(c)]);
        sqlite3_step(h);
    }
}

void insertRows(sqlite3 *db, const std::vector<Row> &rows)
{
    sqlExec(db, "BEGIN IMMEDIATE");
    SqlStatement insert(db, kInsertSql);
    insertWith(insert, rows);
    sqlExec(db, "COMMIT");
}

std::vector<Row> rowsOf(const QList<SampleReportGenerator::Line> &lines, const QDate &day, MDTierTable &tiers,
                        const QByteArray &developer)
{
    std::vector<Row> rows;
    rows.reserve(size_t(lines.size()));
    const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    for (const auto &l : lines) {
        Row r;
        r.developer = developer;
        r.name = l.product->name.toUtf8();
        r.sku = l.product->sku.toUtf8();
        r.appleId = QByteArray::number(l.product->appleId);
        r.type = l.typeCode.toUtf8();
        r.currency = l.currency.toUtf8();
        r.country = l.country.toUtf8();
        r.date = date;
        r.units = l.units;
        // The royalty as the file writes it (two decimals) and the import reads it back.
        r.royalty = MDReportFormat::leadingDouble(QByteArray::number(l.royalty, 'f', 2).toStdString());
        r.price = MDReportFormat::leadingDouble(QByteArray::number(l.price, 'f', 2).toStdString());
        r.conversion = tiers.conversion(std::string_view(r.currency.constData(), size_t(r.currency.size())), r.royalty);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Everything the benchmarks share, built once.
struct DataSet
{
    QTemporaryDir home;
    QDateTime from, to;
    QList<qint64> products;
    qint64 rows = 0;
    int countries = 0;

    // The import benchmarks write into a database of their own, a fresh copy of the template.
    Connection scratch;
    QStringList files;              // report files of kImportDays days
    std::vector<Row> fileRows;      // the same lines as rows
    qint64 fileLines = 0;
};

DataSet *s_data = nullptr;

bool buildDataSet(DataSet &data)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = Database::sharedDatabase();
    if (!db) {
        note(QStringLiteral("mardel-bench: the database cannot be created in %1").arg(Paths::dataFolder()));
        return false;
    }
    SampleReportGenerator generator(42);
    QString error;
    if (!generator.loadTiers(Paths::resource(QStringLiteral("Database.sqlite")), &error)) {
        note(QStringLiteral("mardel-bench: %1").arg(error));
        return false;
    }
    generator.setProducts(SampleReportGenerator::benchCatalogue(kProducts));
    generator.setCountriesPerProduct(kCountriesPerProduct);
    const QByteArray developer = QByteArrayLiteral("Quayside Labs");

    // Three years of rows, inserted day by day in one transaction.
    {
        MDTierTable tiers(db, 4);
        sqlExec(db, "BEGIN IMMEDIATE");
        for (int index = 0; index < kDays; ++index) {
            const QDate day = kFirstDay.addDays(index);
            const auto rows = rowsOf(generator.linesForDay(day, index), day, tiers, developer);
            data.rows += qint64(rows.size());
            SqlStatement insert(db, kInsertSql);
            insertWith(insert, rows);
        }
        SqlStatement product(db, "INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (?, ?, ?, '')");
        for (const auto &p : generator.products()) {
            product.reset();
            product.bind(1, p.appleId);
            product.bind(2, p.name);
            product.bind(3, MDReportFormat::productType(p.saleType.toStdString()));
            product.exec();
            data.products << p.appleId;
        }
        // No ANALYZE: the application never runs it, so the plans measured are the ones it gets.
        sqlExec(db, "COMMIT");
    }
    {
        SqlStatement s(db, "SELECT COUNT(DISTINCT country_code) FROM sales");
        data.countries = s.next() ? s.columnInt(0) : 0;
    }
    data.from = MDDate::localMidnight(kFirstDay.year(), kFirstDay.month(), kFirstDay.day());
    const QDate last = kFirstDay.addDays(kDays - 1);
    data.to = MDDate::localMidnight(last.year(), last.month(), last.day());
    note(QStringLiteral("data set: %1 sales rows, %2 products, %3 days, %4 countries, built in %5 s")
             .arg(data.rows).arg(kProducts).arg(kDays).arg(data.countries).arg(timer.elapsed() / 1000.0, 0, 'f', 1));

    // Report files for the import, and the same lines as rows for the bare insert.
    const QString scratchPath = QDir(data.home.path()).filePath(QStringLiteral("scratch.sqlite"));
    if (!QFile::copy(Paths::resource(QStringLiteral("Database.sqlite")), scratchPath))
        return false;
    QFile::setPermissions(scratchPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (sqlite3_open_v2(QFile::encodeName(scratchPath).constData(), &data.scratch.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
        return false;
    Database::ensureIndexes(data.scratch.db);
    const QString folder = QDir(data.home.path()).filePath(QStringLiteral("reports"));
    QDir().mkpath(folder);
    SampleReportGenerator files(7);
    files.loadTiers(Paths::resource(QStringLiteral("Database.sqlite")), &error);
    files.setProducts(SampleReportGenerator::benchCatalogue(kProducts));
    files.setCountriesPerProduct(kCountriesPerProduct);
    MDTierTable tiers(data.scratch.db, 4);
    for (int index = 0; index < kImportDays; ++index) {
        const QDate day = kFirstDay.addDays(index);
        const auto lines = files.linesForDay(day, index);
        const QString path = QDir(folder).filePath(files.fileName(day));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(files.report(day, lines, 'B', false));
        if (!file.commit())
            return false;
        data.files << path;
        auto rows = rowsOf(lines, day, tiers, developer);
        data.fileLines += qint64(rows.size());
        std::move(rows.begin(), rows.end(), std::back_inserter(data.fileRows));
    }
    note(QStringLiteral("import set: %1 report files, %2 lines").arg(data.files.size()).arg(data.fileLines));
    MDData::sharedData()->reloadData();
    return true;
}

void clearScratch(sqlite3 *db)
{
    sqlExec(db, "DELETE FROM sales; DELETE FROM applications;");
}

// ---------------------------------------------------------------------------------------------

// The files as mardel-cli import and the import job bring them in: one batch, each file all
// or nothing in a savepoint.
void BM_ImportReports(benchmark::State &state)
{
    DataSet &data = *s_data;
    MDReportDownloader downloader(data.scratch.db);
    qint64 imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearScratch(data.scratch.db);
        state.ResumeTiming();
        for (const auto &result : downloader.importFiles(data.files, QStringLiteral("")))
            imported += result.linesImported;
    }
    if (imported != data.fileLines * qint64(state.iterations()))
        state.SkipWithError("the import did not import every line");
    state.counters["lines_per_second"] = benchmark::Counter(double(data.fileLines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["files"] = double(data.files.size());
}

// For comparison: the same files each in a transaction of its own, as a download imports its
// one report (every commit rewrites the index pages it touched and waits for the disk).
void BM_ImportReportsFileByFile(benchmark::State &state)
{
    DataSet &data = *s_data;
    MDReportDownloader downloader(data.scratch.db);
    for (auto _ : state) {
        state.PauseTiming();
        clearScratch(data.scratch.db);
        state.ResumeTiming();
        for (const QString &path : data.files)
            downloader.importFile(path, QStringLiteral(""));
    }
    state.counters["lines_per_second"] = benchmark::Counter(double(data.fileLines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BareBulkInsert(benchmark::State &state)
{
    DataSet &data = *s_data;
    for (auto _ : state) {
        state.PauseTiming();
        clearScratch(data.scratch.db);
        state.ResumeTiming();
        insertRows(data.scratch.db, data.fileRows);
    }
    state.counters["lines_per_second"] = benchmark::Counter(double(data.fileRows.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DailySeriesGrouped(benchmark::State &state)
{
    DataSet &data = *s_data;
    MDData *md = MDData::sharedData();
    qint64 days = 0;
    for (auto _ : state) {
        QHash<QString, QHash<qint64, MDSale>> perProduct;
        const QList<MDSale> series = md->dailySeriesWithProducts(data.from, data.to, &perProduct);
        benchmark::DoNotOptimize(perProduct.size());
        days = series.size();
    }
    state.counters["days"] = double(days);
}

void BM_BareGroupedSelect(benchmark::State &state)
{
    DataSet &data = *s_data;
    const QString sql = QStringLiteral("SELECT date, %1 FROM sales WHERE date BETWEEN ? AND ? GROUP BY date")
                            .arg(MDData::figureColumns());
    SqlStatement statement(Database::sharedDatabase(), sql);
    const QString from = MDDate::dbDateRepresentation(data.from);
    const QString to = MDDate::dbDateRepresentation(data.to);
    qint64 days = 0;
    for (auto _ : state) {
        statement.reset();
        statement.bind(1, from);
        statement.bind(2, to);
        days = 0;
        while (statement.next()) {
            benchmark::DoNotOptimize(statement.columnInt64(1));
            ++days;
        }
    }
    state.counters["days"] = double(days);
}

// The dashboard's whole refresh over the three years by day: rows, labels, per-product children
// and the graphs' series, as the view computes them.
void BM_DashboardRefresh(benchmark::State &state)
{
    DataSet &data = *s_data;
    qint64 rows = 0;
    for (auto _ : state) {
        MDDashboardReport report;
        report.compute(data.from, data.to, MDPeriodGrouping::Day, -1, true);
        rows = report.rows().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_DailySeriesPerDay(benchmark::State &state)
{
    DataSet &data = *s_data;
    MDData *md = MDData::sharedData();
    for (auto _ : state) {
        for (QDateTime day = data.from; day <= data.to; day = MDDate::dateByAddingDays(day, 1)) {
            benchmark::DoNotOptimize(md->saleForDate(day).total());
            for (qint64 product : data.products)
                benchmark::DoNotOptimize(md->saleForDate(day, product).total());
        }
    }
    state.counters["queries"] = double(kDays) * double(data.products.size() + 1);
}

} // namespace

int main(int argc, char **argv)
{
    // A private home for the data set, set before Qt looks at the environment.
    auto data = std::make_unique<DataSet>();
    if (!data->home.isValid()) {
        note(QStringLiteral("mardel-bench: no temporary folder"));
        return 1;
    }
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, QDir(data->home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Mardel"));
    QCoreApplication::setApplicationName(QStringLiteral("Mardel"));
    QCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    s_data = data.get();
    if (!buildDataSet(*data))
        return 1;

    benchmark::RegisterBenchmark("BM_ImportReports", BM_ImportReports)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ImportReportsFileByFile", BM_ImportReportsFileByFile)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_BareBulkInsert", BM_BareBulkInsert)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DailySeriesGrouped", BM_DailySeriesGrouped)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_BareGroupedSelect", BM_BareGroupedSelect)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DashboardRefresh", BM_DashboardRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DailySeriesPerDay", BM_DailySeriesPerDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    s_data = nullptr;
    Database::close();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Sync: merging another machine's copy. Each case builds its own copy once, in the bench's home.

#include "sync/mdsynccopy.h"
#include "sync/mdsyncdata.h"

#include <QFileInfo>

namespace {

constexpr int kMergeRows = 1000000;
constexpr int kMergeReviews = 10000;
constexpr int kMergeRanks = 50000;

QString benchFile(const QString &name)
{
    return QDir(qEnvironmentVariable("XDG_CACHE_HOME")).filePath(name);
}

// A fresh database from the template at path.
sqlite3 *templateDatabase(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    QFile::copy(Paths::resource(QStringLiteral("Database.sqlite")), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    Database::ensureIndexes(db);
    return db;
}

// 1,000,000 sales rows over three years: 58 products a day in 16 countries.
const QString &salesCopy()
{
    static const QString path = [] {
        const QString file = benchFile(QStringLiteral("merge-sales-copy.sqlite"));
        sqlite3 *db = templateDatabase(file);
        sqlExec(db, "BEGIN");
        SqlStatement insert(db, kInsertSql);
        const char *const countries[] = {"US", "DE", "GB", "FR", "JP", "AU", "CA", "IT", "ES", "NL", "SE", "CH", "BR", "MX", "CN", "RU"};
        for (int i = 0; i < kMergeRows; ++i) {
            const int idx = i % 914;
            const QByteArray day = kFirstDay.addDays(i / 914).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
            const QByteArray product = QByteArray::number(400000000 + idx / 16);
            sqlite3_stmt *h = insert.handle();
            sqlite3_reset(h);
            sqlite3_bind_text(h, 1, "Developer", -1, SQLITE_STATIC);
            sqlite3_bind_text(h, 2, "Product", -1, SQLITE_STATIC);
            sqlite3_bind_text(h, 3, "SKU", -1, SQLITE_STATIC);
            sqlite3_bind_text(h, 4, product.constData(), int(product.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(h, 5, "1", -1, SQLITE_STATIC);
            sqlite3_bind_int(h, 6, 1 + i % 7);
            sqlite3_bind_text(h, 7, "USD", -1, SQLITE_STATIC);
            sqlite3_bind_text(h, 8, countries[idx % 16], -1, SQLITE_STATIC);
            sqlite3_bind_double(h, 9, 0.99);
            sqlite3_bind_double(h, 10, 0.7);
            sqlite3_bind_text(h, 11, day.constData(), int(day.size()), SQLITE_TRANSIENT);
            for (int c = 0; c < 6; ++c)
                sqlite3_bind_double(h, 12 + c, 0.7 + c);
            sqlite3_step(h);
        }
        sqlExec(db, "COMMIT");
        sqlite3_close_v2(db);
        // What every sync does to a copy before the merge: checks, and the index it reads by.
        QElapsedTimer timer;
        timer.start();
        const MDSyncCopy::Result prepared = MDSyncCopy::prepare(file);
        note(QStringLiteral("merge copy: %1 sales rows, prepared (%2) in %3 ms")
                 .arg(kMergeRows).arg(prepared.status == MDSyncCopy::Ready ? QStringLiteral("ready") : prepared.message)
                 .arg(timer.elapsed()));
        return file;
    }();
    return path;
}

// The merge of a whole copy into an empty database, as a new machine's first sync does.
void BM_MergeSales(benchmark::State &state)
{
    const QString copyPath = salesCopy();
    qint64 merged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3 *local = templateDatabase(benchFile(QStringLiteral("merge-local.sqlite")));
        sqlite3 *copy = MDSyncCopy::openReadOnly(copyPath);
        state.ResumeTiming();
        MDSyncData merger(local, copy);
        merger.startSync();
        state.PauseTiming();
        merged += merger.counts().salesRows;
        sqlite3_close_v2(copy);
        sqlite3_close_v2(local);
        state.ResumeTiming();
    }
    if (merged != qint64(kMergeRows) * qint64(state.iterations()))
        state.SkipWithError("the merge did not copy every row");
    state.counters["rows_per_second"] = benchmark::Counter(double(kMergeRows), benchmark::Counter::kIsIterationInvariantRate);
}

// For comparison: the bare copy of the same rows from the attached copy, in one statement.
void BM_BareAttachCopy(benchmark::State &state)
{
    const QString copyPath = salesCopy();
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3 *local = templateDatabase(benchFile(QStringLiteral("merge-local.sqlite")));
        state.ResumeTiming();
        SqlStatement attach(local, "ATTACH DATABASE ? AS other");
        attach.bind(1, copyPath);
        attach.exec();
        sqlExec(local, "BEGIN IMMEDIATE");
        sqlExec(local, "INSERT INTO main.sales SELECT developer, application_name, application_id, apple_id, type_id, units, currency_code, country_code, price, royalty, date, royalty_in_usd, royalty_in_eur, royalty_in_gbp, royalty_in_jpy, royalty_in_aud, royalty_in_cad FROM other.sales");
        sqlExec(local, "COMMIT");
        sqlExec(local, "DETACH DATABASE other");
        state.PauseTiming();
        sqlite3_close_v2(local);
        state.ResumeTiming();
    }
    state.counters["rows_per_second"] = benchmark::Counter(double(kMergeRows), benchmark::Counter::kIsIterationInvariantRate);
}

void fillReviewsAndRanks(sqlite3 *db, int reviews, int ranks)
{
    sqlExec(db, "BEGIN");
    SqlStatement review(db, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new) VALUES (?, ?, ?, ?, 'Review text of some length, as the store sends it.', 4, '1.2', '2013-05-01', 1)");
    for (int i = 0; i < reviews; ++i) {
        review.reset();
        review.bind(1, 143441 + i % 40);
        review.bind(2, 400000000 + i % 20);
        review.bind(3, QStringLiteral("Title %1").arg(i));
        review.bind(4, QStringLiteral("nick%1").arg(i % 997));
        review.exec();
    }
    SqlStatement rank(db, "INSERT INTO ranks (store_id, category_id, pop_id, application_id, place, date) VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < ranks; ++i) {
        rank.reset();
        rank.bind(1, 143441 + i % 40);
        rank.bind(2, 6014);
        rank.bind(3, 27 + (i / 40) % 2 * 3);
        rank.bind(4, 400000000 + (i / 80) % 20);
        rank.bind(5, 1 + i % 200);
        rank.bind(6, kFirstDay.addDays(i / 1600).toString(QStringLiteral("yyyy-MM-dd")));
        rank.exec();
    }
    sqlExec(db, "COMMIT");
}

// 10,000 reviews and 50,000 ranks into a database that already has nine tenths of them.
void BM_MergeReviewsAndRanks(benchmark::State &state)
{
    static const QString copyPath = [] {
        const QString file = benchFile(QStringLiteral("merge-store-copy.sqlite"));
        sqlite3 *db = templateDatabase(file);
        fillReviewsAndRanks(db, kMergeReviews, kMergeRanks);
        sqlite3_close_v2(db);
        return file;
    }();
    static const QString basePath = [] {
        const QString file = benchFile(QStringLiteral("merge-store-base.sqlite"));
        sqlite3 *db = templateDatabase(file);
        fillReviewsAndRanks(db, kMergeReviews * 9 / 10, kMergeRanks * 9 / 10);
        sqlite3_close_v2(db);
        return file;
    }();
    qint64 added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString localPath = benchFile(QStringLiteral("merge-store-local.sqlite"));
        QFile::remove(localPath);
        QFile::copy(basePath, localPath);
        sqlite3 *local = nullptr;
        sqlite3_open_v2(QFile::encodeName(localPath).constData(), &local, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        sqlite3 *copy = MDSyncCopy::openReadOnly(copyPath);
        state.ResumeTiming();
        MDSyncData merger(local, copy);
        merger.startSync();
        state.PauseTiming();
        added += merger.counts().reviews + merger.counts().ranks;
        sqlite3_close_v2(copy);
        sqlite3_close_v2(local);
        state.ResumeTiming();
    }
    if (added != qint64(kMergeReviews + kMergeRanks) / 10 * qint64(state.iterations()))
        state.SkipWithError("the merge did not add the missing reviews and ranks");
}

} // namespace

BENCHMARK(BM_MergeSales)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareAttachCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeReviewsAndRanks)->Unit(benchmark::kMillisecond)->UseRealTime();
