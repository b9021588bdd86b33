/*
 * Reads a product's chart records, reviews and ratings with one statement per list, and counts
 * unread reviews. Store, category and chart-kind objects come from the reference lists through
 * SharedRecords, so every record of one list that has the same identifier points to the same
 * object. Each read steps through its rows and then asks MDQueryStatus::failed; a failed statement
 * returns an empty result, never a partial one. The connection is resolved by db() at every call.
 * markReviewRead is the only write, and it runs inside an MDWriteTransaction.
 */
#include "mdstoredata.h"

#include "mdquerystatus.h"
#include "mdreferencedata.h"

#include "storage/database.h"
#include "storage/mddate.h"
#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

#include <algorithm>

MDStoreData::MDStoreData(const MDReferenceData &references, sqlite3 *db)
    : m_references(references)
    , m_db(db)
{
}

sqlite3 *MDStoreData::db() const
{
    // With no connection given, the shared database is asked again on every call, so a later
    // change of shared connection is followed.
    return m_db ? m_db : Database::sharedDatabase();
}

namespace {

// Binds the four chart keys in the order of the min/max WHERE clauses (store, category, product,
// chart kind); a missing store, category or chart kind binds 0 in its place.
void bindTop(SqlStatement &s, const MDTop &top, qint64 product)
{
    s.bind(1, top.store() ? top.store()->identifier() : 0);
    s.bind(2, top.category() ? top.category()->identifier() : 0);
    s.bind(3, product);
    s.bind(4, top.pop() ? top.pop()->identifier() : 0);
}

} // namespace

QDateTime MDStoreData::minDateForTop(const MDTop &top, qint64 product) const
{
    SqlStatement s(db(), "SELECT MIN(date) FROM ranks WHERE store_id = ? AND category_id = ? AND application_id = ? AND pop_id = ?");
    bindTop(s, top, product);
    // MIN or MAX without GROUP BY always yields one row, which is NULL when nothing matches;
    // dateOrNow turns that case into the current moment.
    return MDQueryStatus::dateOrNow(s);
}

QDateTime MDStoreData::maxDateForTop(const MDTop &top, qint64 product) const
{
    SqlStatement s(db(), "SELECT MAX(date) FROM ranks WHERE store_id = ? AND category_id = ? AND application_id = ? AND pop_id = ?");
    bindTop(s, top, product);
    return MDQueryStatus::dateOrNow(s);
}

int MDStoreData::newReviewsCount() const
{
    SqlStatement s(db(), "SELECT COUNT(*) FROM reviews WHERE is_new = 1");
    // COUNT(*) always yields one row, so a missing row means the statement failed; that is
    // reported and 0 returned.
    if (s.next())
        return s.columnInt(0);
    MDQueryStatus::failed(s);
    return 0;
}

namespace {

// A text column as stored: NULL stays a null text, so it can be matched again with IS.
QString storedText(const SqlStatement &row, int column)
{
    if (row.columnIsNull(column))
        return QString();
    const QString text = row.columnText(column);
    // A non-NULL column that comes back as a null QString becomes a non-null empty string, so that
    // bindStoredText later binds '' rather than NULL and the IS comparison still matches the
    // stored value.
    return text.isNull() ? QString(QLatin1String("")) : text;
}

void bindStoredText(SqlStatement &statement, int index, const QString &text)
{
    // A null text binds SQL NULL, which the UPDATE compares with IS, because '=' never matches
    // NULL.
    if (text.isNull())
        statement.bindNull(index);
    else
        statement.bind(index, text);
}

// Records of one list share one object per store (category, chart kind), taken from the reference
// list; one missing there (the lists not loaded yet, or older than the rows) is read once.
template<typename Record>
class SharedRecords
{
public:
    // The reference list is indexed by identifier; if an identifier appears twice, the later
    // record replaces the earlier one.
    SharedRecords(const QList<Record> &cache, sqlite3 *db)
        : m_db(db)
    {
        for (const Record &record : cache)
            m_cache.insert(record.identifier(), record);
    }
    std::shared_ptr<Record> get(qint64 id)
    {
        // Ids already handed out return the same shared_ptr, which is how records of one list
        // share one object.
        auto found = m_made.constFind(id);
        if (found != m_made.constEnd())
            return *found;
        auto cached = m_cache.constFind(id);
        // An id absent from the reference list is loaded by primary key on this connection; the
        // result is stored in m_made, so each missing id is read at most once per list.
        Record record = cached != m_cache.constEnd() ? *cached : Record::initWithPrimaryKey(id, m_db);
        // The identifier is set to the requested id whatever the load returned, so the record
        // always carries the key the row referred to.
        record.setIdentifier(id);
        auto made = std::make_shared<Record>(record);
        m_made.insert(id, made);
        return made;
    }

private:
    sqlite3 *m_db;
    QHash<qint64, Record> m_cache;
    QHash<qint64, std::shared_ptr<Record>> m_made;
};

// Linear search of the reference products; an unknown product gives an otherwise empty record
// holding only its identifier. One object is made per call and shared by every record of the list.
std::shared_ptr<MDApplication> productRecord(qint64 product,
                                             const QList<MDApplication> &products)
{
    for (const MDApplication &app : products)
        if (app.identifier() == product)
            return std::make_shared<MDApplication>(app);
    MDApplication app;
    app.setIdentifier(product);
    return std::make_shared<MDApplication>(app);
}

} // namespace

