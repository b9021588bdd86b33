/*
 * Computes the Money view's data for a range. compute fetches the grouped money sums once, turns
 * revenue by day into ascending day rows for graphPoints, sums revenue by country into region rows
 * with regionAmounts, and maps proceeds by report currency and day onto the six tier currencies
 * with currencyTotals. The results are kept in m_points, m_regions and m_currencies, where the
 * accessors, markerTitle and text read them. Before compute runs, these are empty or zero. Amounts
 * shown go through cents, which rounds to two decimals.
 */
#include "mdmoneyreport.h"

#include "mdperiodgrouping.h"

#include "data/mdqueries.h"
#include "data/mdregions.h"
#include "reports/mdreportformat.h"
#include "storage/mdcurrency.h"
#include "storage/mddate.h"
#include "storage/mdutilities.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>

namespace {

// The countries of one of the data layer's region lists ("'AT', 'BE', ...").
// The key that cuts runs of days into points: week-year and week, or year and month.
qint64 runKey(const QDateTime &day, int groupBy)
{
    // The key is year times 100 plus the week or month, so year Y and month 3 give Y*100+3.
    // Including the year keeps the same week or month of different years apart.
    if (groupBy == MDPeriodGrouping::Week)
        return qint64(MDDate::yearForWeek(day)) * 100 + MDDate::week(day);
    return qint64(MDDate::year(day)) * 100 + MDDate::month(day);
}

} // namespace

double MDMoneyReport::cents(double amount)
{
    // NaN and infinity become 0 instead of reaching the formatted text.
    if (!std::isfinite(amount))
        return 0.0;
    const double rounded = std::round(amount * 100.0) / 100.0;
    // A small negative such as -0.004 rounds to -0.0. That value compares equal to 0.0, so a
    // positive zero is returned and never prints as -0.00.
    return rounded == 0.0 ? 0.0 : rounded;
}

const QStringList &MDMoneyReport::currencyCodes()
{
    static const QStringList codes = {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("GBP"),
                                      QStringLiteral("JPY"), QStringLiteral("CAD"), QStringLiteral("AUD")};
    return codes;
}

QString MDMoneyReport::currencyText(const QString &code, double amount)
{
    // The USD value only initialises the object. A code that fromCode does not recognise falls
    // back to the plain money format.
    MDCurrency currency = MDCurrency::fromIndex(MDCurrency::USD);
    if (!MDCurrency::fromCode(code, &currency))
        return MDUtilities::moneyString(cents(amount));
    return MDUtilities::currencyString(cents(amount), currency);
}

QString MDMoneyReport::currencyTitle(const QString &code)
{
    // The titles are marked for extraction with QT_TRANSLATE_NOOP and translated only when looked
    // up. An unlisted code is returned as its own title.
    static const QHash<QString, const char *> titles = {
        {QStringLiteral("USD"), QT_TRANSLATE_NOOP("MDMoneyReport", "US Dollar")},
        {QStringLiteral("EUR"), QT_TRANSLATE_NOOP("MDMoneyReport", "Euro")},
        {QStringLiteral("GBP"), QT_TRANSLATE_NOOP("MDMoneyReport", "Pound Sterling")},
        {QStringLiteral("JPY"), QT_TRANSLATE_NOOP("MDMoneyReport", "Yen")},
        {QStringLiteral("CAD"), QT_TRANSLATE_NOOP("MDMoneyReport", "Canadian Dollar")},
        {QStringLiteral("AUD"), QT_TRANSLATE_NOOP("MDMoneyReport", "Australian Dollar")}};
    const char *title = titles.value(code, nullptr);
    return title ? QCoreApplication::translate("MDMoneyReport", title) : code;
}

QString MDMoneyReport::regionTitle(Region region)
{
    switch (region) {
    case Americas:
        return QCoreApplication::translate("MDMoneyReport", "Americas");
    case Europe:
        return QCoreApplication::translate("MDMoneyReport", "Europe");
    case Canada:
        return QCoreApplication::translate("MDMoneyReport", "Canada");
    case Australia:
        return QCoreApplication::translate("MDMoneyReport", "Australia");
    case UnitedKingdom:
        return QCoreApplication::translate("MDMoneyReport", "United Kingdom");
    case Japan:
        return QCoreApplication::translate("MDMoneyReport", "Japan");
    case RestOfWorld:
        return QCoreApplication::translate("MDMoneyReport", "Rest of the World");
    case AllRegions:
        return QCoreApplication::translate("MDMoneyReport", "Total");
    // Covers RegionCount and any value outside the enum.
    default:
        return QString();
    }
}

