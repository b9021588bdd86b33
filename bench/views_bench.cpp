// mardel-bench-views: switching between the window's views on a year of demonstration data, as
// scripts/run --demo builds it (the same generator, seed and catalogue, imported through the
// importer, with the sample subscription reports converted through the sample's made-up rates,
// and the sample reviews, ratings and ranks). Each case selects one sidebar row in
// the real window (offscreen) and paints it: what a click on the row costs, from the selection
// to the painted view. Another row is selected between iterations, outside the timing. The
// BM_Print cases print a view to a PDF file, as the Print command does.
//
//   mardel-bench-views [--benchmark_format=json] [--benchmark_filter=...]

#include "benchsupport.h"
#include "samplereportgenerator.h"
#include "samplestoredata.h"
#include "samplesubscriptiongenerator.h"

#include "appdelegate.h"
#include "mdapplicationbuilder.h"
#include "mdmainwindow.h"

#include "platform/mdlocaltime.h"
#include "platform/paths.h"
#include "reports/mdexchangerates.h"
#include "reports/mdproceedscurrencies.h"
#include "reports/mdreportdownloader.h"
#include "reports/mdrevenueconverter.h"
#include "storage/database.h"
#include "viewmodels/mdoutlineitem.h"
#include "viewmodels/mdproductreport.h"
#include "viewmodels/mdsettings.h"
#include "views/mdapplicationfiltercontroller.h"
#include "views/mddatacontroller.h"
#include "views/mdmenucontroller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using BenchSupport::note;
using BenchSupport::spinUntil;

constexpr int kDays = 365;

// A year of reports ending yesterday, imported; then the store data.
bool buildDemoYear(const QString &folder)
{
    sqlite3 *db = Database::sharedDatabase();
    if (!db)
        return false;
    SampleReportGenerator generator(1);
    QString error;
    if (!generator.loadTiers(Paths::resource(QStringLiteral("Database.sqlite")), &error)) {
        note(error);
        return false;
    }
    const QDate end = QDate::currentDate().addDays(-1);
    QStringList files;
    if (!generator.writeReports(folder, end, kDays, &files, nullptr, &error)) {
        note(error);
        return false;
    }
    MDReportDownloader importer(db);
    for (const auto &result : importer.importFiles(files, QString()))
        if (result.linesImported <= 0)
            return false;
    QStringList subscriptionFiles;
    SampleSubscriptionGenerator subscriptions(generator, 1);
    if (!subscriptions.writeReports(folder, end, kDays, &subscriptionFiles, nullptr, &error)) {
        note(error);
        return false;
    }
    for (const auto &result : importer.importFiles(subscriptionFiles, QString()))
        if (!result.ok())
            return false;
    MDExchangeRates rates;
    if (!rates.parse(SampleSubscriptionGenerator::rateFile(end.addDays(-(kDays + 7)), end), &error)
        || !MDRevenueConverter(db).convert(rates, MDProceedsCurrencies()).error.isEmpty())
        return false;
    SampleStoreData::Counts counts;
    if (!SampleStoreData(1).write(db, end, 120, &counts, &error)) {
        note(error);
        return false;
    }
    return true;
}

AppDelegate *s_delegate = nullptr;

// The first row of a kind (and name, for the report rows), with every heading open.
int rowOf(MDOutlineItem::Type type, const QString &name = QString())
{
    MDMenuController *menu = s_delegate->menuController();
    for (int row = 0; row < menu->numberOfRows(); ++row) {
        MDOutlineItem *item = menu->itemAtRow(row);
        if (menu->isGroupItem(item) && !menu->isItemExpanded(item))
            menu->expandItem(item);
    }
    for (int row = 0; row < menu->numberOfRows(); ++row) {
        const MDOutlineItem *item = menu->itemAtRow(row);
        if (item->type() == type && (name.isEmpty() || item->name() == name))
            return row;
    }
    return -1;
}

