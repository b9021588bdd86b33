/*
 * Writes one of the Subscriptions view's tables as CSV to a file. SubscriptionsCommand::readQuery
 * reads the day range, grouping and optional product, as it does for the subscriptions command.
 * MDSubscriptionReport then computes the figures once, and csv renders the chosen table.
 */
#include "exportsubscriptionscommand.h"

#include "clioptions.h"
#include "subscriptionscommand.h"

#include "data/mddatalayer.h"
#include "viewmodels/mdcsv.h"
#include "viewmodels/mdsubscriptionreport.h"

QString ExportSubscriptionsCommand::summary() const
{
    return QStringLiteral("Write the Subscriptions view's CSV export");
}

QString ExportSubscriptionsCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli export subscriptions --from YYYY-MM-DD --to YYYY-MM-DD\n"
        "                   [--by day|week|month] [--product ID]\n"
        "                   [--table periods|subscriptions|countries] FILE\n"
        "\n"
        "Writes to FILE what the Subscriptions view exports: the period rows its graphs draw\n"
        "(the default), or its table by subscription or by country, for the days from --from\n"
        "to --to (both included).\n");
}

int ExportSubscriptionsCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--by"),
                        QStringLiteral("--product"), QStringLiteral("--table")});
    if (!options.parse(arguments))
        return usageError(options.error());
    const QStringList positional = options.positional();
    // Index 0 holds "subscriptions", so FILE is positional 1.
    if (positional.size() != 2)
        return usageError(QStringLiteral("give exactly one output FILE"));
    SubscriptionsCommand::Query query;
    if (const int status = SubscriptionsCommand::readQuery(*this, options, &query); status != Success)
        return status;
    // Without --table the period rows are written; any name other than the three listed is a usage
    // error.
    const QString table = options.isSet(QStringLiteral("--table")) ? options.value(QStringLiteral("--table"))
                                                                   : QStringLiteral("periods");
    MDSubscriptionReport::Table which;
    if (table == QLatin1String("periods"))
        which = MDSubscriptionReport::Periods;
    else if (table == QLatin1String("subscriptions"))
        which = MDSubscriptionReport::BySubscription;
    else if (table == QLatin1String("countries"))
        which = MDSubscriptionReport::ByCountry;
    else
        return usageError(QStringLiteral("--table takes periods, subscriptions or countries"));

    // Reloaded before compute so that the report uses the current reference lists.
    data().references().reload();
    MDSubscriptionReport report;
    report.compute(data().queries(), query.from, query.to, query.groupBy, query.product);
    const QString path = positional.at(1);
    // The file is written here through MDCsv::writeFile rather than writeCsv. A failed write
    // prints the path and returns Failure.
    if (!MDCsv::writeFile(path, report.csv(which))) {
        printError(QStringLiteral("mardel-cli: cannot write %1").arg(path));
        return Failure;
    }
    return Success;
}
