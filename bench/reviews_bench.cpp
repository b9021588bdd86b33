// mardel-bench-reviews: the requests of a reviews run of the current store service over 10
// applications in the template's 115 storefronts, against a local fake of the public services
// whose feeds hold 30 reviews each (one page). The first run stores everything; a run with
// nothing new should cost about one request per application and storefront (its first page,
// all known), plus one lookup per storefront for the ratings. Counted, and timed with the
// pacing of requests switched off.
//
//   mardel-bench-reviews [--benchmark_format=json]

#include "benchsupport.h"
#include "fakeservices.h"

#include "data/mddatalayer.h"
#include "platform/settings.h"
#include "storage/database.h"
#include "storage/sqlstatement.h"
#include "store/mdreviewparser.h"
#include "store/mdstorefronts.h"
#include "store/mdstoreservice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The query objects the benchmarks read through, made once for the process.
MDDataLayer &queryObjects()
{
    static MDDataLayer layer;
    return layer;
}


constexpr int kApplications = 10;
constexpr int kReviewsPerFeed = 30;

HttpServer *g_server = nullptr;

bool buildDataSet()
{
    sqlite3 *db = Database::sharedDatabase();
    if (!db)
        return false;
    QVariantMap chosen;
    SqlStatement insert(db, "INSERT OR REPLACE INTO applications (id, name, type, account) VALUES (?, ?, 'iphone', '')");
    for (int i = 0; i < kApplications; ++i) {
        insert.reset();
        insert.bind(1, qint64(700000 + i));
        insert.bind(2, QStringLiteral("Application %1").arg(i));
        if (!insert.exec())
            return false;
        chosen.insert(QString::number(700000 + i), true);
    }
    Settings::setValue(QStringLiteral("Selected Apps"), chosen);
    MDStoreService::setCurrent(MDStoreService::Kind::Current);
    queryObjects().references().reload();
    return true;
}

// One run of the download; the requests it made.
int run(MDReviewParser &parser)
{
    const int before = g_server->requestCount();
    parser.setIsCanceled(false);
    if (!parser.parse())
        return -1;
    return g_server->requestCount() - before;
}

void report(benchmark::State &state, int requests, int storefronts)
{
    state.counters["requests"] = double(requests);
    state.counters["storefronts"] = double(storefronts);
    state.counters["requests_per_application_and_storefront"] = double(requests) / double(kApplications * storefronts);
}

// A first run: every review is new.
void BM_ReviewsFirstRun(benchmark::State &state)
{
    sqlite3 *db = Database::sharedDatabase();
    const int storefronts = int(MDStorefronts::load(db).withCountryCode().size());
    auto parser = MDReviewParser::initWithDatabase(db, queryObjects().references(), queryObjects().store());
    parser->pacer().setInterval(0);
    int requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlExec(db, "DELETE FROM reviews; DELETE FROM ratings");
        state.ResumeTiming();
        requests = run(*parser);
    }
    report(state, requests, storefronts);
}

// Nothing new since the run before.
void BM_ReviewsNothingNew(benchmark::State &state)
{
    sqlite3 *db = Database::sharedDatabase();
    const int storefronts = int(MDStorefronts::load(db).withCountryCode().size());
    auto parser = MDReviewParser::initWithDatabase(db, queryObjects().references(), queryObjects().store());
    parser->pacer().setInterval(0);
    run(*parser);
    int requests = 0;
    for (auto _ : state)
        requests = run(*parser);
    report(state, requests, storefronts);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    BenchSupport::usePrivateHome(home.path());
    QCoreApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    HttpServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "mardel-bench-reviews: cannot listen on 127.0.0.1\n");
        return 1;
    }
    g_server = &server;
    FakeServices services(server);
    services.setBaseUrl(server.baseUrl());
    services.setFeedMaker([](qint64 application, const QString &cc) {
        QList<FakeServices::Review> reviews;
        for (int i = 0; i < kReviewsPerFeed; ++i)
            reviews << FakeServices::review(QStringLiteral("%1-%2-%3").arg(application).arg(cc).arg(i), 1 + i % 5,
                                            QStringLiteral("Review %1").arg(i), QStringLiteral("nick%1").arg(i));
        return reviews;
    });
    services.setRatingMaker([](qint64, const QString &) { return std::optional(qMakePair(4.5, qint64(120))); });
    qputenv("MARDEL_ITUNES_URL", server.baseUrl().toUtf8());
    qputenv("MARDEL_ASC_API_URL", server.baseUrl().toUtf8());
    if (!buildDataSet()) {
        std::fprintf(stderr, "mardel-bench-reviews: the database cannot be created\n");
        return 1;
    }
    benchmark::RegisterBenchmark("BM_ReviewsFirstRun", BM_ReviewsFirstRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("BM_ReviewsNothingNew", BM_ReviewsNothingNew)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::close();
    return 0;
}
