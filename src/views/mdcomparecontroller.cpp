/*
 * Drives the Compare view. It owns a filter controller, a report and a guarded pointer to a view
 * that may not exist yet. refresh recomputes the report from the filter's range, grouping and
 * chosen series, then styles and redraws. The controller is the data source for both the graph and
 * the pie chart and answers every query from m_report. Each method that touches m_view checks it
 * first, and createView catches up by drawing what was already computed. The chosen tab (0 or 1)
 * is saved under "Compare View Index".
 */
#include "mdcomparecontroller.h"

#include "mdchartsetup.h"
#include "mdcomparefiltercontroller.h"
#include "mdcompareview.h"
#include "viewmodels/mdcsv.h"
#include "viewmodels/mddashboardreport.h"
#include "mdsegmentedcontrol.h"
#include "viewmodels/mdsettings.h"

#include "chartkit/mdgraphview.h"
#include "chartkit/mdpiechartview.h"
#include "storage/mdutilities.h"

#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace {
const QString kViewIndex = QStringLiteral("Compare View Index");
} // namespace

MDCompareController::MDCompareController(const MDQueries &queries, QObject *parent)
    : MDDataController(queries, parent)
{
    // The filter is a child of this controller; each change refreshes the filter button's text.
    m_filter = new MDCompareFilterController(queries, this);
    setFilterController(m_filter);
    connect(m_filter, &MDFilterController::changed, this, &MDCompareController::updateFilterButton);
}

MDCompareController::~MDCompareController()
{
    destroyView();
}

MDCompareView *MDCompareController::compareView()
{
    // view() is called only so that m_view gets set, which createView does.
    view();
    return m_view;
}

QWidget *MDCompareController::createView()
{
    auto *view = new MDCompareView;
    // Set before the calls below, which all read m_view.
    m_view = view;
    setFilterButton(view->filterButton());
    connect(view->filterButton(), &QToolButton::clicked, this, [this] { showFilter(m_view->filterButton()); });
    connect(view->changeViewButton(), &MDSegmentedControl::activated, this, &MDCompareController::changeView);
    // The choose-series button opens the same filter popover, anchored at the filter button.
    connect(view->chooseSeriesButton(), &QPushButton::clicked, this, [this] { showFilter(m_view->filterButton()); });
    configureCharts();
    // Restores the tab chosen by restoreSettings or changeView before the view existed.
    view->showPart(m_viewIndex);
    setPrintableView(view->shownPart());
    updateFilterButton();
    // The view may come after the first refresh: show what was computed.
    applyGraphStyle();
    draw();
    return view;
}

void MDCompareController::configureCharts()
{
    MDGraphView *graph = m_view->graph();
    graph->setDataSource(this);
    MDChartSetup::configureMainGraph(graph);
    // Several series: the marker follows the pointer and a legend names them.
    graph->setShowMarker(false);
    graph->setShowMarkerNearPoint(true);
    // Values are rounded to the nearest whole number before countString, so 12.6 is shown as 13.
    graph->setFormatter([](double value) { return MDUtilities::countString(qint64(std::llround(value))); });
    graph->setDrawLegend(true);

    MDPieChartView *pie = m_view->pieChart();
    pie->setDataSource(this);
    pie->setDrawLegend(true);
    pie->setShowMarker(true);
    MDChartSetup::configureMarker(pie->marker());
}

void MDCompareController::restoreSettings()
{
    m_filter->restoreSettings();
    const int stored = MDSettings::filterIntForKey(kViewIndex, 0);
    // Only a stored 1 picks the pie chart; any other value, such as 2 or -1, falls back to the
    // graph.
    m_viewIndex = stored == 1 ? 1 : 0;
    // viewChanged writes the index back, so an invalid stored value is replaced by 0.
    viewChanged();
}

void MDCompareController::changeView(int segment)
{
    m_viewIndex = segment == 1 ? 1 : 0;
    viewChanged();
}

void MDCompareController::viewChanged()
{
    if (m_view) {
        m_view->showPart(m_viewIndex);
        setPrintableView(m_view->shownPart());
    }
    // Saved even when no view exists.
    MDSettings::setFilterValue(m_viewIndex, kViewIndex);
}

void MDCompareController::refresh()
{
    // The report is computed before the style is applied, because line width and bullets depend on
    // what it produced.
    m_report.compute(queries(), m_filter->fromDate(), m_filter->toDate(), m_filter->groupBy(), m_filter->selectedSeries());
    applyGraphStyle();
    draw();
}

void MDCompareController::applyGraphStyle()
{
    if (!m_view)
        return;
    // The style depends on the length of m_report.series(), the same list the graph gets as its
    // series.
    const auto style = MDDashboardReport::mainGraphStyle(m_report.series().size());
    m_view->graph()->setDrawBullets(style.drawBullets);
    m_view->graph()->setLineWidth(style.lineWidth);
}

void MDCompareController::draw()
{
    if (!m_view)
        return;
    // With no products in the report the view is told it has no series. The printable part is then
    // set again from whatever is shown.
    m_view->setHasSeries(!m_report.applications().isEmpty());
    setPrintableView(m_view->shownPart());
    m_view->graph()->draw();
    m_view->pieChart()->draw();
}

bool MDCompareController::exportToFile(const QString &path)
{
    return MDCsv::writeFile(path, csv());
}

void MDCompareController::updateFilterButton()
{
    if (m_view)
        m_view->filterButton()->setText(m_filter->summary());
}

int MDCompareController::numberOfGraphsInGraphView(MDGraphView *)
{
    // One line per product in the report. graphViewValuesForGraph uses value(), so an out-of-range
    // index gives an empty list.
    return int(m_report.applications().size());
}

QStringList MDCompareController::seriesForGraphView(MDGraphView *)
{
    return m_report.series();
}

QList<double> MDCompareController::graphViewValuesForGraph(MDGraphView *, int graph)
{
    return m_report.graphs().value(graph);
}

QString MDCompareController::graphViewMarkerTitleForGraph(MDGraphView *, int graph, int element)
{
    return m_report.markerTitle(graph, element);
}

QString MDCompareController::graphViewLegendTitleForGraph(MDGraphView *, int graph)
{
    // value() returns a default application for an out-of-range index.
    return m_report.applications().value(graph).name();
}

int MDCompareController::numberOfCharts(MDPieChartView *)
{
    return int(m_report.applications().size());
}

double MDCompareController::chartViewValueForSlice(MDPieChartView *, int slice)
{
    // A negative total draws nothing.
    return m_report.drawnValue(slice);
}

QString MDCompareController::chartViewTitleForSlice(MDPieChartView *, int slice)
{
    return m_report.applications().value(slice).name();
}

QString MDCompareController::chartViewLegendTitleForSlice(MDPieChartView *, int slice, double, double)
{
    // The report's own value and share: the chart only sees the drawn value.
    return m_report.legendTitle(slice);
}

// The pie's marker text also comes from the report, not from the chart's value and percentage.
QString MDCompareController::chartViewMarkerTitleForSlice(MDPieChartView *, int slice, double, double)
{
    return m_report.pieMarkerTitle(slice);
}

// The shown range is the filter's, not one stored in the report.
QDateTime MDCompareController::shownFromDate() const
{
    return m_filter->fromDate();
}

QDateTime MDCompareController::shownToDate() const
{
    return m_filter->toDate();
}
