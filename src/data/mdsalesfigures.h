#pragma once

#include "storage/mdcountrysale.h"
#include "storage/mdsale.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <sqlite3.h>

#include <optional>

// The sales figures every view and command shows. They are read from the summary tables
// (MDSummaryTables) while those are current, and from the sales rows otherwise; both give the
// same figures, to the cent and the unit. The rows' statements are the reference.
//
// An optional product is one parameter: none means all products.
//
// Every query checks how its statement ended. One that fails (a sum that overflows, a locked or
// damaged database) answers its empty result and reports the failure to the MDQueryStatus open
// on the calling thread: a failure never reads as zeros.
class MDSalesFigures
{
public:
    // A product's identifier, or none for all products.
    using Product = std::optional<qint64>;

    enum class Source {
        Automatic, // the summary tables when they are current, else the rows
        Rows,      // always the rows (the reference the tests compare with)
    };

    // On `db`, or on the shared connection asked afresh at every query when null.
    explicit MDSalesFigures(sqlite3 *db = nullptr, Source source = Source::Automatic);

    sqlite3 *db() const;
    // Whether the queries now read the summary tables.
    bool readsSummaries() const;

    // Figure sets by day: one per day with rows, ascending.
    QList<MDSale> salesFromDate(const QDateTime &from, const QDateTime &to, Product product = {}) const;
    // The figures of one day, zeros when nothing matches; `date` is the day asked for.
    MDSale saleForDate(const QDateTime &day, Product product = {}) const;
    // Sums over a range, or over everything; zeros when nothing matches.
    MDSale totalSaleFromDate(const QDateTime &from, const QDateTime &to, Product product = {}) const;
    MDSale totalSale(Product product = {}) const;

    // Figure sets by country, `name` left empty.
    QList<MDCountrySale> salesByCountriesFromDate(const QDateTime &from, const QDateTime &to, Product product = {}) const;

    // Tier currency code → revenue of the revenue group in that currency's own money
    // (version-2 mappings).
    QMap<QString, double> revenueByCurrenciesFromDate(const QDateTime &from, const QDateTime &to, Product product = {}) const;
    // "EUROPE", "AMERICAS" (exact case) or a country code.
    double revenueForRegion(const QString &region, const QDateTime &from, const QDateTime &to, Product product = {}) const;
    double revenueFromDate(const QDateTime &from, const QDateTime &to, Product product = {}) const;

    // Date bounds: the current moment when nothing matches.
    QDateTime minSaleDate(Product product = {}) const;
    QDateTime maxSaleDate(Product product = {}) const;

    // The signed sum of all units, to tell whether a job added sales.
    qint64 totalDownloads() const;

    // Every day of [from, to] in order (days without sales carry zeros), from one grouped
    // statement; equal, day by day, to saleForDate.
    QList<MDSale> dailySeries(const QDateTime &from, const QDateTime &to, Product product = {}) const;
    // The per-product figures of every day of [from, to]: day text "yyyy-MM-dd" → product id →
    // figure set (only products with rows that day), from one grouped statement.
    QHash<QString, QHash<qint64, MDSale>> productSalesByDay(const QDateTime &from, const QDateTime &to) const;

    // What the Money view sums over [from, to]:
    // - revenueByDay: the revenue in the display currency by date, every day with rows, ascending;
    // - revenueByCountry: the revenue group's revenue in the display currency by country code;
    // - proceedsByCurrencyAndDay: the revenue group's proceeds by date and report currency (in
    //   the lines' own money).
    struct CurrencyDaySum {
        QString day; // "yyyy-MM-dd"
        QString currency;
        double amount = 0.0;
    };
    struct MoneySums {
        QList<QPair<QString, double>> revenueByDay;
        QHash<QString, double> revenueByCountry;
        QList<CurrencyDaySum> proceedsByCurrencyAndDay;
    };
    MoneySums moneySums(const QDateTime &from, const QDateTime &to, Product product = {}) const;

    // The figure sets of each product by day, ascending, with the day's text ("yyyy-MM-dd") in
    // `description` and `date` left empty: a view that walks the days itself matches them by text.
    // One statement serves all the products. Empty when a read fails.
    QHash<qint64, QList<MDSale>> salesByDayText(const QDateTime &from, const QDateTime &to, const QList<qint64> &products) const;

    // The five figure columns of the rows' statements, with the display currency's column in place.
    static QString figureColumns();

private:
    sqlite3 *m_db = nullptr;
    Source m_source = Source::Automatic;
};
