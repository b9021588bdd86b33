/*
 * Dispatches the export command by kind and writes the dashboard export itself. run first tries
 * ExportStoreCommand::handles, then compare (with the kind word removed), then the views that
 * ExportProductCommand::viewOf names, handing each to its own command through runSubcommand. Only
 * what is left is parsed as the dashboard. helpFor matches kinds in a similar way, so that 'export
 * KIND --help' shows that kind's help and anything unmatched shows the general help.
 */
#include "exportcommand.h"

#include "clioptions.h"
#include "exportgeographycommand.h"
#include "exportproductcommand.h"
#include "exportcomparecommand.h"
#include "exportstorecommand.h"
#include "exportsubscriptionscommand.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "viewmodels/mddashboardexport.h"
#include "viewmodels/mdperiodgrouping.h"

namespace {

QString dashboardHelp()
{
    return QStringLiteral(
        "Usage: mardel-cli export dashboard --from YYYY-MM-DD --to YYYY-MM-DD\n"
        "                                   [--by day|week|month] [--product ID] FILE\n"
        "\n"
        "Writes to FILE what the dashboard's Export command writes for the days from --from\n"
        "to --to (both included), grouped by day, week or month, newest period first. With\n"
        "--product, the figures are that product's alone, as its own view exports them.\n"
        "The file is replaced atomically; weeks follow your locale's week rules.\n"
        "\n"
        "Options:\n"
        "  --from DAY    First day, YYYY-MM-DD\n"
        "  --to DAY      Last day, YYYY-MM-DD\n"
        "  --by PERIOD   day (the default), week or month\n"
        "  --product ID  Only the product with this Apple identifier\n"
        "  -h, --help    Show this help");
}

} // namespace

const QStringList &ExportCommand::kinds()
{
    // A function-local static built on the first call and shared by every caller; its order is the
    // order of the list in the missing-kind usage error.
    static const QStringList names{QStringLiteral("dashboard"), QStringLiteral("product"), QStringLiteral("geography"),
                                   QStringLiteral("compare"),   QStringLiteral("ranks"),   QStringLiteral("reviews"),
                                   QStringLiteral("ratings"),   QStringLiteral("subscriptions")};
    return names;
}

QString ExportCommand::summary() const
{
    return QStringLiteral("Write a view's CSV export (the kinds are listed below)");
}

QString ExportCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli export KIND [OPTIONS] FILE\n"
        "\n"
        "Writes to FILE what a view's Export command writes, through the same code as the\n"
        "view; the file is replaced atomically. KIND is one of:\n"
        "  dashboard  the dashboard's period rows, of all products or of one\n"
        "  product    a product view's period rows, or its sales by country (--tab map)\n"
        "  geography  the sales of all products by country\n"
        "  compare    the Compare view's series\n"
        "  ranks      a product's places in one chart\n"
        "  reviews    a product's reviews\n"
        "  ratings    a product's star ratings per storefront\n"
        "  subscriptions  the Subscriptions view's periods, subscriptions or countries\n"
        "\n"
        "Numbers are written with \".\" as the decimal point and \",\" between thousands, and\n"
        "days as YYYY-MM-DD where the view exports a day, whatever your locale: the files read\n"
        "the same on every machine.\n"
        "\n"
        "Options (the ones each kind takes: 'mardel-cli export KIND --help'):\n"
        "  --from DAY       First day, YYYY-MM-DD\n"
        "  --to DAY         Last day, YYYY-MM-DD\n"
        "  --by PERIOD      day, week or month\n"
        "  --product ID     The product with this Apple identifier\n"
        "  --tab TAB        product: details (the default) or map\n"
        "  --series LIST    compare: series ID:FIGURE, comma separated; may be repeated\n"
        "  --chart S:C:P    ranks: the chart's storefront, category and chart kind identifiers\n"
        "  --table TABLE    subscriptions: periods (the default), subscriptions or countries\n"
        "  -h, --help       Show this help");
}

QString ExportCommand::helpFor(const QStringList &arguments) const
{
    // The named views are matched first, then ExportStoreCommand::handles decides. No kind, or an
    // unknown one, gets the general help.
    const QString view = ExportProductCommand::viewOf(arguments);
    if (view == QLatin1String("dashboard"))
        return dashboardHelp();
    if (view == QLatin1String("product"))
        return ExportProductCommand().help();
    if (view == QLatin1String("geography"))
        return ExportGeographyCommand().help();
    if (view == QLatin1String("compare"))
        return ExportCompareCommand().help();
    if (view == QLatin1String("subscriptions"))
        return ExportSubscriptionsCommand().help();
    if (ExportStoreCommand::handles(arguments))
        return ExportStoreCommand().help();
    return help();
}

int ExportCommand::run(const QStringList &arguments)
{
    if (ExportStoreCommand::handles(arguments))
        return runSubcommand<ExportStoreCommand>(arguments);
    // compare's arguments lose the kind word here, while the other subcommands get the full list
    // with the kind still at its head.
    if (arguments.value(0) == QLatin1String("compare"))
        return runSubcommand<ExportCompareCommand>(arguments.mid(1));
    const QString view = ExportProductCommand::viewOf(arguments);
    if (view == QLatin1String("product"))
        return runSubcommand<ExportProductCommand>(arguments);
    if (view == QLatin1String("geography"))
        return runSubcommand<ExportGeographyCommand>(arguments);
    if (view == QLatin1String("subscriptions"))
        return runSubcommand<ExportSubscriptionsCommand>(arguments);
    // Whatever no subcommand took is parsed as the dashboard. The kind and FILE are the two
    // positional arguments, as in "dashboard --from DAY --to DAY out.csv".
    CliOptions options({QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--by"),
                        QStringLiteral("--product")});
    if (!options.parse(arguments))
        return usageError(options.error());
    const QStringList positional = options.positional();
    // A missing kind word, or any kind that no earlier test took, gets the list of every kind.
    if (positional.isEmpty() || positional.first() != QLatin1String("dashboard"))
        return usageError(QStringLiteral("name the view to export: %1").arg(kinds().join(QStringLiteral(", "))));
    if (positional.size() != 2)
        return usageError(QStringLiteral("give exactly one output FILE"));
    QDateTime from, to;
    // Each reader returns Success or the exit status to return at once; the if-initializer keeps
    // each status local to its check.
    if (const int status = readRange(options, &from, &to); status != Success)
        return status;
    // groupBy keeps 0 unless readGroupBy sets it, and csv gets it through groupByFromStored.
    int groupBy = 0;
    if (const int status = readGroupBy(options, &groupBy); status != Success)
        return status;
    // product keeps -1 unless readProduct sets it, and is passed to csv as it is.
    qint64 product = -1;
    if (const int status = readProduct(options, &product); status != Success)
        return status;

    MDQueryStatus status;
    const QString csv = MDDashboardExport::csv(data().queries(), from, to, MDPeriodGrouping::groupByFromStored(groupBy), product);
    return writeCsv(positional.at(1), csv, status);
}
