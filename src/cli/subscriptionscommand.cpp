/*
 * Implements the subscriptions command. Options are parsed and turned into a Query by the shared
 * static readQuery; MDSubscriptionReport then computes the figures over the data layer's queries,
 * and its text is printed with the display currency's symbol. readQuery is static and takes the
 * command whose helpers report usage errors, so another command can reuse the same range, grouping
 * and product parsing. The report is computed only after checking that subscription data exists
 * and reloading the reference lists.
 */
#include "subscriptionscommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "storage/mdcurrency.h"
#include "viewmodels/mdsubscriptionreport.h"

QString SubscriptionsCommand::summary() const
{
    return QStringLiteral("Print active subscriptions, MRR, trials and churn");
}

QString SubscriptionsCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli subscriptions --from YYYY-MM-DD --to YYYY-MM-DD [--by day|week|month]\n"
        "                                [--product ID]\n"
        "\n"
        "Prints the Subscriptions view's figures for the days from --from to --to (both\n"
        "included), from the imported subscription and subscription event reports: one row per\n"
        "day, week or month with the active subscriptions at its last report (paid, free\n"
        "trials, billing retry, grace period), monthly recurring revenue in the display\n"
        "currency, new subscriptions, renewals, cancellations, trial conversion and churn; then\n"
        "MRR, ARR, active subscribers, trial conversion and churn of the whole range with their\n"
        "change against the days just before it, and the cancellations by reason. The README\n"
        "defines every figure. With --product, only that app's or that subscription's figures.\n"
        "\n"
        "Options:\n"
        "  --from DAY    First day, YYYY-MM-DD\n"
        "  --to DAY      Last day, YYYY-MM-DD\n"
        "  --by PERIOD   day, week or month (default day)\n"
        "  --product ID  Only the app or subscription with this Apple identifier\n"
        "  -h, --help    Show this help");
}

// Each reader answers Success or a status that ends the parse at once; a failed range means the
// grouping and product are never read.
int SubscriptionsCommand::readQuery(const CliCommand &command, const CliOptions &options, Query *query)
{
    QDateTime from, to;
    if (const int status = command.readRange(options, &from, &to); status != Success)
        return status;
    // Only the dates of the parsed range are kept; any time part is dropped.
    query->from = from.date();
    query->to = to.date();
    // groupBy starts at Day before readGroupBy may replace it from --by.
    int groupBy = MDPeriodGrouping::Day;
    if (const int status = command.readGroupBy(options, &groupBy); status != Success)
        return status;
    query->groupBy = MDPeriodGrouping::GroupBy(groupBy);
    // The product reader's status becomes readQuery's result.
    return command.readIdentifier(options, &query->product);
}

int SubscriptionsCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--by"),
                        QStringLiteral("--product")});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument \"%1\"").arg(options.positional().first()));
    Query query;
    if (const int status = readQuery(*this, options, &query); status != Success)
        return status;
    // Without imported subscription reports the command fails with a hint instead of computing an
    // empty report.
    if (!MDSubscriptionReport::hasData()) {
        printError(QStringLiteral("No subscription reports have been imported: download them with 'mardel-cli download' "
                                  "(API key accounts) or import Subscription_…txt files with 'mardel-cli import'."));
        return Failure;
    }

    // Country names come from the reference lists.
    data().references().reload();
    MDSubscriptionReport report;
    report.compute(data().queries(), query.from, query.to, query.groupBy, query.product);
    QString text = report.text(MDCurrency::display().symbol());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    print(text);
    return Success;
}