QString MDMoneyReport::regionText(double amount, const QString &currencySymbol)
{
    return MDUtilities::currencyString(cents(amount), currencySymbol);
}

QList<MDMoneyReport::Point> MDMoneyReport::graphPoints(const QList<MDSale> &days, int groupBy, int currentYear)
{
    QList<Point> points;
    if (days.isEmpty())
        return points;
    // Whether labels include the year depends on the first and last day compared with the current
    // year, so days must be ascending for these to be the ends of the range.
    const bool withYear = MDPeriodGrouping::showsYear(days.first().date(), days.last().date(), currentYear);
    if (groupBy == MDPeriodGrouping::Day) {
        points.reserve(days.size());
        for (const MDSale &day : days) {
            Point point;
            point.label = MDUtilities::dateLabel(day.date(), withYear ? MDUtilities::DateForm::DayWithYear
                                                                     : MDUtilities::DateForm::Day);
            point.value = day.revenue();
            point.start = point.end = day.date();
            points << point;
        }
        return points;
    }
    // Any grouping other than day, week or month gives no points.
    if (groupBy != MDPeriodGrouping::Week && groupBy != MDPeriodGrouping::Month)
        return points;

    // Each run of consecutive days with the same key becomes one point. With keys K, K, L, there
    // are two points, and the first sums the two K days' revenue. The input must be sorted, or one
    // month could split into several points.
    qsizetype runStart = 0;
    while (runStart < days.size()) {
        const qint64 key = runKey(days.at(runStart).date(), groupBy);
        Point point;
        qsizetype runEnd = runStart;
        while (runEnd < days.size() && runKey(days.at(runEnd).date(), groupBy) == key) {
            point.value += days.at(runEnd).revenue();
            ++runEnd;
        }
        point.start = days.at(runStart).date();
        // The end is the last day with sales in the run, not the end of the calendar week or
        // month.
        point.end = days.at(runEnd - 1).date();
        point.label = groupBy == MDPeriodGrouping::Week ? MDPeriodGrouping::weekLabel(point.start, point.end, withYear)
                                                        : MDPeriodGrouping::monthLabel(point.start, withYear);
        points << point;
        runStart = runEnd;
    }
    return points;
}

QList<double> MDMoneyReport::regionAmounts(const QHash<QString, double> &byCountry)
{
    const QStringList &americasCodes = MDRegions::codes(QStringLiteral("AMERICAS"));
    const QStringList &europeCodes = MDRegions::codes(QStringLiteral("EUROPE"));
    // The sets are static, so they are built on the first call and the region lists are read only
    // then.
    static const QSet<QString> americas(americasCodes.cbegin(), americasCodes.cend());
    static const QSet<QString> europe(europeCodes.cbegin(), europeCodes.cend());
    QList<double> amounts(RegionCount, 0.0);
    for (auto it = byCountry.cbegin(); it != byCountry.cend(); ++it) {
        const QString &code = it.key();
        Region region = RestOfWorld;
        // Americas is checked before Europe and before the single-country codes. A code that is in
        // a region list therefore counts for that region, and the single-country check is never
        // reached for it.
        if (americas.contains(code))
            region = Americas;
        else if (europe.contains(code))
            region = Europe;
        else if (code == QLatin1String("CA"))
            region = Canada;
        else if (code == QLatin1String("AU"))
            region = Australia;
        else if (code == QLatin1String("GB"))
            region = UnitedKingdom;
        else if (code == QLatin1String("JP"))
            region = Japan;
        // Every country is also added to AllRegions, so the total is the sum of all region rows
        // before each is rounded.
        amounts[region] += it.value();
        amounts[AllRegions] += it.value();
    }
    // The rest of the world is summed from its own countries, not taken as the total minus the
    // other regions, so a region that sold nothing shows exactly nothing.
    for (double &amount : amounts)
        amount = cents(amount);
    return amounts;
}

