/*
 * Controls one product's view. It owns the product's filter and details controllers, computes an
 * MDProductReport on refresh, and serves that report to the graphs and the map as their data
 * source. The widgets exist only after createView; refresh may run before then, so showReport and
 * draw return early without a view, and createView replays the last report. The chosen tab is
 * stored per product under the filter's key and decides what the CSV export contains.
 */
#include "mdapplicationcontroller.h"

#include "mdapplicationfiltercontroller.h"
#include "mdapplicationview.h"
#include "mdchartsetup.h"
#include "viewmodels/mdcsv.h"
#include "viewmodels/mddashboardexport.h"
#include "mddetailscontroller.h"
#include "mdgraphspart.h"
#include "mdsegmentedcontrol.h"
#include "viewmodels/mdsettings.h"

#include "chartkit/mdgraphview.h"
#include "chartkit/mdmapview.h"
#include "storage/mdcurrency.h"

#include <QHeaderView>
#include <QToolButton>
#include <QTreeView>

const char *const MDApplicationController::kDetailsAutosaveName = "Application Details";

MDApplicationController::MDApplicationController(const MDQueries &queries, QObject *parent)
    : MDDataController(queries, parent)
{
    // Both child controllers are parented to this controller. The filter's changed signal only
    // relabels the filter button here.
    m_filter = new MDApplicationFilterController(queries, this);
    setFilterController(m_filter);
    m_details = new MDDetailsController(QString::fromLatin1(kDetailsAutosaveName), this);
    connect(m_filter, &MDFilterController::changed, this, &MDApplicationController::updateFilterButton);
}

MDApplicationController::~MDApplicationController()
{
    destroyView();
}

MDApplicationView *MDApplicationController::applicationView()
{
    // The result of view() is discarded; m_view is returned, and createView is what sets it.
    view();
    return m_view;
}

void MDApplicationController::setApplication(const MDApplication &application)
{
    m_application = application;
    // The filter gets the same application, because its stored keys are built from the
    // application's identifier.
    m_filter->setApplication(application);
}

QWidget *MDApplicationController::createView()
{
    auto *view = new MDApplicationView;
    m_view = view;
    setFilterButton(view->filterButton());
    // The click handler reads the button through m_view when the click arrives, and the filter is
    // shown against that button.
    connect(view->filterButton(), &QToolButton::clicked, this, [this] { showFilter(m_view->filterButton()); });
    connect(view->changeViewButton(), &MDSegmentedControl::activated, this, &MDApplicationController::changeView);

    m_details->attachOutline(view->detailsOutline());

    MDGraphsPart *graphs = view->graphsPart();
    // Every graph and the map ask this controller for their data. The small-graph setup is passed
    // true only for the revenue graph.
    graphs->mainGraph()->setDataSource(this);
    MDChartSetup::configureMainGraph(graphs->mainGraph());
    for (MDGraphView *graph : {graphs->downloadsGraph(), graphs->salesGraph(), graphs->updatesGraph(),
                               graphs->revenueGraph()}) {
        graph->setDataSource(this);
        MDChartSetup::configureSmallGraph(graph, graph == graphs->revenueGraph());
    }
    view->mapGraphView()->setDataSource(this);
    MDChartSetup::configureMap(view->mapGraphView());

    // A tab chosen or restored before the widgets existed is shown now, and the printable view
    // follows it.
    view->showPart(m_viewIndex);
    setPrintableView(view->shownPart());
    updateFilterButton();
    // What an earlier refresh computed before the widgets existed.
    showReport();
    return view;
}

void MDApplicationController::restoreSettings()
{
    m_filter->restoreSettings();
    // The tab is stored per product and passed through validTab, just as changeView does with a
    // clicked segment.
    const QString key = MDApplicationFilterController::key(m_application.identifier(), "View Index");
    m_viewIndex = MDProductReport::validTab(MDSettings::filterIntForKey(key, 0));
    viewChanged();
}

void MDApplicationController::changeView(int segment)
{
    m_viewIndex = MDProductReport::validTab(segment);
    viewChanged();
}

void MDApplicationController::viewChanged()
{
    if (m_view) {
        m_view->showPart(m_viewIndex);
        // The details outline itself prints, so every row is printed, not only those in view.
        setPrintableView(m_view->shownPart());
    }
    // The tab is stored even when there is no view, so a choice made before the widgets exist is
    // kept for this product.
    MDSettings::setFilterValue(m_viewIndex, MDApplicationFilterController::key(m_application.identifier(), "View Index"));
}

void MDApplicationController::refresh()
{
    // Computes the report for this product's identifier from the filter's range, grouping and map
    // figure. The details table then takes the graph rows, and showReport hands everything to the
    // widgets if they exist.
    m_report.compute(queries(), m_application.identifier(), m_filter->fromDate(), m_filter->toDate(), m_filter->groupBy(),
                     m_filter->mapType());
    m_information = MDProductReport::information(queries(), m_application, MDCurrency::display().symbol());
    m_details->setSales(m_report.graphs().rows());
    showReport();
}

