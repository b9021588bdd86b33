#include "mdmenucontroller.h"

#include "mddashboardcontroller.h"
#include "mdoutlinemodel.h"
#include "mdplaceholdercontroller.h"
#include "mdrankscontroller.h"
#include "mdreviewsandratingscontroller.h"
#include "mdsidebarview.h"
#include "mdstatepane.h"

#include "data/mddata.h"
#include "platform/settings.h"
#include "storage/mdutilites.h"

#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>

namespace {

const QString kSummary = QStringLiteral("SUMMARY");
const QString kApplications = QStringLiteral("APPLICATIONS");
const QString kPurchases = QStringLiteral("PURCHASES");
const QString kSubscriptions = QStringLiteral("SUBSCRIPTIONS");
const QString kRatings = QStringLiteral("REVIEWS & RATINGS");
const QString kRanks = QStringLiteral("RANKS");

const QString kSummaryInfoType = QStringLiteral("Summary Info Type");
const QString kSelectedMenuItem = QStringLiteral("Selected Menu Item");

QString expandKey(const QString &name)
{
    return name + QStringLiteral(" Expand");
}

} // namespace

MDMenuController::MDMenuController(QObject *parent)
    : QObject(parent)
{
    for (const QString &name : {kSummary, kApplications, kPurchases, kSubscriptions, kRatings, kRanks})
        m_groups << std::make_shared<MDOutlineItem>(name, MDOutlineItem::Group);
    for (const char *name : {"Dashboard", "Geography", "Money", "Compare"})
        m_reports << std::make_shared<MDOutlineItem>(QString::fromLatin1(name), MDOutlineItem::Report);

    m_dashboardController = new MDDashboardController(this);
    m_mapController = new MDPlaceholderController(tr("Geography"), QStringLiteral("Earth"), this);
    m_applicationController = new MDPlaceholderController(tr("Application"), QStringLiteral("Application"), this);
    m_moneyController = new MDPlaceholderController(tr("Money"), QStringLiteral("Money"), this);
    auto *reviewsAndRatings = new MDReviewsAndRatingsController(this);
    connect(reviewsAndRatings, &MDReviewsAndRatingsController::reviewRead, this,
            &MDMenuController::refreshNewReviewMarks);
    m_reviewsAndRatingsController = reviewsAndRatings;
    m_ranksController = new MDRanksController(this);
    m_compareController = new MDPlaceholderController(tr("Compare"), QStringLiteral("Compare"), this);

    m_infoType = Settings::intValue(kSummaryInfoType, 0) == 1 ? 1 : 0;

    m_model = new MDOutlineModel(this, this);
    m_outlineView = new MDSidebarView;
    m_outlineView->setModel(m_model);
    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { outlineViewSelectionDidChange(); });
    connect(m_outlineView, &QTreeView::expanded, this, [this](const QModelIndex &index) { viewExpansionChanged(index, true); });
    connect(m_outlineView, &QTreeView::collapsed, this, [this](const QModelIndex &index) { viewExpansionChanged(index, false); });

    m_contentView = new QStackedWidget;
    m_contentView->setObjectName(QStringLiteral("ContentView"));
    m_blankView = new QWidget(m_contentView);
    m_blankView->setAutoFillBackground(true);
    m_blankView->setBackgroundRole(QPalette::Base);
    m_contentView->addWidget(m_blankView);
    m_emptyView = new MDStatePane(QStringLiteral("Sales"), tr("No Sales Yet"),
                                  tr("Download your reports, or open report files with Mardel,\n"
                                     "and your applications and their sales will show here."),
                                  m_contentView);
    m_emptyView->setObjectName(QStringLiteral("EmptyView"));
    m_contentView->addWidget(m_emptyView);

    m_infoButton = new QToolButton;
    m_infoButton->setObjectName(QStringLiteral("SummaryButton"));
    m_infoButton->setAutoRaise(true);
    m_infoButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_infoButton->setToolTip(tr("Click to switch between the short and the detailed summary"));
    m_infoButton->setCursor(Qt::PointingHandCursor);
    connect(m_infoButton, &QToolButton::clicked, this, &MDMenuController::changeInfoType);

    m_printAction = new QAction(tr("&Print…"), this);
    m_printAction->setShortcut(QKeySequence::Print);
    m_printAction->setEnabled(false);
    connect(m_printAction, &QAction::triggered, this, &MDMenuController::print);
    m_exportAction = new QAction(tr("&Export…"), this);
    m_exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_exportAction->setEnabled(false);
    connect(m_exportAction, &QAction::triggered, this, &MDMenuController::exportDocument);
}

