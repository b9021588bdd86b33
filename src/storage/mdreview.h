#pragma once

#include "mdapplication.h"
#include "mdstore.h"

#include <QDateTime>

#include <memory>

// One customer review.
class MDReview
{
public:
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
    sqlite3 *m_db = nullptr;
};
