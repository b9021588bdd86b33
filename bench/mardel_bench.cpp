// mardel-bench: the report import and the daily series against their bare SQLite limits, on a
// data set of three years (over a million sales rows, 50 products, over 100 countries) built
// once per run in a temporary data folder.
//
//   mardel-bench [--benchmark_format=json] [--benchmark_filter=...]
//   MARDEL_BENCH_PRODUCTS=500 mardel-bench ...   the same over ten times the products and rows

#include "benchsupport.h"
#include "samplereportgenerator.h"

#include "appdelegate.h"
#include "mdapplicationbuilder.h"
#include "mdmainwindow.h"

#include "data/mddatalayer.h"
#include "storage/mdcurrency.h"
#include "platform/mdlocaltime.h"
#include "platform/paths.h"
#include "reports/mdreportdownloader.h"
#include "reports/mdreportformat.h"
#include "reports/mdtiertable.h"
#include "storage/database.h"
#include "storage/mddate.h"
#include "storage/mdsummarytables.h"
#include "storage/sqlstatement.h"
#include "viewmodels/mddashboardreport.h"
#include "viewmodels/mdgeographyreport.h"
#include "viewmodels/mdproductreport.h"
#include "viewmodels/mdperiodgrouping.h"
#include "store/mdrankparser.h"
#include "store/mdreviewparser.h"

#include <QApplication>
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

// The query objects the benchmarks read through, made once for the process.
MDDataLayer &queryObjects()
{
    static MDDataLayer layer;
    return layer;
}


using BenchSupport::note;
using BenchSupport::spinUntil;

// The data set's size: 50 products give over a million rows; MARDEL_BENCH_PRODUCTS scales it
// (500 give about ten million).
int productCount()
{
    static const int count = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("MARDEL_BENCH_PRODUCTS", &ok);
        return ok && value > 0 ? value : 50;
    }();
    return count;
}
constexpr int kDays = 3 * 365;
constexpr double kCountriesPerProduct = 16.0;
constexpr int kImportDays = 365; // a year of reports
const QDate kFirstDay(2013, 1, 1);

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
    generator.setProducts(SampleReportGenerator::benchCatalogue(productCount()));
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
        // Written without the application's write transaction, the days are left marked: summed
        // here as the start's catch-up job sums them.
        QElapsedTimer summing;
        summing.start();
        if (!MDSummaryTables::catchUp(db, &error)) {
            note(QStringLiteral("mardel-bench: the summaries could not be built: %1").arg(error));
            return false;
        }
        note(QStringLiteral("summaries of the data set summed in %1 s").arg(summing.elapsed() / 1000.0, 0, 'f', 1));
    }
    {
        SqlStatement s(db, "SELECT COUNT(DISTINCT country_code) FROM sales");
        data.countries = s.next() ? s.columnInt(0) : 0;
    }
    data.from = MDDate::localMidnight(kFirstDay.year(), kFirstDay.month(), kFirstDay.day());
    const QDate last = kFirstDay.addDays(kDays - 1);
    data.to = MDDate::localMidnight(last.year(), last.month(), last.day());
    note(QStringLiteral("data set: %1 sales rows, %2 products, %3 days, %4 countries, built in %5 s")
             .arg(data.rows).arg(productCount()).arg(kDays).arg(data.countries).arg(timer.elapsed() / 1000.0, 0, 'f', 1));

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
    files.setProducts(SampleReportGenerator::benchCatalogue(productCount()));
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
    queryObjects().references().reload();
    return true;
}

void clearScratch(sqlite3 *db)
{
    sqlExec(db, "DELETE FROM sales; DELETE FROM applications;");
}

