#pragma once

#include "mdsalesfigures.h"

#include "storage/mdapplication.h"
#include "storage/mdcategory.h"
#include "storage/mdcountry.h"
#include "storage/mdcountrysale.h"
#include "storage/mdpop.h"
#include "storage/mdrank.h"
#include "storage/mdrating.h"
#include "storage/mdreview.h"
#include "storage/mdsale.h"
#include "storage/mdstore.h"
#include "storage/mdtop.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <sqlite3.h>

// The data layer: reference lists kept in memory, product type groups, regions, the display
// currency, and every aggregate query over the database.
//
// Reference lists are rebuilt apart and swapped in whole under a lock that readers take, so a
// reload on a job thread never shows the main thread half-filled lists. The getters return
// copies (cheap, implicitly shared).
//
// Every query checks how its statement ended. One that fails (a sum that overflows, a locked
// or damaged database) answers its empty result and reports the failure to the MDQueryStatus
// open on the calling thread: whoever shows figures opens one and shows its message instead.
class MDData
{
public:
    static MDData *sharedData();

    void reloadData();
    void reloadReferences();

    QList<MDApplication> applications() const;
    QList<MDApplication> purchases() const;
    QList<MDApplication> subscriptions() const;
    QList<MDApplication> allSaleItems() const;
    QList<MDStore> stores() const;
    QList<MDPop> pops() const;
    QList<MDCountry> countries() const;
    QList<MDCategory> categories() const;
    // The country's name, or an empty (null) text when the code is unknown.
    QString countryNameByCode(const QString &code) const;

    const QStringList &saleTypes() const { return m_saleTypes; }
    const QStringList &updateTypes() const { return m_updateTypes; }
    const QStringList &appTypes() const { return m_appTypes; }
    const QStringList &graphTypes() const { return m_graphTypes; }
    const QString &euroZoneCodes() const { return m_euroZoneCodes; }
    const QString &americasCodes() const { return m_americasCodes; }

    // Read from the "Currency" setting at every call.
    static QString currencyColumn();
    static QString currencySymbol();

    // The shared connection, asked afresh so a reopened database is always the one used.
    sqlite3 *db() const;

    // Figure sets by day: one per day with rows, ascending.
    QList<MDSale> salesFromDate(const QDateTime &from, const QDateTime &to) const;
    QList<MDSale> salesFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const;

    // Single figure sets, zeros when nothing matches.
    MDSale saleForDate(const QDateTime &day) const;
    MDSale saleForDate(const QDateTime &day, qint64 product) const;
    MDSale totalSaleFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const;
    MDSale totalSaleForApplication(qint64 product) const;
    MDSale totalSale() const;

    // Figure sets by country, `name` left empty.
    QList<MDCountrySale> salesByCountriesFromDate(const QDateTime &from, const QDateTime &to) const;
    QList<MDCountrySale> salesByCountriesFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const;

    // Tier currency code → revenue in that currency's own money (version-2 mappings).
    QMap<QString, double> revenueByCurrenciesFromDate(const QDateTime &from, const QDateTime &to) const;
    QMap<QString, double> revenueByCurrenciesFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const;

    // "EUROPE", "AMERICAS" (exact case) or a country code.
    double revenueForRegion(const QString &region, const QDateTime &from, const QDateTime &to) const;
    double revenueForRegion(const QString &region, const QDateTime &from, const QDateTime &to, qint64 product) const;
    double revenueFromDate(const QDateTime &from, const QDateTime &to) const;
    double revenueFromDate(const QDateTime &from, const QDateTime &to, qint64 product) const;

    // Date bounds: the current moment when nothing matches.
    QDateTime minSaleDate() const;
    QDateTime maxSaleDate() const;
    QDateTime minSaleDateForApplication(qint64 product) const;
    QDateTime maxSaleDateForApplication(qint64 product) const;
    QDateTime minDateForTop(const MDTop &top, qint64 product) const;
    QDateTime maxDateForTop(const MDTop &top, qint64 product) const;

    QList<MDReview> reviewsForApplication(qint64 product) const;
    QList<MDRating> ratingsForApplication(qint64 product) const;
    QList<MDRank> ranksForApplication(qint64 product) const;
    QList<MDRank> ranksFromDate(const QDateTime &from, const QDateTime &to, qint64 product, const MDTop &top) const;

