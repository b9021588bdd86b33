/*
 * Builds and runs the reviews-and-ratings pane of one application. createView lays out a segmented
 * switch over a stacked widget that holds the reviews splitter (table, reply buttons, page) and
 * the ratings table, and hands the tables to MDReviewsController and MDRatingsController, which
 * hold the data. m_viewIndex decides which widget is shown, printed and exported, and it is saved
 * per product in Settings. setApplication sets the product that the settings key and refresh use,
 * so it has to run before them.
 */
#include "mdreviewsandratingscontroller.h"

#include "viewmodels/mdcsv.h"
#include "mdfillcolumn.h"
#include "mdratingscontroller.h"
#include "mdreviewpage.h"
#include "mdreviewscontroller.h"
#include "mdsegmentedcontrol.h"
#include "mdviewicons.h"

#include "platform/settings.h"

#include <QFrame>
#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QString viewIndexKey(qint64 product)
{
    // Example: product 42 gives the key "42 Ratings View Index".
    return QStringLiteral("%1 Ratings View Index").arg(product);
}

QTreeView *makeTable(const QString &name, QWidget *parent)
{
    // Setup shared by both tables: read-only, one whole row selected at a time, and 14-pixel icons
    // for the status and star images.
    auto *table = new QTreeView(parent);
    table->setObjectName(name);
    table->setFrameShape(QFrame::NoFrame);
    table->setUniformRowHeights(true);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAllColumnsShowFocus(true);
    table->setIconSize(QSize(14, 14));
    table->setTextElideMode(Qt::ElideRight);
    return table;
}

} // namespace

MDReviewsAndRatingsController::MDReviewsAndRatingsController(const MDQueries &queries, QObject *parent)
    : MDDataController(queries, parent)
{
    // The two sub-controllers are QObject children of this controller; their widgets are created
    // later, in createView.
    m_reviews = new MDReviewsController(queries.store, this);
    m_ratings = new MDRatingsController(this);
    // The reviews controller's signal carries no product, so the product is added here for
    // listeners.
    connect(m_reviews, &MDReviewsController::reviewRead, this, [this] { emit reviewRead(m_product); });
    // A reply sent, changed or deleted: the page shows the stored reply.
    connect(m_reviews, &MDReviewsController::replyChanged, this, &MDReviewsAndRatingsController::refresh);
}

MDReviewsAndRatingsController::~MDReviewsAndRatingsController()
{
    destroyView();
}

QTreeView *MDReviewsAndRatingsController::reviewsTable()
{
    // Calls view() first, so the widgets are built before the pointer is read.
    view();
    return m_reviewsTable;
}

MDReviewPage *MDReviewsAndRatingsController::reviewPage()
{
    view();
    return m_page;
}

QTreeView *MDReviewsAndRatingsController::ratingsTable()
{
    view();
    return m_ratingsTable;
}

QWidget *MDReviewsAndRatingsController::shownPart()
{
    view();
    // m_parts is a QPointer and is null when there is no view, hence the check.
    return m_parts ? m_parts->currentWidget() : nullptr;
}

