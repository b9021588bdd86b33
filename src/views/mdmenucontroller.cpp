/*
 * Coordinates the main window's sidebar and content area. It owns one data controller per kind of
 * view, an outline model built from the references, the sidebar tree, a stacked content area with
 * blank, empty and failed panes, the summary button, and the print and export actions. refresh
 * rebuilds the outline, restores settings, reopens saved headings and reselects a row. A selection
 * change picks the controller for that row, refreshes it and shows its view or the failure pane
 * through showFigures. m_syncingView stops expansion changes made in code from being stored twice,
 * and m_ignoreSelection mutes selection signals during rebuilds and teardown.
 */
#include "mdmenucontroller.h"

#include "mdapplicationcontroller.h"
#include "mdcomparecontroller.h"
#include "mddashboardcontroller.h"
#include "mdmapcontroller.h"
#include "mdmoneycontroller.h"
#include "mdoutlinemodel.h"
#include "mdplaceholdercontroller.h"
#include "mdrankscontroller.h"
#include "mdreviewsandratingscontroller.h"
#include "mdsidebarview.h"
#include "mdstatepane.h"
#include "mdsubscriptionscontroller.h"

#include "data/mdquerystatus.h"
#include "platform/mdstatustext.h"
#include "platform/settings.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>

namespace {
const QString kSummaryInfoType = QStringLiteral("Summary Info Type");
const QString kSelectedMenuItem = QStringLiteral("Selected Menu Item");
const QString kExportFolder = QStringLiteral("Export Folder");
} // namespace

MDMenuController::MDMenuController(const MDQueries &queries, QObject *parent)
    : QObject(parent)
    , m_queries(queries)
{
    // The controllers are children of this object, and the destructor deletes them before Qt
    // would.
    m_dashboardController = new MDDashboardController(queries, this);
    m_mapController = new MDMapController(queries, this);
    m_applicationController = new MDApplicationController(queries, this);
    m_moneyController = new MDMoneyController(queries, this);
    auto *reviewsAndRatings = new MDReviewsAndRatingsController(queries, this);
    connect(reviewsAndRatings, &MDReviewsAndRatingsController::reviewRead, this,
            &MDMenuController::refreshNewReviewMarks);
    m_reviewsAndRatingsController = reviewsAndRatings;
    m_ranksController = new MDRanksController(queries, this);
    m_compareController = new MDCompareController(queries, this);
    m_subscriptionsController = new MDSubscriptionsController(queries, this);

    // The summary form is stored as an int and turned back into a form here.
    m_infoType = MDSummaryInfo::formFromStored(Settings::intValue(kSummaryInfoType, 0));

    m_model = new MDOutlineModel(this, this);
    m_outlineView = new MDSidebarView;
    m_outlineView->setModel(m_model);
    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { sidebarSelectionChanged(); });
    connect(m_outlineView, &QTreeView::expanded, this, [this](const QModelIndex &index) { viewExpansionChanged(index, true); });
    connect(m_outlineView, &QTreeView::collapsed, this, [this](const QModelIndex &index) { viewExpansionChanged(index, false); });

    m_contentView = new QStackedWidget;
    m_contentView->setObjectName(QStringLiteral("ContentView"));
    // The blank pane is page 0 and is shown whenever there is no view to show.
    m_blankView = new QWidget(m_contentView);
    m_blankView->setAutoFillBackground(true);
    m_blankView->setBackgroundRole(QPalette::Base);
    m_contentView->addWidget(m_blankView);
    m_emptyView = new MDStatePane(QStringLiteral("Sales"), tr("No Sales Yet"),
                                  tr("Your sales come from the daily sales reports of App Store Connect:\n"
                                     "add your account to download them, or import report files you saved."),
                                  m_contentView);
    m_emptyView->setObjectName(QStringLiteral("EmptyView"));
    QPushButton *import = m_emptyView->addButton(tr("Import Reports…"));
    import->setObjectName(QStringLiteral("EmptyImportButton"));
    connect(import, &QPushButton::clicked, this, &MDMenuController::importReportsRequested);
    QPushButton *account = m_emptyView->addButton(tr("Add Account…"));
    account->setObjectName(QStringLiteral("EmptyAddAccountButton"));
    connect(account, &QPushButton::clicked, this, &MDMenuController::addAccountRequested);
    m_contentView->addWidget(m_emptyView);
    m_failedView = new MDStatePane(QStringLiteral("Sales"), QString(),
                                   tr("Nothing was changed. If another program is writing to the database, try again when\n"
                                      "it is done; \u201cmardel-cli check --repair\u201d sets aside rows that no figure can count."),
                                   m_contentView);
    m_failedView->setObjectName(QStringLiteral("FailedView"));
    m_contentView->addWidget(m_failedView);
    // Figures reported by any of these controllers go to showFigures, which drops them unless that
    // controller is still the current one.
    for (MDDataController *controller : {static_cast<MDDataController *>(m_dashboardController), m_mapController,
                                         m_applicationController, m_moneyController, m_reviewsAndRatingsController,
                                         m_ranksController, m_compareController}) {
        connect(controller, &MDDataController::figuresComputed, this,
                [this, controller](const QString &failure) { showFigures(controller, failure); });
    }

    m_infoButton = new QToolButton;
    m_infoButton->setObjectName(QStringLiteral("SummaryButton"));
    m_infoButton->setAutoRaise(true);
    m_infoButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_infoButton->setToolTip(tr("Click to switch between the short and the detailed summary"));
    m_infoButton->setCursor(Qt::PointingHandCursor);
    connect(m_infoButton, &QToolButton::clicked, this, &MDMenuController::changeInfoType);

    m_printAction = new QAction(tr("&Print…"), this);
    m_printAction->setShortcut(QKeySequence::Print);
    // Both commands start disabled and are enabled only once a controller's figures are shown.
    m_printAction->setEnabled(false);
    connect(m_printAction, &QAction::triggered, this, &MDMenuController::print);
    m_exportAction = new QAction(tr("&Export…"), this);
    m_exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_exportAction->setEnabled(false);
    connect(m_exportAction, &QAction::triggered, this, &MDMenuController::exportDocument);
}