    int newReviewsCount() const;
    qint64 totalDownloads() const;

    // Grouped paths for the views: every day of [from, to] in order (days without sales carry
    // zeros), computed with one grouped statement; equal, day by day, to saleForDate.
    // product < 0 means all products.
    QList<MDSale> dailySeries(const QDateTime &from, const QDateTime &to, qint64 product = -1) const;
    // The per-product figures of every day of [from, to]: day text "yyyy-MM-dd" → product id →
    // figure set (only products with rows that day), from one grouped statement.
    QHash<QString, QHash<qint64, MDSale>> productSalesByDay(const QDateTime &from, const QDateTime &to) const;
    // Both at once from the per-product statement alone: every day of [from, to] with the sums of
    // its products' figures, and those figures in `productsByDay`. Used where a view needs both,
    // so the table is grouped once instead of twice.
    QList<MDSale> dailySeriesWithProducts(const QDateTime &from, const QDateTime &to,
                                          QHash<QString, QHash<qint64, MDSale>> *productsByDay) const;

    // The five figure columns, with the display currency's column in place.
    static QString figureColumns();

    // What the Money view sums, from one pass over the rows of [from, to] (product < 0 means all
    // products), the same figures as these grouped statements give:
    // - revenueByDay: "SUM(units * <display column>)" by date, every day with rows, ascending;
    // - revenueByCountry: "TOTAL(units * <display column>)" of the revenue group by country code;
    // - proceedsByCurrencyAndDay: "TOTAL(units * royalty)" of the revenue group by date and
    //   report currency (the proceeds in the lines' own money).
    using CurrencyDaySum = MDSalesFigures::CurrencyDaySum;
    using MoneySums = MDSalesFigures::MoneySums;
    MoneySums moneySums(const QDateTime &from, const QDateTime &to, qint64 product = -1) const;

    // The figure sets of one product by day, ascending, as salesFromDate gives them but with the
    // day's text ("yyyy-MM-dd") in `description` and `date` left empty: a view that walks the
    // days itself matches them by text without parsing a date per row.
    QList<MDSale> salesByDayText(const QDateTime &from, const QDateTime &to, qint64 product) const;

    // The rows of `currencies` in stored order: report currency → tier currency, per tier version.
    struct CurrencyMapping {
        QString currency;
        QString tierCurrency;
        int version = 0;
    };
    QList<CurrencyMapping> currencyMappings() const;

private:
    MDData();

    struct References {
        QList<MDApplication> applications;
        QList<MDApplication> purchases;
        QList<MDApplication> subscriptions;
        QList<MDApplication> allSaleItems;
        QList<MDStore> stores;
        QList<MDPop> pops;
        QList<MDCountry> countries;
        QList<MDCategory> categories;
        QHash<QString, QString> countriesDictionary;
    };
    std::shared_ptr<const References> references() const;

    mutable QMutex m_lock;
    std::shared_ptr<const References> m_references;

    QStringList m_saleTypes;
    QStringList m_updateTypes;
    QStringList m_appTypes;
    QStringList m_graphTypes;
    QString m_euroZoneCodes;
    QString m_americasCodes;

public:
    // Store data for the ranks and reviews views: one statement each, with the store, category
    // and chart-kind names taken from the reference lists instead of a query per record.

    // The charts the product was ever recorded in (type 0), named "store (category - chart
    // kind)", sorted by name.
    QList<MDTop> topsForApplication(qint64 product) const;
    // The product's records in one chart over [from, to] (days, both included), ordered by day
    // and then by id, so records of one day keep their order from one refresh to the next.
    QList<MDRank> rankHistory(const QDateTime &from, const QDateTime &to, qint64 product, const MDTop &top) const;
    // Every review and every rating of the product, in id order.
    QList<MDReview> reviewListForApplication(qint64 product) const;
    QList<MDRating> ratingListForApplication(qint64 product) const;
    // Unread reviews per product; products without any are absent.
    QHash<qint64, int> newReviewsCountByApplication() const;
    // Clears one review's unread mark, writing that flag alone and only while the row still
    // holds the same review (a reviews download replaces rows and ids are reused). True when a
    // row was changed.
    bool markReviewRead(const MDReview &review) const;
};
