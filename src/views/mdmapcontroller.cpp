/*
 * Drives Geography. A map filter controller holds the range and the figure, a report computes
 * per-country values from the queries, and a table model keeps the country rows in sorted order.
 * refresh computes the report, hands its rows to the table model and redraws the map, which reads
 * its values back from the report through the data-source methods. The view is built lazily in
 * createView and held by a QPointer, so every method that touches widgets checks it and does
 * nothing while it is missing. The map/table choice lives in m_viewIndex, which is restored from
 * and written back to the filter settings.
 */
#include "mdmapcontroller.h"

#include "mdchartsetup.h"
#include "mdfillcolumn.h"
#include "viewmodels/mdcsv.h"
#include "mdgeographyview.h"
#include "mdmapdetailscontroller.h"
#include "mdmapfiltercontroller.h"
#include "mdsegmentedcontrol.h"
#include "viewmodels/mdsettings.h"

#include "chartkit/mdmapview.h"

#include <QHeaderView>
#include <QToolButton>
#include <QTreeView>

const char *const MDMapController::kCountriesAutosaveName = "Map Details";

namespace {
const QString kViewIndex = QStringLiteral("Map View Index");
} // namespace

MDMapController::MDMapController(const MDQueries &queries, QObject *parent)
    : MDDataController(queries, parent)
{
    m_filter = new MDMapFilterController(queries, this);
    setFilterController(m_filter);
    // The table model stores its sort column and order under this autosave name.
    m_details = new MDMapDetailsController(QString::fromLatin1(kCountriesAutosaveName), this);
    connect(m_filter, &MDFilterController::changed, this, &MDMapController::updateFilterButton);
    connect(m_details, &MDMapDetailsController::sortChanged, this, &MDMapController::updateSortIndicator);
}

MDMapController::~MDMapController()
{
    destroyView();
}

MDGeographyView *MDMapController::geographyView()
{
    // m_view is set only in createView. The view() call is made so that it is set before it is
    // returned.
    view();
    return m_view;
}

QWidget *MDMapController::createView()
{
    auto *view = new MDGeographyView;
    m_view = view;
    setFilterButton(view->filterButton());
    // The lambda reads m_view when clicked instead of capturing the local pointer.
    connect(view->filterButton(), &QToolButton::clicked, this, [this] { showFilter(m_view->filterButton()); });
    connect(view->changeViewButton(), &MDSegmentedControl::activated, this, &MDMapController::changeView);

    QTreeView *table = view->countryTable();
    table->setModel(m_details);
    QHeaderView *header = table->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setMinimumSectionSize(28);
    // Column 0 holds only the 20-pixel flag, so it gets a fixed 36-pixel width.
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, 36);
    // The figures as wide as they need; the names take the rest, and in a narrow window keep
    // the room of a long name (up to a cap) and the table scrolls.
    for (int column = 2; column < m_details->columnCount(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Column 1, the names, is no narrower than a long sample name plus 24 pixels of padding.
    new MDFillColumn(table, 1, table->fontMetrics().horizontalAdvance(QStringLiteral("Russian Federation")) + 24);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        // The clicked section index is mapped to its column identifier. A section past the list
        // gives an empty identifier through value().
        m_details->sortByColumn(MDMapDetailsController::columnIdentifiers().value(section));
    });

    view->mapView()->setDataSource(this);
    MDChartSetup::configureMap(view->mapView());

    // Applies what may have been set before the view existed: the restored part, the filter
    // summary and the sort arrow.
    view->showPart(m_viewIndex);
    setPrintableView(view->shownPart());
    updateFilterButton();
    updateSortIndicator();
    // What an earlier refresh computed before the widgets existed.
    view->mapView()->draw();
    return view;
}

void MDMapController::restoreSettings()
{
    m_filter->restoreSettings();
    // Any stored value other than 1, including a missing one (default 0), shows the map.
    m_viewIndex = MDSettings::filterIntForKey(kViewIndex, 0) == 1 ? 1 : 0;
    viewChanged();
}

void MDMapController::changeView(int segment)
{
    m_viewIndex = segment == 0 ? 0 : 1;
    viewChanged();
}

void MDMapController::viewChanged()
{
    if (m_view) {
        m_view->showPart(m_viewIndex);
        setPrintableView(m_view->shownPart());
    }
    // Saved even while there is no view, so a choice made before the view is built is still kept.
    MDSettings::setFilterValue(m_viewIndex, kViewIndex);
}

void MDMapController::refresh()
{
    // The type is set before compute so that the values are of the chosen figure. The table gets
    // the new rows before the map redraws.
    m_report.setType(m_filter->type());
    m_report.compute(queries(), m_filter->fromDate(), m_filter->toDate());
    m_details->setSales(m_report.rows());
    draw();
}

void MDMapController::draw()
{
    if (m_view)
        m_view->mapView()->draw();
}

QString MDMapController::csv() const
{
    // Built from the table model's rows, so the CSV follows the table's current sort.
    return MDGeographyReport::csv(queries().references, m_details->sales());
}

bool MDMapController::exportToFile(const QString &path)
{
    return MDCsv::writeFile(path, csv());
}

void MDMapController::updateFilterButton()
{
    if (m_view)
        m_view->filterButton()->setText(m_filter->summary());
}

void MDMapController::updateSortIndicator()
{
    if (!m_view)
        return;
    QHeaderView *header = m_view->countryTable()->header();
    // Signals are blocked so that setting the indicator here does not emit sortIndicatorChanged as
    // if the user had sorted.
    const QSignalBlocker block(header);
    // The flag set means largest first: a descending arrow.
    header->setSortIndicator(MDMapDetailsController::columnOfIdentifier(m_details->sort().column()),
                             m_details->sort().order() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

double MDMapController::mapViewValueForCountry(MDMapView *, const QString &countryCode)
{
    // The map view argument is ignored because this controller feeds a single map.
    return m_report.valueForCountry(countryCode);
}

QString MDMapController::mapViewMarkerTitleForCountry(MDMapView *, const QString &countryCode)
{
    return m_report.markerTitle(countryCode);
}

QDateTime MDMapController::shownFromDate() const
{
    return m_filter->fromDate();
}

QDateTime MDMapController::shownToDate() const
{
    return m_filter->toDate();
}