QList<MDTop> MDStoreData::topsForApplication(qint64 product) const
{
    sqlite3 *conn = db();
    SharedRecords<MDStore> stores(m_references.stores(), conn);
    SharedRecords<MDCategory> categories(m_references.categories(), conn);
    SharedRecords<MDPop> pops(m_references.pops(), conn);
    QList<MDTop> tops;
    // DISTINCT collapses the many daily records of a chart into one MDTop; for example, ten rows
    // with store 1, category 2, chart kind 3 give a single entry.
    SqlStatement s(conn, "SELECT DISTINCT store_id, category_id, pop_id FROM ranks WHERE application_id = ?");
    s.bind(1, product);
    while (s.next()) {
        MDTop top;
        top.setStore(stores.get(s.columnInt64(0)));
        top.setCategory(categories.get(s.columnInt64(1)));
        top.setPop(pops.get(s.columnInt64(2)));
        // get never returns null, so the three names can be read without checks.
        top.setName(QStringLiteral("%1 (%2 - %3)").arg(top.store()->name(), top.category()->name(), top.pop()->name()));
        tops << top;
    }
    if (MDQueryStatus::failed(s))
        return {};
    // stable_sort keeps the query's row order among tops whose names compare equal.
    std::stable_sort(tops.begin(), tops.end(), [](const MDTop &a, const MDTop &b) { return a.compareName(b) < 0; });
    return tops;
}

QList<MDRank> MDStoreData::rankHistory(const QDateTime &from, const QDateTime &to, qint64 product, const MDTop &top) const
{
    sqlite3 *conn = db();
    const auto application = productRecord(product, m_references.applications());
    QList<MDRank> ranks;
    SqlStatement s(conn, "SELECT id, place, date FROM ranks WHERE store_id = ? AND category_id = ? AND application_id = ? "
                         "AND pop_id = ? AND date >= ? AND date <= ? ORDER BY date, id");
    s.bind(1, top.store() ? top.store()->identifier() : qint64(0));
    s.bind(2, top.category() ? top.category()->identifier() : qint64(0));
    s.bind(3, product);
    s.bind(4, top.pop() ? top.pop()->identifier() : qint64(0));
    // Both bounds are converted to the database's date text and compared with <= and >=, so the
    // first and last day are included.
    s.bind(5, MDDate::dbDateRepresentation(from));
    s.bind(6, MDDate::dbDateRepresentation(to));
    while (s.next()) {
        MDRank rank;
        rank.setIdentifier(s.columnInt64(0));
        rank.setPlace(s.columnInt(1));
        rank.setDate(MDDate::dateFromDbString(s.columnText(2)));
        rank.setStore(top.store());
        rank.setCategory(top.category());
        rank.setPop(top.pop());
        rank.setApplication(application);
        // Records keep the connection that was resolved for this call, not the possibly null m_db.
        rank.setDb(conn);
        ranks << rank;
    }
    if (MDQueryStatus::failed(s))
        return {};
    return ranks;
}

