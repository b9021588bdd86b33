/*
 * Serves canned store answers to the tests over the shared HttpServer. The constructor registers
 * one GET handler for the review path and one for the chart path, and each builds a key from the
 * query and the first field of the X-Apple-Store-Front header. A handler first looks for an answer
 * set through the setters. Failing that it asks the maker if one is set, or answers an empty
 * review list or chart page. The tables and makers are shared with the handlers under one mutex,
 * and the static helpers build the JSON and HTML bodies that the setters take.
 */
#pragma once

#include "httpserver.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// Speaks like the store's review and chart endpoints: review JSON per application and
// storefront, chart HTML per category, chart kind and storefront. What is not set answers an
// empty review list or an empty chart.
class FakeStore
{
public:
    // A fixed answer; status 0 drops the connection half-way through the body (a transport
    // error for the client).
    struct Answer
    {
        // Any HTTP status is sent as is, except 0, which send turns into a cut transfer. Inside
        // the handlers -1 marks a missing answer, so an answer set with -1 falls through to the
        // maker or the empty default.
        int status = 200;
        QByteArray body;
    };

    struct Review
    {
        QString title;
        QString body;
        QString name;
        int rating = 5;
        QString date;
    };

    static constexpr const char *reviewsPath = "/WebObjects/MZStore.woa/wa/customerReviews";
    static constexpr const char *chartsPath = "/WebObjects/MZStore.woa/wa/viewTop";

    explicit FakeStore(HttpServer &server)
    {
        server.on(QStringLiteral("GET"), QString::fromLatin1(reviewsPath),
                  [this](const httplib::Request &req, httplib::Response &res) {
                      // Reviews are keyed "application/storefront": id=400100 with the header
                      // "143441,12" gives "400100/143441".
                      const QString key = QStringLiteral("%1/%2").arg(QString::fromStdString(req.get_param_value("id")),
                                                                       storeFront(req));
                      // answerFor takes the mutex and releases it before returning, and only then
                      // is the mutex taken again for the maker; QMutex is not recursive, so
                      // holding it across both would deadlock.
                      Answer answer = answerFor(m_reviews, key, QByteArray());
                      if (answer.status == -1) {
                          QMutexLocker lock(&m_mutex);
                          // The application is read back from the key's first segment; a
                          // non-numeric id or storefront converts to 0.
                          answer = m_reviewMaker ? m_reviewMaker(key.section(QLatin1Char('/'), 0, 0).toLongLong(), storeFront(req).toLongLong())
                                                 : Answer{200, emptyReviews()};
                      }
                      send(res, answer);
                  });
        server.on(QStringLiteral("GET"), QString::fromLatin1(chartsPath),
                  [this](const httplib::Request &req, httplib::Response &res) {
                      const qint64 category = QString::fromStdString(req.get_param_value("id")).toLongLong();
                      const qint64 pop = QString::fromStdString(req.get_param_value("popId")).toLongLong();
                      const qint64 storefront = storeFront(req).toLongLong();
                      Answer answer = answerFor(m_charts, chartKey(category, pop, storefront), QByteArray());
                      if (answer.status == -1) {
                          QMutexLocker lock(&m_mutex);
                          answer = m_chartMaker ? m_chartMaker(category, pop, storefront) : Answer{200, chartPage({})};
                      }
                      send(res, answer);
                  });
    }

    // Answers made up for whatever is asked and not set otherwise (the hand-run fake store).
    using ReviewMaker = std::function<Answer(qint64 application, qint64 store)>;
    using ChartMaker = std::function<Answer(qint64 category, qint64 pop, qint64 store)>;
    void setReviewMaker(ReviewMaker maker)
    {
        QMutexLocker lock(&m_mutex);
        m_reviewMaker = std::move(maker);
    }
    void setChartMaker(ChartMaker maker)
    {
        QMutexLocker lock(&m_mutex);
        m_chartMaker = std::move(maker);
    }