MDMenuController::~MDMenuController()
{
    // Selection signals fired while the widgets below are torn down are ignored.
    m_ignoreSelection = true;
    // The views go first: they draw from the controllers, which are our children.
    for (MDDataController *controller : {static_cast<MDDataController *>(m_dashboardController), m_mapController,
                                         m_applicationController, m_moneyController, m_reviewsAndRatingsController,
                                         m_ranksController, m_compareController, m_subscriptionsController})
        delete controller;
    // These widgets have no parent here, so they are deleted explicitly. A QPointer that is
    // already null makes the delete do nothing.
    delete m_outlineView.data();
    delete m_contentView.data();
    delete m_infoButton.data();
}

QWidget *MDMenuController::sidebarWidget() const
{
    return m_outlineView;
}

QWidget *MDMenuController::contentWidget() const
{
    return m_contentView;
}

QWidget *MDMenuController::summaryButton() const
{
    return m_infoButton;
}

QWidget *MDMenuController::emptyView() const
{
    return m_emptyView;
}

QWidget *MDMenuController::failedView() const
{
    return m_failedView;
}

QWidget *MDMenuController::shownView() const
{
    QWidget *current = m_contentView ? m_contentView->currentWidget() : nullptr;
    // The blank pane counts as nothing shown.
    return current == m_blankView ? nullptr : current;
}

QString MDMenuController::summaryButtonTitle() const
{
    return m_infoButton ? m_infoButton->text() : QString();
}

// --- Rows as shown --------------------------------------------------------------------------

QModelIndex MDMenuController::indexForItem(const MDOutlineItem *item) const
{
    return m_model->indexForItem(item);
}

void MDMenuController::storeExpansion(const MDOutlineItem *item, bool expanded)
{
    // Only group headings have their open state stored, under a key derived from the heading's
    // name.
    if (isGroupItem(item))
        Settings::setValue(MDOutline::expandKey(item->name()), expanded);
}

