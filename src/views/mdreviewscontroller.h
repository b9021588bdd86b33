#pragma once

#include "mdsortedtablemodel.h"

#include "data/mdstoredata.h"
#include "viewmodels/mdreviewlist.h"

#include <QPointer>

#include <functional>

class MDReplyTask;
class MDReviewPage;
class QAction;

// The reviews table and the review page. Showing a review clears its unread mark (that flag
// alone). After a reload or a re-sort the selection stays on the same review, or is cleared when
// that review is gone, so a review the user did not pick is never shown and marked read.
//
// Reviews read through the App Store Connect API can be answered: "Reply…", "Edit Reply…" and
// "Delete Reply" act on the selected review (in the table's context menu and the bar above the
// page); the page shows the reply under the review.
class MDReviewsController : public MDSortedTableModel
{
    Q_OBJECT

public:
    // A shown review's unread mark is cleared through `store`, which outlives the controller.
    explicit MDReviewsController(const MDStoreData &store, QObject *parent = nullptr);

    static const QStringList &columnIdentifiers();

    void setReviews(const QList<MDReview> &reviews);
    const QList<MDReview> &reviews() const { return m_list.reviews(); }
    const MDReviewList &list() const { return m_list; }
    // Re-applies the saved sort, keeping the selected review.
    void refresh();
    // A click on a column heading.
    void sortByColumn(const QString &identifier) override;
    // Shows the review of a row on the page and clears its unread mark; -1 blanks the page.
    void showReview(int row);
    // Selects the row as the user would (-1 clears).
    void selectRow(int row);
    int selectedRow() const;

    void attachView(QTreeView *table, MDReviewPage *page);
    MDReviewPage *printableView() const { return m_page; }

    QAction *replyAction() const { return m_replyAction; }
    QAction *editReplyAction() const { return m_editReplyAction; }
    QAction *deleteReplyAction() const { return m_deleteReplyAction; }
    // Opens the reply editor on the selected review (a new reply, or its reply to change).
    void replyToSelected();
    // Deletes the selected review's reply once the user confirmed, in the background.
    void deleteReplyOfSelected();
    // How a deletion is confirmed and a refusal shown; message boxes by default.
    void setConfirmer(std::function<bool(const QString &question)> confirmer) { m_confirmer = std::move(confirmer); }
    void setAlerter(std::function<void(const QString &message)> alerter) { m_alerter = std::move(alerter); }
    MDReplyTask *deleteTask() const { return m_deleteTask; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A review's unread mark was cleared.
    void reviewRead();
    // A reply was sent, changed or deleted: the reviews are to be read again.
    void replyChanged();

private:
    const MDStoreData &m_store;
    // Runs a change of the rows, then puts the selection back on the review it was on.
    template<typename Change>
    void keepingSelection(Change change);
    void showSelectedReview();
    const MDSortedList &sortedList() const override { return m_list; }
    void updateReplyActions();

    MDReviewList m_list;
    QPointer<MDReviewPage> m_page;
    bool m_restoring = false;
    QAction *m_replyAction = nullptr;
    QAction *m_editReplyAction = nullptr;
    QAction *m_deleteReplyAction = nullptr;
    MDReplyTask *m_deleteTask = nullptr;
    std::function<bool(const QString &)> m_confirmer;
    std::function<void(const QString &)> m_alerter;
};
