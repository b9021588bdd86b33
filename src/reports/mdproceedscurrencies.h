#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The currency a storefront's proceeds are paid in, where a report says it differs from the
// customer's currency. A sales row keeps only the customer currency, so what the reports'
// "Currency of Proceeds" column said is kept here, apart from the sales database, for the
// revenue conversion of rows whose rates come later.
class MDProceedsCurrencies
{
public:
    // The proceeds currency of lines of that country and customer currency: what a report
    // said, or the customer currency itself.
    QString currencyFor(const QString &countryCode, const QString &customerCurrency) const;

    // Learns from the data lines of a report in the layout that has "Currency of Proceeds";
    // answers whether anything new was learnt. Other files teach nothing.
    bool learnFromReport(const QByteArray &report);
    bool learnFromFile(const QString &path);

    bool isEmpty() const { return m_currencies.isEmpty(); }

    // "~/.local/share/Mardel/proceeds-currencies.tsv": country, customer and proceeds currency.
    static QString cachePath();
    bool load(const QString &path = cachePath());
    bool save(const QString &path = cachePath()) const;

private:
    QHash<QString, QString> m_currencies; // "country/customer currency" → proceeds currency
};