MDMenuController::~MDMenuController()
{
    m_ignoreSelection = true;
    // The views go first: they draw from the controllers, which are our children.
    for (MDDataController *controller : {static_cast<MDDataController *>(m_dashboardController), m_mapController,
                                         m_applicationController, m_moneyController, m_reviewsAndRatingsController,
                                         m_ranksController, m_compareController})
        delete controller;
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

QWidget *MDMenuController::shownView() const
{
    QWidget *current = m_contentView ? m_contentView->currentWidget() : nullptr;
    return current == m_blankView ? nullptr : current;
}

QString MDMenuController::summaryButtonTitle() const
{
    return m_infoButton ? m_infoButton->text() : QString();
}

// --- Outline data -------------------------------------------------------------------------

QList<MDOutlineItem *> MDMenuController::rootItems() const
{
    QList<MDOutlineItem *> items;
    items << m_groups.at(0).get();
    const bool hasApplications = !m_applications.isEmpty();
    if (hasApplications)
        items << m_groups.at(1).get();
    if (!m_purchases.isEmpty())
        items << m_groups.at(2).get();
    if (!m_subscriptions.isEmpty())
        items << m_groups.at(3).get();
    if (hasApplications)
        items << m_groups.at(4).get() << m_groups.at(5).get();
    return items;
}

const QList<MDMenuController::ItemPointer> *MDMenuController::childrenOfItem(const MDOutlineItem *item) const
{
    if (!item || item->type() != MDOutlineItem::Group)
        return nullptr;
    const QString &name = item->name();
    if (name == kSummary)
        return &m_reports;
    if (name == kApplications)
        return &m_applications;
    if (name == kPurchases)
        return &m_purchases;
    if (name == kSubscriptions)
        return &m_subscriptions;
    if (name == kRatings)
        return &m_ratings;
    if (name == kRanks)
        return &m_ranks;
    return nullptr;
}

int MDMenuController::numberOfChildrenOfItem(const MDOutlineItem *item) const
{
    if (!item) {
        return 1 + (m_applications.isEmpty() ? 0 : 3) + (m_purchases.isEmpty() ? 0 : 1)
               + (m_subscriptions.isEmpty() ? 0 : 1);
    }
    const auto *children = childrenOfItem(item);
    return children ? int(children->size()) : 0;
}

MDOutlineItem *MDMenuController::childOfItem(int index, const MDOutlineItem *item) const
{
    if (!item)
        return rootItems().value(index);
    const auto *children = childrenOfItem(item);
    if (!children || index < 0 || index >= children->size())
        return nullptr;
    return children->at(index).get();
}

bool MDMenuController::isItemExpandable(const MDOutlineItem *item) const
{
    return item && item->type() == MDOutlineItem::Group;
}

bool MDMenuController::isGroupItem(const MDOutlineItem *item) const
{
    return item && item->type() == MDOutlineItem::Group;
}

bool MDMenuController::shouldSelectItem(const MDOutlineItem *item) const
{
    return item && item->type() != MDOutlineItem::Group;
}

MDOutlineItem *MDMenuController::parentOfItem(const MDOutlineItem *item) const
{
    if (!item || item->type() == MDOutlineItem::Group)
        return nullptr;
    for (const ItemPointer &group : m_groups) {
        const auto *children = childrenOfItem(group.get());
        if (!children)
            continue;
        for (const ItemPointer &child : *children)
            if (child.get() == item)
                return group.get();
    }
    return nullptr;
}

int MDMenuController::indexOfItemInParent(const MDOutlineItem *item) const
{
    if (!item)
        return -1;
    if (item->type() == MDOutlineItem::Group)
        return int(rootItems().indexOf(const_cast<MDOutlineItem *>(item)));
    const auto *children = childrenOfItem(parentOfItem(item));
    if (!children)
        return -1;
    for (int i = 0; i < children->size(); ++i)
        if (children->at(i).get() == item)
            return i;
    return -1;
}

MDMenuController::ItemPointer MDMenuController::pointerFor(const MDOutlineItem *item) const
{
    if (!item)
        return nullptr;
    for (const QList<ItemPointer> *list : {&m_groups, &m_reports, &m_applications, &m_purchases, &m_subscriptions,
                                           &m_ratings, &m_ranks})
        for (const ItemPointer &pointer : *list)
            if (pointer.get() == item)
                return pointer;
    return nullptr;
}

// --- Rows as shown --------------------------------------------------------------------------

int MDMenuController::numberOfRows() const
{
    int rows = 0;
    for (MDOutlineItem *heading : rootItems()) {
        ++rows;
        if (m_expanded.contains(heading))
            rows += numberOfChildrenOfItem(heading);
    }
    return rows;
}

MDOutlineItem *MDMenuController::itemAtRow(int row) const
{
    if (row < 0)
        return nullptr;
    for (MDOutlineItem *heading : rootItems()) {
        if (row == 0)
            return heading;
        --row;
        if (m_expanded.contains(heading)) {
            const int count = numberOfChildrenOfItem(heading);
            if (row < count)
                return childOfItem(row, heading);
            row -= count;
        }
    }
    return nullptr;
}

int MDMenuController::rowForItem(const MDOutlineItem *item) const
{
    if (!item)
        return -1;
    int row = 0;
    for (MDOutlineItem *heading : rootItems()) {
        if (heading == item)
            return row;
        ++row;
        if (m_expanded.contains(heading)) {
            const int count = numberOfChildrenOfItem(heading);
            for (int i = 0; i < count; ++i, ++row)
                if (childOfItem(i, heading) == item)
                    return row;
        }
    }
    return -1;
}

QModelIndex MDMenuController::indexForItem(const MDOutlineItem *item) const
{
    return m_model->indexForItem(item);
}

void MDMenuController::storeExpansion(const MDOutlineItem *item, bool expanded)
{
    if (item && item->type() == MDOutlineItem::Group)
        Settings::setValue(expandKey(item->name()), expanded);
}

void MDMenuController::expandItem(MDOutlineItem *item)
{
    if (!isItemExpandable(item))
        return;
    storeExpansion(item, true);
    m_expanded.insert(item);
    m_syncingView = true;
    m_outlineView->setExpanded(indexForItem(item), true);
    m_syncingView = false;
}

void MDMenuController::collapseItem(MDOutlineItem *item)
{
    if (!isItemExpandable(item))
        return;
    storeExpansion(item, false);
    m_expanded.remove(item);
    m_syncingView = true;
    m_outlineView->setExpanded(indexForItem(item), false);
    m_syncingView = false;
}

void MDMenuController::viewExpansionChanged(const QModelIndex &index, bool expanded)
{
    if (m_syncingView)
        return;
    const MDOutlineItem *item = m_model->itemForIndex(index);
    if (!isItemExpandable(item))
        return;
    storeExpansion(item, expanded);
    if (expanded)
        m_expanded.insert(item);
    else
        m_expanded.remove(item);
}

void MDMenuController::syncViewExpansion()
{
    m_syncingView = true;
    for (MDOutlineItem *heading : rootItems())
        m_outlineView->setExpanded(indexForItem(heading), m_expanded.contains(heading));
    m_syncingView = false;
}

int MDMenuController::selectedRow() const
{
    const QModelIndexList selected = m_outlineView->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return -1;
    return rowForItem(m_model->itemForIndex(selected.first()));
}

void MDMenuController::selectRow(int row)
{
    MDOutlineItem *item = itemAtRow(row);
    QItemSelectionModel *selection = m_outlineView->selectionModel();
    if (!item || !shouldSelectItem(item)) {
        selection->clearSelection();
        return;
    }
    const QModelIndex index = indexForItem(item);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// --- Rebuild and selection --------------------------------------------------------------------

void MDMenuController::refresh()
{
    MDData *data = MDData::sharedData();
    const int previousRow = selectedRow();

    m_ignoreSelection = true;
    m_model->beginRebuild();
    // The old rows live on (shared) while anything still points at them.
    m_applications.clear();
    m_purchases.clear();
    m_subscriptions.clear();
    m_ratings.clear();
    m_ranks.clear();
    const QList<MDApplication> applications = data->applications();
    for (const MDApplication &product : applications)
        m_applications << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Product, product);
    for (const MDApplication &product : data->subscriptions())
        m_subscriptions << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Product, product);
    for (const MDApplication &product : data->purchases())
        m_purchases << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Product, product);
    for (const MDApplication &product : applications) {
        m_ratings << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Ratings, product);
        m_ranks << std::make_shared<MDOutlineItem>(product.name(), MDOutlineItem::Ranks, product);
    }
    m_newReviews = data->newReviewsCountByApplication();
    m_model->endRebuild();
    syncViewExpansion();

    m_dashboardController->initialization();
    m_mapController->initialization();
    m_moneyController->initialization();
    m_compareController->initialization();

    refreshSummaryInfo();

    // Open the headings saved as open; the count is read again as rows appear.
    for (int row = 0; row < numberOfRows(); ++row) {
        MDOutlineItem *item = itemAtRow(row);
        if (isGroupItem(item) && Settings::boolValue(expandKey(item->name()), false))
            expandItem(item);
    }

    int chosenRow = -1;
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
        outlineViewSelectionDidChange();
        return;
    }

    m_ignoreSelection = false;
    m_selectionHandled = false;
    // A stored row beyond the last row (or a heading) selects nothing.
    selectRow(chosenRow);
    if (!m_selectionHandled)
        outlineViewSelectionDidChange();
    m_currentItem = pointerFor(itemAtRow(selectedRow()));
}

