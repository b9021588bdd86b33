/*
 * Builds the Compare view: a bar with the filter button and a two-segment switch, over a stack
 * whose pages are the graph (0), the pie chart (1) and the hint (2). showPart and setHasSeries
 * together pick the page. The switch's choice is kept in m_segment even while the hint shows, so
 * once series are chosen the view returns to the chart last picked.
 */
#include "mdcompareview.h"

#include "mdsegmentedcontrol.h"
#include "mdstatepane.h"
#include "mdviewbar.h"
#include "mdviewicons.h"

#include "chartkit/mdgraphview.h"
#include "chartkit/mdpiechartview.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

MDCompareView::MDCompareView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CompareView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_bar = new MDViewBar(tr("Choose the dates, the grouping and the compared series"), this);
    MDSegmentedControl *change = m_bar->changeViewButton();
    change->addSegment(MDViewIcons::icon(QStringLiteral("Graphs")), tr("Graph"));
    change->addSegment(MDViewIcons::icon(QStringLiteral("Compare")), tr("Pie Chart"));
    outer->addWidget(m_bar);

    m_parts = new QStackedWidget(this);
    outer->addWidget(m_parts, 1);
    // Each chart sits on the base colour with a margin, as the other views' graphs do.
    auto addPart = [this](QWidget *chart) {
        auto *part = new QWidget(m_parts);
        part->setAutoFillBackground(true);
        part->setBackgroundRole(QPalette::Base);
        auto *layout = new QVBoxLayout(part);
        layout->setContentsMargins(12, 12, 12, 12);
        chart->setParent(part);
        chart->setMinimumHeight(160);
        layout->addWidget(chart);
        m_parts->addWidget(part);
    };
    m_graph = new MDGraphView;
    addPart(m_graph);
    m_pieChart = new MDPieChartView;
    addPart(m_pieChart);

    // Added last, so it is page 2, which showPart uses while no series is chosen.
    m_hint = new MDStatePane(QStringLiteral("Compare"), tr("Nothing Chosen to Compare"),
                             tr("Choose the products and figures to compare: they are drawn side by side."), m_parts);
    m_hint->setObjectName(QStringLiteral("CompareHint"));
    m_chooseSeries = m_hint->addButton(tr("Choose Series…"));
    m_chooseSeries->setObjectName(QStringLiteral("ChooseSeriesButton"));
    m_parts->addWidget(m_hint);
}

void MDCompareView::showPart(int segment)
{
    // Any segment other than 1 counts as the graph, e.g. -1 or 5 gives 0.
    m_segment = segment == 1 ? 1 : 0;
    m_parts->setCurrentIndex(m_hasSeries ? m_segment : 2);
    m_bar->changeViewButton()->setSelectedSegment(m_segment);
}

void MDCompareView::setHasSeries(bool hasSeries)
{
    // An unchanged state leaves the page and the switch as they are.
    if (hasSeries == m_hasSeries)
        return;
    m_hasSeries = hasSeries;
    showPart(m_segment);
}

// Follows the stack's page, not m_segment, so while the hint shows the hint is returned even
// though the switch says graph.
QWidget *MDCompareView::shownPart() const
{
    switch (m_parts->currentIndex()) {
    case 0:
        return m_graph;
    case 1:
        return m_pieChart;
    default:
        return m_hint;
    }
}

QToolButton *MDCompareView::filterButton() const
{
    return m_bar->filterButton();
}

MDSegmentedControl *MDCompareView::changeViewButton() const
{
    return m_bar->changeViewButton();
}
