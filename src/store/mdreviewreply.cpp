/*
 * Carries out one reply request for a stored review. setRequest or setRequestForReviewId picks the
 * review row, the action and the text. parse then runs checkRequest, builds the authorization
 * headers, sends or deletes through request, judges the answer in isAccepted and writes the
 * outcome to the review's row in store. Any step that stops the run records its reason through
 * fail and returns false, so message() explains the last failure or success. A delete without a
 * stored reply id first asks the service for the current reply, and a send whose answer lacks the
 * reply asks for it once more.
 */
#include "mdreviewreply.h"

#include "mdreviewparser.h"
#include "mdreviewsource.h"

#include "platform/config.h"
#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

MDReviewReply::MDReviewReply(sqlite3 *db)
    : MDStoreWorker(db)
{
}

void MDReviewReply::setRequest(qint64 reviewRow, Action action, const QString &text)
{
    m_reviewRow = reviewRow;
    m_action = action;
    m_text = text;
    // A message left from an earlier run is dropped so that it cannot describe this request.
    m_message.clear();
}

bool MDReviewReply::setRequestForReviewId(const QString &reviewId, Action action, const QString &text)
{
    // The API's review first, should another service's review carry the same id.
    SqlStatement select(m_db, "SELECT id FROM reviews WHERE review_id = ? ORDER BY source = ? DESC, id LIMIT 1");
    select.bind(1, reviewId);
    select.bind(2, int(MDReview::Source::ConnectApi));
    // When no row matches, -1 is stored; checkRequest later refuses that row, and the returned
    // false tells the caller the same thing now.
    setRequest(select.next() ? select.columnInt64(0) : -1, action, text);
    return m_reviewRow >= 0;
}

MDReview MDReviewReply::review() const
{
    return MDReview::initWithPrimaryKey(m_reviewRow, m_db);
}

QString MDReviewReply::createAddress()
{
    return Config::ascApiUrl() + QStringLiteral("/v1/customerReviewResponses");
}

QString MDReviewReply::deleteAddress(const QString &replyId)
{
    // The reply id is percent-encoded, so a character such as '/' in it cannot change the
    // request's path.
    return Config::ascApiUrl() + QStringLiteral("/v1/customerReviewResponses/")
        + QString::fromLatin1(QUrl::toPercentEncoding(replyId));
}

QByteArray MDReviewReply::requestBody(const QString &reviewId, const QString &text)
{
    const QJsonObject review{{QStringLiteral("type"), QStringLiteral("customerReviews")}, {QStringLiteral("id"), reviewId}};
    // The reply is linked to its review by the review's id under relationships.review.data, and
    // the text goes in attributes.responseBody.
    const QJsonObject data{
        {QStringLiteral("type"), QStringLiteral("customerReviewResponses")},
        {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("responseBody"), text}}},
        {QStringLiteral("relationships"), QJsonObject{{QStringLiteral("review"), QJsonObject{{QStringLiteral("data"), review}}}}},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("data"), data}}).toJson(QJsonDocument::Compact);
}

bool MDReviewReply::fail(const QString &message)
{
    m_message = message;
    return false;
}

bool MDReviewReply::parse()
{
    m_message.clear();
    // The review is read once, before any request; checkRequest, request and store all work from
    // this copy.
    const MDReview review = this->review();
    MDReviewSource::Choice source;
    if (!checkRequest(review, &source))
        return false;

    QString error;
    const QString authorization = connectAuthorization(source.account, &error);
    // An empty authorization means no token could be made for the account, and its error text
    // becomes the message.
    if (authorization.isEmpty())
        return fail(error);
    const HttpClient::Headers headers{{QStringLiteral("Authorization"), authorization},
                                      {QStringLiteral("Accept"), QStringLiteral("application/json")}};
    setPhase(m_action == Action::Send ? QStringLiteral("Sending the reply") : QStringLiteral("Deleting the reply"));

    Fetch fetched;
    // The short-circuit order matters: nothing is stored unless the service accepted, and each
    // failing step has already set the message.
    if (!request(review, headers, &fetched) || !isAccepted(fetched) || !store(review, fetched.response.body, headers))
        return false;
    m_message = m_action == Action::Send ? QStringLiteral("Reply sent; App Store Connect publishes it after review.")
                                         : QStringLiteral("Reply deleted.");
    return true;
}

bool MDReviewReply::checkRequest(const MDReview &review, MDReviewSource::Choice *source)
{
    // This catches a row of -1 from setRequestForReviewId, a row that no longer exists, and a
    // review whose application is gone.
    if (m_reviewRow < 0 || review.identifier() < 0 || !review.application())
        return fail(QStringLiteral("The review is not in the database."));
    if (!review.canReply())
        return fail(QStringLiteral("Only reviews read through the App Store Connect API can be replied to; this one came from "
                                   "the public reviews feed."));
    *source = MDReviewSource::forApplication(*review.application());
    if (source->kind != MDReviewSource::Kind::ConnectApi)
        return fail(QStringLiteral("No App Store Connect API key account reads the reviews of %1.").arg(review.application()->name()));
    // Text made only of white space is refused, but a text that passes is sent untrimmed.
    if (m_action == Action::Send && m_text.trimmed().isEmpty())
        return fail(QStringLiteral("The reply is empty; nothing was sent."));
    if (m_action == Action::Delete && !review.hasReply())
        return fail(QStringLiteral("The review has no reply to delete."));
    return true;
}

