#include "mdviewbar.h"

#include "mdsegmentedcontrol.h"
#include "mdviewicons.h"

#include <QFrame>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

MDViewBar::MDViewBar(const QString &filterToolTip, QWidget *parent)
    : QWidget(parent)
{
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
    m_filterButton->setToolTip(filterToolTip);
    m_changeViewButton = new MDSegmentedControl(bar);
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
}
