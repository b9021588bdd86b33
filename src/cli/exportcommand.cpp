#include "exportcommand.h"

#include "clioptions.h"
#include "exportgeographycommand.h"
#include "exportproductcommand.h"
#include "exportcomparecommand.h"
#include "exportstorecommand.h"
#include "exportsubscriptionscommand.h"

#include "data/mdquerystatus.h"
#include "storage/mddate.h"
#include "viewmodels/mddashboardexport.h"
#include "viewmodels/mdperiodgrouping.h"

QString ExportCommand::summary() const
{
    return QStringLiteral("Write a view's CSV export: dashboard, ranks, reviews, subscriptions ...");
}

QString ExportCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli export dashboard --from YYYY-MM-DD --to YYYY-MM-DD\n"
        "                                   --by day|week|month [--product ID] FILE\n"
        "       mardel-cli export product --product ID [--tab details|map] --from D --to D\n"
        "                                 [--by day|week|month] FILE\n"
        "       mardel-cli export geography --from D --to D FILE\n"
        "       mardel-cli export subscriptions --from D --to D [--by day|week|month] [--product ID]\n"
        "                                       [--table periods|subscriptions|countries] FILE\n"
        "\n"
        "Writes to FILE what the dashboard's Export command writes for the days from --from\n"
        "to --to (both included), grouped by day, week or month, newest period first. With\n"
        "--product, the figures are that product's alone, as its own view exports them.\n"
        "The file is replaced atomically; weeks follow your locale's week rules.\n"
        "\n"
        "Options:\n"
        "  --from DAY    First day, YYYY-MM-DD\n"
        "  --to DAY      Last day, YYYY-MM-DD\n"
        "  --by PERIOD   day, week or month\n"
        "  --product ID  Only the product with this Apple identifier\n"
        "  -h, --help    Show this help\n"
        "\n"
        "The ranks, reviews and ratings views:\n")
        + ExportStoreCommand::usage();
}

int ExportCommand::run(const QStringList &arguments)
{
    if (ExportStoreCommand::handles(arguments))
        return ExportStoreCommand().run(arguments);
    if (arguments.value(0) == QLatin1String("compare")) {
        ExportCompareCommand compare;
        return wantsHelp(arguments) ? (print(compare.help()), Success) : compare.run(arguments.mid(1));
    }
    const QString view = ExportProductCommand::viewOf(arguments);
    if (view == QLatin1String("product"))
        return ExportProductCommand().run(arguments);
    if (view == QLatin1String("geography"))
        return ExportGeographyCommand().run(arguments);
    if (view == QLatin1String("subscriptions"))
        return ExportSubscriptionsCommand().run(arguments);
    CliOptions options({QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--by"),
                        QStringLiteral("--product")});
    if (!options.parse(arguments))
        return usageError(options.error());
    const QStringList positional = options.positional();
    if (positional.isEmpty() || positional.first() != QLatin1String("dashboard"))
        return usageError(QStringLiteral("name the view to export: dashboard, ranks, reviews or ratings"));
    if (positional.size() != 2)
        return usageError(QStringLiteral("give exactly one output FILE"));
    QDateTime from, to;
    if (const int status = readRange(options, &from, &to); status != Success)
        return status;

    const QString by = options.isSet(QStringLiteral("--by")) ? options.value(QStringLiteral("--by"))
                                                            : QStringLiteral("day");
    MDPeriodGrouping::GroupBy groupBy;
    if (by == QLatin1String("day"))
        groupBy = MDPeriodGrouping::Day;
    else if (by == QLatin1String("week"))
        groupBy = MDPeriodGrouping::Week;
    else if (by == QLatin1String("month"))
        groupBy = MDPeriodGrouping::Month;
    else
        return usageError(QStringLiteral("--by takes day, week or month"));

    qint64 product = -1;
    if (options.isSet(QStringLiteral("--product"))) {
        bool ok = false;
        product = options.value(QStringLiteral("--product")).toLongLong(&ok);
        if (!ok || product < 0)
            return usageError(QStringLiteral("--product needs a numeric Apple identifier"));
    }

    MDQueryStatus status;
    const QString csv = MDDashboardExport::csv(from, to, groupBy, product);
    return writeCsv(positional.at(1), csv, status);
}
