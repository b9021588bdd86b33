// mardel-fakestore: the tests' fakes of the store, run by hand to try the reviews, ratings, ranks
// and replies without the real services. The store's old pages answer every application in
// every storefront with a few reviews and star counts, and every chart with a page on which the
// applications given with --apps stand at made-up positions; today's services answer the same
// from the public feed, the lookup and chart services, and App Store Connect lists a few reviews
// of each application given with --apps and takes replies to them (it checks no signature).
//
//   mardel-fakestore [--apps ID,ID,...]

#include "fakeservices.h"
#include "fakestore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// The same answer for the same question every time, different between questions.
quint32 mix(qint64 a, qint64 b, qint64 c = 0)
{
    quint64 x = quint64(a) * 0x9E3779B97F4A7C15ull ^ quint64(b) * 0xC2B2AE3D27D4EB4Full ^ quint64(c) * 0x165667B19E3779F9ull;
    x ^= x >> 29;
    return quint32(x * 0xBF58476D1CE4E5B9ull >> 32);
}

} // namespace

int main(int argc, char **argv)
{
    // Every thread started from here on leaves the stop signals to the wait at the end.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    QCoreApplication app(argc, argv);
    QList<qint64> applications;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--apps") && i + 1 < arguments.size()) {
            for (const QString &id : arguments[++i].split(QLatin1Char(','), Qt::SkipEmptyParts))
                applications << id.toLongLong();
        } else {
            std::fprintf(stderr, "Usage: mardel-fakestore [--apps ID,ID,...]\n");
            return 2;
        }
    }

    HttpServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "mardel-fakestore: cannot listen on 127.0.0.1\n");
        return 1;
    }
    FakeStore store(server);
    store.setReviewMaker([](qint64 application, qint64 storefront) {
        const quint32 seed = mix(application, storefront);
        QList<FakeStore::Review> reviews;
        const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        for (quint32 r = 0; r < seed % 4; ++r) {
            const quint32 value = mix(seed, r);
            reviews.append(FakeStore::Review{QStringLiteral("Review %1 of %2").arg(r + 1).arg(application),
                                             QStringLiteral("Written in storefront %1.").arg(storefront),
                                             QStringLiteral("Reviewer %1").arg(value % 1000), int(1 + value % 5),
                                             QStringLiteral("%1 %2, 2012").arg(QLatin1String(months[value % 12])).arg(1 + value % 28)});
        }
        QJsonArray counts;
        for (int star = 0; star < 5; ++star)
            counts.append(int(mix(seed, star, 7) % 50));
        return FakeStore::Answer{200, FakeStore::reviewJson(reviews, counts, 1.0 + (seed % 40) / 10.0)};
    });
    store.setChartMaker([applications](qint64 category, qint64 pop, qint64 storefront) {
        QList<FakeStore::Item> items;
        for (qint64 application : applications) {
            const quint32 place = mix(category, pop, storefront ^ application) % 300;
            if (place < 200)
                items.append(FakeStore::Item{application, int(place + 1)});
        }
        return FakeStore::Answer{200, FakeStore::chartPage(items)};
    });

    FakeServices services(server);
    services.setBaseUrl(server.baseUrl());
    const char *const titles[] = {"Love it", "Crashes on start", "Good value", "Needs dark mode", "Five stars"};
    const char *const territories[] = {"USA", "GBR", "DEU", "FRA", "JPN"};
    services.setFeedMaker([&titles](qint64 application, const QString &cc) {
        QList<FakeServices::Review> reviews;
        const quint32 seed = mix(application, qHash(cc));
        for (quint32 r = 0; r < seed % 4; ++r)
            reviews << FakeServices::review(QStringLiteral("%1%2").arg(seed % 100000).arg(r), int(1 + mix(seed, r) % 5),
                                            QString::fromLatin1(titles[mix(seed, r, 3) % 5]),
                                            QStringLiteral("Reviewer %1").arg(mix(seed, r, 5) % 1000));
        return reviews;
    });
    services.setRatingMaker([](qint64 application, const QString &cc) {
        const quint32 seed = mix(application, qHash(cc), 11);
        return std::optional(qMakePair(1.0 + (seed % 40) / 10.0, qint64(seed % 5000)));
    });
    services.setChartMaker([applications](const QString &cc, const QString &name) {
        QList<qint64> chart;
        for (int place = 0; place < 200; ++place)
            chart << 900000 + place;
        for (qint64 application : applications) {
            const quint32 place = mix(application, qHash(cc), qHash(name)) % 300;
            if (place < 200)
                chart[int(place)] = application;
        }
        return chart;
    });
    for (qint64 application : applications) {
        QList<FakeServices::Review> reviews;
        for (int r = 0; r < 5; ++r) {
            FakeServices::Review review = FakeServices::review(QStringLiteral("%1-%2").arg(application).arg(r), 1 + r,
                                                               QString::fromLatin1(titles[r]), QStringLiteral("Nick %1").arg(r));
            review.territory = QString::fromLatin1(territories[r]);
            review.created = QDateTime::currentDateTimeUtc().addDays(-r).toString(Qt::ISODate);
            reviews << review;
        }
        services.setApiReviews(application, reviews);
    }

    std::printf("Fake store listening on %s\n"
                "  export MARDEL_REVIEWS_URL=%s MARDEL_CHARTS_URL=%s\n"
                "  export MARDEL_ITUNES_URL=%s MARDEL_ASC_API_URL=%s\n"
                "Stop it with Ctrl+C.\n",
                qPrintable(server.baseUrl()), qPrintable(server.baseUrl()), qPrintable(server.baseUrl()),
                qPrintable(server.baseUrl()), qPrintable(server.baseUrl()));
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