void MDApplicationController::showReport()
{
    if (!m_view)
        return;
    const MDDashboardReport &graphs = m_report.graphs();
    MDGraphsPart *part = m_view->graphsPart();
    part->downloadsGraph()->setInfo(graphs.downloadsCaption());
    part->updatesGraph()->setInfo(graphs.updatesCaption());
    part->salesGraph()->setInfo(graphs.salesCaption());
    part->revenueGraph()->setInfo(graphs.revenueCaption(MDCurrency::display().symbol()));
    m_view->setInformation(m_information);
    // The main graph's bullets and line width are chosen from the number of rows the graphs hold.
    const auto style = MDProductReport::mainGraphStyle(graphs.rows().size());
    part->mainGraph()->setDrawBullets(style.drawBullets);
    part->mainGraph()->setLineWidth(style.lineWidth);
    draw();
}

void MDApplicationController::draw()
{
    if (!m_view)
        return;
    m_view->mapGraphView()->draw();
    MDGraphsPart *part = m_view->graphsPart();
    part->mainGraph()->draw();
    part->downloadsGraph()->draw();
    part->salesGraph()->draw();
    part->updatesGraph()->draw();
    part->revenueGraph()->draw();
}

QString MDApplicationController::csv() const
{
    // On the tab that exports countries, the CSV comes from the geography report for the filter's
    // range and this product. Otherwise it is built from the rows the details controller currently
    // holds.
    if (MDProductReport::exportsCountries(m_viewIndex))
        return MDGeographyReport::productCsv(queries(), m_filter->fromDate(), m_filter->toDate(), m_application.identifier());
    return MDDashboardExport::csv(m_details->sales());
}

bool MDApplicationController::exportToFile(const QString &path)
{
    return MDCsv::writeFile(path, csv());
}

void MDApplicationController::updateFilterButton()
{
    if (m_view)
        m_view->filterButton()->setText(m_filter->summary());
}

MDFigure::Kind MDApplicationController::figureOfGraph(MDGraphView *graphView) const
{
    // The main graph, and any graph asked before the view exists, shows the figure chosen in the
    // filter's Graph choice. Each small graph shows a fixed figure, and any other graph view is
    // treated as revenue.
    if (!m_view || graphView == m_view->graphsPart()->mainGraph())
        return MDFigure::fromGraphType(m_filter->graphType());
    MDGraphsPart *part = m_view->graphsPart();
    if (graphView == part->downloadsGraph())
        return MDFigure::Downloads;
    if (graphView == part->salesGraph())
        return MDFigure::Sales;
    if (graphView == part->updatesGraph())
        return MDFigure::Updates;
    return MDFigure::Revenue;
}

// Each graph view draws a single series, so the graph index is ignored in the methods below.
int MDApplicationController::numberOfGraphsInGraphView(MDGraphView *)
{
    return 1;
}

QStringList MDApplicationController::seriesForGraphView(MDGraphView *)
{
    return m_report.graphs().series();
}

QList<double> MDApplicationController::graphViewValuesForGraph(MDGraphView *graphView, int)
{
    const MDFigure::Kind figure = figureOfGraph(graphView);
    // Only the main graph's figure follows the filter, so its value formatter is replaced on every
    // request to match the figure just chosen.
    if (m_view && graphView == m_view->graphsPart()->mainGraph())
        graphView->setFormatter([figure](double value) { return MDFigure::format(value, figure); });
    return m_report.graphs().values(figure);
}

QString MDApplicationController::graphViewMarkerTitleForGraph(MDGraphView *graphView, int, int element)
{
    const MDDashboardReport &graphs = m_report.graphs();
    const QString label = graphs.series().value(element);
    // Markers on the small graphs show only the period label, with an empty second line; the main
    // graph's markers add the formatted value. An element beyond the lists gives an empty label
    // and a value of 0.
    if (m_view && graphView != m_view->graphsPart()->mainGraph())
        return QStringLiteral("%1\n%2").arg(label, QString());
    const MDFigure::Kind figure = MDFigure::fromGraphType(m_filter->graphType());
    return QStringLiteral("%1\n%2").arg(label, MDFigure::format(graphs.values(figure).value(element), figure));
}

double MDApplicationController::mapViewValueForCountry(MDMapView *, const QString &countryCode)
{
    // Both map callbacks are answered from the country figures of the last computed report.
    return m_report.countries().valueForCountry(countryCode);
}

QString MDApplicationController::mapViewMarkerTitleForCountry(MDMapView *, const QString &countryCode)
{
    return m_report.countries().markerTitle(countryCode);
}

QDateTime MDApplicationController::shownFromDate() const
{
    return m_filter->fromDate();
}

QDateTime MDApplicationController::shownToDate() const
{
    return m_filter->toDate();
}
