/*
 * Builds the dashboard's widgets: a bar with the filter button and a Graphs/Details switch, over a
 * stack that holds the graphs part and the details outline. showPart turns the stack's page and
 * the switch together. The graph accessors hand out the graph views of the graphs part.
 */
#include "mddashboardview.h"

#include "mddetailscontroller.h"
#include "mdgraphspart.h"
#include "mdsegmentedcontrol.h"
#include "mdviewbar.h"
#include "mdviewicons.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

MDDashboardView::MDDashboardView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DashboardView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_bar = new MDViewBar(tr("Choose the dates, the graph and the grouping"), this);
    MDSegmentedControl *change = m_bar->changeViewButton();
    change->addSegment(MDViewIcons::icon(QStringLiteral("Graphs")), tr("Graphs"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Details")), tr("Details"));
    outer->addWidget(m_bar);

    m_parts = new QStackedWidget(this);
    outer->addWidget(m_parts, 1);

    m_graphsPart = new MDGraphsPart(m_parts);
    m_graphsPart->setObjectName(QStringLiteral("DashboardGraphs"));
    m_parts->addWidget(m_graphsPart);

    // The outline comes from MDDetailsController's factory, parented to the stack.
    m_detailsOutline = MDDetailsController::makeOutline(QStringLiteral("DashboardDetails"), m_parts);
    m_parts->addWidget(m_detailsOutline);
}

void MDDashboardView::showPart(int segment)
{
    // Any segment other than 0 shows the details, e.g. 2 shows the outline and selects segment 1.
    m_parts->setCurrentWidget(segment == 0 ? m_graphsPart : static_cast<QWidget *>(m_detailsOutline));
    m_bar->changeViewButton()->setSelectedSegment(segment == 0 ? 0 : 1);
}

// The current page itself, which the controller hands on as its printable view.
QWidget *MDDashboardView::shownPart() const
{
    return m_parts->currentWidget();
}

QToolButton *MDDashboardView::filterButton() const
{
    return m_bar->filterButton();
}

MDSegmentedControl *MDDashboardView::changeViewButton() const
{
    return m_bar->changeViewButton();
}

QWidget *MDDashboardView::graphsPart() const
{
    return m_graphsPart;
}

// Forwarded to the graphs part, where the graph views live.
MDGraphView *MDDashboardView::mainGraph() const
{
    return m_graphsPart->mainGraph();
}

MDGraphView *MDDashboardView::downloadsGraph() const
{
    return m_graphsPart->downloadsGraph();
}

MDGraphView *MDDashboardView::salesGraph() const
{
    return m_graphsPart->salesGraph();
}

MDGraphView *MDDashboardView::updatesGraph() const
{
    return m_graphsPart->updatesGraph();
}

MDGraphView *MDDashboardView::revenueGraph() const
{
    return m_graphsPart->revenueGraph();
}
