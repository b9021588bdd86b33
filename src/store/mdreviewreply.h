#pragma once

#include "mdreviewsource.h"
#include "mdstoreanswers.h"
#include "mdstoreworker.h"

#include "storage/mdreview.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Sends, changes or deletes the seller's reply to one review through the App Store Connect API,
// with the API key account that reads the review's application. Nothing is stored as sent
// unless the service answered 2xx; a reply is removed here only after the service confirmed
// it is gone. Refusals (too long a text, an application the key cannot reach) are reported
// with the service's own message. Runs on the calling thread.
class MDReviewReply : public MDStoreWorker
{
public:
    enum class Action { Send, Delete };

    explicit MDReviewReply(sqlite3 *db);

    // The review (by its row) and what to do; the text is sent as plain text, as it is.
    void setRequest(qint64 reviewRow, Action action, const QString &text = QString());
    // Finds the review by the store's id of it; false when no stored review has it.
    bool setRequestForReviewId(const QString &reviewId, Action action, const QString &text = QString());

    // Runs the request. True when the service confirmed it; message() says what happened.
    bool parse() override;
    const QString &message() const { return m_message; }
    // The review as stored after the run.
    MDReview review() const;

    static QString createAddress();
    static QString deleteAddress(const QString &replyId);
    // The body of a new or changed reply.
    static QByteArray requestBody(const QString &reviewId, const QString &text);

private:
    bool fail(const QString &message);
    // Whether the request can be made: the review is stored, came through the API, an API key
    // account reads its application (source), and there is a text to send or a reply to delete.
    bool checkRequest(const MDReview &review, MDReviewSource::Choice *source);
    // The reply as the service has it now: learns a reply id the database lacks.
    std::optional<MDStoreAnswers::ReplyAnswer> currentReply(const MDReview &review, const HttpClient::Headers &headers);
    // Sends the reply or deletes it; false when no answer came.
    bool request(const MDReview &review, const HttpClient::Headers &headers, Fetch *fetched);
    // Whether the service took the change; a reply already gone is deleted.
    bool isAccepted(const Fetch &fetched);
    // Stores what the service took: the reply it answered, or the deletion.
    bool store(const MDReview &review, const QByteArray &answer, const HttpClient::Headers &headers);

    qint64 m_reviewRow = -1;
    Action m_action = Action::Send;
    QString m_text;
    QString m_message;
};
