#pragma once

#include "data/mdreferencedata.h"
#include "data/mdsalesfigures.h"
#include "storage/mdsale.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct MDQueries;

// What the Money view shows for a range and one product or all: revenue over time by day, week
// or month, revenue by region in the display currency, and revenue by the currency it was earned
// in, each in its own money. Computed from grouped statements, with no widget involved.
class MDMoneyReport
{
public:
    // The view's three segments.
    enum Segment { Graph = 0, Regions = 1, Currencies = 2 };
    // The region rows, in the order the view shows them.
    enum Region { Americas = 0, Europe, Canada, Australia, UnitedKingdom, Japan, RestOfWorld, AllRegions, RegionCount };

    struct Point {
        QString label;
        double value = 0.0;
        QDateTime start;
        QDateTime end;
    };

    // Everything for [from, to]; product < 0 means all products.
    void compute(const MDQueries &queries, const QDateTime &from, const QDateTime &to, int groupBy,
                 qint64 product = -1);

    const QList<Point> &points() const { return m_points; }
    QStringList series() const;
    QList<double> values() const;
    // "label\namount" in the money format.
    QString markerTitle(int element) const;

    double regionAmount(Region region) const { return m_regions[region]; }
    // The display currency's symbol in front of the amount.
    static QString regionText(double amount, const QString &currencySymbol);
    static QString regionTitle(Region region);

    // The six earning currencies in the view's order, their patterns and titles.
    static const QStringList &currencyCodes();
    static QString currencyText(const QString &code, double amount);
    static QString currencyTitle(const QString &code);
    double currencyAmount(const QString &code) const { return m_currencies.value(code, 0.0); }
    const QMap<QString, double> &currencies() const { return m_currencies; }

    // The three tables as plain text, for the command line.
    QString text(const QString &currencySymbol) const;

    // The graph's points from the days with sales (ascending). Runs are keyed by week-year and
    // week, or by year and month, so two Marches a year apart never form one point.
    static QList<Point> graphPoints(const QList<MDSale> &days, int groupBy, int currentYear);
    // Region amounts from revenue by country code, in Region order; the rest of the world is
    // the sum of every other country.
    static QList<double> regionAmounts(const QHash<QString, double> &byCountry);
    // Proceeds by report currency and day mapped to the six tier currencies, each line through
    // the currency rows of its own tier version.
    static QMap<QString, double> currencyTotals(const QList<MDSalesFigures::CurrencyDaySum> &sums,
                                                const QList<MDReferenceData::CurrencyMapping> &mappings);
    // An amount rounded to cents, never a negative zero.
    static double cents(double amount);

private:
    QList<Point> m_points;
    double m_regions[RegionCount] = {};
    QMap<QString, double> m_currencies;
    int m_groupBy = 0;
};
