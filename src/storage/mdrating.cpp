/*
 * Loads, saves, deletes and orders rows of `ratings`: five star counts, an average, a day, store
 * and product, and an optional total. m_stars holds the counts lowest star first while the table
 * names stars_5 first, so every read and write reverses the index. A NULL stars_5 marks unknown
 * counts, which save writes back as five NULLs. count() prefers a stored total and otherwise
 * derives one from the stars.
 */
#include "mdrating.h"

#include "mdcompare.h"
#include "mddate.h"
#include "mdwritetransaction.h"
#include "sqlstatement.h"

#include <algorithm>
#include <limits>

MDRating MDRating::initWithPrimaryKey(qint64 key, sqlite3 *db)
{
    MDRating rating;
    rating.m_identifier = key;
    rating.m_db = db;
    SqlStatement select(db, "SELECT stars_5, stars_4, stars_3, stars_2, stars_1, average, date, store_id, application_id, "
                            "rating_count FROM ratings WHERE id = ?");
    select.bind(1, key);
    if (select.next()) {
        // Only stars_5 is tested: when it is NULL the whole split is treated as unknown.
        rating.m_hasStarCounts = !select.columnIsNull(0);
        for (int i = 0; i < 5; ++i)
            rating.m_stars[4 - i] = select.columnInt(i);
        // A NULL rating_count becomes -1, which count() reads as "not given".
        rating.m_count = select.columnIsNull(9) ? -1 : select.columnInt(9);
        rating.m_average = select.columnDouble(5);
        rating.m_date = MDDate::dateFromDbString(select.columnText(6));
        rating.m_store = std::make_shared<MDStore>(MDStore::initWithPrimaryKey(select.columnInt64(7), db));
        rating.m_application = std::make_shared<MDApplication>(MDApplication::initWithPrimaryKey(select.columnInt64(8), db));
    }
    return rating;
}

void MDRating::save() const
{
    // Identifier -1 selects INSERT, any other value UPDATE of that row; both texts take parameters
    // 1 to 10 in the same order, so one set of binds serves both.
    const bool isNew = m_identifier == -1;
    SqlStatement statement(m_db, isNew
        ? "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date, rating_count) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        : "UPDATE ratings SET store_id = ?, application_id = ?, stars_5 = ?, stars_4 = ?, stars_3 = ?, stars_2 = ?, stars_1 = ?, "
          "average = ?, date = ?, rating_count = ? WHERE id = ?");
    statement.bind(1, m_store ? m_store->identifier() : 0);
    statement.bind(2, m_application ? m_application->identifier() : 0);
    for (int i = 0; i < 5; ++i) {
        if (m_hasStarCounts)
            statement.bind(3 + i, m_stars[4 - i]);
        else
            statement.bindNull(3 + i);
    }
    statement.bind(8, m_average);
    statement.bind(9, MDDate::dbDateRepresentation(m_date));
    // count() is bound, not m_count: with no given total the derived sum is stored, and a later
    // load then reads it as given.
    statement.bind(10, count());
    if (!isNew)
        statement.bind(11, m_identifier);
    MDWriteTransaction::within(m_db, [&statement] { return statement.exec(); });
}

void MDRating::deleteRatingsForApplication() const
{
    SqlStatement statement(m_db, "DELETE FROM ratings WHERE application_id = ?");
    // With no product the key bound is 0, so only rows with application_id 0 are removed.
    statement.bind(1, m_application ? m_application->identifier() : 0);
    MDWriteTransaction::within(m_db, [&statement] { return statement.exec(); });
}

int MDRating::compareStore(const MDRating &other) const
{
    // A missing store compares as an empty name.
    return MDCompare::text(m_store ? m_store->name() : QString(), other.m_store ? other.m_store->name() : QString());
}

int MDRating::count() const
{
    // A given count wins, 0 included.
    if (m_count >= 0)
        return m_count;
    // Unknown stars and no given count read as 0.
    if (!m_hasStarCounts)
        return 0;
    // Summed in 64 bits and clamped: five counts of 1,000,000,000 give 5,000,000,000, returned as
    // 2147483647.
    qint64 sum = 0;
    for (int stars : m_stars)
        sum += stars;
    return int(std::min<qint64>(sum, std::numeric_limits<int>::max()));
}

namespace {

// An unknown star count sorts before every known one.
int starKey(const MDRating &rating, int stars)
{
    // Known counts are taken as they are, so unknown ones (-1) sort before any count of 0 or more.
    return rating.hasStarCounts() ? stars : -1;
}

} // namespace

int MDRating::compareAverage(const MDRating &other) const { return MDCompare::values(m_average, other.m_average); }
// m_stars[4] is the five-star count; each line below moves one star down.
int MDRating::compareStars5(const MDRating &other) const { return MDCompare::values(starKey(*this, m_stars[4]), starKey(other, other.m_stars[4])); }
int MDRating::compareStars4(const MDRating &other) const { return MDCompare::values(starKey(*this, m_stars[3]), starKey(other, other.m_stars[3])); }
int MDRating::compareStars3(const MDRating &other) const { return MDCompare::values(starKey(*this, m_stars[2]), starKey(other, other.m_stars[2])); }
int MDRating::compareStars2(const MDRating &other) const { return MDCompare::values(starKey(*this, m_stars[1]), starKey(other, other.m_stars[1])); }
int MDRating::compareStars1(const MDRating &other) const { return MDCompare::values(starKey(*this, m_stars[0]), starKey(other, other.m_stars[0])); }
// Compares derived totals too, so a rating without a given count sorts by its star sum.
int MDRating::compareCount(const MDRating &other) const { return MDCompare::values(count(), other.count()); }
