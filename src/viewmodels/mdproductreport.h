#pragma once

#include "mddashboardreport.h"
#include "mdgeographyreport.h"

#include "storage/mdapplication.h"

#include <QDateTime>
#include <QString>

struct MDQueries;

// What the view of one product shows: its information sheet (all-time figures and daily
// averages, whatever the range), the graphs and period rows of the range (as on the dashboard,
// for this product alone) and its countries for the map. No widget is involved.
class MDProductReport
{
public:
    // The tabs of the view, in the order of its switch.
    enum Tab { Information = 0, Graphs = 1, Map = 2, Details = 3 };
    static constexpr int kTabCount = 4;

    // The information sheet as shown, every field already formatted.
    struct Sheet {
        QString name;
        QString appleID;
        QString startDate;
        QString endDate;
        QString days;
        QString total;
        QString downloads;
        QString sales;
        QString updates;
        QString refunds;
        QString revenue;
        QString avgTotal;
        QString avgDownloads;
        QString avgSales;
        QString avgRevenue;
    };

    // The sheet from the product's whole history: first and last sale day F and L, D = the days
    // from F to L plus 1, the all-time figures and each divided by D (single precision).
    static Sheet information(const MDQueries &queries, const MDApplication &product, const QString &currencySymbol);

    // Period rows, series and captions of [from, to] by groupBy, and the map's countries with
    // mapType's figure. Four grouped statements in all.
    void compute(const MDQueries &queries, qint64 product, const QDateTime &from, const QDateTime &to, int groupBy, int mapType);

    const MDDashboardReport &graphs() const { return m_graphs; }
    const MDGeographyReport &countries() const { return m_countries; }
    MDGeographyReport &countries() { return m_countries; }

    // Bullets and line width 2.0 up to 69 points; no bullets, 1.4 from 70 on.
    static MDDashboardReport::GraphStyle mainGraphStyle(qsizetype rowCount)
    {
        return MDDashboardReport::mainGraphStyle(rowCount, 2.0);
    }

    // A stored tab outside the switch opens the information sheet.
    static int validTab(int stored) { return stored >= 0 && stored < kTabCount ? stored : int(Information); }
    // The export's kind follows the tab: the country file on the map tab, the details otherwise.
    static bool exportsCountries(int tab) { return tab == Map; }

    // What the view exports on tab for [from, to]: the countries in the data layer's order on the
    // map tab, else the period rows by groupBy in the details table's default order (newest
    // first). For the command line.
    static QString csv(const MDQueries &queries, qint64 product, int tab, const QDateTime &from, const QDateTime &to, int groupBy);

private:
    MDDashboardReport m_graphs;
    MDGeographyReport m_countries;
};
