/*
 * Turns the raw bodies of the store services into plain structures. Each public reader parses the
 * body once through objectOf, then walks its items with the helpers of the anonymous namespace,
 * which turn a missing or mistyped field into an empty text, an invalid time or nullopt. An item
 * without an id or a rating of 1 to 5 is counted as skipped while the rest go on; the whole answer
 * is rejected only when the body is not a JSON object or its starting field is absent, mistyped
 * or, for the charts, empty. Replies reach reviews in two steps: readCustomerReviews first indexes
 * the replies of "included" by id, then attaches one to each review that names it. The readers
 * share no state, so they may be called in any order.
 */
#include "mdstoreanswers.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

// ok is set only when the body parses and its top level is an object; an array or a scalar at the
// top gives an empty object, so callers reading fields from it find none.
QJsonObject objectOf(const QByteArray &body, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    *ok = error.error == QJsonParseError::NoError && document.isObject();
    return *ok ? document.object() : QJsonObject();
}

// The "label" of a feed field: {"label": "..."}; null when it has none.
QString label(const QJsonObject &entry, const char *name)
{
    // An absent field, or one that is not an object, gives an empty object, so the chain ends in
    // an undefined value and a null string.
    const QJsonValue value = entry.value(QLatin1String(name)).toObject().value(QStringLiteral("label"));
    return value.isString() ? value.toString() : QString();
}

// A list, or a single object standing for a list of one (older feeds write one entry so).
QJsonArray listOf(const QJsonValue &value)
{
    // Anything else, a string or a number included, is an empty list, so the caller's loop runs
    // zero times.
    if (value.isArray())
        return value.toArray();
    if (value.isObject())
        return QJsonArray{value};
    return QJsonArray();
}

// A whole number from a JSON number or a text of digits; nullopt otherwise.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    // A JSON number is a double: it is taken only when finite, whole and below 9.0e15 in size,
    // where a double still holds every integer exactly; 12.0 gives 12, while 12.5, NaN or 1e16
    // give nullopt.
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9.0e15)
            return qint64(number);
        return std::nullopt;
    }
    if (value.isString()) {
        // The text is trimmed first, so " 42 " gives 42, while "4.0" or "4 stars" fail toLongLong
        // and give nullopt.
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// The text "3" and the number 3.0 both give 3; 0, 6, 3.5 or an unreadable value give nullopt, and
// callers then skip the entry.
std::optional<int> starRating(const QJsonValue &value)
{
    const std::optional<qint64> stars = wholeNumber(value);
    if (!stars || *stars < 1 || *stars > 5)
        return std::nullopt;
    return int(*stars);
}

// A text field of an object, trimmed; empty when it is absent or not text.
QString textOf(const QJsonObject &object, const char *name)
{
    return object.value(QLatin1String(name)).toString().trimmed();
}

// Only a resource of type customerReviewResponses with a non-empty id and a text responseBody
// becomes a reply; an unreadable lastModifiedDate gives an invalid time and an absent state an
// empty text.
std::optional<MDStoreAnswers::Reply> replyOf(const QJsonObject &resource)
{
    if (resource.value(QStringLiteral("type")).toString() != QLatin1String("customerReviewResponses"))
        return std::nullopt;
    const QString id = resource.value(QStringLiteral("id")).toString();
    const QJsonObject attributes = resource.value(QStringLiteral("attributes")).toObject();
    if (id.isEmpty() || !attributes.value(QStringLiteral("responseBody")).isString())
        return std::nullopt;
    MDStoreAnswers::Reply reply;
    reply.id = id;
    reply.text = attributes.value(QStringLiteral("responseBody")).toString();
    reply.lastModified = MDStoreAnswers::isoTime(attributes.value(QStringLiteral("lastModifiedDate")).toString());
    reply.state = attributes.value(QStringLiteral("state")).toString();
    return reply;
}

} // namespace

QDateTime MDStoreAnswers::isoTime(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    // Moving to UTC makes the same moment written with two offsets give equal values; a time
    // written with +02:00 comes back two hours earlier.
    return time.isValid() ? time.toUTC() : QDateTime();
}