// The writing benchmarks take an argument: 1 writes as the application does, keeping the
// summary tables; 0 writes into the layout the rows had before them (no triggers, no index by
// day, the two indexes by country the views' questions read before the tables answered them), to
// show what the tables cost or save.
void keepSummaries(sqlite3 *db, bool keep)
{
    if (keep) {
        // The same scratch file serves both arguments.
        sqlExec(db, "DROP INDEX IF EXISTS sales_tcd_index; DROP INDEX IF EXISTS sales_cd_index;");
        MDSummaryTables::create(db);
    } else {
        sqlExec(db, "DROP TRIGGER IF EXISTS sales_summary_insert; DROP TRIGGER IF EXISTS sales_summary_delete; "
                    "DROP TRIGGER IF EXISTS sales_summary_update; DROP INDEX IF EXISTS sales_date_index; "
                    "CREATE INDEX IF NOT EXISTS sales_tcd_index ON sales (type_id, country_code, date); "
                    "CREATE INDEX IF NOT EXISTS sales_cd_index ON sales (country_code, date);");
    }
}

// ---------------------------------------------------------------------------------------------

// The files as mardel-cli import and the import job bring them in: one batch, each file all
// or nothing in a savepoint.
void BM_ImportReports(benchmark::State &state)
{
    DataSet &data = *s_data;
    MDReportDownloader downloader(data.scratch.db);
    keepSummaries(data.scratch.db, state.range(0) != 0);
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
    const MDSalesFigures &figures = queryObjects().figures();
    qint64 days = 0;
    for (auto _ : state) {
        // What the dashboard reads: the day series and each day's products.
        const QList<MDSale> series = figures.dailySeries(data.from, data.to);
        const QHash<QString, QHash<qint64, MDSale>> perProduct = figures.productSalesByDay(data.from, data.to);
        benchmark::DoNotOptimize(perProduct.size());
        days = series.size();
    }
    state.counters["days"] = double(days);
}

