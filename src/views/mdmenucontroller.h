#pragma once

#include "mdviewtitle.h"

#include "data/mdqueries.h"
#include "viewmodels/mdoutline.h"
#include "viewmodels/mdsummaryinfo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class MDDashboardController;
class MDDataController;
class MDOutlineModel;
class MDSidebarView;
class MDStatePane;
class QAction;
class QModelIndex;
class QStackedWidget;
class QToolButton;


// The sidebar: an outline of group headings, the four overview views and a row per product;
// selecting a row shows its view in the content area, refreshes it and enables Print and Export
// as that view offers them. Also owns the summary button (a one-line total, short or long form)
// and the seven content-view controllers.
//
// Main window wiring: sidebarWidget() goes into the sidebar column, contentWidget() into the
// content area, summaryButton() into the bottom bar; the File menu takes printAction() and
// exportAction() (or hands its own items to setPrintAction() and setExportAction()). Call
// setMainWindow() once and refresh() at start-up.
class MDMenuController : public QObject
{
    Q_OBJECT

public:
    using ItemPointer = MDOutline::ItemPointer;

    // Every view is made here and reads through `queries`, which outlive the controller.
    explicit MDMenuController(const MDQueries &queries, QObject *parent = nullptr);
    ~MDMenuController() override;

    QWidget *sidebarWidget() const;
    QWidget *contentWidget() const;
    QWidget *summaryButton() const;
    QAction *printAction() const { return m_printAction; }
    QAction *exportAction() const { return m_exportAction; }
    // Drive the window's own Print and Export menu items instead of the controller's: their
    // triggers print or export the current view, and their enabled state follows it.
    void setPrintAction(QAction *action);
    void setExportAction(QAction *action);
    // The window the save and print dialogs attach to.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    QWidget *mainWindow() const { return m_mainWindow; }

    // Rebuilds the product rows, restores expansion and selection and shows the selected view.
    void refresh();
    // After new data: the current view re-reads its filter and recomputes.
    void refreshSelectedItem();
    // Recomputes the whole-database summary line in the current form.
    void refreshSummaryInfo();
    // The summary line's text computed elsewhere (off the main thread at start) for the form
    // given: the next refreshSummaryInfo takes it when the form is still the same. Used once.
    void setPrecomputedSummaryInfo(MDSummaryInfo::Form form, const QString &text);
    void showSummaryInfo();
    void showSummaryInfoForApplication(const MDApplication &application);
    // The summary button's click: switches between the short and the long form.
    void changeInfoType();
    void print();
    // Asks for a file (save dialog on the main window) and exports the current view to it.
    void exportDocument();
    // The name the save dialog suggests: the view, the product and the dates, ".csv".
    QString suggestedExportName() const;
    // The chosen path with ".csv" added when the user typed no extension.
    static QString exportFilePath(const QString &chosen);
    // What the shown view is: the title of its printout and the words of its export's name.
    MDViewTitle currentViewTitle() const;
    // Exports the current view to path; false when nothing was written.
    bool exportCurrentViewToFile(const QString &path);
    // Opens or closes the current view's filter popover.
    void showFilter();

    // The rows (what the outline asks, and the rows as shown with the open headings).
    const MDOutline &outline() const { return m_outline; }
    int numberOfChildrenOfItem(const MDOutlineItem *item) const { return m_outline.numberOfChildrenOfItem(item); }
    MDOutlineItem *childOfItem(int index, const MDOutlineItem *item) const { return m_outline.childOfItem(index, item); }
    bool isItemExpandable(const MDOutlineItem *item) const { return MDOutline::isItemExpandable(item); }
    bool isGroupItem(const MDOutlineItem *item) const { return MDOutline::isGroupItem(item); }
    bool shouldSelectItem(const MDOutlineItem *item) const { return MDOutline::shouldSelectItem(item); }
    MDOutlineItem *parentOfItem(const MDOutlineItem *item) const { return m_outline.parentOfItem(item); }
    int indexOfItemInParent(const MDOutlineItem *item) const { return m_outline.indexOfItemInParent(item); }
    int numberOfRows() const { return m_outline.numberOfRows(); }
    MDOutlineItem *itemAtRow(int row) const { return m_outline.itemAtRow(row); }
    int rowForItem(const MDOutlineItem *item) const { return m_outline.rowForItem(item); }
    bool isItemExpanded(const MDOutlineItem *item) const { return m_outline.isItemExpanded(item); }
    // Opens or closes a heading as the user would (the choice is saved).
    void expandItem(MDOutlineItem *item);
    void collapseItem(MDOutlineItem *item);
    // The selected row, -1 when none; selectRow selects as the user would (-1 clears).
    int selectedRow() const;
    void selectRow(int row);

