// mardel-bench-store: the ranks view's and the reviews view's refresh on a database holding
// 50,000 rank records (one product in ten charts over 5,000 days) and 5,000 reviews, built once
// per run in a temporary data folder.
//
//   mardel-bench-store [--benchmark_format=json] [--benchmark_filter=...]

#include "benchsupport.h"

#include "data/mddatalayer.h"
#include "storage/database.h"
#include "storage/mddate.h"
#include "storage/sqlstatement.h"
#include "viewmodels/mdperiodgrouping.h"
#include "viewmodels/mdrankhistory.h"
#include "viewmodels/mdreviewlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The query objects the benchmarks read through, made once for the process.
MDDataLayer &queryObjects()
{
    // Built on the first call and kept until the process ends, so the reload in buildDataSet is
    // what both benchmarks later read through.
    static MDDataLayer layer;
    return layer;
}


constexpr qint64 kProduct = 500;
constexpr int kCharts = 10;
// With kCharts this gives 10 × 5,000 = 50,000 rank rows.
constexpr int kDays = 5000;
constexpr int kReviews = 5000;

bool buildDataSet()
{
    sqlite3 *db = Database::sharedDatabase();
    if (!db)
        return false;
    // One transaction around all 55,000 inserts, so they commit once rather than row by row.
    sqlExec(db, "BEGIN IMMEDIATE");
    sqlExec(db, "INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (500, 'Pocket Ledger', 'iphone', '')");
    SqlStatement rank(db, "INSERT INTO ranks (store_id, category_id, pop_id, application_id, place, date) VALUES (?, ?, ?, ?, ?, ?)");
    const QDateTime first = MDDate::localMidnight(2000, 1, 1);
    QStringList days;
    // Day strings are made once and shared by the rank and review loops.
    for (int day = 0; day < kDays; ++day)
        days << MDDate::dbDateRepresentation(MDDate::dateByAddingDays(first, day));
    for (int chart = 0; chart < kCharts; ++chart) {
        for (int day = 0; day < kDays; ++day) {
            rank.reset();
            // Charts 0–4 and 5–9 use the same five stores, with categories 6000 and 6001
            // respectively, giving ten distinct store and category pairs.
            rank.bind(1, qint64(143441 + chart % 5));
            rank.bind(2, qint64(6000 + chart / 5));
            rank.bind(3, qint64(30));
            rank.bind(4, kProduct);
            // Places cycle through 1..200. For example, day 3 on chart 2 gives (21 + 2) % 200 + 1
            // = 24.
            rank.bind(5, 1 + (day * 7 + chart) % 200);
            rank.bind(6, days.at(day));
            rank.exec();
        }
    }
    SqlStatement review(db, "INSERT INTO reviews (store_id, application_id, title, name, text, version, rating, date, is_new) "
                            "VALUES (?, 500, ?, ?, 'A review text of a usual length, a sentence or two long.', '1.0', ?, ?, ?)");
    for (int i = 0; i < kReviews; ++i) {
        review.reset();
        review.bind(1, qint64(143441 + i % 30));
        review.bind(2, QStringLiteral("Title %1").arg(i));
        // Nicknames repeat every 977 reviews, so authors recur.
        review.bind(3, QStringLiteral("nick%1").arg(i % 977));
        review.bind(4, 1 + i % 5);
        // kReviews equals kDays, so each review falls on its own day.
        review.bind(5, days.at(i % kDays));
        // Every ninth review (i = 0, 9, 18, …) is flagged new, 556 of the 5,000.
        review.bind(6, i % 9 == 0 ? 1 : 0);
        review.exec();
    }
    sqlExec(db, "COMMIT");
    // Reloaded after the commit so it sees the application just inserted.
    queryObjects().references().reload();
    return true;
}

// What the view does when a product is picked: the chart list, the chosen chart's span, the
// history over it and the table's rows with their change.
void BM_RanksRefresh(benchmark::State &state)
{
    MDDataLayer &data = queryObjects();
    qsizetype rows = 0;
    for (auto _ : state) {
        const QList<MDTop> tops = data.store().topsForApplication(kProduct);
        // The data set gives kProduct ten charts, so the list that first() reads is never empty
        // here.
        const MDTop &top = tops.first();
        const QDateTime from = data.store().minDateForTop(top, kProduct);
        const QDateTime to = data.store().maxDateForTop(top, kProduct);
        MDRankHistory history;
        history.setRanks(data.store().rankHistory(from, to, kProduct, top), MDPeriodGrouping::currentYear());
        // Only the last iteration's row count is reported, as a counter.
        rows = history.rows().size();
        // Keeps the change computation from being dropped as unused.
        benchmark::DoNotOptimize(history.change(0));
    }
    state.counters["rows"] = double(rows);
}

void BM_ReviewsRefresh(benchmark::State &state)
{
    MDDataLayer &data = queryObjects();
    qsizetype rows = 0;
    for (auto _ : state) {
        // A fresh list each iteration, so building it is part of the timed refresh.
        MDReviewList list;
        list.setReviews(data.store().reviewListForApplication(kProduct), MDPeriodGrouping::currentYear());
        rows = list.count();
    }
    state.counters["rows"] = double(rows);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // The private home is set before anything opens the database, so the data set is written into
    // the temporary folder.
    BenchSupport::usePrivateHome(home.path());
    QCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    // Built before registration, so the timed loops only read.
    if (!buildDataSet()) {
        std::fprintf(stderr, "mardel-bench-store: the database cannot be created\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_RanksRefresh", BM_RanksRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ReviewsRefresh", BM_ReviewsRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed before home is destroyed and its folder removed.
    Database::close();
    return 0;
}
