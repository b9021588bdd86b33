#pragma once

#include "mdstoreanswers.h"
#include "mdstoreworker.h"

#include "platform/httpclient.h"
#include "storage/mdrating.h"
#include "storage/mdreview.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <sqlite3.h>

class MDApiKeyAccount;
class MDReferenceData;
class MDStoreData;
class MDStorefronts;

// Downloads the customer reviews and ratings of the chosen applications ("Selected Apps") from
// the service the setting "Store Service" names, and stores them. Runs on the calling job's
// thread, one request at a time, and writes through the connection it was created with.
//
// The current service: reviews through the App Store Connect API (every storefront in one list,
// newest first, with the seller's replies) for applications an API key account can read, from
// the public reviews feed storefront by storefront otherwise; ratings (average and count) from
// the lookup service, one request per storefront for all applications. Reviews are kept by the
// store's own id: a run adds what is new and stops paging at the first page that holds nothing
// new, at an empty page or at the feed's last page, and at most kMaxNewReviews new reviews of an
// application are added per run. Requests are paced; "too many requests" answers are counted
// as failed requests and the run goes on.
//
// The legacy service (the store's old review page): a storefront's stored reviews and rating are
// replaced only from a usable answer of that storefront, so a storefront that fails keeps what
// it had; one application's changes are written in one transaction once all its storefronts
// have answered.
class MDReviewParser : public MDStoreWorker
{
public:
    static constexpr int kMaxNewReviews = 2000;
    static constexpr int kFeedPages = 10;
    // Applications asked for in one lookup request.
    static constexpr int kLookupBatch = 100;
    // Stored replies still pending publication whose state is asked for again, per application.
    static constexpr int kMaxPendingReplies = 50;

    // What one storefront's answer gave.
    struct StoreAnswer
    {
        qint64 storeId = -1;
        QList<MDReview> reviews;
        std::optional<MDRating> rating;
    };

    // The products and storefronts come from `references`, the unread count from `store`; both
    // outlive the parser.
    MDReviewParser(sqlite3 *db, const MDReferenceData &references, const MDStoreData &store);
    ~MDReviewParser() override;
    static std::unique_ptr<MDReviewParser> initWithDatabase(sqlite3 *db, const MDReferenceData &references,
                                                            const MDStoreData &store);

    // The whole run. Answers false when it failed: a transport error, or every request
    // answered with an error (the status setting and a notification say which; the worker is
    // then cancelled, so its job skips its completion notice). A cancelled run answers true.
    bool parse() override;

    // The current service can fetch the ratings alone (the Download Ratings command); the
    // legacy store page answers both at once, so there it changes nothing.
    void setRatingsOnly(bool ratingsOnly) { m_ratingsOnly = ratingsOnly; }
    bool isRatingsOnly() const { return m_ratingsOnly; }
    // The progress bar's length of a run of the chosen service.
    static int progressMaximum(const MDReferenceData &references, bool ratingsOnly);
    // The number the completion notice gives: with the current service the reviews the last run
    // added (unread marks outlive runs there), with the legacy one the reviews marked unread.
    int newReviewCount() const;

    // The notice that ends a ratings run that was not cancelled.
    static QString ratingsCompletionText() { return QStringLiteral("Ratings updated successfully"); }

    // The current service's requests.
    static QString feedAddress(const QString &countryCode, int page, qint64 application);
    static QString customerReviewsAddress(qint64 application);
    static QString replyAddress(const QString &reviewId);
    static QString lookupAddress(const QList<qint64> &applications, const QString &countryCode);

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

private:
    const MDReferenceData &m_references;
    const MDStoreData &m_store;

    // What a run counted, for its status.
    struct Tally
    {
        int requests = 0;
        int failures = 0;
        int throttled = 0;
        QString lastFailure;
        void fail(const QString &what, bool tooManyRequests = false);
    };
    // How one part of a current run ended: go on, cancelled, or failed (the run fails with the
    // message: no connection, or the database refused a write).
    struct Step
    {
        enum class Kind { Go, Canceled, Failed };
        Kind kind = Kind::Go;
        QString message;
    };

    bool parseLegacy();
    bool parseCurrent();
    QList<MDApplication> chosenApplications() const;
    bool failRun(const QString &message);
    // The step a request ends (cancelled, or no answer at all); otherwise the request is counted.
    static std::optional<Step> endedStep(const Fetch &fetched, Tally &tally);
    // Counts a storefront's request that got no usable answer (too many requests, an answer too
    // large, an HTTP error); true when it got none.
    static bool refusedForStorefront(const Fetch &fetched, const QString &storefront, Tally &tally);
    Step readFeedReviews(const MDApplication &application, const MDStorefronts &storefronts, Tally &tally);
    // useFeed is set when the API refused the application before it answered any review.
    Step readApiReviews(const MDApplication &application, const MDApiKeyAccount &account,
                        const MDStorefronts &storefronts, Tally &tally, bool *useFeed);
    Step refreshPendingReplies(const MDApplication &application, const MDApiKeyAccount &account,
                               const QSet<QString> &seen, Tally &tally);
    Step readRatings(const QList<MDApplication> &applications, const MDStorefronts &storefronts, Tally &tally);
    // Writes a storefront's ratings: a row per application and storefront, written only when
    // it changed or was last written on another day.
    bool saveRatings(qint64 store, const QList<MDStoreAnswers::LookupResult> &results, const QSet<qint64> &asked,
                     QString *error);

    bool m_ratingsOnly = false;
    bool m_lastRunLegacy = false;
    int m_addedReviews = 0;
};
