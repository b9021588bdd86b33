#pragma once

#include "storage/mdapplication.h"
#include "storage/mdcategory.h"
#include "storage/mdcountry.h"
#include "storage/mdpop.h"
#include "storage/mdstore.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>
#include <sqlite3.h>

// The reference lists kept in memory: the products by kind, the stores, chart kinds, countries
// and categories, and the currency mappings read on demand.
//
// The lists are rebuilt apart and swapped in whole under a lock that readers take, so a reload
// on a job thread never shows the main thread half-filled lists. The getters return copies
// (cheap, implicitly shared). One object per process, made at start-up and handed down.
class MDReferenceData
{
public:
    // On `db`, or on the shared connection asked afresh at every load when null.
    explicit MDReferenceData(sqlite3 *db = nullptr);

    MDReferenceData(const MDReferenceData &) = delete;
    MDReferenceData &operator=(const MDReferenceData &) = delete;

    sqlite3 *db() const;

    // Reads every list again and swaps them in at once.
    void reload();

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

    // The rows of `currencies` in stored order: report currency → tier currency, per tier version.
    struct CurrencyMapping {
        QString currency;
        QString tierCurrency;
        int version = 0;
    };
    QList<CurrencyMapping> currencyMappings() const;

private:
    struct Lists {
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
    std::shared_ptr<const Lists> lists() const;

    sqlite3 *m_db = nullptr;
    mutable QMutex m_lock;
    std::shared_ptr<const Lists> m_lists;
};
