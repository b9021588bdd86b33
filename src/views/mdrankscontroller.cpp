/*
 * Drives the ranks view: a bar with the filter button and a two-segment switch over a stack of
 * three parts (graph, history table, no-data pane). As the graph's data source it answers from the
 * same MDRankHistory that feeds the details table. restoreSettings loads the filter for the
 * product given to setApplication, then viewChanged picks the part to show. refresh queries the
 * records for the chosen chart and range, reloads the table and redraws. The widget accessors call
 * view() before returning members that createView fills in.
 */
#include "mdrankscontroller.h"

#include "mdchartsetup.h"

#include "viewmodels/mdcsv.h"
#include "mdfillcolumn.h"
#include "viewmodels/mdperiodgrouping.h"
#include "mdrankdetailscontroller.h"
#include "mdranksfiltercontroller.h"
#include "mdsegmentedcontrol.h"
#include "viewmodels/mdsettings.h"
#include "mdstatepane.h"
#include "mdviewbar.h"
#include "mdviewicons.h"

#include "chartkit/mdgraphview.h"

#include <QFrame>
#include <QHeaderView>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One key per product for the last switch segment, e.g. product 42 gives "42 Ranks View Index".
QString viewIndexKey(qint64 product)
{
    return QStringLiteral("%1 Ranks View Index").arg(product);
}

// Graph labels show whole places; llround rounds halves away from zero, so 2.5 and 2.6 both give
// "3".
QString placeFormat(double value)
{
    return QString::number(qint64(std::llround(value)));
}

} // namespace

MDRanksController::MDRanksController(const MDQueries &queries, QObject *parent)
    : MDDataController(queries, parent)
{
    m_filter = new MDRanksFilterController(queries, this);
    setFilterController(m_filter);
    // The details model keeps a pointer to m_history, a member of this controller, and is parented
    // to this controller so the two go away together.
    m_details = new MDRankDetailsController(&m_history, this);
    // Every filter change rewrites the button's summary text.
    connect(m_filter, &MDFilterController::changed, this, &MDRanksController::updateFilterButton);
}

MDRanksController::~MDRanksController()
{
    destroyView();
}

MDGraphView *MDRanksController::graphView()
{
    view();
    return m_graph;
}

QTreeView *MDRanksController::tableView()
{
    view();
    return m_table;
}

QWidget *MDRanksController::noDataPane()
{
    view();
    return m_noData;
}

QWidget *MDRanksController::shownPart()
{
    view();
    // m_parts is a QPointer, so the answer is null if the stack does not exist.
    return m_parts ? m_parts->currentWidget() : nullptr;
}

QWidget *MDRanksController::createView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("RanksView"));
    auto *outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The bar the sales views have: the filter's summary cut to the room, the switch compact
    // in a narrow window.
    auto *bar = new MDViewBar(tr("Choose the chart and the dates"), root);
    m_filterButton = bar->filterButton();
    m_changeViewButton = bar->changeViewButton();
    // Segment 0 is the graph and segment 1 the history, the same numbering as m_viewIndex.
    m_changeViewButton->addSegment(MDViewIcons::icon(QStringLiteral("Graphs")), tr("Graph"));
    m_changeViewButton->addSegment(MDViewIcons::icon(QStringLiteral("Details")), tr("History"));
    outer->addWidget(bar);

    m_parts = new QStackedWidget(root);
    outer->addWidget(m_parts, 1);

    m_graphPart = new QWidget(m_parts);
    m_graphPart->setObjectName(QStringLiteral("RanksGraph"));
    // Paints the graph part with the Base palette colour, which fills the 12-pixel margins around
    // the graph.
    m_graphPart->setAutoFillBackground(true);
    m_graphPart->setBackgroundRole(QPalette::Base);
    auto *graphLayout = new QVBoxLayout(m_graphPart);
    graphLayout->setContentsMargins(12, 12, 12, 12);
    m_graph = new MDGraphView(m_graphPart);
    m_graph->setMinimumHeight(160);
    graphLayout->addWidget(m_graph);
    m_parts->addWidget(m_graphPart);

    m_table = new QTreeView(m_parts);
    m_table->setObjectName(QStringLiteral("RanksDetails"));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setUniformRowHeights(true);
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAllColumnsShowFocus(true);
    m_table->setIconSize(QSize(14, 14));
    // Attached before the header is set up, so the section numbers below refer to the model's four
    // columns.
    m_details->attachView(m_table);
    QHeaderView *header = m_table->header();
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(28);
    // The icon column stays 30 pixels wide.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 30);
    // Rank and change as wide as their figures; the dates fill the rest but are never cut (a
    // date may carry its year and time of day): the table scrolls instead.
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    new MDFillColumn(m_table, 1, 1 << 12);
    m_parts->addWidget(m_table);

    m_noData = new MDStatePane(QStringLiteral("Ranks"), tr("No Ranks Yet"),
                               tr("This application has not been seen in any of the charts you follow.\n"
                                  "Choose charts in Preferences and update the ranks."),
                               m_parts);
    m_noData->setObjectName(QStringLiteral("RanksNoData"));
    m_parts->addWidget(m_noData);

    // Place 1 at the top; the style of the line follows the number of points.
    m_graph->setDataSource(this);
    m_graph->setShowMarker(true);
    m_graph->setLineWidth(1.4);
    // Bullets off and a width of 1.4 are only the starting style; refresh sets both again from the
    // number of points.
    m_graph->setDrawBullets(false);
    m_graph->setHighlightBullet(true);
    m_graph->setIsRevert(true);
    m_graph->setUseMinValue(true);
    m_graph->setMinValue(1);
    m_graph->setFormatter(placeFormat);
    MDChartSetup::configureMarker(m_graph->marker());

    setFilterButton(m_filterButton);
    connect(m_filterButton, &QToolButton::clicked, this, [this] { showFilter(m_filterButton); });
    connect(m_changeViewButton, &MDSegmentedControl::activated, this, &MDRanksController::changeView);
    // Sets the summary at once; updateFilterButton does nothing while the button is null, so
    // earlier filter changes were not shown.
    updateFilterButton();
    return root;
}

