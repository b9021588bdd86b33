#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

// Realistic daily sales summary reports for demonstrations and benchmarks: several products of
// every kind, paid and free downloads, updates, refunds, many countries and currencies, and
// royalties taken from the price tiers of the template database, so that every paid line
// converts into the display currencies.
class SampleReportGenerator
{
public:
    struct Product
    {
        QString sku;
        QString name;
        qint64 appleId = 0;
        QString saleType;    // "1", "1T", "1F", "F1", "IA1", "IAY", "FI1", "IA9"
        QString updateType;  // "7", "7T", "7F", "F7"; empty for purchases and subscriptions
        int tier = 0;        // price tier; 0 for a free product
        QString parentSku;   // the application of an in-app purchase or subscription
        double popularity = 1.0;
    };

    struct Line
    {
        const Product *product = nullptr;
        QString typeCode;
        int units = 0;
        double royalty = 0.0;
        double price = 0.0;
        QString currency;
        QString country;
    };

    explicit SampleReportGenerator(quint32 seed = 1);

    // Reads the currency mappings and price tiers of every version and the country codes from
    // a template database. False with error set when it cannot.
    bool loadTiers(const QString &databasePath, QString *error);

    void setProducts(const QList<Product> &products) { m_products = products; }
    const QList<Product> &products() const { return m_products; }
    void setVendor(const QString &vendor) { m_vendor = vendor; }
    const QString &vendor() const { return m_vendor; }
    void setDeveloper(const QString &developer) { m_developer = developer; }
    // Average number of countries with sales per product and day.
    void setCountriesPerProduct(double countries) { m_countriesPerProduct = countries; }
    const QStringList &countries() const { return m_countries; }

    // A dozen products of every kind, named for the demonstration.
    static QList<Product> demoCatalogue();
    // count products of every kind, in rotation, for benchmarks.
    static QList<Product> benchCatalogue(int count);

    // The lines of one day; dayIndex counts the days of the span (it shapes the growth).
    QList<Line> linesForDay(const QDate &day, int dayIndex);

    // A report file: header and lines in layout 'A' (27 columns) or 'B' (18 columns); layout A
    // writes its dates as eight digits when eightDigitDates is set.
    QByteArray report(const QDate &day, const QList<Line> &lines, char layout, bool eightDigitDates) const;
    // "S_D_<vendor>_<yyyyMMdd>.txt"
    QString fileName(const QDate &day) const;

    // Writes one report per day, for the days days ending on end, into folder (which exists),
    // as the demonstration has them: the first half in layout B, the rest in layout A, its last
    // quarter with eight-digit dates. Gives the paths in day order and the number of lines;
    // false with error set when a file cannot be written.
    bool writeReports(const QString &folder, const QDate &end, int days, QStringList *paths, qint64 *lineCount,
                      QString *error);

    // The tier version in force on a day and a currency's tier currency in it (empty if none).
    QString tierCurrency(const QString &currency, int version) const;

    struct Tier
    {
        double price = 0.0;
        double royalty = 0.0;
    };
    // A tier's price and proceeds in a currency and tier version; false when it has none.
    bool tierFor(const QString &currency, int tier, int version, Tier *out) const;
    // The currency a storefront's lines are priced in under a tier version.
    QString currencyForCountry(const QString &country, int version) const;

private:
    QString formatLine(const Line &line, const QDate &day, char layout, bool eightDigitDates) const;

    std::mt19937 m_random;
    QList<Product> m_products;
    QString m_vendor = QStringLiteral("80012345");
    QString m_developer = QStringLiteral("Quayside Labs");
    double m_countriesPerProduct = 6.0;
    QStringList m_countries;            // every country code of the template, popular ones first
    QList<double> m_countryWeights;
    QHash<QString, QString> m_currencyMap[5];   // per version: currency → tier currency
    QHash<QString, Tier> m_tiers[5];            // per version: "CUR/tier" → price, royalty
};
