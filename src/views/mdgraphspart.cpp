#include "mdgraphspart.h"

#include "chartkit/mdgraphview.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MDGraphsPart::MDGraphsPart(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto *graphs = new QVBoxLayout(this);
    graphs->setContentsMargins(12, 12, 12, 12);
    graphs->setSpacing(14);
    m_mainGraph = new MDGraphView(this);
    // Small enough for a window on a small screen at a large scale; the graphs draw their labels
    // inside whatever height they get.
    m_mainGraph->setMinimumHeight(140);
    graphs->addWidget(m_mainGraph, 5);
    auto *small = new QHBoxLayout;
    small->setSpacing(12);
    for (MDGraphView **graph : {&m_downloadsGraph, &m_salesGraph, &m_updatesGraph, &m_revenueGraph}) {
        *graph = new MDGraphView(this);
        (*graph)->setMinimumSize(90, 90);
        small->addWidget(*graph, 1);
    }
    graphs->addLayout(small, 2);
}
