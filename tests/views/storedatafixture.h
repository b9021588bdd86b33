/*
 * Extends the views fixture with helpers that write store data straight into the database with
 * SQL. It also adds googletest printers, so QString and QStringList values in failure messages
 * read as text. addReferences() writes the shared storefronts, categories, chart kinds and
 * product, then reloads the reference cache. The rank, review and rating helpers add rows on top,
 * and topOf() finds a chart among product 500's tops.
 */
#pragma once

#include "../viewmodels/viewsfixture.h"

#include "platform/settings.h"

#include <ostream>

// Texts in failure messages as text, not as arrays of code units.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// Joins with '|', so {"a", "b"} prints as [a|b].
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '[' << texts.join(QStringLiteral("|")).toStdString() << ']';
}

// A fresh database with helpers that write store data directly: storefronts, categories, chart
// kinds, rank records, reviews and ratings.
class StoreDataTest : public ViewsTest
{
protected:
    void addReference(const char *table, qint64 id, const char *name)
    {
        // The table name is spliced in with arg() because SQL parameters can only hold values.
        // INSERT OR REPLACE lets a repeated id overwrite its row.
        SqlStatement s(db, QStringLiteral("INSERT OR REPLACE INTO %1 (id, name) VALUES (?, ?)").arg(QLatin1String(table)));
        s.bind(1, id);
        s.bind(2, name);
        ASSERT_TRUE(s.exec());
    }
    void addCategory(qint64 id, const char *name)
    {
        SqlStatement s(db, "INSERT OR REPLACE INTO categories (id, genre_id, name, type_id) VALUES (?, ?, ?, 0)");
        s.bind(1, id);
        s.bind(2, id);
        s.bind(3, name);
        ASSERT_TRUE(s.exec());
    }
    // Storefronts 143441 "United States" and 143443 "Germany", category 6014 "Games", chart
    // kinds 30 "Top Paid" and 27 "Top Free", product 500 "Pocket Ledger".
    void addReferences()
    {
        // Repeated calls return here, so each test can call it without writing the rows twice.
        if (m_referencesAdded)
            return;
        m_referencesAdded = true;
        addReference("stores", 143441, "United States");
        addReference("stores", 143443, "Germany");
        addCategory(6014, "Games");
        addCategory(6000, "business");
        addReference("pops", 30, "Top Paid");
        addReference("pops", 27, "Top Free");
        addProduct(500, "Pocket Ledger", "iphone");
        // Reloaded so the cached references see the rows just written.
        data.references().reload();
    }

    qint64 addRank(qint64 store, qint64 category, qint64 pop, qint64 product, int place, const char *date)
    {
        SqlStatement s(db, "INSERT INTO ranks (store_id, category_id, pop_id, application_id, place, date) "
                           "VALUES (?, ?, ?, ?, ?, ?)");
        s.bind(1, store);
        s.bind(2, category);
        s.bind(3, pop);
        s.bind(4, product);
        s.bind(5, place);
        s.bind(6, date);
        // Uses EXPECT rather than ASSERT, since googletest's ASSERT macros only work in functions
        // returning void.
        EXPECT_TRUE(s.exec());
        return sqlite3_last_insert_rowid(db);
    }

    qint64 addReview(qint64 product, qint64 store, const QString &name, const QString &title, const QString &text,
                     int rating, const char *date, bool isNew)
    {
        SqlStatement s(db, "INSERT INTO reviews (store_id, application_id, title, name, text, version, rating, date, "
                           "is_new) VALUES (?, ?, ?, ?, ?, '1.0', ?, ?, ?)");
        s.bind(1, store);
        s.bind(2, product);
        s.bind(3, title);
        s.bind(4, name);
        s.bind(5, text);
        s.bind(6, rating);
        s.bind(7, date);
        s.bind(8, isNew ? 1 : 0);
        EXPECT_TRUE(s.exec());
        // The new review's row id, which isNewOf() takes.
        return sqlite3_last_insert_rowid(db);
    }

    void addRating(qint64 product, qint64 store, double average, std::initializer_list<int> fiveToOne)
    {
        SqlStatement s(db, "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, "
                           "stars_1, average, date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '2012-03-01')");
        s.bind(1, store);
        s.bind(2, product);
        int column = 3;
        // Binds stars_5 to stars_1 in list order into columns 3 to 7, so the list must hold
        // exactly five counts.
        for (int count : fiveToOne)
            s.bind(column++, count);
        s.bind(8, average);
        ASSERT_TRUE(s.exec());
    }

    int isNewOf(qint64 review)
    {
        SqlStatement s(db, "SELECT is_new FROM reviews WHERE id = ?");
        s.bind(1, review);
        // Returns -1 when no review has that id.
        return s.next() ? s.columnInt(0) : -1;
    }

    MDTop topOf(qint64 store, qint64 category, qint64 pop)
    {
        // Only product 500's charts are searched. When nothing matches, a non-fatal failure is
        // recorded and an empty MDTop is returned.
        for (const MDTop &top : data.store().topsForApplication(500))
            if (top.store()->identifier() == store && top.category()->identifier() == category
                && top.pop()->identifier() == pop)
                return top;
        ADD_FAILURE() << "no chart " << store << ":" << category << ":" << pop;
        return MDTop();
    }

    bool m_referencesAdded = false;
};
