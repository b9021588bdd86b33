#pragma once

#include "mdperiodgrouping.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

#include <sqlite3.h>

class MDReferenceData;
struct MDQueries;

// What the Subscriptions view and `mardel-cli subscriptions` show for a date range, of all
// subscriptions, of one app or of one subscription: the active subscriptions of each period by
// kind, monthly recurring revenue, the events (new subscriptions, trials, renewals,
// cancellations ...), trial conversion and churn; the same by subscription and by country;
// the tiles with their change against the previous range of the same length; and the CSV.
// Computed from grouped statements over the subscription tables, with no widget involved.
//
// Definitions (also in the README, beside each figure):
// - A period's active subscriptions are those of its last day with a subscription report
//   (the "closing snapshot"); active = standard price + free trials + pay-up-front and
//   pay-as-you-go introductory offers + offers (promotional offers, offer codes, win-back
//   offers, marketing opt-in periods). Billing retry and grace period are counted apart.
// - Paid subscriptions: standard price and every pay-up-front or pay-as-you-go offer.
// - MRR: over the closing snapshot's paid subscriptions, their developer proceeds per period in
//   the display currency, normalised to a month by the standard duration (a week × 52/12,
//   1 month × 1, 2 months ÷ 2, 3 months ÷ 3, 6 months ÷ 6, 1 year ÷ 12); ARR = 12 × MRR.
//   Subscriptions whose proceeds have no exchange rate are left out and named, never counted
//   as 0.
// - Trial conversion: paid subscriptions from a free trial ÷ free trials that ended
//   (converted, or cancelled with the offer type "Free Trial").
// - Churn: paid subscriptions that ended (cancelled, or expired out of billing retry or grace
//   period; trial cancellations not counted) ÷ paid subscriptions at the period's start (the
//   last snapshot before its first day, or its first snapshot when there is none before).
class MDSubscriptionReport
{
public:
    // The kinds of the closing snapshot, in the graph's stacking order (bottom first); the last
    // two are shown apart, not stacked.
    enum Kind { Standard, FreeTrial, PayUpFront, PayAsYouGo, Offers, BillingRetry, GracePeriod, KindCount };
    static constexpr int kStackedKinds = 5;
    static QString kindTitle(Kind kind);

    // The subscriptions of one day (or summed over several subscriptions or countries).
    struct Snapshot
    {
        QDate day;                                  // invalid: no subscription report
        std::array<qint64, KindCount> counts{};
        qint64 paid = 0;
        double mrr = 0.0;                           // display currency
        qint64 unpricedPaid = 0;                    // paid, left out of MRR: no rate or no duration
        QSet<QString> unpricedCurrencies;

        bool isPresent() const { return day.isValid(); }
        qint64 active() const;
        void add(const Snapshot &other);
    };

    // Events of a span of days; quantities summed.
    struct Events
    {
        qint64 newSubscriptions = 0; // Subscribe, Start Introductory Offer, Start Offer Code, Opt-In
        qint64 trialStarts = 0;      // free-trial introductory offers started
        qint64 trialConversions = 0; // paid subscriptions from a free trial
        qint64 trialsEnded = 0;      // converted or cancelled free trials
        qint64 renewals = 0;
        qint64 cancellations = 0;    // every cancellation event, trials included
        qint64 endedPaid = 0;        // cancellations of paid subscriptions (churn)
        qint64 refunds = 0;
        qint64 reactivations = 0;
        QMap<QString, qint64> cancellationReasons; // "Not given" for a blank reason

        // Counts one row of the event report by its event name and offer type.
        void add(const QString &event, const QString &offerType, const QString &reason, qint64 quantity);
        void add(const Events &other);
    };

    // The figures of a period (or of the whole range, or of a subscription or country).
    struct Figures
    {
        QDate first;
        QDate last;
        QString label;
        Snapshot closing;
        std::optional<qint64> openingPaid; // none without any snapshot at or before the period
        Events events;
        // Whether its events can be known: an event report was imported for its first day or a
        // later one (a day's events are reported that day or later).
        bool eventsReported = false;

        double arr() const { return 12.0 * closing.mrr; }
        // None when nothing ended, or nothing was paid at the start, or no event report covers
        // the period.
        std::optional<double> trialConversion() const;
        std::optional<double> churn() const;
    };

    // A row of the table by subscription or by country.
    struct Line : Figures
    {
        QString key;    // the subscription's Apple ID or the country code
        QString name;   // the subscription's or the country's name
        QString detail; // the app's name and the duration, or the country code
    };