void MDMenuController::expandItem(MDOutlineItem *item)
{
    if (!isItemExpandable(item))
        return;
    storeExpansion(item, true);
    m_outline.setItemExpanded(item, true);
    // m_syncingView makes viewExpansionChanged ignore the expanded signal this call emits, because
    // the state was already stored just above.
    m_syncingView = true;
    m_outlineView->setExpanded(indexForItem(item), true);
    m_syncingView = false;
}

void MDMenuController::collapseItem(MDOutlineItem *item)
{
    if (!isItemExpandable(item))
        return;
    storeExpansion(item, false);
    m_outline.setItemExpanded(item, false);
    m_syncingView = true;
    m_outlineView->setExpanded(indexForItem(item), false);
    m_syncingView = false;
}

void MDMenuController::viewExpansionChanged(const QModelIndex &index, bool expanded)
{
    // Set while code changes the tree, so only the user's clicks are stored here.
    if (m_syncingView)
        return;
    const MDOutlineItem *item = m_model->itemForIndex(index);
    if (!isItemExpandable(item))
        return;
    storeExpansion(item, expanded);
    m_outline.setItemExpanded(item, expanded);
}

void MDMenuController::syncViewExpansion()
{
    m_syncingView = true;
    for (MDOutlineItem *heading : m_outline.rootItems())
        m_outlineView->setExpanded(indexForItem(heading), m_outline.isItemExpanded(heading));
    m_syncingView = false;
}

int MDMenuController::selectedRow() const
{
    const QModelIndexList selected = m_outlineView->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return -1;
    // Gives -1 when nothing is selected; otherwise the outline row of the first selected item.
    return rowForItem(m_model->itemForIndex(selected.first()));
}