void BM_BareGroupedSelect(benchmark::State &state)
{
    DataSet &data = *s_data;
    const QString sql = QStringLiteral("SELECT date, %1 FROM sales WHERE date BETWEEN ? AND ? GROUP BY date")
                            .arg(MDSalesFigures::figureColumns());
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
        report.compute(queryObjects().queries(), data.from, data.to, MDPeriodGrouping::Day, -1, true);
        rows = report.rows().size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_DailySeriesPerDay(benchmark::State &state)
{
    DataSet &data = *s_data;
    MDDataLayer &md = queryObjects();
    for (auto _ : state) {
        for (QDateTime day = data.from; day <= data.to; day = MDDate::dateByAddingDays(day, 1)) {
            benchmark::DoNotOptimize(md.figures().saleForDate(day).total());
            for (qint64 product : data.products)
                benchmark::DoNotOptimize(md.figures().saleForDate(day, product).total());
        }
    }
    state.counters["queries"] = double(kDays) * double(data.products.size() + 1);
}

// A product view's whole refresh over the three years by day: its period rows and graphs, its
// countries for the map and its information sheet.
void BM_ProductViewRefresh(benchmark::State &state)
{
    DataSet &data = *s_data;
    MDApplication product;
    product.setIdentifier(data.products.first());
    qint64 rows = 0;
    for (auto _ : state) {
        MDProductReport report;
        report.compute(queryObjects().queries(), product.identifier(), data.from, data.to, MDPeriodGrouping::Day, 0);
        const MDProductReport::Sheet sheet = MDProductReport::information(queryObjects().queries(), product, MDCurrency::display().symbol());
        benchmark::DoNotOptimize(sheet.total);
        rows = report.graphs().rows().size();
    }
    state.counters["rows"] = double(rows);
}

// The same questions as bare statements: the product's days and countries grouped, its first and
// last day and its all-time figures.
void BM_BareProductSelects(benchmark::State &state)
{
    DataSet &data = *s_data;
    sqlite3 *db = Database::sharedDatabase();
    SqlStatement byDay(db, QStringLiteral("SELECT date, %1 FROM sales WHERE apple_id = ? AND date BETWEEN ? AND ? GROUP BY date")
                               .arg(MDSalesFigures::figureColumns()));
    SqlStatement byCountry(db, QStringLiteral("SELECT country_code, %1 FROM sales WHERE apple_id = ? AND date BETWEEN ? AND ? "
                                              "GROUP BY country_code").arg(MDSalesFigures::figureColumns()));
    SqlStatement bounds(db, "SELECT MIN(date), MAX(date) FROM sales WHERE apple_id = ?");
    SqlStatement total(db, QStringLiteral("SELECT %1 FROM sales WHERE apple_id = ?").arg(MDSalesFigures::figureColumns()));
    const QString product = QString::number(data.products.first());
    const QString from = MDDate::dbDateRepresentation(data.from);
    const QString to = MDDate::dbDateRepresentation(data.to);
    for (auto _ : state) {
        for (SqlStatement *grouped : {&byDay, &byCountry}) {
            grouped->reset();
            grouped->bind(1, product);
            grouped->bind(2, from);
            grouped->bind(3, to);
            while (grouped->next())
                benchmark::DoNotOptimize(grouped->columnInt64(1));
        }
        for (SqlStatement *single : {&bounds, &total}) {
            single->reset();
            single->bind(1, product);
            while (single->next())
                benchmark::DoNotOptimize(single->columnInt64(1));
        }
    }
}

// Geography's refresh over the three years: every country's figures, names and the table's order.
void BM_GeographyRefresh(benchmark::State &state)
{
    DataSet &data = *s_data;
    qint64 rows = 0;
    for (auto _ : state) {
        MDGeographyReport report;
        report.compute(queryObjects().queries(), data.from, data.to);
        QList<MDCountrySale> table = report.rows();
        MDGeographyReport::sortByDefault(table);
        rows = table.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["countries"] = double(rows);
}

void BM_BareCountrySelect(benchmark::State &state)
{
    DataSet &data = *s_data;
    SqlStatement statement(Database::sharedDatabase(),
                           QStringLiteral("SELECT country_code, %1 FROM sales WHERE date BETWEEN ? AND ? GROUP BY country_code")
                               .arg(MDSalesFigures::figureColumns()));
    const QString from = MDDate::dbDateRepresentation(data.from);
    const QString to = MDDate::dbDateRepresentation(data.to);
    for (auto _ : state) {
        statement.reset();
        statement.bind(1, from);
        statement.bind(2, to);
        while (statement.next())
            benchmark::DoNotOptimize(statement.columnInt64(1));
    }
}

// --- The application's start and quit on the data set -----------------------------------------

// Runs the event loop until the condition holds (at most a minute).
// Resident memory of the process now, in megabytes (0 where /proc is missing).
double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// From nothing open to the window on screen, as main() starts: the database opened and
// checked, the data layer loaded, the window built and shown with its sidebar, and the first
// paint done. "figures_ms" is the time until the dashboard's figures are in.
void BM_StartToWindow(benchmark::State &state)
{
    double windowMs = 0;
    double figuresMs = 0;
    double stallMs = 0;
    double rssMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database::close();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto delegate = std::make_unique<AppDelegate>();
        MDApplicationBuilder::build(*delegate);
        delegate->start();
        MDMainWindow *window = delegate->mainWindow();
        // Shown and painted: what the window system puts on screen once the window is mapped.
        // (The event loop would fill the window right after this paint.)
        if (!window->isVisible()) {
            state.SkipWithError("the window did not show");
            break;
        }
        window->repaint();
        windowMs += double(timer.nsecsElapsed()) / 1e6;
        if (!spinUntil([&delegate] { return delegate->isStartUpComplete(); }, &stallMs)) {
            state.SkipWithError("the figures did not come");
            break;
        }
        figuresMs += double(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        rssMb = qMax(rssMb, residentMegabytes());
        delegate.reset();
        state.ResumeTiming();
    }
    state.counters["window_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
    state.counters["figures_ms"] = benchmark::Counter(figuresMs, benchmark::Counter::kAvgIterations);
    // The longest the event loop was held while the figures came: the sidebar's and the views'
    // filling on the main thread.
    state.counters["stall_ms"] = stallMs;
    // With the window filled; the data set's own build has come and gone before.
    state.counters["rss_mb"] = rssMb;
}

// Quitting: the cancelled jobs and the close; it never compacts. Argument 0: nothing due (the
// indexes were rebuilt before); 1: an import was noted since, which once made the quit compact.
void BM_Quit(benchmark::State &state)
{
    const bool noted = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database::close();
        auto delegate = std::make_unique<AppDelegate>();
        MDApplicationBuilder::build(*delegate);
        if (noted)
            Database::noteBulkChange();
        else
            Database::reindex();
        state.ResumeTiming();
        delegate->shutDown();
        state.PauseTiming();
        delegate.reset();
        state.ResumeTiming();
    }
    state.counters["noted"] = noted ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Store data

// Fifty applications of the user, ids 600000 and up.
QList<qint64> chartApplications()
{
    QList<qint64> ids;
    for (int i = 0; i < 50; ++i)
        ids << 600000 + i;
    return ids;
}

// A chart page of 200 items laid out like the store's, every fourth one an application of the user.
QString chartPage()
{
    QString page = QStringLiteral("<html>\n<head><title>Top Free</title></head>\n<body>\n<div class=\"chart\">\n");
    for (int i = 0; i < 200; ++i) {
        const qint64 id = i % 4 == 0 ? 600000 + (i / 4) % 50 : 900000 + i;
        page += QStringLiteral(
                    "<div rating-software=\"100,itunes-games\" parental-rating=\"1\" class=\"lockup small\"\n"
                    "     adam-id=\"%1\" aria-label=\"Item %2\">\n"
                    "  <a href=\"https://example.invalid/app/id%1\" class=\"artwork-link\">\n"
                    "    <div class=\"artwork\"><img width=\"75\" height=\"75\" src=\"https://example.invalid/%1.75x75.png\"></div>\n"
                    "  </a>\n"
                    "  <ul class=\"list\">\n"
                    "    <li><span class=\"index\">\n        %2.\n    </span></li>\n"
                    "    <li class=\"name\"><a href=\"https://example.invalid/app/id%1\">Application number %1</a></li>\n"
                    "    <li class=\"genre\"><a href=\"https://example.invalid/genre/6014\">Games</a></li>\n"
                    "    <li class=\"price\"><span class=\"price\">Free</span></li>\n"
                    "  </ul>\n"
                    "</div>\n")
                    .arg(id)
                    .arg(i + 1);
    }
    return page + QStringLiteral("</div>\n</body>\n</html>\n");
}

void BM_RankPageScan(benchmark::State &state)
{
    const QString page = chartPage();
    const QList<qint64> applications = chartApplications();
    qsizetype finds = 0;
    for (auto _ : state) {
        finds = MDRankParser::scanPage(page, applications).size();
        benchmark::DoNotOptimize(finds);
    }
    state.counters["finds"] = double(finds);
    state.counters["bytes"] = double(page.size());
}

// 2 MB in one item that names an application: position tags with digits and no closing tag,
// which makes a backtracking matcher retry from every tag to the end of the piece.
void BM_RankHostilePage(benchmark::State &state)
{
    QString page = QStringLiteral("<div rating-software=x adam-id=\"600000\">");
    while (page.size() < 2 * 1024 * 1024)
        page += QStringLiteral("<span class=\"index\">1 2 3 4 ");
    const QList<qint64> applications = chartApplications();
    for (auto _ : state)
        benchmark::DoNotOptimize(MDRankParser::scanPage(page, applications).size());
    state.counters["bytes"] = double(page.size());
}

// One application's answers from 115 storefronts, 44 reviews and a rating each (5,060
// reviews), stored in one transaction over 50,000 reviews of other applications.
void BM_ReviewImport115Stores(benchmark::State &state)
{
    sqlite3 *db = Database::sharedDatabase();
    MDReviewParser parser(db, queryObjects().references(), queryObjects().store());
    Database::ensureStoreIndexes(db);
    constexpr qint64 kApplication = 700000;
    {
        sqlExec(db, "BEGIN IMMEDIATE");
        SqlStatement insert(db, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new) "
                                "VALUES (?, ?, ?, ?, 'Text of the review', 4, '', '2013-01-01', 0)");
        for (int i = 0; i < 50000; ++i) {
            insert.reset();
            insert.bind(1, qint64(143441 + i % 115));
            insert.bind(2, qint64(710000 + i % 20));
            insert.bind(3, QStringLiteral("Title %1").arg(i));
            insert.bind(4, QStringLiteral("Reviewer %1").arg(i));
            insert.exec();
        }
        sqlExec(db, "COMMIT");
    }
    auto application = std::make_shared<MDApplication>();
    application->setIdentifier(kApplication);
    QList<MDReviewParser::StoreAnswer> answers;
    int reviews = 0;
    for (int s = 0; s < 115; ++s) {
        MDReviewParser::StoreAnswer answer;
        answer.storeId = 143441 + s;
        auto store = std::make_shared<MDStore>();
        store->setIdentifier(answer.storeId);
        for (int r = 0; r < 44; ++r) {
            MDReview review;
            review.setTitle(QStringLiteral("A fine title %1").arg(r));
            review.setName(QStringLiteral("Reviewer %1-%2").arg(s).arg(r));
            review.setText(QStringLiteral("Works well on my phone, would like a dark mode. ").repeated(3));
            review.setRating(1 + r % 5);
            review.setDate(MDDate::localMidnight(2013, 1, 1 + r % 28));
            review.setStore(store);
            review.setApplication(application);
            review.setIsNew(r % 7 == 0);
            answer.reviews << review;
            ++reviews;
        }
        MDRating rating;
        rating.setStars5(100 + s);
        rating.setStore(store);
        rating.setApplication(application);
        rating.setDate(MDDate::localMidnight(2013, 1, 2));
        answer.rating = rating;
        answers << answer;
    }
    for (auto _ : state) {
        if (!parser.importAnswers(kApplication, answers))
            state.SkipWithError("the import failed");
    }
    state.counters["reviews"] = double(reviews);
    sqlExec(db, "DELETE FROM reviews; DELETE FROM ratings;");
}

// Reading one storefront's answer of 44 reviews, each looked up among 50,000 stored ones.
void BM_ReviewAnswerRead(benchmark::State &state)
{
    sqlite3 *db = Database::sharedDatabase();
    MDReviewParser parser(db, queryObjects().references(), queryObjects().store());
    Database::ensureStoreIndexes(db);
    sqlExec(db, "BEGIN IMMEDIATE");
    {
        SqlStatement insert(db, "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new) "
                                "VALUES (?, 700000, ?, ?, 'Text', 4, '', '2013-01-01', 0)");
        for (int i = 0; i < 50000; ++i) {
            insert.reset();
            insert.bind(1, qint64(143441 + i % 115));
            insert.bind(2, QStringLiteral("A fine title %1").arg(i % 44));
            insert.bind(3, QStringLiteral("Reviewer %1").arg(i));
            insert.exec();
        }
    }
    sqlExec(db, "COMMIT");
    QString json = QStringLiteral("{\"totalNumberOfReviews\": 44, \"ratingCountList\": [1, 2, 3, 4, 5], \"ratingAverage\": 3.7, \"userReviewList\": [");
    for (int r = 0; r < 44; ++r)
        json += QStringLiteral("%1{\"title\": \"A fine title %2\", \"body\": \"Works well\\non my phone.\", \"name\": \"Reviewer %3\", "
                               "\"rating\": 4, \"date\": \"05.12.2012\"}")
                    .arg(r ? QStringLiteral(", ") : QString())
                    .arg(r)
                    .arg(r * 115);
    json += QStringLiteral("]}");
    const QByteArray body = json.toUtf8();
    auto application = std::make_shared<MDApplication>();
    application->setIdentifier(700000);
    auto store = std::make_shared<MDStore>();
    store->setIdentifier(143441);
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.readAnswer(body, application, store));
    sqlExec(db, "DELETE FROM reviews;");
}

} // namespace

