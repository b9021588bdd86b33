#include "mdreview.h"

#include "mdcompare.h"
#include "mddate.h"
#include "mdwritetransaction.h"
#include "sqlstatement.h"

MDReview MDReview::initWithPrimaryKey(qint64 key, sqlite3 *db)
{
    MDReview review;
    review.m_identifier = key;
    review.m_db = db;
    SqlStatement select(db, "SELECT title, name, text, rating, version, date, is_new, store_id, application_id FROM reviews WHERE id = ?");
    select.bind(1, key);
    if (select.next()) {
        review.m_title = select.columnText(0);
        review.m_name = select.columnText(1);
        review.m_text = select.columnText(2);
        review.m_rating = select.columnInt(3);
        review.m_version = select.columnText(4);
        review.m_date = MDDate::dateFromDbString(select.columnText(5));
        review.m_isNew = select.columnInt(6) != 0;
        review.m_store = std::make_shared<MDStore>(MDStore::initWithPrimaryKey(select.columnInt64(7), db));
        review.m_application = std::make_shared<MDApplication>(MDApplication::initWithPrimaryKey(select.columnInt64(8), db));
    }
    return review;
}

void MDReview::save() const
{
    const bool isNew = m_identifier == -1;
    SqlStatement statement(m_db, isNew
        ? "INSERT INTO reviews (store_id, application_id, title, name, text, version, rating, date, is_new) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        : "UPDATE reviews SET store_id = ?, application_id = ?, title = ?, name = ?, text = ?, version = ?, rating = ?, date = ?, is_new = ? WHERE id = ?");
    statement.bind(1, m_store ? m_store->identifier() : 0);
    statement.bind(2, m_application ? m_application->identifier() : 0);
    statement.bind(3, m_title);
    statement.bind(4, m_name);
    statement.bind(5, m_text);
    statement.bind(6, m_version);
    statement.bind(7, m_rating);
    statement.bind(8, MDDate::dbDateRepresentation(m_date));
    statement.bind(9, m_isNew ? 1 : 0);
    if (!isNew)
        statement.bind(10, m_identifier);
    MDWriteTransaction::within(m_db, [&statement] { return statement.exec(); });
}

void MDReview::deleteReviewsForApplication() const
{
    SqlStatement statement(m_db, "DELETE FROM reviews WHERE application_id = ?");
    statement.bind(1, m_application ? m_application->identifier() : 0);
    MDWriteTransaction::within(m_db, [&statement] { return statement.exec(); });
}

int MDReview::compareName(const MDReview &other) const { return MDCompare::text(m_name, other.m_name); }
int MDReview::compareTitle(const MDReview &other) const { return MDCompare::text(m_title, other.m_title); }
int MDReview::compareVersion(const MDReview &other) const { return MDCompare::text(m_version, other.m_version); }
int MDReview::compareStore(const MDReview &other) const
{
    return MDCompare::text(m_store ? m_store->name() : QString(), other.m_store ? other.m_store->name() : QString());
}
int MDReview::compareRating(const MDReview &other) const { return MDCompare::values(m_rating, other.m_rating); }
int MDReview::compareDate(const MDReview &other) const { return MDCompare::dates(m_date, other.m_date); }
int MDReview::compareNew(const MDReview &other) const { return MDCompare::values(int(m_isNew), int(other.m_isNew)); }
