#pragma once

#include "mdstoreanswers.h"

#include "storage/mdreview.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

#include <sqlite3.h>

// Writes the reviews of one application as today's services give them, by the store's own id:
// a review already stored (the same id, or the same storefront, title and name for a review
// stored before ids were kept or read from a poorer service) keeps its row, its unread mark and
// its reply, and is written again only where the service changed it; a review not stored yet is
// added, unread.
class MDStoredReviews
{
public:
    // A review as a service gave it.
    struct Incoming
    {
        QString reviewId;
        MDReview::Source source = MDReview::Source::PublicFeed;
        qint64 store = -1;
        int rating = 0;
        QString title;
        QString text;
        QString name;
        QString version;
        // The review's day as the service gave it; invalid when it gave none (the day of the
        // download is then stored for a new review, and a known one keeps its day).
        QDateTime date;
        // The reply the service reported with the review; unset when it said nothing about one.
        std::optional<MDStoreAnswers::Reply> reply;
    };

    struct Saved
    {
        int added = 0;
        int known = 0;
        int changed = 0; // known reviews written again
    };

    MDStoredReviews(sqlite3 *db, qint64 application, const QDateTime &downloadMoment);

    // Writes one page in one transaction. False (nothing of the page written) with SQLite's
    // message in error when the transaction failed.
    bool save(const QList<Incoming> &page, Saved *saved, QString *error);

private:
    sqlite3 *m_db;
    qint64 m_application;
    QDateTime m_downloadMoment;
};
