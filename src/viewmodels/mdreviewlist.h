#pragma once

#include "storage/mdreview.h"

#include "mdsortedlist.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class MDStoreData;

// What the reviews list shows of one product: the reviews in display order, their cells, the
// review page and the CSV text. No widgets: the view and the command line both use it.
//
// Sorting follows the clicked column ("icon", "name", "title", "store", "rating", "date"),
// kept under "Reviews Sorting Column" and "Reviews Sort Order"; with the flag set the sorted
// list is reversed, so the default shows the newest review first.
class MDReviewList : public MDSortedList
{
public:
    MDReviewList();

    static const char *const kAutosaveName;
    static QStringList columns();

    // Takes a new list and sorts it by the saved column. Dates name the year unless every
    // review was written in the current year.
    void setReviews(const QList<MDReview> &reviews, int currentYear);
    const QList<MDReview> &reviews() const { return m_reviews; }
    qsizetype count() const override { return m_reviews.size(); }


    // The unread mark's image name ("Point" unread, "User" read) and the stars image
    // ("Stars0" … "Stars5") of a row.
    QString iconName(qsizetype row) const;
    QString starsName(qsizetype row) const;
    // Text of "date", "name", "title", "store"; empty for the image columns and others.
    QString cellText(qsizetype row, const QString &column) const;

    // The row holding the same review (same id, store, title and nickname), -1 when gone.
    qsizetype indexOf(const MDReview &review) const;
    static bool isSameReview(const MDReview &a, const MDReview &b);
    // Clears the unread mark of a row in the database (that flag alone) and in the list.
    // False when the row was read already or the write changed nothing.
    bool markRead(const MDStoreData &store, qsizetype row);

    // The review page: title as a heading, then the text, then the seller's reply with its state
    // and date; all store text escaped, no base address.
    static QString pageHtml(const MDReview &review);
    // "published", "waiting for App Store review", or the state as the service names it.
    static QString replyStateText(const QString &state);
    static QString escaped(const QString &text);

    // DATE, STARS, STORE, NICK, TITLE, REVIEW, then the store's review id and the reply.
    static QString headerLine();
    QString csv() const;
    // What the view exports for a product in the saved order. For the command line.
    static QString csv(const MDStoreData &store, qint64 product);

    // A date as the user's locale writes it at medium length, without time.
    static QString mediumDate(const QDateTime &date);
    // Store text for a spreadsheet: a leading =, +, - or @ gets an apostrophe in front, so it
    // is never run as a formula.
    static QString spreadsheetText(const QString &text);

private:
    void applySort() override;

    QList<MDReview> m_reviews;
    bool m_withYear = false;
};
