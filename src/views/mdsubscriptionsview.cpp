/*
 * Builds the Subscriptions widgets from top to bottom: the bar with its four-segment switch, a row
 * of tiles, a notes label, and a stack of two graphs and two tables. The order of the stack's
 * pages, the Part enum and the switch's segments is the same, and both showPart and printablePart
 * rely on it. Texts, models and graph data are set by callers through the accessors.
 */
#include "mdsubscriptionsview.h"

#include "mddetailscontroller.h"
#include "mdsegmentedcontrol.h"
#include "mdviewbar.h"
#include "mdviewicons.h"

#include "chartkit/mdgraphview.h"
#include "viewmodels/mdsubscriptionreport.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// What each tile means, in a sentence; the README says more.
QString tileToolTip(int tile)
{
    // The int is cast to Tile; TileCount and any value outside the enum get an empty tooltip.
    switch (MDSubscriptionReport::Tile(tile)) {
    case MDSubscriptionReport::MrrTile:
        return QObject::tr("Monthly recurring revenue on the last day with a subscription report: the proceeds of every "
                           "paid subscription, normalised to a month, in your display currency");
    case MDSubscriptionReport::ArrTile:
        return QObject::tr("Annual recurring revenue: 12 × MRR");
    case MDSubscriptionReport::ActiveTile:
        return QObject::tr("Active subscriptions on the last day with a subscription report, free trials and offers "
                           "included, billing retry and grace period not");
    case MDSubscriptionReport::ConversionTile:
        return QObject::tr("Paid subscriptions from a free trial ÷ free trials that ended in the range");
    case MDSubscriptionReport::ChurnTile:
        return QObject::tr("Paid subscriptions that ended in the range ÷ paid subscriptions at its start");
    // TileCount is listed so that the switch names every enumerator, and it falls through to the
    // empty string.
    case MDSubscriptionReport::TileCount:
        break;
    }
    return QString();
}

} // namespace

MDSubscriptionsView::MDSubscriptionsView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SubscriptionsView"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_bar = new MDViewBar(tr("Choose the dates, the grouping and the subscriptions"), this);
    MDSegmentedControl *change = m_bar->changeViewButton();
    // The segments follow the Part order, and so do the stack pages added below: 0 active, 1 MRR,
    // 2 by subscription, 3 by country.
    change->addSegment(MDViewIcons::icon(QStringLiteral("Graphs")), tr("Subscriptions"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Money")), tr("MRR"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Details")), tr("By Subscription"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Earth")), tr("By Country"));
    outer->addWidget(m_bar);
    outer->addWidget(makeTiles());

    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("SubscriptionNotes"));
    m_notes->setWordWrap(true);
    m_notes->setForegroundRole(QPalette::PlaceholderText);
    m_notes->setContentsMargins(16, 0, 16, 6);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(m_notes);

    // The stack is created before the parts because makeGraphPart and makeTable parent their
    // widgets to it.
    m_parts = new QStackedWidget(this);
    m_parts->addWidget(makeGraphPart(&m_activeGraph));
    m_parts->addWidget(makeGraphPart(&m_mrrGraph));
    m_subscriptionsTable = makeTable(QStringLiteral("SubscriptionsTable"));
    m_parts->addWidget(m_subscriptionsTable);
    m_countriesTable = makeTable(QStringLiteral("SubscriptionCountriesTable"));
    m_parts->addWidget(m_countriesTable);
    // Stretch 1 gives the stack all the height left below the bar, tiles and notes.
    outer->addWidget(m_parts, 1);
}

QWidget *MDSubscriptionsView::makeTiles()
{
    auto *tiles = new QWidget(this);
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(12, 12, 12, 8);
    row->setSpacing(10);
    // Labels are appended in tile order, so index t of m_tileValues and m_tileChanges belongs to
    // Tile t.
    for (int t = 0; t < MDSubscriptionReport::TileCount; ++t) {
        auto *card = new QFrame(tiles);
        card->setObjectName(QStringLiteral("Tile%1").arg(t));
        card->setFrameShape(QFrame::StyledPanel);
        card->setAutoFillBackground(true);
        card->setBackgroundRole(QPalette::Window);
        card->setToolTip(tileToolTip(t));
        auto *layout = new QVBoxLayout(card);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(2);
        auto *title = new QLabel(MDSubscriptionReport::tileTitle(MDSubscriptionReport::Tile(t)), card);
        QFont titleFont = title->font();
        titleFont.setBold(true);
        title->setFont(titleFont);
        auto *value = new QLabel(card);
        value->setObjectName(QStringLiteral("TileValue"));
        QFont valueFont = value->font();
        // The value font is one and a half times the label's, so 10 pt becomes 15 pt.
        valueFont.setPointSizeF(valueFont.pointSizeF() * 1.5);
        value->setFont(valueFont);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *change = new QLabel(card);
        change->setObjectName(QStringLiteral("TileChange"));
        change->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(title);
        layout->addWidget(value);
        layout->addWidget(change);
        // Equal stretch gives every card the same width.
        row->addWidget(card, 1);
        m_tileValues << value;
        m_tileChanges << change;
    }
    return tiles;
}

// The new graph is written through the out-parameter so the constructor's member is set while the
// page is returned.
QWidget *MDSubscriptionsView::makeGraphPart(MDGraphView **graph)
{
    auto *part = new QWidget(m_parts);
    part->setAutoFillBackground(true);
    part->setBackgroundRole(QPalette::Base);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(12, 4, 12, 12);
    *graph = new MDGraphView(part);
    (*graph)->setMinimumHeight(220);
    layout->addWidget(*graph);
    return part;
}

QTreeView *MDSubscriptionsView::makeTable(const QString &objectName)
{
    QTreeView *table = MDDetailsController::makeOutline(objectName, m_parts);
    // The rows are flat, so no root decoration is drawn. The header shows the sort indicator, and
    // the last section is not stretched, so the widths from ResizeToContents stand.
    table->setRootIsDecorated(false);
    table->setSortingEnabled(true);
    table->header()->setSortIndicatorShown(true);
    table->header()->setStretchLastSection(false);
    return table;
}

void MDSubscriptionsView::showPart(int part)
{
    // An out-of-range part shows page 0, and the switch's selection is set to the same index so
    // the two stay in step.
    const int index = part >= 0 && part < PartCount ? part : 0;
    m_parts->setCurrentIndex(index);
    m_bar->changeViewButton()->setSelectedSegment(index);
}

int MDSubscriptionsView::shownPartIndex() const
{
    return m_parts->currentIndex();
}

QWidget *MDSubscriptionsView::printablePart() const
{
    // The stack's current page decides what is printed; any index other than the first three gives
    // the country table.
    switch (shownPartIndex()) {
    case ActivePart: return m_activeGraph;
    case MrrPart: return m_mrrGraph;
    case SubscriptionsPart: return m_subscriptionsTable;
    default: return m_countriesTable;
    }
}

QToolButton *MDSubscriptionsView::filterButton() const
{
    return m_bar->filterButton();
}

MDSegmentedControl *MDSubscriptionsView::changeViewButton() const
{
    return m_bar->changeViewButton();
}
