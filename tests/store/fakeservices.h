/*
 * Serves HTTP answers shaped like the store's public feed, lookup and chart services and App Store
 * Connect's reviews and replies, all on one test server. The constructor registers one route per
 * service. Each route builds a key from method, path and query; a fixed answer set for that key
 * wins, otherwise the route's handler builds an answer from state the tests set. All of that state
 * sits behind one mutex, because setters run on the test thread while handlers run on the
 * server's. Review lists page by cursor and emit next links built from setBaseUrl, and the reply
 * routes change the same reply table the list reads.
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
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <optional>

// Speaks like today's store services, on one server: the public reviews feed, the lookup
// service, the chart service and its older feed (the public half), and App Store Connect's
// review list, replies and reply changes (the API half). What is not set answers as the real
// services do for an application without reviews or a chart without it.
class FakeServices
{
public:
    // A fixed answer for one request; it wins over what the fake would answer.
    struct Answer
    {
        // By default the answer is status 200 with an empty body and a JSON content type, so
        // Answer{429, "x"} still labels its body as JSON.
        Answer(int status = 200, QByteArray body = QByteArray(), QString contentType = QStringLiteral("application/json"),
               HttpServer::Pairs headers = HttpServer::Pairs())
            : status(status), body(std::move(body)), contentType(std::move(contentType)), headers(std::move(headers))
        {
        }
        int status;
        QByteArray body;
        QString contentType;
        HttpServer::Pairs headers;
    };

    struct Review
    {
        QString id;
        int rating = 5;
        QString title;
        QString text;
        QString name;
        QString version = QStringLiteral("1.0");
        QString updated;   // feed: "updated" of the entry (empty: none, as since 2017)
        QString territory; // API: alpha-3
        QString created;   // API: createdDate
    };

    struct Reply
    {
        QString id;
        QString text;
        QString lastModified;
        QString state = QStringLiteral("PUBLISHED");
    };

    // The API refuses replies longer than this, as App Store Connect does.
    static constexpr int kMaxReply = 5970;

    explicit FakeServices(HttpServer &server)
    {
        // route compiles the pattern into an anchored expression so its captures cover the whole
        // path. It then registers a wrapper that tries a fixed answer before calling the handler.
        const auto route = [this, &server](const char *method, const char *pattern,
                                           std::function<void(const QRegularExpressionMatch &, const httplib::Request &,
                                                              httplib::Response &)> handler) {
            const QRegularExpression expression(QStringLiteral("^%1$").arg(QLatin1String(pattern)));
            server.on(QLatin1String(method), QLatin1String(pattern), [this, expression, handler](const httplib::Request &req,
                                                                                             httplib::Response &res) {
                // The match is run again on the request's path, giving the handler the groups it
                // reads, such as cc, page and id.
                const QRegularExpressionMatch match = expression.match(QString::fromStdString(req.path));
                // The "?" is always added, even for an empty query. So a fixed answer for a path
                // without a query must be keyed as "GET /path?".
                const QString key = QString::fromStdString(req.method) + QLatin1Char(' ') + QString::fromStdString(req.path)
                    + QLatin1Char('?') + QString::fromStdString(queryOf(req));
                // fixedAnswer takes and releases the mutex before the handler runs. Holding a
                // non-recursive QMutex across the call would deadlock the handlers that lock it
                // again.
                if (const std::optional<Answer> fixed = fixedAnswer(key)) {
                    send(res, *fixed);
                    return;
                }
                handler(match, req, res);
            });
        };
        // Group 1 is the storefront code, 2 the page and 3 the application id.
        route("GET", "/([a-z]{2})/rss/customerreviews/page=([0-9]+)/id=([0-9]+)/sortby=mostrecent/json",
              [this](const QRegularExpressionMatch &m, const httplib::Request &, httplib::Response &res) {
                  send(res, feedPage(m.captured(3).toLongLong(), m.captured(1), m.captured(2).toInt()));
              });
        route("GET", "/lookup", [this](const QRegularExpressionMatch &, const httplib::Request &req, httplib::Response &res) {
            // The id parameter may name several applications separated by commas, and country
            // picks the storefront.
            send(res, lookup(QString::fromStdString(req.get_param_value("id")), QString::fromStdString(req.get_param_value("country"))));
        });
        route("GET", "/WebObjects/MZStoreServices.woa/ws/charts",
              [this](const QRegularExpressionMatch &, const httplib::Request &req, httplib::Response &res) {
                  QMutexLocker lock(&m_mutex);
                  const QString key = chartKey(QString::fromStdString(req.get_param_value("cc")),
                                               QString::fromStdString(req.get_param_value("g")),
                                               QString::fromStdString(req.get_param_value("name")));
                  // A chart set for the key wins even when empty. The maker is asked only for keys
                  // never set.
                  QList<qint64> chart = m_charts.value(key);
                  if (!m_charts.contains(key) && m_chartMaker)
                      chart = m_chartMaker(QString::fromStdString(req.get_param_value("cc")),
                                           QString::fromStdString(req.get_param_value("name")));
                  QJsonArray ids;
                  for (qint64 id : chart)
                      ids.append(QString::number(id));
                  send(res, Answer{200, QJsonDocument(QJsonObject{{QStringLiteral("resultIds"), ids}}).toJson()});
              });
        // Group 1 is the code, 2 the feed name and 3 the genre. chartKey takes them as code,
        // genre, name, matching setChartFeed.
        route("GET", "/([a-z]{2})/rss/([a-z]+)/limit=200/genre=([0-9]+)/json",
              [this](const QRegularExpressionMatch &m, const httplib::Request &, httplib::Response &res) {
                  QMutexLocker lock(&m_mutex);
                  QJsonArray entries;
                  // Each id is nested as id.attributes["im:id"], as a string.
                  for (qint64 id : m_chartFeeds.value(chartKey(m.captured(1), m.captured(3), m.captured(2))))
                      entries.append(QJsonObject{{QStringLiteral("id"), QJsonObject{{QStringLiteral("attributes"),
                                                                                     QJsonObject{{QStringLiteral("im:id"), QString::number(id)}}}}}});
                  send(res, Answer{200, QJsonDocument(QJsonObject{{QStringLiteral("feed"), QJsonObject{{QStringLiteral("entry"), entries}}}}).toJson()});
              });
        route("GET", "/v1/apps/([0-9]+)/customerReviews",
              [this](const QRegularExpressionMatch &m, const httplib::Request &req, httplib::Response &res) {
                  send(res, reviewList(m.captured(1).toLongLong(), req));
              });
        route("GET", "/v1/customerReviews/([^/]+)/response",
              [this](const QRegularExpressionMatch &m, const httplib::Request &req, httplib::Response &res) {
                  send(res, readReply(m.captured(1), req));
              });
        route("POST", "/v1/customerReviewResponses", [this](const QRegularExpressionMatch &, const httplib::Request &req,
                                                            httplib::Response &res) { send(res, createReply(req)); });
        route("DELETE", "/v1/customerReviewResponses/([^/]+)",
              [this](const QRegularExpressionMatch &m, const httplib::Request &req, httplib::Response &res) {
                  send(res, deleteReply(m.captured(1), req));
              });
    }

    // --- What the services hold
    // The feed of an application in a storefront (newest first), perPage entries a page.
    void setFeed(qint64 application, const QString &cc, const QList<Review> &reviews)
    {
        QMutexLocker lock(&m_mutex);
        // feedKey lowercases the code, so "US" and "us" name the same feed.
        m_feeds.insert(feedKey(application, cc), reviews);
    }
    void setFeedPageSize(int perPage)
    {
        QMutexLocker lock(&m_mutex);
        // The page size applies to every feed and defaults to 50.
        m_perPage = perPage;
    }
    // Feeds made up for whatever is asked and not set otherwise (the benchmark).
    void setFeedMaker(std::function<QList<Review>(qint64 application, const QString &cc)> maker)
    {
        QMutexLocker lock(&m_mutex);
        m_feedMaker = std::move(maker);
    }
    // Ratings made up for whatever is asked and not set otherwise: average and count, or none.
    using RatingMaker = std::function<std::optional<QPair<double, qint64>>(qint64 application, const QString &cc)>;
    void setRatingMaker(RatingMaker maker)
    {
        QMutexLocker lock(&m_mutex);
        m_ratingMaker = std::move(maker);
    }
    // Charts made up for whatever is asked and not set otherwise.
    void setChartMaker(std::function<QList<qint64>(const QString &cc, const QString &name)> maker)
    {
        QMutexLocker lock(&m_mutex);
        m_chartMaker = std::move(maker);
    }
    void setRating(qint64 application, const QString &cc, double average, qint64 count)
    {
        QMutexLocker lock(&m_mutex);
        // Ratings share the feed's key layout, application/code lowercased.
        m_ratings.insert(feedKey(application, cc), qMakePair(average, count));
    }
    // An application the lookup knows without ratings (the keys are then absent).
    void setUnrated(qint64 application)
    {
        QMutexLocker lock(&m_mutex);
        // The lookup lists these applications with trackId and kind but without averageUserRating
        // and userRatingCount.
        m_unrated.append(application);
    }
    void setChart(const QString &cc, int genre, const QString &name, const QList<qint64> &ids)
    {
        QMutexLocker lock(&m_mutex);
        m_charts.insert(chartKey(cc, QString::number(genre), name), ids);
    }
    void setChartFeed(const QString &cc, int genre, const QString &feed, const QList<qint64> &ids)
    {
        QMutexLocker lock(&m_mutex);
        m_chartFeeds.insert(chartKey(cc, QString::number(genre), feed), ids);
    }
    // App Store Connect's reviews of an application, newest first; the list answers pages of
    // the requested limit, or of pageSize when it is set.
    void setApiReviews(qint64 application, const QList<Review> &reviews)
    {
        QMutexLocker lock(&m_mutex);
        m_apiReviews.insert(application, reviews);
    }
    void setApiPageSize(int pageSize)
    {
        QMutexLocker lock(&m_mutex);
        // A value of 0, the default, lets the request's limit decide the page size.
        m_apiPageSize = pageSize;
    }
    void setReply(const QString &reviewId, const Reply &reply)
    {
        QMutexLocker lock(&m_mutex);
        m_replies.insert(reviewId, reply);
    }
    std::optional<Reply> reply(const QString &reviewId) const
    {
        QMutexLocker lock(&m_mutex);
        // The contains check returns nullopt for an unknown id instead of a default Reply.
        if (!m_replies.contains(reviewId))
            return std::nullopt;
        return m_replies.value(reviewId);
    }
    // Applications whose reviews the API refuses to the key (403 with an error list).
    void setForbidden(qint64 application)
    {
        QMutexLocker lock(&m_mutex);
        m_forbidden.append(application);
    }
    // A fixed answer for one request: "GET /path?query" as sent (query empty without one).
    void setAnswer(const QString &request, const Answer &answer)
    {
        QMutexLocker lock(&m_mutex);
        // The key must have the exact form the route builds, including the trailing "?" when there
        // is no query.
        m_fixed.insert(request, answer);
    }

    // The text derives from the title, so "Title 1" gives "Title 1 - text". Territory and creation
    // time are fixed for every review made here.
    static Review review(const QString &id, int rating, const QString &title, const QString &name = QStringLiteral("someone"))
    {
        Review r;
        r.id = id;
        r.rating = rating;
        r.title = title;
        r.text = title + QStringLiteral(" - text");
        r.name = name;
        r.territory = QStringLiteral("USA");
        r.created = QStringLiteral("2024-03-01T10:00:00-08:00");
        return r;
    }

    // Every value is wrapped as {"label": ...}, and "updated" is added only when set.
    static QJsonObject feedEntry(const Review &r)
    {
        const auto label = [](const QString &text) { return QJsonObject{{QStringLiteral("label"), text}}; };
        QJsonObject entry{{QStringLiteral("author"), QJsonObject{{QStringLiteral("name"), label(r.name)},
                                                                 {QStringLiteral("label"), QString()}}},
                          {QStringLiteral("im:version"), label(r.version)},
                          {QStringLiteral("im:rating"), label(QString::number(r.rating))},
                          {QStringLiteral("id"), label(r.id)},
                          {QStringLiteral("title"), label(r.title)},
                          {QStringLiteral("content"), QJsonObject{{QStringLiteral("label"), r.text},
                                                                  {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}}}}}};
        if (!r.updated.isEmpty())
            entry.insert(QStringLiteral("updated"), label(r.updated));
        return entry;
    }
    // A feed page of the entries as the service writes it; a single entry optionally as an
    // object instead of a list (older feeds), none without an "entry" key.
    static QByteArray feedJson(const QJsonArray &entries, bool singleAsObject = false)
    {
        QJsonObject feed{{QStringLiteral("author"), QJsonObject{{QStringLiteral("name"), QJsonObject{{QStringLiteral("label"), QStringLiteral("iTunes Store")}}}}},
                         {QStringLiteral("title"), QJsonObject{{QStringLiteral("label"), QStringLiteral("iTunes Store: Customer Reviews")}}}};
        // Only exactly one entry is written as a bare object, and only when asked. Several entries
        // form a list, and none leaves out the "entry" key entirely.
        if (singleAsObject && entries.size() == 1)
            feed.insert(QStringLiteral("entry"), entries.first());
        else if (!entries.isEmpty())
            feed.insert(QStringLiteral("entry"), entries);
        // The compact form puts the page on one line.
        return QJsonDocument(QJsonObject{{QStringLiteral("feed"), feed}}).toJson(QJsonDocument::Compact);
    }

    static QJsonObject replyResource(const QString &reviewId, const Reply &reply)
    {
        Q_UNUSED(reviewId);
        // Builds the resource the list's "included" array and the reply routes share, from the
        // reply alone.
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("customerReviewResponses")},
                           {QStringLiteral("id"), reply.id},
                           {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("responseBody"), reply.text},
                                                                      {QStringLiteral("lastModifiedDate"), reply.lastModified},
                                                                      {QStringLiteral("state"), reply.state}}}};
    }

    // Shapes an error list of one error whose status string repeats the HTTP status.
    static QByteArray apiError(int status, const QString &code, const QString &detail)
    {
        const QJsonObject error{{QStringLiteral("id"), QStringLiteral("e1")},
                                {QStringLiteral("status"), QString::number(status)},
                                {QStringLiteral("code"), code},
                                {QStringLiteral("title"), QStringLiteral("The request cannot be fulfilled.")},
                                {QStringLiteral("detail"), detail}};
        return QJsonDocument(QJsonObject{{QStringLiteral("errors"), QJsonArray{error}}}).toJson();
    }

private:
    // cpp-httplib keeps the raw target, so the query comes back undecoded, exactly as sent.
    static std::string queryOf(const httplib::Request &req)
    {
        // cpp-httplib keeps the target; the query is what follows the "?".
        const std::string &target = req.target;
        const size_t at = target.find('?');
        return at == std::string::npos ? std::string() : target.substr(at + 1);
    }
    // Lowercasing the code in the key makes lookups by "FR" and "fr" meet.
    static QString feedKey(qint64 application, const QString &cc) { return QStringLiteral("%1/%2").arg(application).arg(cc.toLower()); }
    static QString chartKey(const QString &cc, const QString &genre, const QString &name)
    {
        return QStringLiteral("%1/%2/%3").arg(cc.toLower(), genre, name);
    }

    // The key is "METHOD path?query" as built in route.
    std::optional<Answer> fixedAnswer(const QString &key) const
    {
        QMutexLocker lock(&m_mutex);
        if (m_fixed.contains(key))
            return m_fixed.value(key);
        return std::nullopt;
    }

    // Headers are copied as given. The body is left out only for a 204 with no body, as
    // deleteReply answers.
    static void send(httplib::Response &res, const Answer &answer)
    {
        res.status = answer.status;
        for (const auto &h : answer.headers)
            res.set_header(h.first.toStdString(), h.second.toStdString());
        if (!answer.body.isEmpty() || answer.status != 204)
            res.set_content(answer.body.toStdString(), answer.contentType.toStdString());
    }

    // Past the tenth page the answer is the plain-text message, before any feed is consulted.
    Answer feedPage(qint64 application, const QString &cc, int page)
    {
        QMutexLocker lock(&m_mutex);
        // Apple's own answer past the tenth page.
        if (page > 10)
            return Answer{200, "CustomerReviews RSS page depth is limited to 10", QStringLiteral("text/plain")};
        // A set feed, even an empty one, wins; the maker only fills feeds never set.
        QList<Review> reviews = m_feeds.value(feedKey(application, cc));
        if (!m_feeds.contains(feedKey(application, cc)) && m_feedMaker)
            reviews = m_feedMaker(application, cc);
        QJsonArray entries;
        // The page covers indices [(page-1)*perPage, page*perPage). With seven reviews at three a
        // page, page 3 yields index 6 alone, and page 4 starts at 9 and yields nothing.
        for (qsizetype i = qsizetype(page - 1) * m_perPage; i < reviews.size() && i < qsizetype(page) * m_perPage; ++i)
            entries.append(feedEntry(reviews.at(i)));
        return Answer{200, feedJson(entries)};
    }

    // Each requested id gets a result with its rating when one is set or made, and without one
    // when marked unrated. Any other id is left out, so resultCount counts only known
    // applications.
    Answer lookup(const QString &ids, const QString &country)
    {
        QMutexLocker lock(&m_mutex);
        QJsonArray results;
        for (const QString &id : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qint64 application = id.toLongLong();
            const QString key = feedKey(application, country);
            // JSON numbers are doubles, so the id is converted.
            QJsonObject result{{QStringLiteral("trackId"), double(application)}, {QStringLiteral("kind"), QStringLiteral("software")}};
            std::optional<QPair<double, qint64>> rating;
            if (m_ratings.contains(key))
                rating = m_ratings.value(key);
            else if (m_ratingMaker)
                rating = m_ratingMaker(application, country);
            if (rating) {
                result.insert(QStringLiteral("averageUserRating"), rating->first);
                result.insert(QStringLiteral("userRatingCount"), double(rating->second));
            } else if (!m_unrated.contains(application)) {
                continue; // unknown here
            }
            results.append(result);
        }
        // The service's own layout: blank lines around the object.
        return Answer{200, "\n\n\n" + QJsonDocument(QJsonObject{{QStringLiteral("resultCount"), int(results.size())},
                                                                   {QStringLiteral("results"), results}}).toJson() + "\n",
                      QStringLiteral("text/javascript; charset=utf-8")};
    }

    // Only the prefix "Bearer ey" is checked; the token's contents are not read.
    static bool isSigned(const httplib::Request &req)
    {
        return QString::fromStdString(req.get_header_value("Authorization")).startsWith(QLatin1String("Bearer ey"));
    }

    // Signing is checked before the lock and the forbidden list after it, so an unsigned request
    // gets 401 even for a forbidden application.
    Answer reviewList(qint64 application, const httplib::Request &req)
    {
        if (!isSigned(req))
            return Answer{401, apiError(401, QStringLiteral("NOT_AUTHORIZED"), QStringLiteral("Provide a properly configured and signed bearer token."))};
        QMutexLocker lock(&m_mutex);
        if (m_forbidden.contains(application))
            return Answer{403, apiError(403, QStringLiteral("FORBIDDEN_ERROR"), QStringLiteral("The API key in use does not allow this request"))};
        const QList<Review> reviews = m_apiReviews.value(application);
        // A set page size wins. Otherwise the requested limit applies, at least 1, so a missing or
        // zero limit gives one review a page.
        const int limit = m_apiPageSize > 0 ? m_apiPageSize : std::max(1, std::atoi(req.get_param_value("limit").c_str()));
        // A missing cursor parses as 0, the first review.
        const int first = std::atoi(req.get_param_value("cursor").c_str());
        QJsonArray data;
        QJsonArray included;
        // With five reviews, a limit of 2 and cursor 2, the page holds indices 2 and 3.
        for (int i = first; i < reviews.size() && i < first + limit; ++i) {
            const Review &r = reviews.at(i);
            QJsonObject resource{{QStringLiteral("type"), QStringLiteral("customerReviews")},
                                 {QStringLiteral("id"), r.id},
                                 {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("rating"), r.rating},
                                                                            {QStringLiteral("title"), r.title},
                                                                            {QStringLiteral("body"), r.text},
                                                                            {QStringLiteral("reviewerNickname"), r.name},
                                                                            {QStringLiteral("createdDate"), r.created},
                                                                            {QStringLiteral("territory"), r.territory}}}};
            QJsonObject response{{QStringLiteral("links"), QJsonObject{{QStringLiteral("self"), QStringLiteral("https://example.invalid/")}}}};
            // A review with a reply gets a relationship naming the reply's id, and the reply's
            // full resource goes into "included".
            if (m_replies.contains(r.id)) {
                const Reply &reply = m_replies[r.id];
                response.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("type"), QStringLiteral("customerReviewResponses")},
                                                                    {QStringLiteral("id"), reply.id}});
                included.append(replyResource(r.id, reply));
            }
            resource.insert(QStringLiteral("relationships"), QJsonObject{{QStringLiteral("response"), response}});
            data.append(resource);
        }
        QJsonObject links{{QStringLiteral("self"), QStringLiteral("%1/v1/apps/%2/customerReviews").arg(m_baseUrl).arg(application)}};
        // A next link appears only while reviews remain beyond this page. With cursor 4, limit 2
        // and five reviews, 6 is not below 5, so none is given. With an empty base URL the link is
        // a relative path.
        if (first + limit < reviews.size())
            links.insert(QStringLiteral("next"), QStringLiteral("%1/v1/apps/%2/customerReviews?cursor=%3&limit=%4&sort=-createdDate&include=response")
                                                     .arg(m_baseUrl).arg(application).arg(first + limit).arg(limit));
        // The paging total counts every review of the application, not only this page's.
        QJsonObject root{{QStringLiteral("data"), data}, {QStringLiteral("links"), links},
                         {QStringLiteral("meta"), QJsonObject{{QStringLiteral("paging"), QJsonObject{{QStringLiteral("total"), int(reviews.size())},
                                                                                                      {QStringLiteral("limit"), limit}}}}}};
        if (!included.isEmpty())
            root.insert(QStringLiteral("included"), included);
        return Answer{200, QJsonDocument(root).toJson()};
    }

    // Looks up the reply by review id; an unknown id answers 404.
    Answer readReply(const QString &reviewId, const httplib::Request &req)
    {
        if (!isSigned(req))
            return Answer{401, apiError(401, QStringLiteral("NOT_AUTHORIZED"), QStringLiteral("Unsigned."))};
        QMutexLocker lock(&m_mutex);
        if (!m_replies.contains(reviewId))
            return Answer{404, apiError(404, QStringLiteral("NOT_FOUND"), QStringLiteral("There is no resource with this id."))};
        return Answer{200, QJsonDocument(QJsonObject{{QStringLiteral("data"), replyResource(reviewId, m_replies.value(reviewId))}}).toJson()};
    }

    Answer createReply(const httplib::Request &req)
    {
        if (!isSigned(req))
            return Answer{401, apiError(401, QStringLiteral("NOT_AUTHORIZED"), QStringLiteral("Unsigned."))};
        // Missing keys read as empty objects and strings, so a malformed body ends in the 422
        // below rather than failing.
        const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object().value(QStringLiteral("data")).toObject();
        const QString text = data.value(QStringLiteral("attributes")).toObject().value(QStringLiteral("responseBody")).toString();
        const QString reviewId = data.value(QStringLiteral("relationships")).toObject().value(QStringLiteral("review")).toObject()
                                     .value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
        if (data.value(QStringLiteral("type")).toString() != QLatin1String("customerReviewResponses") || reviewId.isEmpty())
            return Answer{422, apiError(422, QStringLiteral("ENTITY_UNPROCESSABLE"), QStringLiteral("The request entity is not valid."))};
        QMutexLocker lock(&m_mutex);
        bool known = false;
        // Every application's list is searched, and the last matching review decides. An id absent
        // from all lists is refused with 403, like one in a forbidden application.
        for (auto it = m_apiReviews.cbegin(); it != m_apiReviews.cend(); ++it)
            for (const Review &r : it.value())
                if (r.id == reviewId)
                    known = !m_forbidden.contains(it.key());
        if (!known)
            return Answer{403, apiError(403, QStringLiteral("FORBIDDEN_ERROR"), QStringLiteral("The API key in use does not allow this request"))};
        // The length check comes after the permission check, so an unknown review gets 403 even
        // with an overlong text.
        if (text.size() > kMaxReply)
            return Answer{409, apiError(409, QStringLiteral("ENTITY_ERROR.ATTRIBUTE.INVALID.TOO_LONG"),
                                        QStringLiteral("The response body is too long: at most %1 characters.").arg(kMaxReply))};
        // An existing reply keeps its id and is overwritten. A new one gets "reply-" plus the
        // review id. Both end up pending with a fixed modification time.
        Reply reply = m_replies.value(reviewId);
        if (reply.id.isEmpty())
            reply.id = QStringLiteral("reply-%1").arg(reviewId);
        reply.text = text;
        reply.lastModified = QStringLiteral("2024-03-09T12:00:00-08:00");
        reply.state = QStringLiteral("PENDING_PUBLISH");
        m_replies.insert(reviewId, reply);
        return Answer{201, QJsonDocument(QJsonObject{{QStringLiteral("data"), replyResource(reviewId, reply)}}).toJson()};
    }

    // Matching is by reply id, not review id, and only the first match is removed.
    Answer deleteReply(const QString &replyId, const httplib::Request &req)
    {
        if (!isSigned(req))
            return Answer{401, apiError(401, QStringLiteral("NOT_AUTHORIZED"), QStringLiteral("Unsigned."))};
        QMutexLocker lock(&m_mutex);
        for (auto it = m_replies.begin(); it != m_replies.end(); ++it) {
            if (it.value().id == replyId) {
                m_replies.erase(it);
                return Answer{204, QByteArray()};
            }
        }
        return Answer{404, apiError(404, QStringLiteral("NOT_FOUND"), QStringLiteral("There is no resource with this id."))};
    }

public:
    // The address the list's next links name (the server's own).
    void setBaseUrl(const QString &baseUrl)
    {
        // Next links in the review list are built from this address.
        QMutexLocker lock(&m_mutex);
        m_baseUrl = baseUrl;
    }

private:
    // Mutable so the const reply() and fixedAnswer() can lock it.
    mutable QMutex m_mutex;
    QString m_baseUrl;
    int m_perPage = 50;
    // Zero means the request's limit decides the page size.
    int m_apiPageSize = 0;
    QHash<QString, QList<Review>> m_feeds;
    // Asked only for feeds never set.
    std::function<QList<Review>(qint64, const QString &)> m_feedMaker;
    QHash<QString, QPair<double, qint64>> m_ratings;
    RatingMaker m_ratingMaker;
    std::function<QList<qint64>(const QString &, const QString &)> m_chartMaker;
    // Applications the lookup reports without rating keys.
    QList<qint64> m_unrated;
    QHash<QString, QList<qint64>> m_charts;
    QHash<QString, QList<qint64>> m_chartFeeds;
    QHash<qint64, QList<Review>> m_apiReviews;
    // Keyed by review id; each Reply carries its own reply id, which deleteReply matches.
    QHash<QString, Reply> m_replies;
    QList<qint64> m_forbidden;
    // Keyed as "METHOD path?query"; an entry here wins over every handler.
    QHash<QString, Answer> m_fixed;
};
