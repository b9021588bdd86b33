#pragma once

#include "mdapplication.h"
#include "mdstore.h"

#include <QDateTime>

#include <memory>

// One customer review, with the store's own id of it and the seller's reply where there is one.
class MDReview
{
public:
    // Where a review was read; stored in `source`. Only reviews read through the App Store
    // Connect API can be replied to.
    enum class Source { StorePage = 0, PublicFeed = 1, ConnectApi = 2 };
    // `reply_state` of a reply deleted here: kept with the moment of deletion, so that a merge
    // with an older copy does not bring the reply back.
    static const char *const kDeletedReplyState;
    // The stored integer's source; anything unknown reads as the store page.
    static Source sourceFromStored(int value);

    MDReview() = default;
    static MDReview initWithPrimaryKey(qint64 key, sqlite3 *db);

    // Inserts a new record (identifier -1), otherwise updates the row with this key.
    void save() const;
    // Removes every review of this record's product.
    void deleteReviewsForApplication() const;

    int compareName(const MDReview &other) const;
    int compareTitle(const MDReview &other) const;
    int compareVersion(const MDReview &other) const;
    int compareStore(const MDReview &other) const;
    int compareRating(const MDReview &other) const;
    int compareDate(const MDReview &other) const;
    int compareNew(const MDReview &other) const;

    qint64 identifier() const { return m_identifier; }
    void setIdentifier(qint64 identifier) { m_identifier = identifier; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    const QString &version() const { return m_version; }
    void setVersion(const QString &version) { m_version = version; }
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    int rating() const { return m_rating; }
    void setRating(int rating) { m_rating = rating; }
    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &date) { m_date = date; }
    const std::shared_ptr<MDStore> &store() const { return m_store; }
    void setStore(std::shared_ptr<MDStore> store) { m_store = std::move(store); }
    const std::shared_ptr<MDApplication> &application() const { return m_application; }
    void setApplication(std::shared_ptr<MDApplication> application) { m_application = std::move(application); }
    bool isNew() const { return m_isNew; }
    void setIsNew(bool isNew) { m_isNew = isNew; }
    // The store's id of the review; empty for reviews of the store page, which had none.
    const QString &reviewId() const { return m_reviewId; }
    void setReviewId(const QString &reviewId) { m_reviewId = reviewId; }
    Source source() const { return m_source; }
    void setSource(Source source) { m_source = source; }
    bool canReply() const { return m_source == Source::ConnectApi && !m_reviewId.isEmpty(); }

    // The seller's reply: its id at the service, text, last change (UTC) and state
    // ("PENDING_PUBLISH", "PUBLISHED", or the deleted mark).
    const QString &replyId() const { return m_replyId; }
    void setReplyId(const QString &replyId) { m_replyId = replyId; }
    const QString &replyText() const { return m_replyText; }
    void setReplyText(const QString &replyText) { m_replyText = replyText; }
    const QDateTime &replyDate() const { return m_replyDate; }
    void setReplyDate(const QDateTime &replyDate) { m_replyDate = replyDate; }
    const QString &replyState() const { return m_replyState; }
    void setReplyState(const QString &replyState) { m_replyState = replyState; }
    bool hasReply() const
    {
        return (!m_replyId.isEmpty() || !m_replyText.isEmpty()) && m_replyState != QLatin1String(kDeletedReplyState);
    }

    // How `reply_date` is stored: ISO 8601 in UTC, which orders as text; invalid reads as empty.
    static QString replyDateText(const QDateTime &date);
    static QDateTime replyDateFromText(const QString &text);
    sqlite3 *db() const { return m_db; }
    void setDb(sqlite3 *db) { m_db = db; }

private:
    qint64 m_identifier = -1;
    QString m_name;
    QString m_title;
    QString m_version;
    QString m_text;
    int m_rating = 0;
    QDateTime m_date;
    std::shared_ptr<MDStore> m_store;
    std::shared_ptr<MDApplication> m_application;
    bool m_isNew = false;
    QString m_reviewId;
    Source m_source = Source::StorePage;
    QString m_replyId;
    QString m_replyText;
    QDateTime m_replyDate;
    QString m_replyState;
    sqlite3 *m_db = nullptr;
};
