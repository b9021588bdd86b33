/*
 * Builds the Geography view's widgets: a view bar with a two-segment switch sits above a stacked
 * widget. Page 0 of the stack is the map inside a padded, filled frame, and page 1 is a flat,
 * read-only country table that selects one whole row at a time. Nothing in this file connects the
 * switch to the pages. showPart sets both the page and the switch's selected segment, so whoever
 * handles the switch keeps the two in step by calling it. filterButton and changeViewButton only
 * forward to the bar.
 */
#include "mdgeographyview.h"

#include "mdsegmentedcontrol.h"
#include "mdviewbar.h"
#include "mdviewicons.h"

#include "chartkit/mdmapview.h"

#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

MDGeographyView::MDGeographyView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MapView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The segments are added in the order Map, then Countries, and that order is what showPart's 0
    // and 1 refer to.
    m_bar = new MDViewBar(tr("Choose the dates and the figure the map shows"), this);
    m_bar->changeViewButton()->addSegment(MDViewIcons::icon(QStringLiteral("Earth")), tr("Map"));
    m_bar->changeViewButton()->addSegment(MDViewIcons::icon(QStringLiteral("Details")), tr("Countries"));
    outer->addWidget(m_bar);

    m_parts = new QStackedWidget(this);
    // Stretch 1 gives the stack all the height the bar does not take.
    outer->addWidget(m_parts, 1);

    m_mapPart = new QWidget(m_parts);
    m_mapPart->setObjectName(QStringLiteral("GeographyMap"));
    // The Base-role fill makes the 12-point margin around the map show the base colour rather than
    // whatever lies behind the frame.
    m_mapPart->setAutoFillBackground(true);
    m_mapPart->setBackgroundRole(QPalette::Base);
    auto *mapLayout = new QVBoxLayout(m_mapPart);
    mapLayout->setContentsMargins(12, 12, 12, 12);
    m_mapView = new MDMapView(m_mapPart);
    mapLayout->addWidget(m_mapView);
    m_parts->addWidget(m_mapPart);

    m_countryTable = new QTreeView(m_parts);
    m_countryTable->setObjectName(QStringLiteral("GeographyCountries"));
    m_countryTable->setFrameShape(QFrame::NoFrame);
    m_countryTable->setRootIsDecorated(false);
    m_countryTable->setItemsExpandable(false);
    m_countryTable->setUniformRowHeights(true);
    m_countryTable->setAlternatingRowColors(true);
    m_countryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_countryTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_countryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_countryTable->setAllColumnsShowFocus(true);
    // Flags are 4:3.
    m_countryTable->setIconSize(QSize(20, 15));
    m_parts->addWidget(m_countryTable);
}

QToolButton *MDGeographyView::filterButton() const
{
    return m_bar->filterButton();
}

MDSegmentedControl *MDGeographyView::changeViewButton() const
{
    return m_bar->changeViewButton();
}

void MDGeographyView::showPart(int segment)
{
    // Any segment other than 0 shows the table. The static_cast gives both branches of ?: the
    // common type QWidget *.
    m_parts->setCurrentWidget(segment == 0 ? m_mapPart : static_cast<QWidget *>(m_countryTable));
    // The segment is clamped to 0 or 1 to match the page, so for example showPart(3) selects
    // Countries.
    changeViewButton()->setSelectedSegment(segment == 0 ? 0 : 1);
}

QWidget *MDGeographyView::shownPart() const
{
    return m_parts->currentWidget();
}
