#pragma once

#include "storage/mdcountrysale.h"

class MDReferenceData;
struct MDQueries;

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Sales by country for a range, of all products or of one: the country rows (names filled in),
// the value of each country for the chosen figure, the map's marker texts and the country CSV.
// Used by the Geography view, the product view's map and the command line.
class MDGeographyReport
{
public:
    // Fetches the country rows of [from, to] (one grouped statement), in the data layer's order.
    // product < 0 means all products.
    void compute(const MDQueries &queries, const QDateTime &from, const QDateTime &to, qint64 product = -1);
    // Takes ready rows, names them from the reference lists (kept for markerTitle) and derives
    // the values.
    void setRows(const MDReferenceData &references, const QList<MDCountrySale> &rows);

    // The figure shown on the map, as a stored graph-type index (MDFigure::fromGraphType);
    // a value outside the list means total.
    int type() const { return m_type; }
    void setType(int type);

    const QList<MDCountrySale> &rows() const { return m_rows; }
    // Code → value of the chosen figure; countries without sales have no entry.
    const QHash<QString, double> &values() const { return m_values; }
    double valueForCountry(const QString &code) const { return m_values.value(code, 0.0); }
    // "name\nvalue": money format for revenue, count format otherwise; 0 for a country without sales.
    QString markerTitle(const QString &code) const;

    // The country's name, or the code itself when the name is unknown (shown, never exported).
    static QString displayName(const MDReferenceData &references, const QString &code);

    // The country CSV: header line, then one line per row in the given order.
    static QString csvHeader();
    static QString csv(const MDReferenceData &references, const QList<MDCountrySale> &rows);
    // What a product's map tab exports for [from, to]: its countries in the data layer's order.
    static QString productCsv(const MDQueries &queries, const QDateTime &from, const QDateTime &to, qint64 product);
    // What Geography exports for [from, to] in the country table's default order. For the
    // command line.
    static QString geographyCsv(const MDQueries &queries, const QDateTime &from, const QDateTime &to);

    // Sorting of the country table: the columns that sort, the default one, and the ascending
    // comparison of a column (none for a column that does not sort).
    using Compare = std::function<int(const MDCountrySale &, const MDCountrySale &)>;
    static const QStringList &sortableColumns();
    static QString defaultSortColumn();
    static Compare compareFor(const QString &column);
    // Sorts as the table does with nothing stored: the default column, largest first.
    static void sortByDefault(QList<MDCountrySale> &rows);

private:
    void updateValues();

    const MDReferenceData *m_references = nullptr; // what named the rows
    QList<MDCountrySale> m_rows;
    QHash<QString, double> m_values;
    int m_type = 0;
};