QMap<QString, double> MDMoneyReport::currencyTotals(const QList<MDSalesFigures::CurrencyDaySum> &sums,
                                                     const QList<MDReferenceData::CurrencyMapping> &mappings)
{
    // One tier currency per report currency and version: its own code where that row exists
    // (MXN has rows to MXN and MXP), else the first row.
    QHash<QString, QString> mapping[5];
    for (const MDReferenceData::CurrencyMapping &row : mappings) {
        if (row.version < 1 || row.version > 4)
            continue;
        QHash<QString, QString> &versionMap = mapping[row.version];
        const auto found = versionMap.constFind(row.currency);
        // The first row for a currency wins, unless a later row maps the currency to itself. For
        // example, rows MXN→MXP and then MXN→MXN leave MXN mapped to MXN.
        if (found == versionMap.constEnd() || (row.tierCurrency == row.currency && *found != row.currency))
            versionMap.insert(row.currency, row.tierCurrency);
    }

    QMap<QString, double> totals;
    const QStringList &six = currencyCodes();
    // Each distinct day string is parsed and given a version only once.
    QHash<QString, int> versionOfDay;
    for (const MDSalesFigures::CurrencyDaySum &sum : sums) {
        auto version = versionOfDay.constFind(sum.day);
        if (version == versionOfDay.constEnd()) {
            // A day that is not valid in yyyy-MM-dd form uses version 2.
            const QDate day = QDate::fromString(sum.day, QStringLiteral("yyyy-MM-dd"));
            // Before March 2012 every line maps as version 2, as the totals always have.
            version = versionOfDay.insert(sum.day, day.isValid() ? qMax(2, MDReportFormat::tierVersionForDay(day)) : 2);
        }
        // A currency with no row for the day's version gives an empty tier, and its line is
        // dropped. So is a line whose tier is not one of the six codes.
        const QString tier = mapping[*version].value(sum.currency);
        if (tier.isEmpty() || !six.contains(tier))
            continue;
        totals[tier] += sum.amount;
    }
    return totals;
}

void MDMoneyReport::compute(const MDQueries &queries, const QDateTime &from, const QDateTime &to, int groupBy,
                            qint64 product)
{
    // Kept so that text can name the grouping.
    m_groupBy = groupBy;
    const MDSalesFigures::MoneySums sums =
        queries.figures.moneySums(from, to, product >= 0 ? MDSalesFigures::Product(product) : MDSalesFigures::Product());

    QList<MDSale> days;
    days.reserve(sums.revenueByDay.size());
    // Days are added in the iteration order of revenueByDay, and graphPoints relies on that order
    // being ascending.
    for (const auto &[dayText, revenue] : sums.revenueByDay) {
        MDSale sale;
        sale.setDate(MDDate::dateFromDbString(dayText));
        sale.setRevenue(revenue);
        days << sale;
    }
    m_points = graphPoints(days, groupBy, MDPeriodGrouping::currentYear());

    const QList<double> regions = regionAmounts(sums.revenueByCountry);
    // regionAmounts always returns RegionCount entries, which fill the fixed array.
    for (int r = 0; r < RegionCount; ++r)
        m_regions[r] = regions.at(r);

    m_currencies = currencyTotals(sums.proceedsByCurrencyAndDay, queries.references.currencyMappings());
}

QStringList MDMoneyReport::series() const
{
    QStringList labels;
    labels.reserve(m_points.size());
    for (const Point &point : m_points)
        labels << point.label;
    return labels;
}

QList<double> MDMoneyReport::values() const
{
    QList<double> values;
    values.reserve(m_points.size());
    for (const Point &point : m_points)
        values << point.value;
    return values;
}

QString MDMoneyReport::markerTitle(int element) const
{
    // An index outside the points gives empty text.
    if (element < 0 || element >= m_points.size())
        return QString();
    const Point &point = m_points.at(element);
    return QStringLiteral("%1\n%2").arg(point.label, MDUtilities::moneyString(cents(point.value)));
}

QString MDMoneyReport::text(const QString &currencySymbol) const
{
    // Indexed by m_groupBy. Any value outside 0 to 2 prints as day.
    static const char *const groupings[] = {"day", "week", "month"};
    auto row = [](const QString &title, const QString &amount, int width) {
        return title.leftJustified(width) + QLatin1String("  ") + amount + QLatin1Char('\n');
    };

    // The label column is at least 10 characters wide and grows to the longest label, so the
    // amounts line up.
    int width = 10;
    for (const Point &point : m_points)
        width = qMax(width, int(point.label.size()));
    QString text = QStringLiteral("Revenue over time, by %1\n")
                       .arg(QLatin1String(m_groupBy >= 0 && m_groupBy <= 2 ? groupings[m_groupBy] : "day"));
    for (const Point &point : m_points)
        text += row(point.label, MDUtilities::currencyString(cents(point.value), currencySymbol), width);
    if (m_points.isEmpty())
        text += QLatin1String("No sales\n");

    text += QLatin1String("\nRevenue by region\n");
    // Region titles are padded to 18 characters. leftJustified does not truncate, so a longer
    // translated title pushes its amount to the right.
    for (int r = 0; r < RegionCount; ++r)
        text += row(regionTitle(Region(r)), regionText(m_regions[r], currencySymbol), 18);

    text += QLatin1String("\nRevenue by currency\n");
    for (const QString &code : currencyCodes())
        text += row(code, currencyText(code, currencyAmount(code)), 18);
    return text;
}
