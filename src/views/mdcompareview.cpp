#include "mdcompareview.h"

#include "mdsegmentedcontrol.h"
#include "mdviewicons.h"

#include "chartkit/mdgraphview.h"
#include "chartkit/mdpiechartview.h"

#include <QFrame>
#include <QGridLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

MDCompareView::MDCompareView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CompareView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bar = new QWidget(this);
    auto *barLayout = new QGridLayout(bar);
    barLayout->setContentsMargins(12, 10, 12, 8);
    m_filterButton = new QToolButton(bar);
    m_filterButton->setIcon(MDViewIcons::icon(QStringLiteral("Filter")));
    m_filterButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_filterButton->setAutoRaise(true);
    m_filterButton->setFocusPolicy(Qt::StrongFocus);
    m_filterButton->setToolTip(tr("Choose the dates, the grouping and the compared series"));
    m_changeViewButton = new MDSegmentedControl(bar);
    m_changeViewButton->addSegment(MDViewIcons::icon(QStringLiteral("Graphs")), tr("Graph"));
    m_changeViewButton->addSegment(MDViewIcons::icon(QStringLiteral("Compare")), tr("Pie Chart"));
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
    // Each chart sits on the base colour with a margin, as the other views' graphs do.
    auto addPart = [this](QWidget *chart) {
        auto *part = new QWidget(m_parts);
        part->setAutoFillBackground(true);
        part->setBackgroundRole(QPalette::Base);
        auto *layout = new QVBoxLayout(part);
        layout->setContentsMargins(12, 12, 12, 12);
        chart->setParent(part);
        chart->setMinimumHeight(220);
        layout->addWidget(chart);
        m_parts->addWidget(part);
    };
    m_graph = new MDGraphView;
    addPart(m_graph);
    m_pieChart = new MDPieChartView;
    addPart(m_pieChart);
}

void MDCompareView::showPart(int segment)
{
    const int index = segment == 1 ? 1 : 0;
    m_parts->setCurrentIndex(index);
    m_changeViewButton->setSelectedSegment(index);
}

QWidget *MDCompareView::shownPart() const
{
    return m_parts->currentIndex() == 1 ? static_cast<QWidget *>(m_pieChart) : static_cast<QWidget *>(m_graph);
}
