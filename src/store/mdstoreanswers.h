#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Reads the answers of today's store services. Every reader takes the body as it came and never
// trusts its shape: a missing or mistyped field skips the one item it belongs to, never the
// whole answer, and nothing here crashes on a hostile body.
class MDStoreAnswers
{
public:
    // The seller's reply to a review, as App Store Connect keeps it.
    struct Reply
    {
        QString id;
        QString text;
        QDateTime lastModified; // UTC
        QString state;          // "PENDING_PUBLISH" or "PUBLISHED"
    };

    // A review of the public reviews feed.
    struct FeedReview
    {
        QString id;
        int rating = 0;
        QString version;
        QString title;
        QString text;
        QString name;
        QDateTime updated; // invalid when the entry has no date (feeds since 2017 have none)
    };
    // One page of the feed. A page past the end answers an empty feed or plain text: a body
    // that is not a feed is the end of the feed, not an error.
    struct FeedPage
    {
        bool isFeed = false;
        QList<FeedReview> reviews;
        int skipped = 0; // entries without an id or a rating of 1 to 5
    };
    static FeedPage readReviewFeed(const QByteArray &body);

    // A review of App Store Connect's list of an application's reviews.
    struct ApiReview
    {
        QString id;
        int rating = 0;
        QString title;
        QString text;
        QString name;
        QDateTime created; // UTC
        QString territory; // ISO 3166 alpha-3
        std::optional<Reply> reply;
    };
    struct ApiPage
    {
        bool isList = false; // false when the body is not a JSON:API list
        QList<ApiReview> reviews;
        int skipped = 0;
        QString next; // links.next, empty on the last page
    };
    static ApiPage readCustomerReviews(const QByteArray &body);

    // The answer of a reply's read, creation or change: isReply false when the body is not one
    // (a read of a review without a reply answers data null: isReply true, no reply).
    struct ReplyAnswer
    {
        bool isReply = false;
        std::optional<Reply> reply;
    };
    static ReplyAnswer readReply(const QByteArray &body);

    // The detail (or title) of the first error of a JSON:API error answer; empty when none.
    static QString errorText(const QByteArray &body);

    // One result of the lookup service. An application without ratings has neither field.
    struct LookupResult
    {
        qint64 trackId = -1;
        std::optional<double> average;
        std::optional<qint64> count;
    };
    // Null when the body is not a lookup answer (no "results" list).
    static std::optional<QList<LookupResult>> readLookup(const QByteArray &body);

    // The ordered identifiers of a chart (place = index + 1; an identifier that cannot be read
    // keeps its place as 0). The chart service answers "resultIds"; the older feed
    // "feed.entry[].id.attributes.im:id". Null when the answer holds no usable chart.
    static std::optional<QList<qint64>> readChartIds(const QByteArray &body);
    static std::optional<QList<qint64>> readChartFeed(const QByteArray &body);

    // An ISO 8601 time with an offset, as UTC; invalid when it is not one.
    static QDateTime isoTime(const QString &text);

private:
    MDStoreAnswers() = delete;
};