void MDMenuController::selectRow(int row)
{
    MDOutlineItem *item = itemAtRow(row);
    QItemSelectionModel *selection = m_outlineView->selectionModel();
    // A row past the end, or an item that shouldSelectItem refuses, clears the selection instead.
    if (!item || !shouldSelectItem(item)) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = indexForItem(item);
    // ClearAndSelect with Rows replaces the selection with this whole row. The resulting
    // selectionChanged reaches sidebarSelectionChanged unless m_ignoreSelection is set.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// --- Rebuild and selection --------------------------------------------------------------------

void MDMenuController::refresh()
{
    // Read before the rebuild, while the rows still match the old outline.
    const int previousRow = selectedRow();

    // Selection signals caused by the model rebuild are muted until a row is chosen below.
    m_ignoreSelection = true;
    m_model->beginRebuild();
    // The old rows live on (shared) while anything still points at them.
    m_outline.rebuild(m_queries.references);
    // The new-review counts are read again along with the outline, so the marks match the new
    // rows.
    m_newReviews = m_queries.store.newReviewsCountByApplication();
    m_model->endRebuild();
    // Puts the tree's open state back to what the outline holds after the rebuild.
    syncViewExpansion();

    // The report controllers have their settings restored here. The product controllers restore
    // theirs each time one of their rows is selected.
    m_dashboardController->restoreSettings();
    m_mapController->restoreSettings();
    m_moneyController->restoreSettings();
    m_compareController->restoreSettings();
    if (m_outline.showsSubscriptions())
        m_subscriptionsController->restoreSettings();

    // The summary is computed before any row is shown, so showSummaryInfo has current text.
    refreshSummaryInfo();

    // Open the headings saved as open; the count is read again as rows appear.
    for (int row = 0; row < numberOfRows(); ++row) {
        MDOutlineItem *item = itemAtRow(row);
        if (isGroupItem(item) && Settings::boolValue(MDOutline::expandKey(item->name()), false))
            expandItem(item);
    }

    int chosenRow = -1;
    // A stored value that is not an int gives -1, which selects nothing.
    if (Settings::contains(kSelectedMenuItem)) {
        bool ok = false;
        const int stored = Settings::value(kSelectedMenuItem).toInt(&ok);
        chosenRow = ok ? stored : -1;
    } else {
        // First run: everything open, the dashboard (row 1) selected.
        for (int row = 0; row < numberOfRows(); ++row)
            expandItem(itemAtRow(row));
        chosenRow = 1;
    }

    // The view shown before stays at its row: show it again in place.
    if (m_currentItem && previousRow >= 0 && itemAtRow(previousRow) == m_currentItem.get()) {
        selectRow(previousRow);
        m_ignoreSelection = false;
        // m_ignoreSelection was still set while selectRow ran, so the handler is called directly
        // to show the view again at the same row.
        sidebarSelectionChanged();
        return;
    }

    m_ignoreSelection = false;
    // m_selectionHandled records whether selectRow's signal reached the handler. If it did not,
    // because the selection did not change, the handler is called here so the content area is
    // still updated.
    m_selectionHandled = false;
    // A stored row beyond the last row (or a heading) selects nothing.
    selectRow(chosenRow);
    if (!m_selectionHandled)
        sidebarSelectionChanged();
    // Keeps a pointer to the selected item, so the next refresh can check whether that item is
    // still at its row.
    m_currentItem = m_outline.pointerFor(itemAtRow(selectedRow()));
}

void MDMenuController::refreshSelectedItem()
{
    if (!m_currentController)
        return;
    // The status is created before the refresh and read after it. An empty message counts as
    // success in showFigures.
    MDQueryStatus status;
    m_currentController->restoreSettings();
    m_currentController->refresh();
    showFigures(m_currentController, status.message());
}

void MDMenuController::showFigures(MDDataController *controller, const QString &failure)
{
    // Figures from a controller that is no longer current are dropped, for example after the user
    // has moved to another row.
    if (!controller || controller != m_currentController)
        return;
    if (failure.isEmpty()) {
        showInContentArea(controller->view());
        enableCommands(controller->canPrint(), controller->canExport());
        return;
    }
    // On failure the pane's title carries the failure text, and both commands are turned off.
    m_failedView->setTitle(MDStatusText::shown(failure));
    showInContentArea(m_failedView);
    enableCommands(false, false);
}

void MDMenuController::showInContentArea(QWidget *view)
{
    if (!view) {
        m_contentView->setCurrentWidget(m_blankView);
        return;
    }
    // A controller's view is added to the stack the first time it is shown and stays there
    // afterwards.
    if (m_contentView->indexOf(view) < 0)
        m_contentView->addWidget(view);
    m_contentView->setCurrentWidget(view);
}

void MDMenuController::sidebarSelectionChanged()
{
    if (m_ignoreSelection)
        return;
    m_selectionHandled = true;
    const int row = selectedRow();

    // Starts blank with the commands off, so a row with no controller does not leave the previous
    // view or commands behind.
    showInContentArea(nullptr);
    m_infoButton->setVisible(true);
    enableCommands(false, false);

    // With no products and no subscriptions, the empty pane with its import and account buttons is
    // shown whatever row is selected.
    if (!m_outline.hasProducts() && !m_outline.showsSubscriptions()) {
        showInContentArea(m_emptyView);
        showSummaryInfo();
        emit selectionChanged();
        return;
    }
    // With no row selected, only the summary is updated and the content stays blank.
    if (row < 0) {
        showSummaryInfo();
        emit selectionChanged();
        return;
    }

    m_currentItem = m_outline.pointerFor(itemAtRow(row));
    MDOutlineItem *item = m_currentItem.get();
    if (!item) {
        emit selectionChanged();
        return;
    }
    switch (item->type()) {
    case MDOutlineItem::Report: {
        const QString &name = item->name();
        MDDataController *controller = nullptr;
        // Report rows are matched by their name. A name not listed here leaves the content blank.
        if (name == QLatin1String("Dashboard"))
            controller = m_dashboardController;
        else if (name == QLatin1String("Geography"))
            controller = m_mapController;
        else if (name == QLatin1String("Money"))
            controller = m_moneyController;
        else if (name == QLatin1String("Compare"))
            controller = m_compareController;
        else if (name == QLatin1String("Subscriptions"))
            controller = m_subscriptionsController;
        if (controller) {
            m_currentController = controller;
            MDQueryStatus status;
            controller->refresh();
            showFigures(controller, status.message());
        }
        showSummaryInfo();
        break;
    }
    case MDOutlineItem::Product:
    case MDOutlineItem::Ratings:
    case MDOutlineItem::Ranks: {
        MDDataController *controller = item->type() == MDOutlineItem::Product   ? m_applicationController
                                       : item->type() == MDOutlineItem::Ratings ? m_reviewsAndRatingsController
                                                                                : m_ranksController;
        m_currentController = controller;
        MDQueryStatus status;
        // setApplication is skipped for an item without an object.
        if (item->object())
            controller->setApplication(*item->object());
        controller->restoreSettings();
        controller->refresh();
        showFigures(controller, status.message());
        // A product row shows that product's summary, and every other row shows the overall one.
        if (item->type() == MDOutlineItem::Product && item->object())
            showSummaryInfoForApplication(*item->object());
        else
            showSummaryInfo();
        break;
    }
    default:
        break;
    }

    // After the switch, the commands follow the current controller unless the failure pane is
    // shown.
    if (m_currentController && m_contentView->currentWidget() != m_failedView)
        enableCommands(m_currentController->canPrint(), m_currentController->canExport());
    // The stored row is what refresh selects the next time it runs with no earlier view.
    Settings::setValue(kSelectedMenuItem, row);
    emit selectionChanged();
}

// --- Summary line -----------------------------------------------------------------------------

void MDMenuController::refreshSummaryInfo()
{
    // A precomputed text is used once, and only if it matches the current form. It is cleared
    // either way, so a stale text is never reused.
    if (m_precomputedSummaryInfo && m_precomputedSummaryInfo->first == m_infoType)
        m_summaryInfo = m_precomputedSummaryInfo->second;
    else
        m_summaryInfo = MDSummaryInfo::summaryInfo(m_queries, m_infoType);
    m_precomputedSummaryInfo.reset();
}

void MDMenuController::setPrecomputedSummaryInfo(MDSummaryInfo::Form form, const QString &text)
{
    m_precomputedSummaryInfo = std::make_pair(form, text);
}

void MDMenuController::showSummaryInfo()
{
    m_infoButton->setText(m_summaryInfo);
}

void MDMenuController::showSummaryInfoForApplication(const MDApplication &application)
{
    m_infoButton->setText(MDSummaryInfo::productSummaryInfo(m_queries, application.identifier()));
}

void MDMenuController::changeInfoType()
{
    // The toggled form is stored right away, so the choice is kept across runs.
    m_infoType = MDSummaryInfo::toggled(m_infoType);
    Settings::setValue(kSummaryInfoType, MDSummaryInfo::storedForm(m_infoType));
    refreshSummaryInfo();
    showSummaryInfo();
}

// --- Commands ---------------------------------------------------------------------------------

void MDMenuController::print()
{
    // The action's enabled state is checked too, so a call while printing is off does nothing.
    if (m_currentController && m_printAction && m_printAction->isEnabled())
        m_currentController->print(currentViewTitle());
}

MDViewTitle MDMenuController::currentViewTitle() const
{
    MDViewTitle title;
    const MDOutlineItem *item = m_currentItem.get();
    if (!item || !m_currentController)
        return title;
    switch (item->type()) {
    case MDOutlineItem::Report: {
        // The overviews' names as the sidebar has them.
        static const char *const names[] = {QT_TR_NOOP("Dashboard"), QT_TR_NOOP("Geography"), QT_TR_NOOP("Money"),
                                            QT_TR_NOOP("Compare")};
        title.view = item->name();
        for (const char *name : names) {
            if (item->name() == QLatin1String(name))
                title.view = tr(name);
        }
        break;
    }
    case MDOutlineItem::Product:
        title.view = tr("Sales");
        break;
    case MDOutlineItem::Ratings: {
        const auto *ratings = qobject_cast<const MDReviewsAndRatingsController *>(m_currentController);
        // A reviews controller in view 1 titles the print Ratings; any other view titles it
        // Reviews.
        title.view = ratings && ratings->viewIndex() == 1 ? tr("Ratings") : tr("Reviews");
        break;
    }
    case MDOutlineItem::Ranks:
        title.view = tr("Ranks");
        break;
    default:
        break;
    }
    // Only product rows carry a product name. Report titles cover all products.
    if (item->type() != MDOutlineItem::Report && item->object())
        title.product = item->object()->name();
    title.from = m_currentController->shownFromDate();
    title.to = m_currentController->shownToDate();
    return title;
}

bool MDMenuController::exportCurrentViewToFile(const QString &path)
{
    if (!m_currentController || !m_currentController->canExport())
        return false;
    return m_currentController->exportToFile(path);
}

QString MDMenuController::suggestedExportName() const
{
    return currentViewTitle().fileName(QStringLiteral("csv"));
}

QString MDMenuController::exportFilePath(const QString &chosen)
{
    // An empty path, or one that already has a suffix, is returned unchanged. For example, "sales"
    // becomes "sales.csv" while "sales.txt" stays as it is.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QStringLiteral(".csv");
}

void MDMenuController::exportDocument()
{
    if (!m_currentController || !m_exportAction || !m_exportAction->isEnabled())
        return;
    QFileDialog dialog(m_mainWindow, tr("Export"));
    dialog.setObjectName(QStringLiteral("exportDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setNameFilters({tr("CSV files (*.csv)"), tr("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Where the last export went, else the documents folder.
    const QString folder = Settings::stringValue(kExportFolder);
    // A stored folder that no longer exists falls back to the documents folder.
    dialog.setDirectory(!folder.isEmpty() && QFileInfo(folder).isDir()
                            ? folder
                            : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(suggestedExportName());
    // Cancelling, or accepting with no file, writes nothing and leaves the stored folder
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = exportFilePath(dialog.selectedFiles().first());
    // The folder is remembered even when the write then fails.
    Settings::setValue(kExportFolder, QFileInfo(path).absolutePath());
    // A failed write is said, not passed over: the user would otherwise look for a file that
    // was never written.
    if (!exportCurrentViewToFile(path))
        QMessageBox::warning(m_mainWindow, tr("Export"), tr("The file “%1” could not be written.").arg(path));
}

void MDMenuController::enableCommands(bool print, bool exportFile)
{
    if (m_printAction)
        m_printAction->setEnabled(print);
    if (m_exportAction)
        m_exportAction->setEnabled(exportFile);
}

void MDMenuController::setPrintAction(QAction *action)
{
    if (!action || action == m_printAction)
        return;
    // The old action is disconnected, so it no longer prints.
    if (m_printAction)
        disconnect(m_printAction, nullptr, this, nullptr);
    // The new action takes over the old one's enabled state, or starts disabled when there was no
    // old action.
    action->setEnabled(m_printAction && m_printAction->isEnabled());
    m_printAction = action;
    connect(action, &QAction::triggered, this, &MDMenuController::print);
}

void MDMenuController::setExportAction(QAction *action)
{
    if (!action || action == m_exportAction)
        return;
    // The old action is disconnected, so it no longer exports.
    if (m_exportAction)
        disconnect(m_exportAction, nullptr, this, nullptr);
    action->setEnabled(m_exportAction && m_exportAction->isEnabled());
    m_exportAction = action;
    connect(action, &QAction::triggered, this, &MDMenuController::exportDocument);
}

void MDMenuController::showFilter()
{
    // Opens the current controller's filter under its own filter button.
    if (m_currentController)
        m_currentController->showFilter(m_currentController->filterButton());
}

// --- New-review marks ---------------------------------------------------------------------------

int MDMenuController::newReviewsCountOfItem(const MDOutlineItem *item) const
{
    // Only a Ratings row with an application has a count; every other row counts 0.
    if (!item || item->type() != MDOutlineItem::Ratings || !item->object())
        return 0;
    return m_newReviews.value(item->object()->identifier(), 0);
}

void MDMenuController::refreshNewReviewMarks()
{
    m_newReviews = m_queries.store.newReviewsCountByApplication();
    // Only the sidebar is repainted so that its marks read the new counts; the model is not
    // rebuilt.
    if (m_outlineView)
        m_outlineView->viewport()->update();
}
