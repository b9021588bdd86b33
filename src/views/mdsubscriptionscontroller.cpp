/*
 * Drives the Subscriptions view. refresh computes the report from the filter's dates, grouping and
 * product. showFigures then fills both table models and, once widgets exist, the tiles, notes,
 * graph styles and column widths, and draw redraws both graphs. m_view is a QPointer, so every
 * step that touches widgets checks it first and the report and models work without a view. The
 * controller is also the data source of both graphs and tells them apart by comparing the pointer
 * with the active graph. The chosen part is saved in the settings and decides what is printed and
 * exported.
 */
#include "mdsubscriptionscontroller.h"

#include "mdchartsetup.h"
#include "mdsegmentedcontrol.h"
#include "mdsubscriptionlinesmodel.h"
#include "mdsubscriptionsfiltercontroller.h"
#include "mdsubscriptionsview.h"

#include "chartkit/mdgraphview.h"
#include "storage/mdcurrency.h"
#include "storage/mdutilities.h"
#include "viewmodels/mdcsv.h"
#include "viewmodels/mddashboardreport.h"
#include "viewmodels/mdsettings.h"

#include <QHeaderView>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QTreeView>

namespace {
// Settings key for the index of the part shown, written by viewChanged and read back by
// restoreSettings.
const QString kViewIndex = QStringLiteral("Subscriptions View Index");

int partOf(int segment)
{
    // Any segment outside the four parts falls back to 0, the active-subscriptions graph. For
    // example, a stored 7 gives 0.
    return segment >= 0 && segment < MDSubscriptionsView::PartCount ? segment : 0;
}
} // namespace

MDSubscriptionsController::MDSubscriptionsController(const MDQueries &queries, QObject *parent)
    : MDDataController(queries, parent)
{
    m_filter = new MDSubscriptionsFilterController(queries, this);
    // The filter goes to the base controller, and each of its changes rewrites the filter button's
    // summary.
    setFilterController(m_filter);
    connect(m_filter, &MDFilterController::changed, this, &MDSubscriptionsController::updateFilterButton);
    // The models belong to the controller, not the view, so refresh can fill them before any
    // widgets exist.
    m_subscriptionLines = new MDSubscriptionLinesModel(MDSubscriptionReport::BySubscription, this);
    m_countryLines = new MDSubscriptionLinesModel(MDSubscriptionReport::ByCountry, this);
}

MDSubscriptionsController::~MDSubscriptionsController()
{
    // The destructor body runs before the members and child objects are destroyed, so the view is
    // torn down while the models and the report still exist.
    destroyView();
}

MDSubscriptionsView *MDSubscriptionsController::subscriptionsView()
{
    // The result of view() is dropped; m_view, set in createView, is returned with its own type.
    view();
    return m_view;
}

QWidget *MDSubscriptionsController::createView()
{
    auto *view = new MDSubscriptionsView;
    // m_view is set first because configureGraphs, showFigures and draw all read it.
    m_view = view;
    setFilterButton(view->filterButton());
    connect(view->filterButton(), &QToolButton::clicked, this, [this] { showFilter(m_view->filterButton()); });
    connect(view->changeViewButton(), &MDSegmentedControl::activated, this, &MDSubscriptionsController::changeView);
    const std::pair<QTreeView *, MDSubscriptionLinesModel *> tables[] = {{view->subscriptionsTable(), m_subscriptionLines},
                                                                         {view->countriesTable(), m_countryLines}};
    for (const auto &[table, lines] : tables) {
        // Each table gets its own proxy, parented to the table so it goes with the view, while the
        // source model stays with the controller.
        auto *proxy = new QSortFilterProxyModel(table);
        proxy->setSourceModel(lines);
        // Sorting compares the report's sort values from SortRole, not the displayed text.
        proxy->setSortRole(MDSubscriptionLinesModel::SortRole);
        proxy->setSortCaseSensitivity(Qt::CaseInsensitive);
        table->setModel(proxy);
        // No column chosen: the report's order, largest MRR first.
        table->header()->setSortIndicator(-1, Qt::DescendingOrder);
    }
    // The graphs get their data source and formatters before showFigures styles them and draw
    // draws them.
    configureGraphs();
    view->showPart(m_viewIndex);
    setPrintableView(view->printablePart());
    updateFilterButton();
    // The view may come after the first refresh: show what was computed.
    showFigures();
    draw();
    return view;
}

void MDSubscriptionsController::configureGraphs()
{
    MDGraphView *active = m_view->activeGraph();
    active->setDataSource(this);
    MDChartSetup::configureMainGraph(active);
    active->setFillGraph(true);
    active->setDrawLegend(true);
    // qint64(value) truncates toward zero, so an axis value of 12.9 is labelled as the count 12.
    active->setFormatter([](double value) { return MDUtilities::countString(qint64(value)); });
    MDGraphView *mrr = m_view->mrrGraph();
    mrr->setDataSource(this);
    MDChartSetup::configureMainGraph(mrr);
    mrr->setFormatter([](double value) { return MDUtilities::moneyString(value); });
}

void MDSubscriptionsController::restoreSettings()
{
    m_filter->restoreSettings();
    // The stored index is clamped, then viewChanged shows it if a view exists and writes the
    // clamped value back.
    m_viewIndex = partOf(MDSettings::filterIntForKey(kViewIndex, 0));
    viewChanged();
}

void MDSubscriptionsController::changeView(int segment)
{
    m_viewIndex = partOf(segment);
    viewChanged();
}

