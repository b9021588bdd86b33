/*
 * Loads, saves, deletes and orders rows of `reviews`, including the store's review id, where the
 * review was read and the seller's reply. The source is stored as its enum integer and read back
 * through sourceFromStored. The reply date is stored as ISO 8601 UTC text, converted both ways by
 * replyDateText and replyDateFromText. The INSERT and UPDATE texts share one parameter order, with
 * the row key appended only for UPDATE.
 */
#include "mdreview.h"

#include "mdcompare.h"
#include "mddate.h"
#include "mdwritetransaction.h"
#include "sqlstatement.h"

MDReview::Source MDReview::sourceFromStored(int value)
{
    switch (value) {
    // Mirrors the enum's integer values; 0 and any other stored value, such as 7, fall to
    // StorePage.
    case 1: return Source::PublicFeed;
    case 2: return Source::ConnectApi;
    default: return Source::StorePage;
    }
}

// Compared with m_replyState by hasReply in the header.
const char *const MDReview::kDeletedReplyState = "DELETED";

QString MDReview::replyDateText(const QDateTime &date)
{
    // Converted to UTC first so every stored value carries the same offset and text order follows
    // time order; an invalid date gives an empty string.
    return date.isValid() ? date.toUTC().toString(Qt::ISODate) : QString();
}

QDateTime MDReview::replyDateFromText(const QString &text)
{
    // Empty text gives an invalid date; text that does not parse as ISO 8601 also yields an
    // invalid date.
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODate).toUTC();
}

MDReview MDReview::initWithPrimaryKey(qint64 key, sqlite3 *db)
{
    MDReview review;
    review.m_identifier = key;
    review.m_db = db;
    SqlStatement select(db, "SELECT title, name, text, rating, version, date, is_new, store_id, application_id, "
                            "review_id, source, reply_id, reply_text, reply_date, reply_state FROM reviews WHERE id = ?");
    select.bind(1, key);
    if (select.next()) {
        review.m_title = select.columnText(0);
        review.m_name = select.columnText(1);
        review.m_text = select.columnText(2);
        review.m_rating = select.columnInt(3);
        review.m_version = select.columnText(4);
        // The stored day becomes local midnight; any other layout gives an invalid date.
        review.m_date = MDDate::dateFromDbString(select.columnText(5));
        // Any nonzero value counts as new.
        review.m_isNew = select.columnInt(6) != 0;
        review.m_store = std::make_shared<MDStore>(MDStore::initWithPrimaryKey(select.columnInt64(7), db));
        review.m_application = std::make_shared<MDApplication>(MDApplication::initWithPrimaryKey(select.columnInt64(8), db));
        review.m_reviewId = select.columnText(9);
        // An unknown stored value maps to StorePage, so canReply is then false.
        review.m_source = sourceFromStored(select.columnInt(10));
        review.m_replyId = select.columnText(11);
        review.m_replyText = select.columnText(12);
        // Read back through the same ISO 8601 rule it was written with.
        review.m_replyDate = replyDateFromText(select.columnText(13));
        review.m_replyState = select.columnText(14);
    }
    return review;
}

void MDReview::save() const
{
    // Identifier -1 selects INSERT; any other value updates the row with that key.
    const bool isNew = m_identifier == -1;
    SqlStatement statement(m_db, isNew
        ? "INSERT INTO reviews (store_id, application_id, title, name, text, version, rating, date, is_new, review_id, source, "
          "reply_id, reply_text, reply_date, reply_state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        : "UPDATE reviews SET store_id = ?, application_id = ?, title = ?, name = ?, text = ?, version = ?, rating = ?, date = ?, "
          "is_new = ?, review_id = ?, source = ?, reply_id = ?, reply_text = ?, reply_date = ?, reply_state = ? WHERE id = ?");
    statement.bind(1, m_store ? m_store->identifier() : 0);
    statement.bind(2, m_application ? m_application->identifier() : 0);
    statement.bind(3, m_title);
    statement.bind(4, m_name);
    statement.bind(5, m_text);
    statement.bind(6, m_version);
    statement.bind(7, m_rating);
    statement.bind(8, MDDate::dbDateRepresentation(m_date));
    // The flag is stored as 0 or 1, which the load reads back with != 0.
    statement.bind(9, m_isNew ? 1 : 0);
    // Optional texts go through bindTextOrNull, unlike title, name, text and version, which are
    // bound directly.
    statement.bindTextOrNull(10, m_reviewId);
    // The enum's integer (0 to 2) is stored, the same values sourceFromStored maps back.
    statement.bind(11, int(m_source));
    statement.bindTextOrNull(12, m_replyId);
    statement.bindTextOrNull(13, m_replyText);
    // An invalid reply date has already become empty text before this bind.
    statement.bindTextOrNull(14, replyDateText(m_replyDate));
    statement.bindTextOrNull(15, m_replyState);
    if (!isNew)
        statement.bind(16, m_identifier);
    MDWriteTransaction::within(m_db, [&statement] { return statement.exec(); });
}

void MDReview::deleteReviewsForApplication() const
{
    SqlStatement statement(m_db, "DELETE FROM reviews WHERE application_id = ?");
    // With no product the key bound is 0, so only rows with application_id 0 are removed.
    statement.bind(1, m_application ? m_application->identifier() : 0);
    MDWriteTransaction::within(m_db, [&statement] { return statement.exec(); });
}

int MDReview::compareName(const MDReview &other) const { return MDCompare::text(m_name, other.m_name); }
int MDReview::compareTitle(const MDReview &other) const { return MDCompare::text(m_title, other.m_title); }
int MDReview::compareVersion(const MDReview &other) const { return MDCompare::text(m_version, other.m_version); }
int MDReview::compareStore(const MDReview &other) const
{
    // A missing store compares as an empty name.
    return MDCompare::text(m_store ? m_store->name() : QString(), other.m_store ? other.m_store->name() : QString());
}
int MDReview::compareRating(const MDReview &other) const { return MDCompare::values(m_rating, other.m_rating); }
int MDReview::compareDate(const MDReview &other) const { return MDCompare::dates(m_date, other.m_date); }
// Compared as integers, so old reviews (0) order before new ones (1).
int MDReview::compareNew(const MDReview &other) const { return MDCompare::values(int(m_isNew), int(other.m_isNew)); }