int main(int argc, char **argv)
{
    // As the application does.
    MDLocalTime::pinZone();
    // A private home for the data set, set before Qt looks at the environment.
    auto data = std::make_unique<DataSet>();
    if (!data->home.isValid()) {
        note(QStringLiteral("mardel-bench: no temporary folder"));
        return 1;
    }
    BenchSupport::usePrivateHome(data->home.path());
    // The start-up cases build the real window; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    s_data = data.get();
    if (!buildDataSet(*data))
        return 1;

    benchmark::RegisterBenchmark("BM_ImportReports", BM_ImportReports)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ImportReportsFileByFile", BM_ImportReportsFileByFile)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_BareBulkInsert", BM_BareBulkInsert)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DailySeriesGrouped", BM_DailySeriesGrouped)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_BareGroupedSelect", BM_BareGroupedSelect)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DashboardRefresh", BM_DashboardRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_DailySeriesPerDay", BM_DailySeriesPerDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("BM_ProductViewRefresh", BM_ProductViewRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_BareProductSelects", BM_BareProductSelects)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_GeographyRefresh", BM_GeographyRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_BareCountrySelect", BM_BareCountrySelect)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_StartToWindow", BM_StartToWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("BM_Quit", BM_Quit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    benchmark::RegisterBenchmark("BM_RankPageScan", BM_RankPageScan)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_RankHostilePage", BM_RankHostilePage)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ReviewImport115Stores", BM_ReviewImport115Stores)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ReviewAnswerRead", BM_ReviewAnswerRead)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    s_data = nullptr;
    Database::close();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The Money and Compare views, each beside the bare grouped statements that answer the same
// questions. Registered here, after main, so the list above stays as it is.

#include "viewmodels/mdcomparereport.h"
#include "viewmodels/mdmoneyreport.h"

namespace {

// Money over the three years by month: the graph, the regions and the earning currencies.
void BM_MoneyRefresh(benchmark::State &state)
{
    DataSet &data = *s_data;
    qint64 points = 0;
    for (auto _ : state) {
        MDMoneyReport report;
        report.compute(queryObjects().queries(), data.from, data.to, MDPeriodGrouping::Month);
        points = report.points().size();
        benchmark::DoNotOptimize(report.regionAmount(MDMoneyReport::AllRegions));
    }
    state.counters["points"] = double(points);
}

// The same three questions as bare grouped statements: revenue by day, by country and by
// report currency and day.
void BM_BareMoneySelects(benchmark::State &state)
{
    DataSet &data = *s_data;
    sqlite3 *db = Database::sharedDatabase();
    const char *types = "('1', 'IA1', 'IA9', 'IAY', '1T', '1F', 'F1')";
    SqlStatement byDay(db, QStringLiteral("SELECT date, %1 FROM sales WHERE date BETWEEN ? AND ? GROUP BY date")
                               .arg(MDSalesFigures::figureColumns()));
    SqlStatement byCountry(db, QStringLiteral("SELECT country_code, TOTAL(units * %1) FROM sales WHERE date BETWEEN ? AND ? "
                                              "AND type_id IN %2 GROUP BY country_code")
                                   .arg(MDCurrency::display().column(), QLatin1String(types)));
    SqlStatement byCurrency(db, QStringLiteral("SELECT date, currency_code, TOTAL(units * royalty) FROM sales WHERE date "
                                               "BETWEEN ? AND ? AND type_id IN %1 GROUP BY date, currency_code")
                                    .arg(QLatin1String(types)));
    const QString from = MDDate::dbDateRepresentation(data.from);
    const QString to = MDDate::dbDateRepresentation(data.to);
    for (auto _ : state) {
        for (SqlStatement *s : {&byDay, &byCountry, &byCurrency}) {
            s->reset();
            s->bind(1, from);
            s->bind(2, to);
            while (s->next())
                benchmark::DoNotOptimize(s->columnDouble(1));
        }
    }
}

// Compare over the three years by day with ten series: five products, two figures each.
QSet<QString> tenSeries(const DataSet &data)
{
    QSet<QString> selection;
    for (int i = 0; i < 5 && i < data.products.size(); ++i) {
        selection.insert(MDCompareSeries::keyFor(data.products.at(i), 1));
        selection.insert(MDCompareSeries::keyFor(data.products.at(i), 4));
    }
    return selection;
}

void BM_CompareRefresh(benchmark::State &state)
{
    DataSet &data = *s_data;
    const QSet<QString> selection = tenSeries(data);
    const QList<MDCompareSeries> series = MDCompareReport::selectedSeries(MDCompareReport::allSeries(queryObjects().references()), selection);
    if (series.size() != 10)
        state.SkipWithError("the data set has fewer than five products");
    qint64 points = 0;
    for (auto _ : state) {
        MDCompareReport report;
        report.compute(queryObjects().queries(), data.from, data.to, MDPeriodGrouping::Day, series);
        points = report.series().size();
        benchmark::DoNotOptimize(report.charts().size());
    }
    state.counters["points"] = double(points);
}

// The bare grouped statement per compared product.
void BM_BareCompareSelects(benchmark::State &state)
{
    DataSet &data = *s_data;
    SqlStatement s(Database::sharedDatabase(),
                   QStringLiteral("SELECT date, %1 FROM sales WHERE apple_id = ? AND (date >= ? AND date <= ?) GROUP BY date")
                       .arg(MDSalesFigures::figureColumns()));
    const QString from = MDDate::dbDateRepresentation(data.from);
    const QString to = MDDate::dbDateRepresentation(data.to);
    for (auto _ : state) {
        for (int i = 0; i < 5 && i < data.products.size(); ++i) {
            s.reset();
            s.bind(1, QString::number(data.products.at(i)));
            s.bind(2, from);
            s.bind(3, to);
            while (s.next())
                benchmark::DoNotOptimize(s.columnInt64(1));
        }
    }
}

BENCHMARK(BM_MoneyRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareMoneySelects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompareRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareCompareSelects)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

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
        keepSummaries(local, state.range(0) != 0);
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

BENCHMARK(BM_MergeSales)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareAttachCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MergeReviewsAndRanks)->Unit(benchmark::kMillisecond)->UseRealTime();

// Dropbox: the content hash every download is checked by and every upload confirmed by, over a
// copy of 256 MiB; beside it a plain SHA-256 of the same file through Qt, for scale.

#include "sync/mddropboxcontenthash.h"

#include <QCryptographicHash>

namespace {

constexpr qint64 kHashedBytes = qint64(256) * 1024 * 1024;

const QString &hashedFile()
{
    static const QString file = [] {
        const QString path = benchFile(QStringLiteral("content-hash.bin"));
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (out.open(QIODevice::WriteOnly)) {
            QByteArray block(1024 * 1024, Qt::Uninitialized);
            for (qint64 written = 0; written < kHashedBytes; written += block.size()) {
                for (qsizetype i = 0; i < block.size(); i += 64)
                    block[i] = char(written / block.size() + i);
                out.write(block);
            }
        }
        return path;
    }();
    return file;
}

void BM_DropboxContentHash(benchmark::State &state)
{
    const QString &file = hashedFile();
    for (auto _ : state) {
        if (MDDropboxContentHash::ofFile(file).size() != 64)
            state.SkipWithError("the file could not be hashed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kHashedBytes);
}

void BM_BareQtSha256(benchmark::State &state)
{
    const QString &file = hashedFile();
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&in);
        benchmark::DoNotOptimize(hash.result());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kHashedBytes);
}

} // namespace

BENCHMARK(BM_DropboxContentHash)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQtSha256)->Unit(benchmark::kMillisecond)->UseRealTime();
