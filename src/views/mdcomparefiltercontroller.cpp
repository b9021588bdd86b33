/*
 * Holds the Compare filter: a date range, a grouping (day, week or month) and a set of chosen
 * series keys, saved under three "Compare ..." settings. restoreSettings loads the bounds from the
 * sale dates, then the saved start date, the grouping and the selection. It rebuilds the series
 * list and emits seriesListChanged, then changed. createWindow builds a popover with a date and
 * grouping form, a search field and a tree of products with their figures. Ticking a figure goes
 * through setSeriesSelected, which saves the selection. Choices are kept by series key rather than
 * by row.
 */
#include "mdcomparefiltercontroller.h"

#include "viewmodels/mdcomparereport.h"
#include "mdfilterwindow.h"
#include "viewmodels/mdsettings.h"

#include "storage/mddate.h"
#include "storage/mdutilities.h"
#include "viewmodels/mdperiodgrouping.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString kMinDate = QStringLiteral("Compare Min Date");
const QString kGraphBy = QStringLiteral("Compare Graph By");
const QString kSelection = QStringLiteral("Compare Selection");
} // namespace

MDCompareFilterController::MDCompareFilterController(const MDQueries &queries, QObject *parent)
    : MDFilterController(queries, parent)
{
}

// The list index is the groupBy value (0 Day, 1 Week, 2 Month); its size bounds every check.
QStringList MDCompareFilterController::groupByTitles()
{
    return {tr("Day"), tr("Week"), tr("Month")};
}

void MDCompareFilterController::restoreSettings()
{
    m_minimumDate = MDDate::truncate(queries().figures.minSaleDate());
    m_maximumDate = MDDate::truncate(queries().figures.maxSaleDate());
    // The saved start date goes through startDate, with the first sale date as fallback. The end
    // is not saved and always resets to the last sale date.
    m_fromDate = startDate(MDSettings::filterValueForKey(kMinDate), m_minimumDate, true);
    m_toDate = m_maximumDate;
    // A stored grouping outside the list selects the first item, as a pop-up list would.
    const int groupBy = MDSettings::filterIntForKey(kGraphBy, 0);
    // For example, a stored 5 becomes 0, Day.
    m_groupBy = groupBy >= 0 && groupBy < groupByTitles().size() ? groupBy : 0;

    m_selection.clear();
    // Only keys stored with a true value are restored.
    const QVariantMap stored = MDSettings::filterValueForKey(kSelection).toMap();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        if (it.value().toBool())
            m_selection.insert(it.key());
    m_applications = MDCompareReport::allSeries(queries().references);
    // The tree is refilled on this signal before changed reloads the form.
    emit seriesListChanged();
    emit changed();
}

QList<MDCompareSeries> MDCompareFilterController::selectedSeries() const
{
    return MDCompareReport::selectedSeries(m_applications, m_selection);
}

void MDCompareFilterController::saveSelection() const
{
    // Written as key-to-true pairs, the shape restoreSettings reads back.
    QVariantMap map;
    for (const QString &key : m_selection)
        map.insert(key, true);
    MDSettings::setFilterValue(map, kSelection);
}

void MDCompareFilterController::setSeriesSelected(int row, bool selected)
{
    // Rows outside the series list are ignored.
    if (row < 0 || row >= m_applications.size())
        return;
    const QString key = m_applications.at(row).key();
    if (selected)
        m_selection.insert(key);
    else
        m_selection.remove(key);
    notifyChanged();
    saveSelection();
}

void MDCompareFilterController::changeDate(const QDateTime &from, const QDateTime &to)
{
    // Only the start date is saved, so the next restoreSettings brings the end back to the last
    // sale date.
    m_fromDate = MDDate::truncate(from);
    m_toDate = MDDate::truncate(to);
    MDSettings::setFilterValue(m_fromDate, kMinDate);
    notifyChanged();
}

void MDCompareFilterController::changeBy(int groupBy)
{
    m_groupBy = groupBy >= 0 && groupBy < groupByTitles().size() ? groupBy : 0;
    MDSettings::setFilterValue(m_groupBy, kGraphBy);
    notifyChanged();
}

QString MDCompareFilterController::summary() const
{
    // When both dates fall in the same year, the start uses the short date form; otherwise both
    // use the medium form.
    const QString range = MDDate::year(m_fromDate) == MDDate::year(m_toDate)
                              ? QStringLiteral("%1 – %2").arg(MDUtilities::localizedShortDate(m_fromDate),
                                                              MDUtilities::localizedMediumDate(m_toDate))
                              : QStringLiteral("%1 – %2").arg(MDUtilities::localizedMediumDate(m_fromDate),
                                                              MDUtilities::localizedMediumDate(m_toDate));
    const qsizetype count = selectedSeries().size();
    // %n picks the plural form for the count.
    const QString chosen = count == 0 ? tr("no series chosen") : tr("%n series", nullptr, int(count));
    return tr("%1 · %2 by %3").arg(range, chosen, MDPeriodGrouping::inSentence(m_groupBy));
}

