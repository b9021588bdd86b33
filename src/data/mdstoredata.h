#pragma once

#include "storage/mdrank.h"
#include "storage/mdrating.h"
#include "storage/mdreview.h"
#include "storage/mdtop.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <sqlite3.h>

class MDReferenceData;

// The store data the ranks and reviews views and commands show: one statement each, with the
// store, category and chart-kind names taken from the reference lists instead of a query per
// record. Failed statements answer empty results and report to the open MDQueryStatus.
class MDStoreData
{
public:
    // On `db`, or on the shared connection asked afresh at every query when null.
    explicit MDStoreData(const MDReferenceData &references, sqlite3 *db = nullptr);

    sqlite3 *db() const;

    // The charts the product was ever recorded in (type 0), named "store (category - chart
    // kind)", sorted by name.
    QList<MDTop> topsForApplication(qint64 product) const;
    // The first and last day the product was recorded in the chart: now when never.
    QDateTime minDateForTop(const MDTop &top, qint64 product) const;
    QDateTime maxDateForTop(const MDTop &top, qint64 product) const;
    // The product's records in one chart over [from, to] (days, both included), ordered by day
    // and then by id, so records of one day keep their order from one refresh to the next.
    QList<MDRank> rankHistory(const QDateTime &from, const QDateTime &to, qint64 product, const MDTop &top) const;

    // Every review and every rating of the product, in id order.
    QList<MDReview> reviewListForApplication(qint64 product) const;
    QList<MDRating> ratingListForApplication(qint64 product) const;
    // Unread reviews, all of them and per product (products without any are absent).
    int newReviewsCount() const;
    QHash<qint64, int> newReviewsCountByApplication() const;
    // Clears one review's unread mark, writing that flag alone and only while the row still
    // holds the same review (a reviews download replaces rows and ids are reused). True when a
    // row was changed.
    bool markReviewRead(const MDReview &review) const;

private:
    const MDReferenceData &m_references;
    sqlite3 *m_db = nullptr;
};
