/*
 * Saves one page of one application's reviews inside a single write transaction. For each incoming
 * review, findStored looks for a stored row first by application and review id, then by
 * storefront, title and name among rows with no id or a lower source; without a row the review is
 * inserted marked new, with one rewriteKnown compares it with the incoming values and runs the
 * content update and the reply update only for what differs. The five statements of Statements are
 * prepared once per page and reused by reset and rebinding. Any failed step stops the loop,
 * SQLite's message is taken, and nothing of the page is committed.
 */
#include "mdstoredreviews.h"

#include "storage/mddate.h"
#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

namespace {

// A reply's id, text, date and state, from parameter `first` on.
void bindReply(SqlStatement &statement, int first, const MDStoreAnswers::Reply &reply)
{
    // Parameters first to first + 3 take id, text, date and state in that order, matching both the
    // tail of insert (11 to 14) and the head of updateReply (1 to 4).
    statement.bindTextOrNull(first, reply.id);
    statement.bind(first + 1, reply.text);
    statement.bindTextOrNull(first + 2, MDReview::replyDateText(reply.lastModified));
    statement.bindTextOrNull(first + 3, reply.state);
}

// The statements that save one page.
struct Statements
{
    // save checks isValid before the loop runs any of them. In byText, IS rather than = lets a
    // NULL title or name match a NULL parameter.
    explicit Statements(sqlite3 *db)
        // Columns 0-7 are compared with what the service says now.
        : byId(db, "SELECT id, store_id, title, name, text, rating, version, date, reply_id, reply_text, reply_date, "
                   "reply_state FROM reviews WHERE application_id = ? AND review_id = ? LIMIT 1")
        // A review stored without an id, or with the id of a poorer service, is the same review
        // when its storefront, title and name are.
        , byText(db, "SELECT id, store_id, title, name, text, rating, version, date, reply_id, reply_text, reply_date, "
                     "reply_state FROM reviews WHERE application_id = ? AND store_id = ? AND title IS ? AND name IS ? "
                     "AND (review_id IS NULL OR IFNULL(source, 0) < ?) LIMIT 1")
        , insert(db, "INSERT INTO reviews (store_id, application_id, title, name, text, version, rating, date, is_new, "
                     "review_id, source, reply_id, reply_text, reply_date, reply_state) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?)")
        , update(db, "UPDATE reviews SET store_id = ?, title = ?, name = ?, text = ?, version = ?, rating = ?, date = ?, "
                     "review_id = ?, source = ? WHERE id = ?")
        , updateReply(db, "UPDATE reviews SET reply_id = ?, reply_text = ?, reply_date = ?, reply_state = ? WHERE id = ?")
    {
    }

    bool isValid() const
    {
        return byId.isValid() && byText.isValid() && insert.isValid() && update.isValid() && updateReply.isValid();
    }