void MDCompareFilterController::fillList(QTreeWidget *list)
{
    // Blocks itemChanged while rebuilding, so setting check states does not call setSeriesSelected
    // and save again.
    const QSignalBlocker block(list);
    list->clear();
    const QStringList &figures = MDCompareSeries::figureNames();
    QTreeWidgetItem *product = nullptr;
    // The null product pointer makes the first row start a group even if its product id is 0. A
    // product whose rows are not consecutive gets a second top-level item.
    qint64 productId = 0;
    for (int row = 0; row < m_applications.size(); ++row) {
        const MDCompareSeries &series = m_applications.at(row);
        // The series come product by product; each product heads its figures.
        if (!product || series.application().identifier() != productId) {
            productId = series.application().identifier();
            product = new QTreeWidgetItem(list, {series.application().name()});
            // With auto-tristate, a product's box follows its figures (checked, partly checked or
            // clear), and ticking it sets all of them.
            product->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            product->setExpanded(false);
        }
        // A type outside the figure-name list falls back to the series' own name.
        auto *item = new QTreeWidgetItem(product, {figures.value(series.type(), series.name())});
        // Only figure items carry a row into m_applications; product items carry none.
        item->setData(0, Qt::UserRole, row);
        item->setToolTip(0, series.name());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(0, m_selection.contains(series.key()) ? Qt::Checked : Qt::Unchecked);
    }
    // Products with a chosen figure open, so the choice is in sight.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = list->topLevelItem(i);
        // A product's state comes from its figures, so one checked figure is enough to open it.
        top->setExpanded(top->checkState(0) != Qt::Unchecked);
    }
}

void MDCompareFilterController::filterList(QTreeWidget *list, const QString &text)
{
    const QString wanted = text.trimmed();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *product = list->topLevelItem(i);
        // A product stays visible if its name or any figure name contains the trimmed text,
        // ignoring case. Figures are not hidden one by one, and an empty text shows everything.
        bool shown = wanted.isEmpty() || product->text(0).contains(wanted, Qt::CaseInsensitive);
        for (int c = 0; c < product->childCount() && !shown; ++c)
            shown = product->child(c)->text(0).contains(wanted, Qt::CaseInsensitive);
        product->setHidden(!shown);
        // A search opens what it found.
        if (shown && !wanted.isEmpty())
            product->setExpanded(true);
    }
}

void MDCompareFilterController::search(const QString &text)
{
    // Setting the text fires textChanged, which runs filterList. If no field has that name,
    // nothing happens.
    if (auto *field = window()->findChild<QLineEdit *>(QStringLiteral("CompareSeriesSearch")))
        field->setText(text);
}

QWidget *MDCompareFilterController::createWindow()
{
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *form = new MDFilterWindow(window);
    // The lambdas read the current members on each reload, not copies taken here.
    form->addDateRange(tr("From"), tr("To"), [this] { return m_fromDate; }, [this] { return m_toDate; },
                       [this] { return m_minimumDate; }, [this] { return m_maximumDate; },
                       [this](const QDateTime &from, const QDateTime &to) { changeDate(from, to); });
    form->addChoice(tr("Group by"), groupByTitles(), [this] { return m_groupBy; },
                    [this](int index) { changeBy(index); });
    layout->addWidget(form);

    auto *title = new QLabel(tr("Compare"), window);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);

    auto *searchField = new QLineEdit(window);
    searchField->setObjectName(QStringLiteral("CompareSeriesSearch"));
    searchField->setPlaceholderText(tr("Search products"));
    searchField->setClearButtonEnabled(true);
    layout->addWidget(searchField);

    auto *list = new QTreeWidget(window);
    list->setObjectName(QStringLiteral("CompareSeriesList"));
    list->setHeaderHidden(true);
    // Tall enough for a product and its figures; it grows with the room the popover has.
    list->setMinimumSize(300, 100);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setAccessibleName(tr("Compared series"));
    fillList(list);
    layout->addWidget(list, 1);
    connect(searchField, &QLineEdit::textChanged, list, [list](const QString &text) { filterList(list, text); });
    connect(list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // A product's box checks or clears its figures, each of which reports here.
        const QVariant row = item->data(0, Qt::UserRole);
        // Product items carry no row, so they are skipped. A partly checked state counts as not
        // selected.
        if (row.isValid())
            setSeriesSelected(row.toInt(), item->checkState(0) == Qt::Checked);
    });
    // After a refill the current search is applied again, so the hidden and open items still match
    // the text.
    connect(this, &MDCompareFilterController::seriesListChanged, list, [this, list, searchField] {
        fillList(list);
        filterList(list, searchField->text());
    });
    // The form reloads on every filter change and once now, so it starts with the current values.
    connect(this, &MDFilterController::changed, form, &MDFilterWindow::reload);
    form->reload();
    return window;
}