MDStoreAnswers::FeedPage MDStoreAnswers::readReviewFeed(const QByteArray &body)
{
    FeedPage page;
    bool ok = false;
    const QJsonObject root = objectOf(body, &ok);
    const QJsonValue feed = root.value(QStringLiteral("feed"));
    // Both checks come before isFeed is set, so {"feed": {}} is a feed with no reviews while
    // {"feed": []} is not a feed at all.
    if (!ok || !feed.isObject())
        return page;
    page.isFeed = true;
    for (const QJsonValue &value : listOf(feed.toObject().value(QStringLiteral("entry")))) {
        const QJsonObject entry = value.toObject();
        FeedReview review;
        review.id = label(entry, "id").trimmed();
        // The rating sits at im:rating.label, usually a text such as "4", which starRating reads
        // as well as a number.
        const std::optional<int> rating = starRating(entry.value(QStringLiteral("im:rating")).toObject().value(QStringLiteral("label")));
        // The first entry of older feeds is the application itself: no rating, so no review.
        if (review.id.isEmpty() || !rating) {
            ++page.skipped;
            continue;
        }
        review.rating = *rating;
        review.version = label(entry, "im:version").trimmed();
        review.title = label(entry, "title").trimmed();
        review.text = label(entry, "content").trimmed();
        // The name sits one level deeper than the other fields (author.name.label), so it cannot
        // go through label().
        review.name = entry.value(QStringLiteral("author")).toObject().value(QStringLiteral("name")).toObject()
                          .value(QStringLiteral("label")).toString().trimmed();
        // An entry without an "updated" label keeps an invalid time rather than the moment of
        // reading.
        review.updated = isoTime(label(entry, "updated"));
        page.reviews.append(review);
    }
    return page;
}

MDStoreAnswers::ApiPage MDStoreAnswers::readCustomerReviews(const QByteArray &body)
{
    ApiPage page;
    bool ok = false;
    const QJsonObject root = objectOf(body, &ok);
    // data must be an array: a single resource object or an error answer leaves isList false and
    // the page empty.
    if (!ok || !root.value(QStringLiteral("data")).isArray())
        return page;
    page.isList = true;

    // Replies are indexed first because a review points to its reply only by id; resources of
    // other types are dropped by replyOf, and a repeated id keeps the last one.
    QHash<QString, Reply> replies;
    for (const QJsonValue &value : root.value(QStringLiteral("included")).toArray())
        if (const std::optional<Reply> reply = replyOf(value.toObject()))
            replies.insert(reply->id, *reply);

    for (const QJsonValue &value : root.value(QStringLiteral("data")).toArray()) {
        const QJsonObject resource = value.toObject();
        const QJsonObject attributes = resource.value(QStringLiteral("attributes")).toObject();
        ApiReview review;
        review.id = resource.value(QStringLiteral("id")).toString().trimmed();
        const std::optional<int> rating = starRating(attributes.value(QStringLiteral("rating")));
        if (review.id.isEmpty() || !rating) {
            ++page.skipped;
            continue;
        }
        review.rating = *rating;
        review.title = textOf(attributes, "title");
        review.text = textOf(attributes, "body");
        review.name = textOf(attributes, "reviewerNickname");
        review.created = isoTime(attributes.value(QStringLiteral("createdDate")).toString());
        review.territory = textOf(attributes, "territory").toUpper();
        const QJsonObject related = resource.value(QStringLiteral("relationships")).toObject()
                                        .value(QStringLiteral("response")).toObject()
                                        .value(QStringLiteral("data")).toObject();
        const QString replyId = related.value(QStringLiteral("id")).toString();
        // A review naming a reply that "included" lacks keeps reply unset, which the saving side
        // reads as nothing said about a reply, so a stored reply is left as it is.
        if (!replyId.isEmpty() && replies.contains(replyId))
            review.reply = replies.value(replyId);
        page.reviews.append(review);
    }
    const QJsonValue next = root.value(QStringLiteral("links")).toObject().value(QStringLiteral("next"));
    // A null or non-text next counts as the last page too.
    page.next = next.isString() ? next.toString().trimmed() : QString();
    return page;
}