    // --- Reviews
    void setReviews(qint64 application, qint64 store, const Answer &answer)
    {
        QMutexLocker lock(&m_mutex);
        // This is the same key layout the review handler builds, so setReviews(400100, 143441, a)
        // answers exactly that request.
        m_reviews.insert(QStringLiteral("%1/%2").arg(application).arg(store), answer);
    }
    // Every storefront of the application not set otherwise.
    void setReviewsEverywhere(qint64 application, const Answer &answer)
    {
        QMutexLocker lock(&m_mutex);
        // An exact setReviews entry for the same application wins over this one.
        m_reviews.insert(QStringLiteral("%1/*").arg(application), answer);
    }
    static QByteArray reviewJson(const QList<Review> &reviews, const QJsonValue &counts = QJsonValue(),
                                 double average = 0.0, int total = -1)
    {
        QJsonArray list;
        for (const Review &r : reviews)
            list.append(QJsonObject{{QStringLiteral("title"), r.title}, {QStringLiteral("body"), r.body},
                                    {QStringLiteral("name"), r.name}, {QStringLiteral("rating"), r.rating},
                                    {QStringLiteral("date"), r.date}});
        // total replaces the list's size only when it is non-negative; reviewJson({}) gives
        // {"totalNumberOfReviews":0,"userReviewList":[]}.
        QJsonObject object{{QStringLiteral("totalNumberOfReviews"), total >= 0 ? total : int(reviews.size())},
                           {QStringLiteral("userReviewList"), list}};
        // ratingAverage is written only together with ratingCountList, so average is ignored when
        // counts is undefined or null.
        if (!counts.isUndefined() && !counts.isNull()) {
            object.insert(QStringLiteral("ratingCountList"), counts);
            object.insert(QStringLiteral("ratingAverage"), average);
        }
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    static QByteArray emptyReviews() { return reviewJson({}); }

    // --- Charts
    struct Item
    {
        qint64 application;
        int position;
    };
    void setChart(qint64 category, qint64 pop, qint64 store, const Answer &answer)
    {
        QMutexLocker lock(&m_mutex);
        m_charts.insert(chartKey(category, pop, store), answer);
    }
    // Every chart not set otherwise.
    void setEveryChart(const Answer &answer)
    {
        QMutexLocker lock(&m_mutex);
        m_charts.insert(QStringLiteral("*"), answer);
    }
    // A chart page laid out like the store's: a header, then one block per item, each starting
    // with the separator, spread over indented lines.
    static QByteArray chartPage(const QList<Item> &items)
    {
        QString page = QStringLiteral("<html>\n<head><title>Top</title></head>\n<body>\n<div class=\"chart\">\n");
        for (const Item &item : items) {
            // Item{400100, 12} yields adam-id="400100" and the line "12." inside the index span,
            // with the position on its own indented line.
            page += QStringLiteral(
                        "<div rating-software=\"100,itunes-games\" parental-rating=\"1\" class=\"lockup small\"\n"
                        "     adam-id=\"%1\" aria-label=\"Item\">\n"
                        "  <a href=\"https://example.invalid/app/id%1\">\n"
                        "    <span class=\"index\">\n"
                        "        %2.\n"
                        "    </span>\n"
                        "    <span class=\"name\">App   %1</span>\n"
                        "  </a>\n"
                        "</div>\n")
                        .arg(item.application)
                        .arg(item.position);
        }
        page += QStringLiteral("</div>\n</body>\n</html>\n");
        return page.toUtf8();
    }

private:
    static QString storeFront(const httplib::Request &req)
    {
        // Only the part before the first comma counts: "143441,12" gives "143441", and a missing
        // header gives an empty string.
        return QString::fromStdString(req.get_header_value("X-Apple-Store-Front")).section(QLatin1Char(','), 0, 0);
    }
    static QString chartKey(qint64 category, qint64 pop, qint64 store)
    {
        return QStringLiteral("%1/%2/%3").arg(category).arg(pop).arg(store);
    }
    // The answer set for the key; status -1 when none is.
    Answer answerFor(const QHash<QString, Answer> &table, const QString &key, const QByteArray &)
    {
        QMutexLocker lock(&m_mutex);
        if (table.contains(key))
            return table.value(key);
        const QString any = key.section(QLatin1Char('/'), 0, 0) + QStringLiteral("/*");
        if (table.contains(any))
            return table.value(any);
        if (table.contains(QStringLiteral("*")))
            return table.value(QStringLiteral("*"));
        return Answer{-1, {}};
    }
    static void send(httplib::Response &res, const Answer &answer)
    {
        // The provider writes seven bytes on its first call and returns false on the next, which
        // ends the response short of the promised 100000 bytes, so the client sees a broken
        // transfer rather than an HTTP error.
        if (answer.status == 0) {
            // Promise a long body, send a little, then drop the connection.
            res.set_content_provider(
                100000, "application/json",
                [](size_t offset, size_t, httplib::DataSink &sink) {
                    if (offset > 0)
                        return false;
                    sink.write("{\"total", 7);
                    return true;
                });
            return;
        }
        res.status = answer.status;
        res.set_content(answer.body.toStdString(), "application/json");
    }

    // Guards both tables and both makers between the setters and the request handlers.
    QMutex m_mutex;
    QHash<QString, Answer> m_reviews;
    QHash<QString, Answer> m_charts;
    ReviewMaker m_reviewMaker;
    ChartMaker m_chartMaker;
};