QList<MDReview> MDStoreData::reviewListForApplication(qint64 product) const
{
    sqlite3 *conn = db();
    SharedRecords<MDStore> stores(m_references.stores(), conn);
    const auto application = productRecord(product, m_references.applications());
    QList<MDReview> reviews;
    SqlStatement s(conn, "SELECT id, title, name, text, rating, version, date, is_new, store_id, review_id, source, "
                         "reply_id, reply_text, reply_date, reply_state FROM reviews WHERE application_id = ? ORDER BY id");
    s.bind(1, product);
    while (s.next()) {
        MDReview review;
        review.setIdentifier(s.columnInt64(0));
        // Title and name keep NULL apart from empty text, because markReviewRead matches them
        // again with IS; the other text columns need no such match.
        review.setTitle(storedText(s, 1));
        review.setName(storedText(s, 2));
        review.setText(s.columnText(3));
        review.setRating(s.columnInt(4));
        review.setVersion(s.columnText(5));
        review.setDate(MDDate::dateFromDbString(s.columnText(6)));
        review.setIsNew(s.columnInt(7) != 0);
        review.setStore(stores.get(s.columnInt64(8)));
        review.setReviewId(s.columnText(9));
        review.setSource(MDReview::sourceFromStored(s.columnInt(10)));
        review.setReplyId(s.columnText(11));
        review.setReplyText(s.columnText(12));
        review.setReplyDate(MDReview::replyDateFromText(s.columnText(13)));
        review.setReplyState(s.columnText(14));
        review.setApplication(application);
        review.setDb(conn);
        reviews << review;
    }
    if (MDQueryStatus::failed(s))
        return {};
    return reviews;
}

QList<MDRating> MDStoreData::ratingListForApplication(qint64 product) const
{
    sqlite3 *conn = db();
    SharedRecords<MDStore> stores(m_references.stores(), conn);
    const auto application = productRecord(product, m_references.applications());
    QList<MDRating> ratings;
    SqlStatement s(conn, "SELECT id, store_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date, rating_count "
                         "FROM ratings WHERE application_id = ? ORDER BY id");
    s.bind(1, product);
    while (s.next()) {
        MDRating rating;
        rating.setIdentifier(s.columnInt64(0));
        rating.setStore(stores.get(s.columnInt64(1)));
        rating.setStars5(s.columnInt(2));
        rating.setStars4(s.columnInt(3));
        rating.setStars3(s.columnInt(4));
        rating.setStars2(s.columnInt(5));
        rating.setStars1(s.columnInt(6));
        // The star counts are treated as present only when stars_5 is not NULL; a NULL
        // rating_count is stored as -1.
        rating.setHasStarCounts(!s.columnIsNull(2));
        rating.setCount(s.columnIsNull(9) ? -1 : s.columnInt(9));
        rating.setAverage(s.columnDouble(7));
        rating.setDate(MDDate::dateFromDbString(s.columnText(8)));
        rating.setApplication(application);
        rating.setDb(conn);
        ratings << rating;
    }
    if (MDQueryStatus::failed(s))
        return {};
    return ratings;
}

QHash<qint64, int> MDStoreData::newReviewsCountByApplication() const
{
    QHash<qint64, int> counts;
    // Grouping yields only products that have at least one unread review; others are absent rather
    // than 0.
    SqlStatement s(db(), "SELECT application_id, COUNT(*) FROM reviews WHERE is_new = 1 GROUP BY application_id");
    while (s.next())
        counts.insert(s.columnInt64(0), s.columnInt(1));
    if (MDQueryStatus::failed(s))
        return {};
    return counts;
}

bool MDStoreData::markReviewRead(const MDReview &review) const
{
    sqlite3 *conn = db();
    // Returns false without touching the database when there is no connection or the identifier is
    // negative.
    if (!conn || review.identifier() < 0)
        return false;
    MDWriteTransaction transaction(conn);
    if (!transaction.isActive())
        return false;
    // Matching store, product, title and name as well as the id means a reused id that now holds
    // another review changes no row; for example, if the title differs, sqlite3_changes is 0 and
    // the call returns false.
    SqlStatement s(conn, "UPDATE reviews SET is_new = 0 WHERE id = ? AND store_id = ? AND application_id = ? "
                         "AND title IS ? AND name IS ?");
    s.bind(1, review.identifier());
    s.bind(2, review.store() ? review.store()->identifier() : qint64(0));
    s.bind(3, review.application() ? review.application()->identifier() : qint64(0));
    bindStoredText(s, 4, review.title());
    bindStoredText(s, 5, review.name());
    if (!s.exec())
        return false;
    // Read before commit, because sqlite3_changes reports the rows changed by the most recent
    // statement on this connection.
    const bool changed = sqlite3_changes(conn) > 0;
    // The transaction is committed even when no row changed; true needs both a successful commit
    // and a changed row.
    return transaction.commit() && changed;
}
