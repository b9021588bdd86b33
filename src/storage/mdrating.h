#pragma once

#include "mdapplication.h"
#include "mdstore.h"

#include <QDateTime>

#include <memory>

// Star counts of one product in one storefront. The lookup service gives an average and a
// count but no split by stars: such a rating's five counts are unknown (stored as NULL).
class MDRating
{
public:
    MDRating() = default;
    static MDRating initWithPrimaryKey(qint64 key, sqlite3 *db);

    // Inserts a new record (identifier -1), otherwise updates the row with this key.
    void save() const;
    // Removes every rating of this record's product.
    void deleteRatingsForApplication() const;

    int compareStore(const MDRating &other) const;
    int compareAverage(const MDRating &other) const;
    int compareStars5(const MDRating &other) const;
    int compareStars4(const MDRating &other) const;
    int compareStars3(const MDRating &other) const;
    int compareStars2(const MDRating &other) const;
    int compareStars1(const MDRating &other) const;
    int compareCount(const MDRating &other) const;

    qint64 identifier() const { return m_identifier; }
    void setIdentifier(qint64 identifier) { m_identifier = identifier; }
    int stars5() const { return m_stars[4]; }
    void setStars5(int count) { m_stars[4] = count; }
    int stars4() const { return m_stars[3]; }
    void setStars4(int count) { m_stars[3] = count; }
    int stars3() const { return m_stars[2]; }
    void setStars3(int count) { m_stars[2] = count; }
    int stars2() const { return m_stars[1]; }
    void setStars2(int count) { m_stars[1] = count; }
    int stars1() const { return m_stars[0]; }
    void setStars1(int count) { m_stars[0] = count; }
    // False when the five counts are unknown; they then read as 0 and sort before any count.
    bool hasStarCounts() const { return m_hasStarCounts; }
    void setHasStarCounts(bool known) { m_hasStarCounts = known; }
    // The number of ratings: as the service gave it, or else the sum of the star counts.
    int count() const;
    void setCount(int count) { m_count = count; }
    double average() const { return m_average; }
    void setAverage(double average) { m_average = average; }
    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &date) { m_date = date; }
    const std::shared_ptr<MDApplication> &application() const { return m_application; }
    void setApplication(std::shared_ptr<MDApplication> application) { m_application = std::move(application); }
    const std::shared_ptr<MDStore> &store() const { return m_store; }
    void setStore(std::shared_ptr<MDStore> store) { m_store = std::move(store); }
    sqlite3 *db() const { return m_db; }
    void setDb(sqlite3 *db) { m_db = db; }

private:
    qint64 m_identifier = -1;
    int m_stars[5] = {0, 0, 0, 0, 0};
    bool m_hasStarCounts = true;
    int m_count = -1;
    double m_average = 0.0;
    QDateTime m_date;
    std::shared_ptr<MDApplication> m_application;
    std::shared_ptr<MDStore> m_store;
    sqlite3 *m_db = nullptr;
};
