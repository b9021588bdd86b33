/*
 * Declares the rank record: a product's place in a store's category chart for one pop on one day,
 * together with shared pointers to those related records and the database handle it loads and
 * saves through. initWithPrimaryKey fills it from an existing row; save inserts only while the
 * identifier is -1. Callers building a new rank set its relations, place, date and handle through
 * the setters before saving.
 */
#pragma once

#include "mdapplication.h"
#include "mdcategory.h"
#include "mdpop.h"
#include "mdstore.h"

#include <QDateTime>

#include <memory>

// One observed chart position.
class MDRank
{
public:
    // Default state: identifier -1, place 0, invalid date, null relations and a null handle, so
    // setDb is needed before save.
    MDRank() = default;
    // Loads the row and its store, category, chart kind and product; -1 makes a new record.
    static MDRank initWithPrimaryKey(qint64 key, sqlite3 *db);

    // Inserts a new record (identifier -1); a loaded record is never rewritten.
    void save() const;

    // Orderings for sorting ranks by day or by chart place.
    int compareDate(const MDRank &other) const;
    int compareRanks(const MDRank &other) const;

    qint64 identifier() const { return m_identifier; }
    void setIdentifier(qint64 identifier) { m_identifier = identifier; }
    // Returned by const reference, so reading a relation does not copy the shared pointer.
    const std::shared_ptr<MDStore> &store() const { return m_store; }
    void setStore(std::shared_ptr<MDStore> store) { m_store = std::move(store); }
    const std::shared_ptr<MDCategory> &category() const { return m_category; }
    void setCategory(std::shared_ptr<MDCategory> category) { m_category = std::move(category); }
    const std::shared_ptr<MDPop> &pop() const { return m_pop; }
    void setPop(std::shared_ptr<MDPop> pop) { m_pop = std::move(pop); }
    const std::shared_ptr<MDApplication> &application() const { return m_application; }
    void setApplication(std::shared_ptr<MDApplication> application) { m_application = std::move(application); }
    int place() const { return m_place; }
    void setPlace(int place) { m_place = place; }
    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &date) { m_date = date; }
    sqlite3 *db() const { return m_db; }
    void setDb(sqlite3 *db) { m_db = db; }

private:
    // -1 marks a record not yet inserted; save does nothing for any other value.
    qint64 m_identifier = -1;
    // Shared pointers let several ranks refer to one loaded store, category, pop or product.
    std::shared_ptr<MDStore> m_store;
    std::shared_ptr<MDCategory> m_category;
    std::shared_ptr<MDPop> m_pop;
    std::shared_ptr<MDApplication> m_application;
    // The chart position; save binds it as it is, with no range check.
    int m_place = 0;
    QDateTime m_date;
    // Not owned here; null until set or loaded, and save uses it as it is.
    sqlite3 *m_db = nullptr;
};
