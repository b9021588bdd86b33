#pragma once

#include "samplereportgenerator.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <random>

// Daily subscription and subscription event reports (version 1_3) for the demonstration, for
// the subscriptions of the sales catalogue (same Apple IDs, apps and price tiers, so the
// subscribers that renew each day are about the subscription units the sales reports sell):
// a population of subscribers per plan and country that starts free trials or subscribes,
// converts, renews, cancels for several reasons, falls into billing retry (its first six days
// as grace period) and recovers or drops out of it. One storefront is paid in a currency the
// made-up exchange rates leave out, so the view has a currency without a rate to name.
class SampleSubscriptionGenerator
{
public:
    struct Plan
    {
        qint64 appId = 0;
        QString appName;
        qint64 subscriptionId = 0;
        QString name;
        QString duration;  // "7 Days", "1 Month" ...
        int periodDays = 30;
        int trialDays = 7;
        double lapse = 0.1; // share of the subscriptions due that do not renew
        int tier = 1;
        double newPerDay = 1.0;
        int startingPaid = 0;
    };

    // sales gives the catalogue and the price tiers (loaded).
    explicit SampleSubscriptionGenerator(const SampleReportGenerator &sales, quint32 seed = 1);

    // The subscriptions ("IA9") of the sales catalogue as plans: the weekly one weekly, the
    // others monthly.
    static QList<Plan> plansFor(const QList<SampleReportGenerator::Product> &catalogue);

    // Writes both reports of each of the days days ending on end into folder (which exists),
    // named as the service names them. Gives the paths and the rows written; false with error
    // set when a file cannot be written.
    bool writeReports(const QString &folder, const QDate &end, int days, QStringList *paths, qint64 *rows,
                      QString *error);

    // Made-up euro reference rates in the bank's layout for every working day of [first, last]:
    // US dollar, yen, pound, Australian and Canadian dollar, drifting a little. For the
    // demonstration only: no real rate.
    static QByteArray rateFile(const QDate &first, const QDate &last);

private:
    const SampleReportGenerator &m_sales;
    std::mt19937 m_random;
    QList<Plan> m_plans;
};