    MDSummaryInfo::Form infoType() const { return m_infoType; }
    const QString &summaryInfo() const { return m_summaryInfo; }
    QString summaryButtonTitle() const;
    MDOutlineItem *currentItem() const { return m_currentItem.get(); }
    MDDataController *currentController() const { return m_currentController; }
    // What the content area shows; null when it shows nothing.
    QWidget *shownView() const;
    QWidget *emptyView() const;
    // Shown instead of a view whose figures could not be computed, with the data layer's message.
    QWidget *failedView() const;

    MDDashboardController *dashboardController() const { return m_dashboardController; }
    MDDataController *mapController() const { return m_mapController; }
    MDDataController *moneyController() const { return m_moneyController; }
    MDDataController *compareController() const { return m_compareController; }
    MDDataController *applicationController() const { return m_applicationController; }
    MDDataController *reviewsAndRatingsController() const { return m_reviewsAndRatingsController; }
    MDDataController *ranksController() const { return m_ranksController; }
    MDDataController *subscriptionsController() const { return m_subscriptionsController; }

    const QList<ItemPointer> &groups() const { return m_outline.groups(); }
    const QList<ItemPointer> &reports() const { return m_outline.reports(); }
    const QList<ItemPointer> &applications() const { return m_outline.applications(); }
    const QList<ItemPointer> &purchases() const { return m_outline.purchases(); }
    const QList<ItemPointer> &subscriptions() const { return m_outline.subscriptions(); }
    const QList<ItemPointer> &ratings() const { return m_outline.ratings(); }
    const QList<ItemPointer> &ranks() const { return m_outline.ranks(); }

    // The unread reviews of a row of the REVIEWS & RATINGS group, shown as a mark beside it;
    // 0 for other rows.
    int newReviewsCountOfItem(const MDOutlineItem *item) const;
    // Counts the unread reviews again (a review was read) and redraws the marks.
    void refreshNewReviewMarks();

signals:
    // The selection handling ran (a row was chosen, cleared, or shown again after a refresh).
    void selectionChanged();
    // The empty database's buttons: the window imports report files or opens a new account.
    void importReportsRequested();
    void addAccountRequested();

private:
    void sidebarSelectionChanged();
    void showInContentArea(QWidget *view);
    // Shows the controller's view when it is the current one, or, when failure (the data
    // layer's message) is not empty, the pane that says why instead of figures.
    void showFigures(MDDataController *controller, const QString &failure);
    void enableCommands(bool print, bool exportFile);
    QModelIndex indexForItem(const MDOutlineItem *item) const;
    void viewExpansionChanged(const QModelIndex &index, bool expanded);
    void syncViewExpansion();
    void storeExpansion(const MDOutlineItem *item, bool expanded);

    const MDQueries m_queries;
    MDOutline m_outline;
    QHash<qint64, int> m_newReviews;

    MDDashboardController *m_dashboardController = nullptr;
    MDDataController *m_mapController = nullptr;
    MDDataController *m_applicationController = nullptr;
    MDDataController *m_moneyController = nullptr;
    MDDataController *m_reviewsAndRatingsController = nullptr;
    MDDataController *m_ranksController = nullptr;
    MDDataController *m_compareController = nullptr;
    MDDataController *m_subscriptionsController = nullptr;

    ItemPointer m_currentItem;
    MDDataController *m_currentController = nullptr;
    MDSummaryInfo::Form m_infoType = MDSummaryInfo::Short;
    std::optional<std::pair<MDSummaryInfo::Form, QString>> m_precomputedSummaryInfo;
    QString m_summaryInfo;

    MDOutlineModel *m_model = nullptr;
    QPointer<MDSidebarView> m_outlineView;
    QPointer<QStackedWidget> m_contentView;
    QPointer<QWidget> m_blankView;
    QPointer<MDStatePane> m_emptyView;
    QPointer<MDStatePane> m_failedView;
    QPointer<QToolButton> m_infoButton;
    QPointer<QAction> m_exportAction;
    QPointer<QAction> m_printAction;
    QPointer<QWidget> m_mainWindow;

    bool m_ignoreSelection = false;
    bool m_syncingView = false;
    bool m_selectionHandled = false;
};