void MDMenuController::refreshSelectedItem()
{
    if (!m_currentController)
        return;
    m_currentController->initialization();
    m_currentController->refresh();
}

void MDMenuController::showInContentArea(QWidget *view)
{
    if (!view) {
        m_contentView->setCurrentWidget(m_blankView);
        return;
    }
    if (m_contentView->indexOf(view) < 0)
        m_contentView->addWidget(view);
    m_contentView->setCurrentWidget(view);
}

void MDMenuController::outlineViewSelectionDidChange()
{
    if (m_ignoreSelection)
        return;
    m_selectionHandled = true;
    const int row = selectedRow();

    showInContentArea(nullptr);
    m_infoButton->setVisible(true);
    enableCommands(false, false);

    if (m_applications.isEmpty() && m_subscriptions.isEmpty() && m_purchases.isEmpty()) {
        showInContentArea(m_emptyView);
        showSummaryInfo();
        emit selectionChanged();
        return;
    }
    if (row < 0) {
        showSummaryInfo();
        emit selectionChanged();
        return;
    }

    m_currentItem = pointerFor(itemAtRow(row));
    MDOutlineItem *item = m_currentItem.get();
    if (!item) {
        emit selectionChanged();
        return;
    }
    switch (item->type()) {
    case MDOutlineItem::Report: {
        const QString &name = item->name();
        MDDataController *controller = nullptr;
        if (name == QLatin1String("Dashboard"))
            controller = m_dashboardController;
        else if (name == QLatin1String("Geography"))
            controller = m_mapController;
        else if (name == QLatin1String("Money"))
            controller = m_moneyController;
        else if (name == QLatin1String("Compare"))
            controller = m_compareController;
        if (controller) {
            m_currentController = controller;
            controller->refresh();
            showInContentArea(controller->view());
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
        if (item->object())
            controller->setApplication(*item->object());
        controller->initialization();
        controller->refresh();
        showInContentArea(controller->view());
        if (item->type() == MDOutlineItem::Product && item->object())
            showSummaryInfoForApplication(*item->object());
        else
            showSummaryInfo();
        break;
    }
    default:
        break;
    }

    if (m_currentController) {
        enableCommands(m_currentController->isCanPrint(), m_currentController->isCanExport());
    }
    Settings::setValue(kSelectedMenuItem, row);
    emit selectionChanged();
}

// --- Summary line -----------------------------------------------------------------------------

QString MDMenuController::longSummary(qint64 downloads, qint64 sales, qint64 updates, qint64 refunds,
                                      double revenue) const
{
    return QStringLiteral("%1 downloads, %2 sales, %3 updates, %4 refunds, %5%6")
        .arg(MDUtilites::countString(downloads), MDUtilites::countString(sales), MDUtilites::countString(updates),
             MDUtilites::countString(refunds), MDData::currencySymbol(), MDUtilites::moneyString(revenue));
}

void MDMenuController::refreshSummaryInfo()
{
    MDData *data = MDData::sharedData();
    const MDSale total = data->totalSale();
    if (m_infoType == 0) {
        m_summaryInfo = QStringLiteral("%1 applications, %2 sales, %3%4")
                            .arg(QString::number(data->applications().size()), MDUtilites::countString(total.sales()),
                                 MDData::currencySymbol(), MDUtilites::moneyString(total.revenue()));
    } else {
        m_summaryInfo = longSummary(total.downloads(), total.sales(), total.updates(), total.refunds(), total.revenue());
    }
}

void MDMenuController::showSummaryInfo()
{
    m_infoButton->setText(m_summaryInfo);
}

void MDMenuController::showSummaryInfoForApplication(const MDApplication &application)
{
    const MDSale total = MDData::sharedData()->totalSaleForApplication(application.identifier());
    m_infoButton->setText(longSummary(total.downloads(), total.sales(), total.updates(), total.refunds(), total.revenue()));
}

void MDMenuController::changeInfoType()
{
    m_infoType = 1 - m_infoType;
    Settings::setValue(kSummaryInfoType, m_infoType);
    refreshSummaryInfo();
    showSummaryInfo();
}

// --- Commands ---------------------------------------------------------------------------------

void MDMenuController::print()
{
    if (m_currentController && m_printAction && m_printAction->isEnabled())
        m_currentController->print();
}

bool MDMenuController::exportCurrentViewToFile(const QString &path)
{
    if (!m_currentController || !m_currentController->isCanExport())
        return false;
    return m_currentController->exportToFile(path);
}

void MDMenuController::exportDocument()
{
    if (!m_currentController || !m_exportAction || !m_exportAction->isEnabled())
        return;
    QFileDialog dialog(m_mainWindow, tr("Export"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.selectFile(QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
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
    if (m_printAction)
        disconnect(m_printAction, nullptr, this, nullptr);
    action->setEnabled(m_printAction && m_printAction->isEnabled());
    m_printAction = action;
    connect(action, &QAction::triggered, this, &MDMenuController::print);
}

void MDMenuController::setExportAction(QAction *action)
{
    if (!action || action == m_exportAction)
        return;
    if (m_exportAction)
        disconnect(m_exportAction, nullptr, this, nullptr);
    action->setEnabled(m_exportAction && m_exportAction->isEnabled());
    m_exportAction = action;
    connect(action, &QAction::triggered, this, &MDMenuController::exportDocument);
}

void MDMenuController::showFilter()
{
    if (m_currentController)
        m_currentController->showFilter(m_currentController->filterButton());
}

// --- New-review marks ---------------------------------------------------------------------------

int MDMenuController::newReviewsCountOfItem(const MDOutlineItem *item) const
{
    if (!item || item->type() != MDOutlineItem::Ratings || !item->object())
        return 0;
    return m_newReviews.value(item->object()->identifier(), 0);
}

void MDMenuController::refreshNewReviewMarks()
{
    m_newReviews = MDData::sharedData()->newReviewsCountByApplication();
    if (m_outlineView)
        m_outlineView->viewport()->update();
}
