#pragma once

#include "viewmodels/mdreviewlist.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTreeView>

class MDReviewPage;

// The reviews table and the review page. Showing a review clears its unread mark (that flag
// alone). After a reload or a re-sort the selection stays on the same review, or is cleared when
// that review is gone, so a review the user did not pick is never shown and marked read.
class MDReviewsController : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MDReviewsController(QObject *parent = nullptr);

    static const QStringList &columnIdentifiers();

    void setReviews(const QList<MDReview> &reviews);
    const QList<MDReview> &reviews() const { return m_list.reviews(); }
    const MDReviewList &list() const { return m_list; }
    // Re-applies the saved sort, keeping the selected review.
    void refresh();
    // A click on a column heading.
    void sortByColumn(const QString &identifier);
    // Shows the review of a row on the page and clears its unread mark; -1 blanks the page.
    void showReview(int row);
    // Selects the row as the user would (-1 clears).
    void selectRow(int row);
    int selectedRow() const;

    void attachView(QTreeView *table, MDReviewPage *page);
    QTreeView *view() const { return m_view; }
    MDReviewPage *printableView() const { return m_page; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A review's unread mark was cleared.
    void reviewRead();

private:
    // Runs a change of the rows, then puts the selection back on the review it was on.
    template<typename Change>
    void keepingSelection(Change change);
    void selectionDidChange();
    void updateSortIndicator();

    MDReviewList m_list;
    QPointer<QTreeView> m_view;
    QPointer<MDReviewPage> m_page;
    bool m_restoring = false;
};