void MDRanksController::setApplication(const MDApplication &application)
{
    // Only the identifier is kept; nothing is reloaded until restoreSettings.
    m_product = application.identifier();
}

void MDRanksController::restoreSettings()
{
    // Builds the widgets first, since the filter button and the stack are used below.
    view();
    m_filter->setApplication(m_product);
    m_filter->restoreSettings();
    // The filter button stays disabled while the product has no chart.
    m_filterButton->setEnabled(m_filter->top().has_value());
    const int stored = MDSettings::filterIntForKey(viewIndexKey(m_product), 0);
    // Any stored value other than 1, including the default 0 for a product never seen, shows the
    // graph.
    m_viewIndex = stored == 1 ? 1 : 0;
    viewChanged();
}

void MDRanksController::changeView(int segment)
{
    // Any segment other than 0 means the table.
    m_viewIndex = segment == 0 ? 0 : 1;
    viewChanged();
}

void MDRanksController::viewChanged()
{
    view();
    // No chart means no records. The switch is disabled and the no-data pane becomes the printable
    // view. The stored index is left as it was, so that part comes back once there are ranks.
    if (!m_filter->top()) {
        m_parts->setCurrentWidget(m_noData);
        m_changeViewButton->setEnabled(false);
        setPrintableView(m_noData);
        return;
    }
    m_changeViewButton->setEnabled(true);
    m_changeViewButton->setSelectedSegment(m_viewIndex);
    if (m_viewIndex == 0) {
        m_parts->setCurrentWidget(m_graphPart);
        setPrintableView(m_graph);
    } else {
        m_parts->setCurrentWidget(m_table);
        setPrintableView(m_table);
    }
    // Saved per product only when a chart exists, so restoreSettings finds it next time.
    MDSettings::setFilterValue(m_viewIndex, viewIndexKey(m_product));
}

void MDRanksController::refresh()
{
    const int year = MDPeriodGrouping::currentYear();
    // With no chart the history is emptied rather than queried, so the table and graph show
    // nothing.
    if (!m_filter->top())
        m_history.setRanks({}, year);
    else
        m_history.setRanks(queries().store.rankHistory(m_filter->fromDate(), m_filter->toDate(), m_product,
                                                             *m_filter->top()),
                           year);
    // Table first, then the graph style from the number of points, then the redraw, so the graph
    // is drawn in the style for the new data.
    m_details->reload();
    // The graph may not exist; the history and table are still updated.
    if (m_graph) {
        const auto style = MDRankHistory::graphStyle(m_history.series().size());
        m_graph->setDrawBullets(style.drawBullets);
        m_graph->setLineWidth(style.lineWidth);
    }
    draw();
}

void MDRanksController::draw()
{
    if (m_graph)
        m_graph->draw();
}

bool MDRanksController::exportToFile(const QString &path)
{
    return MDCsv::writeFile(path, csv());
}

void MDRanksController::updateFilterButton()
{
    if (m_filterButton)
        m_filterButton->setText(m_filter->summary());
}

int MDRanksController::numberOfGraphsInGraphView(MDGraphView *)
{
    // One line only: the chosen chart's places.
    return 1;
}

QStringList MDRanksController::seriesForGraphView(MDGraphView *)
{
    return m_history.series();
}

QList<double> MDRanksController::graphViewValuesForGraph(MDGraphView *, int)
{
    return m_history.places();
}

QString MDRanksController::graphViewMarkerTitleForGraph(MDGraphView *, int, int element)
{
    // value() answers an empty string and 0 for an element past the end instead of failing; the
    // place is cut to int for the title.
    return MDRankHistory::markerTitle(m_history.series().value(element), int(m_history.places().value(element)));
}

QDateTime MDRanksController::shownFromDate() const
{
    return m_filter->fromDate();
}

QDateTime MDRanksController::shownToDate() const
{
    return m_filter->toDate();
}
