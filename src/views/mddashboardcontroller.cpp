/*
 * Drives the dashboard: it owns the filter and details controllers, computes an MDDashboardReport
 * for the filter's range and grouping, and serves as the data source of the view's five graphs.
 * The view is made lazily by createView; until then refresh only updates the report and the
 * details, and createView catches the widgets up through showReport and draw. The filter's changed
 * signal keeps the filter button's summary text current. The graphs/details switch index is
 * written to the settings on every change and read back by restoreSettings.
 */
#include "mddashboardcontroller.h"

#include "mddashboardfiltercontroller.h"
#include "mddashboardview.h"
#include "mddetailscontroller.h"
#include "mdsegmentedcontrol.h"

#include "viewmodels/mdcsv.h"
#include "viewmodels/mddashboardexport.h"
#include "viewmodels/mdsettings.h"

#include "chartkit/mdgraphview.h"
#include "storage/mdcurrency.h"
#include "storage/mdutilities.h"

#include <QHeaderView>
#include <QToolButton>
#include <QTreeView>

#include <cmath>

// The details controller's autosave name, passed to it at construction.
const char *const MDDashboardController::kDetailsAutosaveName = "Dashboard Details";

namespace {
// Settings key of the graphs/details switch index.
const QString kViewIndex = QStringLiteral("Dashboard View Index");

// Counts are rounded to whole numbers before formatting, e.g. 12.6 shows as 13.
QString countFormat(double value)
{
    return MDUtilities::countString(qint64(std::llround(value)));
}

QString moneyFormat(double value)
{
    return MDUtilities::moneyString(value);
}
} // namespace

MDDashboardController::MDDashboardController(const MDQueries &queries, QObject *parent)
    : MDDataController(queries, parent)
{
    // setFilterController makes this object both the filter's parent and its delegate.
    m_filter = new MDDashboardFilterController(queries, this);
    setFilterController(m_filter);
    m_details = new MDDetailsController(QString::fromLatin1(kDetailsAutosaveName), this);
    connect(m_filter, &MDFilterController::changed, this, &MDDashboardController::updateFilterButton);
}

// The graphs use this object as their data source, so the widgets are deleted here, before this
// class's members are destroyed.
MDDashboardController::~MDDashboardController()
{
    destroyView();
}

// Calls view() for its side effect: the first call runs createView, which sets m_view.
MDDashboardView *MDDashboardController::dashboardView()
{
    view();
    return m_view;
}

// Run once, from view(); m_view is set before anything else so that the helpers, which test it,
// act on the new widgets.
QWidget *MDDashboardController::createView()
{
    auto *view = new MDDashboardView;
    m_view = view;
    setFilterButton(view->filterButton());
    connect(view->filterButton(), &QToolButton::clicked, this, [this] { showFilter(m_view->filterButton()); });
    connect(view->changeViewButton(), &MDSegmentedControl::activated, this, &MDDashboardController::changeView);

    m_details->attachOutline(view->detailsOutline());

    configureGraphs();
    // Made on first use: show what was computed before the widgets existed.
    showReport();
    updateFilterButton();
    // The switch index may have been restored before the view existed; it is applied here, and the
    // part it shows becomes what prints.
    view->showPart(m_viewIndex);
    setPrintableView(view->shownPart());
    draw();
    return view;
}

// The main graph gets a dark callout marker and highlighted bullets; the four small graphs hide
// axes, grid and marker and show a filled line with a caption. All five start at zero.
void MDDashboardController::configureGraphs()
{
    MDGraphView *main = m_view->mainGraph();
    main->setDataSource(this);
    main->setShowMarker(true);
    main->setLineWidth(1.4);
    main->setDrawBullets(false);
    main->setHighlightBullet(true);
    main->setDrawBottomMarker(false);
    main->setUseMinValue(true);
    main->setMinValue(0);
    main->setFormatter(countFormat);
    MDMarker *marker = main->marker();
    marker->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    marker->setBorderColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    marker->setTextColor(Qt::white);
    marker->setType(MDMarker::Callout);
    marker->setShadow(true);

    for (MDGraphView *graph : {m_view->downloadsGraph(), m_view->salesGraph(), m_view->updatesGraph(),
                               m_view->revenueGraph()}) {
        graph->setDataSource(this);
        graph->setShowMarker(false);
        graph->setLineWidth(1.2);
        graph->setDrawBullets(false);
        graph->setHighlightBullet(false);
        graph->setDrawAxesX(false);
        graph->setDrawAxesY(false);
        graph->setDrawGridX(false);
        graph->setDrawGridY(false);
        graph->setDrawInfo(true);
        graph->setFillGraph(true);
        graph->setUseMinValue(true);
        graph->setMinValue(0);
        // Only the revenue graph uses the money format; the other small graphs show whole counts.
        graph->setFormatter(graph == m_view->revenueGraph() ? MDChartFormatter(moneyFormat)
                                                            : MDChartFormatter(countFormat));
    }
}

void MDDashboardController::restoreSettings()
{
    m_filter->restoreSettings();
    const int stored = MDSettings::filterIntForKey(kViewIndex, 0);
    // Any saved value other than 1 falls back to the graphs, e.g. a stored 7 gives 0, and
    // viewChanged then writes 0 back.
    m_viewIndex = stored == 1 ? 1 : 0;
    viewChanged();
}