QWidget *MDReviewsAndRatingsController::createView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("RatingsView"));
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(root);
    auto *barLayout = new QGridLayout(bar);
    // Columns 0 and 2 are empty and stretch equally, which keeps the switch centred in column 1.
    barLayout->setContentsMargins(12, 10, 12, 8);
    m_changeViewButton = new MDSegmentedControl(bar);
    // Segment 0 (Reviews) and segment 1 (Ratings) match the values of m_viewIndex and the order of
    // the stack's pages.
    m_changeViewButton->addSegment(MDViewIcons::icon(QStringLiteral("Reviews")), tr("Reviews"));
    m_changeViewButton->addSegment(MDViewIcons::icon(QStringLiteral("Ranks")), tr("Ratings"));
    barLayout->addWidget(m_changeViewButton, 0, 1, Qt::AlignCenter);
    barLayout->setColumnStretch(0, 1);
    barLayout->setColumnStretch(2, 1);
    outer->addWidget(bar);

    auto *rule = new QFrame(root);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Midlight);
    outer->addWidget(rule);

    m_parts = new QStackedWidget(root);
    outer->addWidget(m_parts, 1);

    // Non-collapsible, so the user cannot drag the table or the page away to nothing.
    m_reviewsPart = new QSplitter(Qt::Vertical, m_parts);
    m_reviewsPart->setObjectName(QStringLiteral("ReviewsPart"));
    m_reviewsPart->setChildrenCollapsible(false);
    m_reviewsTable = makeTable(QStringLiteral("ReviewsTable"), m_reviewsPart);
    // Under the table: the reply commands of the selected review, then its page.
    auto *pagePart = new QWidget(m_reviewsPart);
    auto *pageLayout = new QVBoxLayout(pagePart);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto *replyBar = new QWidget(pagePart);
    replyBar->setObjectName(QStringLiteral("ReplyBar"));
    auto *replyLayout = new QHBoxLayout(replyBar);
    replyLayout->setContentsMargins(8, 4, 8, 4);
    // Each button takes its text, enabled state and tooltip from one of the reviews controller's
    // actions, so it follows every change that updateReplyActions makes.
    for (QAction *action : {m_reviews->replyAction(), m_reviews->editReplyAction(), m_reviews->deleteReplyAction()}) {
        auto *button = new QToolButton(replyBar);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        replyLayout->addWidget(button);
    }
    replyLayout->addStretch(1);
    pageLayout->addWidget(replyBar);
    m_page = new MDReviewPage(pagePart);
    m_page->setObjectName(QStringLiteral("ReviewPage"));
    m_page->setMinimumHeight(120);
    pageLayout->addWidget(m_page, 1);
    m_reviewsPart->addWidget(m_reviewsTable);
    m_reviewsPart->addWidget(pagePart);
    // Extra height is shared 3 : 2 between the table and the page.
    m_reviewsPart->setStretchFactor(0, 3);
    m_reviewsPart->setStretchFactor(1, 2);
    m_reviews->attachView(m_reviewsTable, m_page);
    // The header is sized after attachView, once the table has its model and so its columns.
    QHeaderView *header = m_reviewsTable->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(28);
    // The untitled column 0 is a fixed 30 pixels and column 3 takes the remaining width; the
    // others start at the given widths and the user can change them.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 30);
    header->resizeSection(1, 130);
    header->resizeSection(2, 140);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->resizeSection(4, 130);
    header->resizeSection(5, 96);
    m_parts->addWidget(m_reviewsPart);

    // The ratings table is a page of the stack by itself, with no splitter.
    m_ratingsTable = makeTable(QStringLiteral("RatingsTable"), m_parts);
    m_ratings->attachView(m_ratingsTable);
    header = m_ratingsTable->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(28);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 30);
    // The stars and the counts as wide as their headers and figures: fixed widths cut the last
    // column's text at larger fonts and scales. The storefronts take the rest; what does not
    // fit scrolls.
    for (int column = 2; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The width given to MDFillColumn is measured in the table's own font from a long storefront
    // name plus 24 pixels, so it grows with the font.
    new MDFillColumn(m_ratingsTable, 1, m_ratingsTable->fontMetrics().horizontalAdvance(QStringLiteral("United Kingdom")) + 24);
    m_parts->addWidget(m_ratingsTable);

    // A segment choice goes through changeView to viewChanged, which also saves it.
    connect(m_changeViewButton, &MDSegmentedControl::activated, this, &MDReviewsAndRatingsController::changeView);
    return root;
}

void MDReviewsAndRatingsController::setApplication(const MDApplication &application)
{
    m_product = application.identifier();
}

void MDReviewsAndRatingsController::restoreSettings()
{
    const QString key = viewIndexKey(m_product);
    // A stored segment outside the switch falls back to the first.
    const int stored = Settings::contains(key) ? Settings::intValue(key, 0) : 0;
    // Any stored value other than 1 gives 0, as does a missing key: a stored 2 or -1 shows the
    // reviews.
    m_viewIndex = stored == 1 ? 1 : 0;
    viewChanged();
}

void MDReviewsAndRatingsController::changeView(int segment)
{
    // The same clamp as restoreSettings: any segment but 1 means reviews.
    m_viewIndex = segment == 1 ? 1 : 0;
    viewChanged();
}

void MDReviewsAndRatingsController::viewChanged()
{
    view();
    m_changeViewButton->setSelectedSegment(m_viewIndex);
    if (m_viewIndex == 0) {
        m_parts->setCurrentWidget(m_reviewsPart);
        // Printing follows the part shown: the review page for reviews, the table itself for
        // ratings.
        setPrintableView(m_page);
    } else {
        m_parts->setCurrentWidget(m_ratingsTable);
        setPrintableView(m_ratingsTable);
    }
    // Saved on every call, including the one from restoreSettings, which writes the clamped value
    // back.
    Settings::setValue(viewIndexKey(m_product), m_viewIndex);
}

void MDReviewsAndRatingsController::refresh()
{
    // Both lists are reloaded whichever part is shown; the reviews controller keeps its selection
    // across the reset.
    m_reviews->setReviews(queries().store.reviewListForApplication(m_product));
    m_ratings->setRatings(queries().store.ratingListForApplication(m_product));
}

QString MDReviewsAndRatingsController::csv() const
{
    // Reads m_viewIndex, so switching the segment changes what the next export writes.
    return m_viewIndex == 0 ? m_reviews->list().csv() : m_ratings->list().csv();
}

bool MDReviewsAndRatingsController::exportToFile(const QString &path)
{
    return MDCsv::writeFile(path, csv());
}
