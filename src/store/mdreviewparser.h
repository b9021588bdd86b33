#pragma once

#include "mdstoreworker.h"

#include "platform/httpclient.h"
#include "storage/mdrating.h"
#include "storage/mdreview.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <sqlite3.h>

// Downloads the customer reviews and star counts of the chosen applications ("Selected Apps"),
// storefront by storefront, and stores them. Runs on the calling job's thread, one request at a
// time, and writes through the connection it was created with (the shared one).
//
// A storefront's stored reviews and rating are replaced only from a usable answer of that
// storefront, so a storefront that fails keeps what it had; one application's changes are
// written in one transaction once all its storefronts have answered.
class MDReviewParser : public MDStoreWorker
{
public:
    // What one storefront's answer gave.
    struct StoreAnswer
    {
        qint64 storeId = -1;
        QList<MDReview> reviews;
        std::optional<MDRating> rating;
    };

    explicit MDReviewParser(sqlite3 *db);
    ~MDReviewParser() override;
    static std::unique_ptr<MDReviewParser> initWithDatabase(sqlite3 *db);

    // The whole run. Answers false when it failed: a transport error, or every request
    // answered with an error (the status setting and a notification say which; the worker is
    // then cancelled, so its job skips its completion notice). A cancelled run answers true.
    bool parse() override;

    // Stores the answers of one application's storefronts in one transaction: for each
    // storefront with reviews, its stored reviews are replaced by them; for each with a rating,
    // its stored rating is replaced. Storefronts without reviews or rating keep theirs.
    // False when the transaction failed (nothing of the application changed), with SQLite's
    // message in error.
    bool importAnswers(qint64 application, const QList<StoreAnswer> &answers, QString *error = nullptr);

    // The text of the notice that ends a reviews job that was not cancelled: "You have new
    // review", "You have N new reviews" or "No new reviews".
    static QString completionText(int newReviews);

    // The request of one application in one storefront.
    static QString requestAddress(qint64 application);
    static HttpClient::Headers requestHeaders(qint64 store);

    // Reads one storefront's answer: its reviews (marked new when no stored review of the
    // storefront and application has the same title and name) and its rating. Null when the
    // text is no JSON object.
    std::optional<StoreAnswer> readAnswer(const QByteArray &body, const std::shared_ptr<MDApplication> &application,
                                          const std::shared_ptr<MDStore> &store) const;

    // The calendar day a review's date text names, as the local midnight of that day; the
    // fallback when the text fits none of the store's layouts.
    static QDateTime dateFromString(const QString &text, const QDateTime &fallback);
    // Runs of white space and line breaks become one space, none at either end.
    static QString cleanText(const QString &text);
};