void MDDashboardController::changeView(int segment)
{
    // Here every non-zero segment means details, while restoreSettings accepts only 1.
    m_viewIndex = segment == 0 ? 0 : 1;
    viewChanged();
}

void MDDashboardController::viewChanged()
{
    if (m_view) {
        m_view->showPart(m_viewIndex);
        // The details outline itself prints, so every row is printed, not only those in view.
        setPrintableView(m_view->shownPart());
    }
    // Saved even when no view exists yet.
    MDSettings::setFilterValue(m_viewIndex, kViewIndex);
}

void MDDashboardController::setPrecomputedReport(const QDateTime &from, const QDateTime &to,
                                                 MDPeriodGrouping::GroupBy groupBy, MDDashboardReport report)
{
    // Only one precomputed report is kept; a later call replaces the earlier one.
    m_precomputed = Precomputed{from, to, groupBy, std::move(report)};
}

void MDDashboardController::refresh()
{
    // Taken only when all three values match the filter exactly; if the user changes the grouping
    // before the first refresh, the report is computed again.
    const bool precomputed = m_precomputed && m_precomputed->from == m_filter->fromDate()
                             && m_precomputed->to == m_filter->toDate() && m_precomputed->groupBy == m_filter->groupBy();
    if (precomputed)
        m_report = std::move(m_precomputed->report);
    else
        m_report.compute(queries(), m_filter->fromDate(), m_filter->toDate(), m_filter->groupBy());
    // Cleared on both paths, so a precomputed report serves at most one refresh.
    m_precomputed.reset();
    MDDetailsController::ChildLoader products;
    // Only reports whose days open to products get a loader; otherwise an empty loader is passed.
    // The lambda captures the queries by value, not this.
    if (m_report.daysOpenToProducts())
        products = [data = queries()](const MDSale &day) { return MDDashboardReport::productsOfDay(data, day.date()); };
    m_details->setChildLoader(std::move(products));
    m_details->setSales(m_report.rows());
    showReport();
    draw();
}

void MDDashboardController::showReport()
{
    if (!m_view)
        return;
    m_view->downloadsGraph()->setInfo(m_report.downloadsCaption());
    m_view->updatesGraph()->setInfo(m_report.updatesCaption());
    m_view->salesGraph()->setInfo(m_report.salesCaption());
    m_view->revenueGraph()->setInfo(m_report.revenueCaption(MDCurrency::display().symbol()));
    // The bullets and line width depend on the number of rows.
    const auto style = MDDashboardReport::mainGraphStyle(m_report.rows().size());
    m_view->mainGraph()->setDrawBullets(style.drawBullets);
    m_view->mainGraph()->setLineWidth(style.lineWidth);
}

void MDDashboardController::draw()
{
    if (!m_view)
        return;
    m_view->mainGraph()->draw();
    m_view->downloadsGraph()->draw();
    m_view->salesGraph()->draw();
    m_view->updatesGraph()->draw();
    m_view->revenueGraph()->draw();
}

QString MDDashboardController::csv() const
{
    // Exports the details controller's sales, not m_report's rows.
    return MDDashboardExport::csv(m_details->sales());
}

bool MDDashboardController::exportToFile(const QString &path)
{
    return MDCsv::writeFile(path, csv());
}

void MDDashboardController::updateFilterButton()
{
    if (m_view)
        m_view->filterButton()->setText(m_filter->summary());
}

// With no view, every graph maps to the main graph; a graph view that is none of the four small
// ones falls through to revenue.
MDDashboardReport::Graph MDDashboardController::graphOf(MDGraphView *graphView) const
{
    if (!m_view || graphView == m_view->mainGraph())
        return MDDashboardReport::MainGraph;
    if (graphView == m_view->downloadsGraph())
        return MDDashboardReport::DownloadsGraph;
    if (graphView == m_view->salesGraph())
        return MDDashboardReport::SalesGraph;
    if (graphView == m_view->updatesGraph())
        return MDDashboardReport::UpdatesGraph;
    return MDDashboardReport::RevenueGraph;
}

// Each graph view draws one line.
int MDDashboardController::numberOfGraphsInGraphView(MDGraphView *)
{
    return 1;
}

QStringList MDDashboardController::seriesForGraphView(MDGraphView *)
{
    return m_report.series();
}

QList<double> MDDashboardController::graphViewValuesForGraph(MDGraphView *graphView, int)
{
    const MDDashboardReport::Graph graph = graphOf(graphView);
    // The main graph's format follows the chosen figure, set as its values are asked for.
    if (graph == MDDashboardReport::MainGraph) {
        const bool money = MDDashboardReport::isMoneyGraph(graph, m_filter->type());
        graphView->setFormatter(money ? MDChartFormatter(moneyFormat) : MDChartFormatter(countFormat));
    }
    // The filter's figure selects what the main graph shows; the report decides how it applies to
    // the small graphs.
    return m_report.valuesOfGraph(graph, m_filter->type());
}

QString MDDashboardController::graphViewMarkerTitleForGraph(MDGraphView *graphView, int, int element)
{
    return m_report.markerTitle(graphOf(graphView), element, m_filter->type());
}

// The shown range is the filter's, which is the range the last refresh computed unless the filter
// has changed since.
QDateTime MDDashboardController::shownFromDate() const
{
    return m_filter->fromDate();
}

QDateTime MDDashboardController::shownToDate() const
{
    return m_filter->toDate();
}