void MDSubscriptionsController::viewChanged()
{
    if (m_view) {
        m_view->showPart(m_viewIndex);
        setPrintableView(m_view->printablePart());
    }
    // The value is saved even when no view exists.
    MDSettings::setFilterValue(m_viewIndex, kViewIndex);
}

void MDSubscriptionsController::refresh()
{
    // Only the calendar dates of the filter's range are used. The filter's stored grouping integer
    // is turned back into a grouping for the computation.
    m_report.compute(queries(), m_filter->fromDate().date(), m_filter->toDate().date(),
                     MDPeriodGrouping::groupByFromStored(m_filter->groupBy()), m_filter->product());
    showFigures();
    draw();
}

void MDSubscriptionsController::showFigures()
{
    // The display symbol is read once and used for both tables and every tile.
    const QString symbol = MDCurrency::display().symbol();
    m_subscriptionLines->setLines(m_report.subscriptionLines(), symbol);
    m_countryLines->setLines(m_report.countryLines(), symbol);
    // The models are filled even without a view; a view made later shows them, and createView
    // calls showFigures again.
    if (!m_view)
        return;
    // The day count is inclusive: a range from the 1st to the 30th gives 29 + 1 = 30 days, the
    // length named in each change caption.
    const qint64 days = m_report.range().first.daysTo(m_report.range().last) + 1;
    for (int t = 0; t < MDSubscriptionReport::TileCount; ++t) {
        m_view->tileValue(t)->setText(m_report.tileValue(MDSubscriptionReport::Tile(t), symbol));
        const QString change = m_report.tileChange(MDSubscriptionReport::Tile(t));
        // An em dash from tileChange means there is no previous figure, and it gets its own
        // caption instead of being put into the comparison sentence.
        m_view->tileChange(t)->setText(change == QStringLiteral("—") ? tr("No figure for the previous %1 days").arg(days)
                                                                      : tr("%1 against the previous %2 days").arg(change).arg(days));
    }
    QStringList notes;
    const QString reasons = m_report.cancellationReasonsText();
    if (!reasons.isEmpty())
        notes << tr("Cancellations by reason: %1").arg(reasons);
    const QString unpriced = m_report.unpricedNote();
    if (!unpriced.isEmpty())
        notes << unpriced;
    m_view->notes()->setText(notes.join(QStringLiteral(" · ")));
    // The notes line is hidden when there is neither a reasons text nor an unpriced note.
    m_view->notes()->setVisible(!notes.isEmpty());
    for (MDGraphView *graph : {m_view->activeGraph(), m_view->mrrGraph()}) {
        // Bullets and line width depend on the number of periods, and both graphs get the same
        // style.
        const auto style = MDDashboardReport::mainGraphStyle(m_report.periods().size());
        graph->setDrawBullets(style.drawBullets);
        graph->setLineWidth(style.lineWidth);
    }
    // Column widths are fitted after setLines so they follow the new contents.
    for (QTreeView *table : {m_view->subscriptionsTable(), m_view->countriesTable()})
        table->header()->resizeSections(QHeaderView::ResizeToContents);
}

void MDSubscriptionsController::draw()
{
    // There is nothing to draw before the view exists; createView calls draw itself.
    if (!m_view)
        return;
    m_view->activeGraph()->draw();
    m_view->mrrGraph()->draw();
}

void MDSubscriptionsController::updateFilterButton()
{
    if (m_view)
        m_view->filterButton()->setText(m_filter->summary());
}

MDSubscriptionReport::Table MDSubscriptionsController::exportedTable() const
{
    // Both graph parts, and any index other than the two table parts, export the period rows.
    switch (m_viewIndex) {
    case MDSubscriptionsView::SubscriptionsPart: return MDSubscriptionReport::BySubscription;
    case MDSubscriptionsView::CountriesPart: return MDSubscriptionReport::ByCountry;
    default: return MDSubscriptionReport::Periods;
    }
}

bool MDSubscriptionsController::exportToFile(const QString &path)
{
    return MDCsv::writeFile(path, m_report.csv(exportedTable()));
}

bool MDSubscriptionsController::isActiveGraph(const MDGraphView *graphView) const
{
    // Without a view this is false, so the data-source callbacks then answer as for the MRR graph.
    return m_view && graphView == m_view->activeGraph();
}

int MDSubscriptionsController::numberOfGraphsInGraphView(MDGraphView *graphView)
{
    // The MRR graph has a single graph; the active graph has one per kind from the report.
    return isActiveGraph(graphView) ? MDSubscriptionReport::activeGraphCount() : 1;
}

QStringList MDSubscriptionsController::seriesForGraphView(MDGraphView *)
{
    // Both graph views get the same series from the report.
    return m_report.series();
}

QList<double> MDSubscriptionsController::graphViewValuesForGraph(MDGraphView *graphView, int graph)
{
    return isActiveGraph(graphView) ? m_report.activeGraphValues(graph) : m_report.mrrValues();
}

QString MDSubscriptionsController::graphViewMarkerTitleForGraph(MDGraphView *graphView, int, int element)
{
    // The MRR marker titles use the display symbol read at the time of the call.
    return isActiveGraph(graphView) ? m_report.activeMarkerTitle(element)
                                    : m_report.mrrMarkerTitle(element, MDCurrency::display().symbol());
}

QString MDSubscriptionsController::graphViewLegendTitleForGraph(MDGraphView *graphView, int graph)
{
    if (!isActiveGraph(graphView))
        return tr("MRR");
    // Each stacked graph of the active view is titled by the kind at that graph index.
    return MDSubscriptionReport::kindTitle(MDSubscriptionReport::kindOfActiveGraph(graph));
}