// One click on a row: the selection, the refresh it brings and the paint of the window.
void switchTo(benchmark::State &state, MDOutlineItem::Type type, const QString &name, int productTab = -1)
{
    MDMenuController *menu = s_delegate->menuController();
    MDMainWindow *window = s_delegate->mainWindow();
    const int row = rowOf(type, name);
    const QString otherName = name == QLatin1String("Dashboard") ? QStringLiteral("Compare") : QStringLiteral("Dashboard");
    const int other = rowOf(MDOutlineItem::Report, otherName);
    if (row < 0 || other < 0) {
        state.SkipWithError("no such row");
        return;
    }
    if (productTab >= 0) {
        const qint64 product = menu->itemAtRow(row)->object()->identifier();
        MDSettings::setFilterValue(productTab, MDApplicationFilterController::key(product, "View Index"));
    }
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        menu->selectRow(other);
        window->repaint();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        menu->selectRow(row);
        window->repaint();
        longest = qMax(longest, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["longest_ms"] = longest;
}

// Printing a view to a PDF, as the Print command does with a PDF printer: the page of the shown
// part, headed by its title. The file's size is the "pdf_kb" counter.
void printTo(benchmark::State &state, MDOutlineItem::Type type, const QString &name, const QString &folder)
{
    MDMenuController *menu = s_delegate->menuController();
    const int row = rowOf(type, name);
    if (row < 0) {
        state.SkipWithError("no such row");
        return;
    }
    menu->selectRow(row);
    s_delegate->mainWindow()->repaint();
    QCoreApplication::processEvents();
    const QString path = QDir(folder).filePath(QStringLiteral("print.pdf"));
    for (auto _ : state) {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (!menu->currentController()->printToPrinter(&printer, menu->currentViewTitle()))
            state.SkipWithError("nothing printed");
    }
    state.counters["pdf_kb"] = double(QFileInfo(path).size()) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    MDLocalTime::pinZone();
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    BenchSupport::usePrivateHome(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    const QString reports = QDir(home.path()).filePath(QStringLiteral("reports"));
    if (!QDir().mkpath(reports) || !buildDemoYear(reports)) {
        note(QStringLiteral("mardel-bench-views: the demonstration year could not be built"));
        return 1;
    }

    auto delegate = std::make_unique<AppDelegate>();
    MDApplicationBuilder::build(*delegate);
    delegate->start();
    if (!spinUntil([&delegate] { return delegate->isStartUpComplete(); })) {
        note(QStringLiteral("mardel-bench-views: the window did not fill"));
        return 1;
    }
    s_delegate = delegate.get();

    using Type = MDOutlineItem::Type;
    for (const char *report : {"Dashboard", "Geography", "Money", "Compare", "Subscriptions"}) {
        const QString name = QString::fromLatin1(report);
        benchmark::RegisterBenchmark(QStringLiteral("BM_Switch/%1").arg(name).toUtf8().constData(),
                                     [name](benchmark::State &state) { switchTo(state, Type::Report, name); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    const char *tabs[] = {"Information", "Graphs", "Map", "Details"};
    for (int tab = 0; tab < MDProductReport::kTabCount; ++tab)
        benchmark::RegisterBenchmark(QStringLiteral("BM_Switch/Product/%1").arg(QLatin1String(tabs[tab])).toUtf8().constData(),
                                     [tab](benchmark::State &state) { switchTo(state, Type::Product, QString(), tab); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Switch/Ratings", [](benchmark::State &state) { switchTo(state, Type::Ratings, QString()); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_Switch/Ranks", [](benchmark::State &state) { switchTo(state, Type::Ranks, QString()); })
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    const QString printed = QDir(home.path()).filePath(QStringLiteral("printed"));
    QDir().mkpath(printed);
    for (const char *report : {"Dashboard", "Geography", "Compare"}) {
        const QString name = QString::fromLatin1(report);
        benchmark::RegisterBenchmark(QStringLiteral("BM_Print/%1").arg(name).toUtf8().constData(),
                                     [name, printed](benchmark::State &state) { printTo(state, Type::Report, name, printed); })
            ->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    s_delegate = nullptr;
    delegate->shutDown();
    delegate.reset();
    Database::close();
    return 0;
}
