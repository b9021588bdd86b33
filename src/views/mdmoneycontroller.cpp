/*
 * Drives the Money view, which shows revenue as a graph, per region or per earning currency. Each
 * refresh runs MDMoneyReport::compute with the filter's dates, grouping and product. The result
 * then goes to the graph, which reads it through this object as its data source, and to the region
 * and currency text fields. The view is built on demand, and every step that touches it checks
 * m_view first. So refresh can run before any view exists, and createView later shows what was
 * already computed. The switch position is clamped to the graph–currencies range and stored in
 * settings.
 */
#include "mdmoneycontroller.h"

#include "mdchartsetup.h"
#include "viewmodels/mddashboardreport.h"
#include "mdmoneyfiltercontroller.h"
#include "mdmoneyview.h"
#include "mdsegmentedcontrol.h"
#include "viewmodels/mdsettings.h"

#include "chartkit/mdgraphview.h"
#include "storage/mdcurrency.h"
#include "storage/mdutilities.h"

#include <QLabel>
#include <QToolButton>

namespace {
// Settings key under which the switch position (graph, regions or currencies) is kept between
// runs.
const QString kViewIndex = QStringLiteral("Money View Index");
} // namespace

MDMoneyController::MDMoneyController(const MDQueries &queries, QObject *parent)
    : MDDataController(queries, parent)
{
    m_filter = new MDMoneyFilterController(queries, this);
    setFilterController(m_filter);
    // A filter change only relabels the filter button here; recomputing the report is left to
    // refresh.
    connect(m_filter, &MDFilterController::changed, this, &MDMoneyController::updateFilterButton);
}

MDMoneyController::~MDMoneyController()
{
    destroyView();
}

MDMoneyView *MDMoneyController::moneyView()
{
    // Called for its side effect: view() builds the view when none exists, and createView sets
    // m_view, which is then returned.
    view();
    return m_view;
}

QWidget *MDMoneyController::createView()
{
    auto *view = new MDMoneyView;
    m_view = view;
    setFilterButton(view->filterButton());
    connect(view->filterButton(), &QToolButton::clicked, this, [this] { showFilter(m_view->filterButton()); });
    connect(view->changeViewButton(), &MDSegmentedControl::activated, this, &MDMoneyController::changeView);
    configureGraph();
    // The stored switch position is applied before the amounts and graph are filled.
    view->showPart(m_viewIndex);
    updateFilterButton();
    showAmounts();
    // The view may come after the first refresh: show what was computed.
    applyGraphStyle();
    draw();
    return view;
}

void MDMoneyController::configureGraph()
{
    MDGraphView *graph = m_view->graph();
    graph->setDataSource(this);
    MDChartSetup::configureMainGraph(graph);
    graph->setFormatter([](double value) { return MDUtilities::moneyString(value); });
}

void MDMoneyController::restoreSettings()
{
    m_filter->restoreSettings();
    const int stored = MDSettings::filterIntForKey(kViewIndex, 0);
    // A stored value outside the switch's range falls back to the graph, e.g. a stored 7 gives 0.
    m_viewIndex = stored >= MDMoneyReport::Graph && stored <= MDMoneyReport::Currencies ? stored : 0;
    viewChanged();
}

void MDMoneyController::changeView(int segment)
{
    // Same clamp as restoreSettings, so an out-of-range segment also shows the graph.
    m_viewIndex = segment >= MDMoneyReport::Graph && segment <= MDMoneyReport::Currencies ? segment : 0;
    viewChanged();
}

void MDMoneyController::viewChanged()
{
    if (m_view)
        m_view->showPart(m_viewIndex);
    // Stored even when no view exists, so the position survives until the view is built.
    MDSettings::setFilterValue(m_viewIndex, kViewIndex);
}

void MDMoneyController::refresh()
{
    // The order matters: the report is computed first, because the graph style, the text fields
    // and the drawing all read from it.
    m_report.compute(queries(), m_filter->fromDate(), m_filter->toDate(), m_filter->groupBy(), m_filter->product());
    applyGraphStyle();
    showAmounts();
    draw();
}

void MDMoneyController::showAmounts()
{
    if (!m_view)
        return;
    const QString symbol = MDCurrency::display().symbol();
    // One field per region, indexed the same as MDMoneyReport::Region; each shows that region's
    // amount in the display currency's symbol.
    for (int r = 0; r < MDMoneyReport::RegionCount; ++r)
        m_view->regionField(r)->setText(
            MDMoneyReport::regionText(m_report.regionAmount(MDMoneyReport::Region(r)), symbol));
    const QStringList &codes = MDMoneyReport::currencyCodes();
    // Field c shows the amount for the c-th code of the report's currency list, so the two indexes
    // must stay aligned.
    for (int c = 0; c < codes.size(); ++c)
        m_view->currencyField(c)->setText(MDMoneyReport::currencyText(codes.at(c), m_report.currencyAmount(codes.at(c))));
}

void MDMoneyController::applyGraphStyle()
{
    if (!m_view)
        return;
    // Bullets and line width depend on how many points the report has, so the style is reapplied
    // after every compute.
    const auto style = MDDashboardReport::mainGraphStyle(m_report.points().size());
    m_view->graph()->setDrawBullets(style.drawBullets);
    m_view->graph()->setLineWidth(style.lineWidth);
}

void MDMoneyController::draw()
{
    if (m_view)
        m_view->graph()->draw();
}

void MDMoneyController::updateFilterButton()
{
    if (m_view)
        m_view->filterButton()->setText(m_filter->summary());
}

// The Money graph always plots a single series set, taken whole from the report.
int MDMoneyController::numberOfGraphsInGraphView(MDGraphView *)
{
    return 1;
}

QStringList MDMoneyController::seriesForGraphView(MDGraphView *)
{
    return m_report.series();
}

QList<double> MDMoneyController::graphViewValuesForGraph(MDGraphView *, int)
{
    return m_report.values();
}

// The marker for an element reads its title from the report by the element's index.
QString MDMoneyController::graphViewMarkerTitleForGraph(MDGraphView *, int, int element)
{
    return m_report.markerTitle(element);
}