    enum Table { Periods, BySubscription, ByCountry };
    enum Tile { MrrTile, ArrTile, ActiveTile, ConversionTile, ChurnTile, TileCount };

    // A subscription of the reports, with its app, for the filter's list.
    struct Product
    {
        qint64 appId = 0;
        QString appName;
        qint64 subscriptionId = 0;
        QString subscriptionName;
        QString duration;
    };

    explicit MDSubscriptionReport(sqlite3 *db = nullptr); // null: the shared database

    // Whether any subscription report was imported; the sidebar shows the view then.
    static bool hasData(sqlite3 *db = nullptr);
    // The first and last day of the reports and events; invalid dates without any.
    static std::pair<QDate, QDate> dateBounds(sqlite3 *db = nullptr);
    // Every subscription, by app name, then subscription name.
    static QList<Product> products(sqlite3 *db = nullptr);

    // Everything for [from, to] grouped by groupBy; product < 0 means all, else an app's or a
    // subscription's Apple ID. The country lines are named from the reference lists.
    void compute(const MDQueries &queries, const QDate &from, const QDate &to, MDPeriodGrouping::GroupBy groupBy, qint64 product = -1,
                 int currentYear = MDPeriodGrouping::currentYear());

    const QList<Figures> &periods() const { return m_periods; }
    const Figures &range() const { return m_range; }
    const Figures &previousRange() const { return m_previous; }
    const QList<Line> &subscriptionLines() const { return m_subscriptions; }
    const QList<Line> &countryLines() const { return m_countries; }

    // The graphs: the labels of the periods, the stacked kinds (graph g of the active graph is
    // kind count - 1 - g for the stacked ones, so the largest area is drawn first), and MRR;
    // NaN for a period without a subscription report.
    QStringList series() const;
    static int activeGraphCount() { return KindCount; }
    static Kind kindOfActiveGraph(int graph);
    QList<double> activeGraphValues(int graph) const;
    QList<double> mrrValues() const;
    QString activeMarkerTitle(int element) const;
    QString mrrMarkerTitle(int element, const QString &currencySymbol) const;

    // The tiles: their title, value and the change against the previous range.
    static QString tileTitle(Tile tile);
    QString tileValue(Tile tile, const QString &currencySymbol) const;
    QString tileChange(Tile tile) const;
    // Paid subscriptions left out of MRR at the range's end, and why; empty when none.
    QString unpricedNote() const;
    // "Canceled 12, Billing issue 3" over the range; empty when nothing was cancelled.
    QString cancellationReasonsText() const;

    // The table by subscription or by country as shown: its column titles, a cell's text and
    // its value for sorting (a number, or the text itself for the first two columns).
    static QStringList tableColumns(Table table);
    static QString tableCell(const Line &line, int column, const QString &currencySymbol);
    static QVariant tableSortValue(const Line &line, int column);
    static bool isTextColumn(int column) { return column < 2; }

    // The CSV of a table (Periods: the period rows the graphs draw), header line first.
    QString csv(Table table) const;
    // The period rows as aligned text, then the range's figures, for the command line.
    QString text(const QString &currencySymbol) const;

    // Number texts: counts with grouping, money without a sign, rates as "12.5 %".
    static QString percentText(std::optional<double> rate);

private:
    enum Dimension { Whole, BySubscriptionId, ByCountryCode };
    using Snapshots = QMap<QDate, QMap<QString, Snapshot>>;
    using EventsByDay = QMap<QDate, QMap<QString, Events>>;

    sqlite3 *db() const;
    QList<QDate> snapshotDays(const QDate &from, const QDate &to) const;
    QDate lastEventReportDay() const;
    std::optional<QDate> lastSnapshotDayBefore(const QDate &day) const;
    Snapshots snapshots(const QDate &from, const QDate &to, Dimension dimension) const;
    EventsByDay events(const QDate &from, const QDate &to, Dimension dimension, bool byDay) const;
    Figures figures(const QDate &first, const QDate &last, const Snapshots &snapshots, const EventsByDay &events,
                    const QDate &lastEventReport) const;
    void computeLines(const MDReferenceData &references, Dimension dimension, QList<Line> *lines) const;
    QString proceedsColumn() const;

    sqlite3 *m_db = nullptr;
    QDate m_from;
    QDate m_to;
    qint64 m_product = -1;
    QList<Figures> m_periods;
    Figures m_range;
    Figures m_previous;
    QList<Line> m_subscriptions;
    QList<Line> m_countries;
};
