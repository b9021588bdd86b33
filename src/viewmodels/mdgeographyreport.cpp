/*
 * Builds sales by country for a date range. compute fetches the country rows and hands them to
 * setRows, which names each row from the reference data and derives the value of the chosen figure
 * for each country code. setType changes that figure and recomputes the values, so valueForCountry
 * and markerTitle follow it. markerTitle uses the references kept by setRows and shows the bare
 * code before any rows are set. Static helpers write the country CSV, either in the data layer's
 * order or sorted by total with the largest first, and define the country table's sort columns.
 */
#include "mdgeographyreport.h"

#include "mdcsv.h"
#include "mddetailstable.h"
#include "mdfigure.h"

#include "data/mdqueries.h"
#include "storage/mdutilities.h"

#include <algorithm>

void MDGeographyReport::compute(const MDQueries &queries, const QDateTime &from, const QDateTime &to, qint64 product)
{
    // A negative product id becomes an empty Product, which selects all products.
    setRows(queries.references,
            queries.figures.salesByCountriesFromDate(from, to, product >= 0 ? MDSalesFigures::Product(product)
                                                                           : MDSalesFigures::Product()));
}

void MDGeographyReport::setRows(const MDReferenceData &references, const QList<MDCountrySale> &rows)
{
    // Only a pointer is kept, so the references must stay alive while markerTitle can still be
    // called.
    m_references = &references;
    m_rows = rows;
    for (MDCountrySale &row : m_rows)
        row.setName(references.countryNameByCode(row.code()));
    updateValues();
}

void MDGeographyReport::setType(int type)
{
    m_type = type;
    updateValues();
}

void MDGeographyReport::updateValues()
{
    // The stored map type is the graph-type choice; an index outside it maps the total.
    const MDFigure::Kind figure = MDFigure::fromGraphType(m_type);
    m_values.clear();
    // QHash::insert replaces, so a code that appears in two rows keeps the value of the last one.
    m_values.reserve(m_rows.size());
    for (const MDCountrySale &row : m_rows)
        m_values.insert(row.code(), MDFigure::value(row, figure));
}

QString MDGeographyReport::markerTitle(const QString &code) const
{
    // Without references from setRows, the bare code is used as the name.
    const QString name = m_references ? displayName(*m_references, code) : code;
    return QStringLiteral("%1\n%2").arg(name,
                                        MDFigure::format(valueForCountry(code), MDFigure::fromGraphType(m_type)));
}

QString MDGeographyReport::displayName(const MDReferenceData &references, const QString &code)
{
    const QString name = references.countryNameByCode(code);
    return name.isEmpty() ? code : name;
}

QString MDGeographyReport::csvHeader()
{
    // The CSV columns are in a different order from the table: refunds and updates come before
    // sales.
    return MDCsv::line({QStringLiteral("NAME"), QStringLiteral("CODE"), QStringLiteral("TOTAL"),
                        QStringLiteral("DOWNLOADS"), QStringLiteral("REFUNDS"), QStringLiteral("UPDATES"),
                        QStringLiteral("SALES"), QStringLiteral("REVENUE")});
}

QString MDGeographyReport::csv(const MDReferenceData &references, const QList<MDCountrySale> &rows)
{
    QString text = csvHeader();
    for (const MDCountrySale &row : rows) {
        // Counts are written with QString::number, without the grouping of the on-screen count
        // format. Revenue goes through MDCsv::decimalString.
        text += MDCsv::line({references.countryNameByCode(row.code()), row.code(), QString::number(row.total()),
                             QString::number(row.downloads()), QString::number(row.refunds()),
                             QString::number(row.updates()), QString::number(row.sales()),
                             MDCsv::decimalString(row.revenue())});
    }
    return text;
}

QString MDGeographyReport::productCsv(const MDQueries &queries, const QDateTime &from, const QDateTime &to, qint64 product)
{
    // Unlike compute, the product id is passed straight to the query, and the rows are not sorted.
    return csv(queries.references, queries.figures.salesByCountriesFromDate(from, to, product));
}

QString MDGeographyReport::geographyCsv(const MDQueries &queries, const QDateTime &from, const QDateTime &to)
{
    QList<MDCountrySale> rows = queries.figures.salesByCountriesFromDate(from, to);
    for (MDCountrySale &row : rows)
        row.setName(queries.references.countryNameByCode(row.code()));
    // The rows are named before sorting, the same way setRows names them.
    sortByDefault(rows);
    return csv(queries.references, rows);
}

const QStringList &MDGeographyReport::sortableColumns()
{
    static const QStringList columns{QStringLiteral("country"), QStringLiteral("total"),
                                     QStringLiteral("downloads"), QStringLiteral("sales"),
                                     QStringLiteral("updates"),  QStringLiteral("refunds"),
                                     QStringLiteral("revenue")};
    return columns;
}

QString MDGeographyReport::defaultSortColumn()
{
    // The best-selling countries first.
    return QStringLiteral("total");
}

MDGeographyReport::Compare MDGeographyReport::compareFor(const QString &column)
{
    if (column == QLatin1String("country"))
        return [](const MDCountrySale &a, const MDCountrySale &b) { return a.compareName(b); };
    // An empty std::function tests false, so only the six figure columns return here. Any other
    // name falls through to an empty comparison.
    if (const MDDetailsTable::Compare figure = MDDetailsTable::figureCompare(column))
        return figure;
    return {};
}

void MDGeographyReport::sortByDefault(QList<MDCountrySale> &rows)
{
    const Compare compare = compareFor(defaultSortColumn());
    // Sorting ascending with a stable sort and then reversing gives the largest first. The
    // reversal also flips ties: rows A(5), B(9), C(5) sort to A, C, B and come out as B, C, A.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const MDCountrySale &a, const MDCountrySale &b) { return compare(a, b) < 0; });
    MDUtilities::reverse(rows);
}
