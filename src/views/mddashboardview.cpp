#include "mddashboardview.h"

#include "mdviewicons.h"
#include "mdsegmentedcontrol.h"

#include "chartkit/mdgraphview.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

MDDashboardView::MDDashboardView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DashboardView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top bar: filter on the left, the switch in the middle.
    auto *bar = new QWidget(this);
    auto *barLayout = new QGridLayout(bar);
    barLayout->setContentsMargins(12, 10, 12, 8);
    m_filterButton = new QToolButton(bar);
    m_filterButton->setIcon(MDViewIcons::icon(QStringLiteral("Filter")));
    m_filterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filterButton->setAutoRaise(true);
    m_filterButton->setFocusPolicy(Qt::StrongFocus);
    m_filterButton->setToolTip(tr("Choose the dates, the graph and the grouping"));
    m_changeViewButton = new MDSegmentedControl(bar);
    m_changeViewButton->addSegment(MDViewIcons::icon(QStringLiteral("Graphs")), tr("Graphs"));
    m_changeViewButton->addSegment(MDViewIcons::icon(QStringLiteral("Details")), tr("Details"));
    barLayout->addWidget(m_filterButton, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    barLayout->addWidget(m_changeViewButton, 0, 1, Qt::AlignCenter);
    barLayout->setColumnStretch(0, 1);
    barLayout->setColumnStretch(2, 1);
    outer->addWidget(bar);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Midlight);
    outer->addWidget(rule);

    m_parts = new QStackedWidget(this);
    outer->addWidget(m_parts, 1);

    m_graphsPart = new QWidget(m_parts);
    m_graphsPart->setObjectName(QStringLiteral("DashboardGraphs"));
    m_graphsPart->setAutoFillBackground(true);
    m_graphsPart->setBackgroundRole(QPalette::Base);
    auto *graphs = new QVBoxLayout(m_graphsPart);
    graphs->setContentsMargins(12, 12, 12, 12);
    graphs->setSpacing(14);
    m_mainGraph = new MDGraphView(m_graphsPart);
    m_mainGraph->setMinimumHeight(220);
    graphs->addWidget(m_mainGraph, 5);
    auto *small = new QHBoxLayout;
    small->setSpacing(16);
    for (MDGraphView **graph : {&m_downloadsGraph, &m_salesGraph, &m_updatesGraph, &m_revenueGraph}) {
        *graph = new MDGraphView(m_graphsPart);
        (*graph)->setMinimumSize(140, 110);
        small->addWidget(*graph, 1);
    }
    graphs->addLayout(small, 2);
    m_parts->addWidget(m_graphsPart);

    m_detailsOutline = new QTreeView(m_parts);
    m_detailsOutline->setObjectName(QStringLiteral("DashboardDetails"));
    m_detailsOutline->setFrameShape(QFrame::NoFrame);
    m_detailsOutline->setUniformRowHeights(true);
    m_detailsOutline->setAlternatingRowColors(true);
    m_detailsOutline->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_detailsOutline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_detailsOutline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_detailsOutline->setAllColumnsShowFocus(true);
    m_detailsOutline->setIconSize(QSize(16, 16));
    m_parts->addWidget(m_detailsOutline);
}

void MDDashboardView::showPart(int segment)
{
    m_parts->setCurrentWidget(segment == 0 ? m_graphsPart : static_cast<QWidget *>(m_detailsOutline));
    m_changeViewButton->setSelectedSegment(segment == 0 ? 0 : 1);
}

QWidget *MDDashboardView::shownPart() const
{
    return m_parts->currentWidget();
}
