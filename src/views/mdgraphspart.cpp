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
    m_mainGraph->setMinimumHeight(220);
    graphs->addWidget(m_mainGraph, 5);
    auto *small = new QHBoxLayout;
    small->setSpacing(16);
    for (MDGraphView **graph : {&m_downloadsGraph, &m_salesGraph, &m_updatesGraph, &m_revenueGraph}) {
        *graph = new MDGraphView(this);
        (*graph)->setMinimumSize(140, 110);
        small->addWidget(*graph, 1);
    }
    graphs->addLayout(small, 2);
}
