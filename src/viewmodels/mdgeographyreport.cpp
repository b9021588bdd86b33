#include "mdgeographyreport.h"

#include "mdcsv.h"
#include "mddetailstable.h"
#include "mdfigure.h"

#include "data/mddata.h"
#include "storage/mdutilities.h"

#include <algorithm>

void MDGeographyReport::compute(const QDateTime &from, const QDateTime &to, qint64 product)
{
    MDData *data = MDData::sharedData();
    setRows(product >= 0 ? data->salesByCountriesFromDate(from, to, product)
                         : data->salesByCountriesFromDate(from, to));
}

void MDGeographyReport::setRows(const QList<MDCountrySale> &rows)
{
    m_rows = rows;
    MDData *data = MDData::sharedData();
    for (MDCountrySale &row : m_rows)
        row.setName(data->countryNameByCode(row.code()));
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
    m_values.reserve(m_rows.size());
    for (const MDCountrySale &row : m_rows)
        m_values.insert(row.code(), MDFigure::value(row, figure));
}

QString MDGeographyReport::markerTitle(const QString &code) const
{
    return QStringLiteral("%1\n%2").arg(displayName(code),
                                        MDFigure::format(valueForCountry(code), MDFigure::fromGraphType(m_type)));
}

QString MDGeographyReport::displayName(const QString &code)
{
    const QString name = MDData::sharedData()->countryNameByCode(code);
    return name.isEmpty() ? code : name;
}

QString MDGeographyReport::csvHeader()
{
    return MDCsv::line({QStringLiteral("NAME"), QStringLiteral("CODE"), QStringLiteral("TOTAL"),
                        QStringLiteral("DOWNLOADS"), QStringLiteral("REFUNDS"), QStringLiteral("UPDATES"),
                        QStringLiteral("SALES"), QStringLiteral("REVENUE")});
}

QString MDGeographyReport::csv(const QList<MDCountrySale> &rows)
{
    MDData *data = MDData::sharedData();
    QString text = csvHeader();
    for (const MDCountrySale &row : rows) {
        text += MDCsv::line({data->countryNameByCode(row.code()), row.code(), QString::number(row.total()),
                             QString::number(row.downloads()), QString::number(row.refunds()),
                             QString::number(row.updates()), QString::number(row.sales()),
                             MDCsv::decimalString(row.revenue())});
    }
    return text;
}

QString MDGeographyReport::productCsv(const QDateTime &from, const QDateTime &to, qint64 product)
{
    return csv(MDData::sharedData()->salesByCountriesFromDate(from, to, product));
}

QString MDGeographyReport::geographyCsv(const QDateTime &from, const QDateTime &to)
{
    QList<MDCountrySale> rows = MDData::sharedData()->salesByCountriesFromDate(from, to);
    for (MDCountrySale &row : rows)
        row.setName(MDData::sharedData()->countryNameByCode(row.code()));
    sortByDefault(rows);
    return csv(rows);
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
    if (const MDDetailsTable::Compare figure = MDDetailsTable::figureCompare(column))
        return figure;
    return {};
}

void MDGeographyReport::sortByDefault(QList<MDCountrySale> &rows)
{
    const Compare compare = compareFor(defaultSortColumn());
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const MDCountrySale &a, const MDCountrySale &b) { return compare(a, b) < 0; });
    MDUtilities::reverse(rows);
}