std::optional<MDStoreAnswers::ReplyAnswer> MDReviewReply::currentReply(const MDReview &review,
                                                                       const HttpClient::Headers &headers)
{
    const Fetch read = fetch(HttpClient::Method::Get, MDReviewParser::replyAddress(review.reviewId()), headers);
    // A 404 answer means the service has no reply for this review: it is reported as a reply
    // answer with no reply, which request then treats as already deleted.
    if (read.response.status == 404)
        return MDStoreAnswers::ReplyAnswer{true, std::nullopt};
    if (!read.isSuccess())
        return std::nullopt;
    const MDStoreAnswers::ReplyAnswer answer = MDStoreAnswers::readReply(read.response.body);
    // A successful answer that does not read as a reply counts as no answer at all.
    return answer.isReply ? std::optional(answer) : std::nullopt;
}

bool MDReviewReply::request(const MDReview &review, const HttpClient::Headers &headers, Fetch *fetched)
{
    QString replyId = review.replyId();
    // When the stored reply has no id, the current reply is looked up first to learn it.
    if (m_action == Action::Delete && replyId.isEmpty()) {
        const std::optional<MDStoreAnswers::ReplyAnswer> current = currentReply(review, headers);
        if (!current)
            return fail(QStringLiteral("The reply could not be found at App Store Connect; nothing was changed."));
        // If the service has no reply, replyId stays empty and the 404 branch below is taken.
        if (current->reply)
            replyId = current->reply->id;
    }

    if (m_action == Action::Send) {
        HttpClient::Headers post = headers;
        post.append({QStringLiteral("Content-Type"), QStringLiteral("application/json")});
        *fetched = fetch(HttpClient::Method::Post, createAddress(), post, requestBody(review.reviewId(), m_text));
    } else if (!replyId.isEmpty()) {
        *fetched = fetch(HttpClient::Method::Delete, deleteAddress(replyId), headers);
    } else {
        // The service has no reply to this review: gone already.
        fetched->outcome = Fetch::Outcome::Answered;
        // This made-up 404 passes isAccepted as already gone, so store records the deletion
        // without sending a request.
        fetched->response.status = 404;
    }
    // Only a cancellation or a transport failure stops the run here; HTTP error statuses go on to
    // isAccepted.
    if (fetched->outcome == Fetch::Outcome::Canceled)
        return fail(QStringLiteral("Canceled; nothing was changed."));
    if (fetched->outcome == Fetch::Outcome::Failed)
        return fail(fetched->response.errorDescription);
    return true;
}

bool MDReviewReply::isAccepted(const Fetch &fetched)
{
    const HttpClient::Response &response = fetched.response;
    // A reply the service no longer has is gone: that is what a delete asks for.
    const bool alreadyGone = m_action == Action::Delete && response.status == 404;
    if (fetched.isSuccess() || alreadyGone)
        return true;
    if (fetched.outcome == Fetch::Outcome::Throttled)
        return fail(QStringLiteral("App Store Connect answered \"too many requests\"; nothing was changed. Try again later."));
    // The service's own error text is added when its body has one, for example "refused the reply
    // (HTTP 409): …".
    const QString detail = MDStoreAnswers::errorText(response.body);
    return fail(detail.isEmpty() ? QStringLiteral("App Store Connect refused the reply (HTTP %1).").arg(response.status)
                                 : QStringLiteral("App Store Connect refused the reply (HTTP %1): %2").arg(response.status).arg(detail));
}

bool MDReviewReply::store(const MDReview &review, const QByteArray &answer, const HttpClient::Headers &headers)
{
    SqlStatement update(m_db, "UPDATE reviews SET reply_id = ?, reply_text = ?, reply_date = ?, reply_state = ? WHERE id = ?");
    if (m_action == Action::Send) {
        // The reply is read from the POST answer itself.
        std::optional<MDStoreAnswers::Reply> reply = MDStoreAnswers::readReply(answer).reply;
        if (!reply) {
            // Accepted, but the answer does not say as what: asked for once.
            if (const std::optional<MDStoreAnswers::ReplyAnswer> current = currentReply(review, headers))
                reply = current->reply;
        }
        if (!reply) {
            // Without any reply from the service, the sent text is stored with no id and a pending
            // state.
            reply = MDStoreAnswers::Reply{QString(), m_text, QDateTime(), QStringLiteral("PENDING_PUBLISH")};
        }
        if (!reply->lastModified.isValid())
            reply->lastModified = now().toUTC();
        if (reply->state.isEmpty())
            reply->state = QStringLiteral("PENDING_PUBLISH");
        // The id is stored as NULL, so a later delete finds replyId empty and looks up the reply
        // at the service first.
        if (reply->id.isEmpty())
            update.bindNull(1);
        else
            update.bind(1, reply->id);
        update.bind(2, reply->text);
        update.bind(3, MDReview::replyDateText(reply->lastModified));
        update.bind(4, reply->state);
    } else {
        // Kept as deleted, with the moment, so that a merge with an older copy does not bring it back.
        update.bindNull(1);
        update.bindNull(2);
        // A deletion is stored with the moment it happened, in UTC like the reply dates above.
        update.bind(3, MDReview::replyDateText(now().toUTC()));
        update.bind(4, QString::fromLatin1(MDReview::kDeletedReplyState));
    }
    update.bind(5, m_reviewRow);
    // If this write fails, the service has already taken the change, so the service and the
    // database now disagree; the message says so.
    if (!MDWriteTransaction::within(m_db, [&update] { return update.exec(); }))
        return fail(QStringLiteral("App Store Connect took the change, but it could not be stored here: %1")
                        .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    return true;
}