MDStoreAnswers::ReplyAnswer MDStoreAnswers::readReply(const QByteArray &body)
{
    ReplyAnswer answer;
    bool ok = false;
    const QJsonObject root = objectOf(body, &ok);
    // contains() is checked before value() because a missing data key means no reply answer, while
    // data present but null is the valid answer for a review without a reply.
    if (!ok || !root.contains(QStringLiteral("data")))
        return answer;
    const QJsonValue data = root.value(QStringLiteral("data"));
    if (data.isNull()) {
        answer.isReply = true;
        return answer;
    }
    // An object that replyOf rejects (another type, no id, no text) gives isReply false, like a
    // malformed body.
    answer.reply = replyOf(data.toObject());
    answer.isReply = answer.reply.has_value();
    return answer;
}

QString MDStoreAnswers::errorText(const QByteArray &body)
{
    bool ok = false;
    const QJsonObject root = objectOf(body, &ok);
    // ok is not checked: a body that does not parse gives an empty object, hence no errors and an
    // empty result.
    const QJsonArray errors = root.value(QStringLiteral("errors")).toArray();
    if (errors.isEmpty())
        return QString();
    const QJsonObject first = errors.first().toObject();
    // detail wins over title; either way the text is cut to at most 300 characters.
    QString text = first.value(QStringLiteral("detail")).toString().trimmed();
    if (text.isEmpty())
        text = first.value(QStringLiteral("title")).toString().trimmed();
    return text.left(300);
}

std::optional<QList<MDStoreAnswers::LookupResult>> MDStoreAnswers::readLookup(const QByteArray &body)
{
    bool ok = false;
    const QJsonObject root = objectOf(body, &ok);
    if (!ok || !root.value(QStringLiteral("results")).isArray())
        return std::nullopt;
    QList<LookupResult> results;
    for (const QJsonValue &value : root.value(QStringLiteral("results")).toArray()) {
        const QJsonObject object = value.toObject();
        // A result without a readable trackId is dropped rather than kept with -1.
        const std::optional<qint64> id = wholeNumber(object.value(QStringLiteral("trackId")));
        if (!id)
            continue;
        LookupResult result;
        result.trackId = *id;
        const QJsonValue average = object.value(QStringLiteral("averageUserRating"));
        // The count may also come as text through wholeNumber, while the average must be a JSON
        // number; average 4.5 with count 120 keeps both, average 4.5 with count "abc" or count -1
        // keeps neither.
        const std::optional<qint64> count = wholeNumber(object.value(QStringLiteral("userRatingCount")));
        // Both or neither: an average without a count (or the reverse) is no rating.
        if (average.isDouble() && average.toDouble() >= 0 && average.toDouble() <= 5 && count && *count >= 0
            && *count <= std::numeric_limits<int>::max()) {
            result.average = average.toDouble();
            result.count = *count;
        }
        results.append(result);
    }
    return results;
}

std::optional<QList<qint64>> MDStoreAnswers::readChartIds(const QByteArray &body)
{
    bool ok = false;
    const QJsonObject root = objectOf(body, &ok);
    const QJsonArray list = root.value(QStringLiteral("resultIds")).toArray();
    // A failed parse gives an empty object and so an empty list, so either check alone rejects it;
    // an empty resultIds is no chart rather than a chart of zero places.
    if (!ok || list.isEmpty())
        return std::nullopt;
    QList<qint64> ids;
    ids.reserve(list.size());
    for (const QJsonValue &value : list)
        ids.append(wholeNumber(value).value_or(0));
    return ids;
}

std::optional<QList<qint64>> MDStoreAnswers::readChartFeed(const QByteArray &body)
{
    bool ok = false;
    const QJsonObject root = objectOf(body, &ok);
    // Through listOf, a chart of one entry written as a lone object still counts as one place.
    const QJsonArray entries = listOf(root.value(QStringLiteral("feed")).toObject().value(QStringLiteral("entry")));
    if (!ok || entries.isEmpty())
        return std::nullopt;
    QList<qint64> ids;
    ids.reserve(entries.size());
    for (const QJsonValue &value : entries) {
        // The identifier is an attribute of the entry's id field, read as a number or as digits in
        // text by wholeNumber.
        const QJsonValue id = value.toObject().value(QStringLiteral("id")).toObject().value(QStringLiteral("attributes"))
                                  .toObject().value(QStringLiteral("im:id"));
        ids.append(wholeNumber(id).value_or(0));
    }
    return ids;
}