    SqlStatement byId;
    SqlStatement byText;
    SqlStatement insert;
    SqlStatement update;
    SqlStatement updateReply;
};

// The stored row of the review, positioned on it (by its id, sameId set, or by its text); none
// when it is not stored. ok is false when a look-up failed.
SqlStatement *findStored(Statements &statements, qint64 application, const MDStoredReviews::Incoming &review,
                         bool *sameId, bool *ok)
{
    // next() being false means either no row or a failed step; hasFailed tells them apart.
    SqlStatement &byId = statements.byId;
    byId.reset();
    byId.bind(1, application);
    byId.bind(2, review.reviewId);
    *sameId = byId.next();
    if (*sameId)
        return &byId;
    *ok = !byId.hasFailed();
    // The text match runs even when the review has an id, so a row stored with no id or a lower
    // source is taken over, and rewriteKnown then writes the id and source into it.
    SqlStatement &byText = statements.byText;
    byText.reset();
    byText.bind(1, application);
    byText.bind(2, review.store);
    byText.bind(3, review.title);
    byText.bind(4, review.name);
    byText.bind(5, int(review.source));
    // The statement is returned still on its row so its columns can be read; rewriteKnown resets
    // it after reading them.
    SqlStatement *found = byText.next() ? &byText : nullptr;
    *ok = *ok && !byText.hasFailed();
    return found;
}

// Parameters follow the INSERT's column order; is_new is fixed to 1 in the SQL, so each added
// review starts unread, and without a reply 11 to 14 are bound to null explicitly.
bool insertReview(SqlStatement &insert, qint64 application, const MDStoredReviews::Incoming &review, const QString &day)
{
    insert.reset();
    insert.bind(1, review.store);
    insert.bind(2, application);
    insert.bind(3, review.title);
    insert.bind(4, review.name);
    insert.bind(5, review.text);
    insert.bind(6, review.version);
    insert.bind(7, review.rating);
    insert.bind(8, day);
    insert.bind(9, review.reviewId);
    insert.bind(10, int(review.source));
    if (review.reply) {
        bindReply(insert, 11, *review.reply);
    } else {
        for (int i = 11; i <= 14; ++i)
            insert.bindNull(i);
    }
    return insert.exec();
}

// Writes a known review again where the service changed it (changed says whether it did);
// false when a write failed.
bool rewriteKnown(Statements &statements, SqlStatement &found, bool sameId, const MDStoredReviews::Incoming &review,
                  const QString &day, bool *changed)
{
    const qint64 row = found.columnInt64(0);
    // A day the service did not give is not news: the stored one stays.
    const QString storedDay = found.columnText(7);
    const QString newDay = review.date.isValid() ? day : storedDay;
    // sameId false alone forces the update, so a row matched by storefront, title and name always
    // receives the incoming review_id and source.
    const bool contentChanged = !sameId || found.columnInt64(1) != review.store || found.columnText(2) != review.title
        || found.columnText(3) != review.name || found.columnText(4) != review.text || found.columnInt(5) != review.rating
        || found.columnText(6) != review.version || storedDay != newDay;
    bool replyChanged = false;
    // An unset reply never changes the stored one; a set reply is compared field by field, its
    // date in the same form replyDateText gives for storing.
    if (review.reply) {
        replyChanged = found.columnText(8) != review.reply->id || found.columnText(9) != review.reply->text
            || found.columnText(10) != MDReview::replyDateText(review.reply->lastModified)
            || found.columnText(11) != review.reply->state;
    }
    // Every column is read before the reset ends the row, and the reset frees byId or byText for
    // the next review.
    found.reset();
    *changed = contentChanged || replyChanged;
    bool ok = true;
    // Content and reply are written separately, so a new reply alone does not rewrite the review,
    // and the reply update runs only when the content update succeeded.
    if (contentChanged) {
        SqlStatement &update = statements.update;
        update.reset();
        update.bind(1, review.store);
        update.bind(2, review.title);
        update.bind(3, review.name);
        update.bind(4, review.text);
        update.bind(5, review.version);
        update.bind(6, review.rating);
        update.bind(7, newDay);
        update.bind(8, review.reviewId);
        update.bind(9, int(review.source));
        update.bind(10, row);
        ok = update.exec();
    }
    if (ok && replyChanged) {
        SqlStatement &updateReply = statements.updateReply;
        updateReply.reset();
        bindReply(updateReply, 1, *review.reply);
        updateReply.bind(5, row);
        ok = updateReply.exec();
    }
    return ok;
}

} // namespace

MDStoredReviews::MDStoredReviews(sqlite3 *db, qint64 application, const QDateTime &downloadMoment)
    : m_db(db)
    , m_application(application)
    , m_downloadMoment(downloadMoment)
{
}

bool MDStoredReviews::save(const QList<Incoming> &page, Saved *saved, QString *error)
{
    *saved = Saved();
    // An empty page opens no transaction and leaves all three counts at zero.
    if (page.isEmpty())
        return true;
    MDWriteTransaction transaction(m_db);
    if (!transaction.isActive()) {
        *error = transaction.error();
        return false;
    }
    Statements statements(m_db);
    bool ok = statements.isValid();
    for (const Incoming &review : page) {
        if (!ok)
            break;
        // Computed before the look-up because both the insert and the rewrite need it; the
        // download moment is used when the service gave no date.
        const QString day = MDDate::dbDateRepresentation(review.date.isValid() ? review.date : m_downloadMoment);
        bool sameId = false;
        // findStored writes ok even when it finds nothing, so a failed look-up stops the page
        // before any insert.
        SqlStatement *found = findStored(statements, m_application, review, &sameId, &ok);
        if (!ok)
            break;
        if (!found) {
            ok = insertReview(statements.insert, m_application, review, day);
            // added is raised even when the insert fails; the loop then stops on its next pass and
            // save returns false.
            ++saved->added;
            continue;
        }
        // Every matched review counts as known; changed counts only those rewriteKnown had to
        // write.
        ++saved->known;
        bool changed = false;
        ok = rewriteKnown(statements, *found, sameId, review, day, &changed);
        if (changed)
            ++saved->changed;
    }
    if (!ok) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false; // rolled back
    }
    if (!transaction.commit()) {
        *error = transaction.error();
        return false;
    }
    return true;
}
