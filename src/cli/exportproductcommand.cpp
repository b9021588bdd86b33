/*
 * Writes a product view's CSV, details or map tab, for a day range to a file. run checks the
 * options in a fixed order: file, --product, --tab, --by, range, then product id. It stops at the
 * first failure and returns that status. MDProductReport::csv builds the text from the same query
 * layer the view uses, and writeCsv stores it. viewOf lets a caller pick the export view from the
 * raw arguments before any parsing.
 */
#include "exportproductcommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "viewmodels/mdproductreport.h"

QString ExportProductCommand::summary() const
{
    return QStringLiteral("Write a product view's CSV export of a range of days");
}

QString ExportProductCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli export product --product ID [--tab details|map]\n"
        "                                 --from YYYY-MM-DD --to YYYY-MM-DD\n"
        "                                 [--by day|week|month] FILE\n"
        "\n"
        "Writes to FILE what the product's view exports: with --tab details (the default) its\n"
        "period rows grouped by --by, newest first; with --tab map its sales by country.\n"
        "\n"
        "Options:\n"
        "  --product ID  The product with this Apple identifier\n"
        "  --tab TAB     details (the default) or map\n"
        "  --from DAY    First day, YYYY-MM-DD\n"
        "  --to DAY      Last day, YYYY-MM-DD\n"
        "  --by PERIOD   day (the default), week or month\n"
        "  -h, --help    Show this help");
}

// Scans left to right, skipping each option and also the word after it unless the option is -h or
// --help or carries "=". For {"--from", "DAY", "product", "out.csv"} it skips "--from" and "DAY"
// and returns "product". After "--" it returns the next word, or an empty string when "--" is
// last.
QString ExportProductCommand::viewOf(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            return arguments.value(i + 1);
        if (!argument.startsWith(QLatin1Char('-')))
            return argument;
        // Every export option takes a value, given after it or after "=".
        if (argument != QLatin1String("-h") && argument != QLatin1String("--help") && !argument.contains(QLatin1Char('=')))
            ++i;
    }
    return QString();
}

int ExportProductCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--by"),
                        QStringLiteral("--product"), QStringLiteral("--tab")});
    if (!options.parse(arguments))
        return usageError(options.error());
    const QStringList positional = options.positional();
    // Index 0 is the view name "product", so FILE is the second positional.
    if (positional.size() != 2)
        return usageError(QStringLiteral("give exactly one output FILE"));
    if (!options.isSet(QStringLiteral("--product")))
        return usageError(QStringLiteral("export product needs --product ID"));

    const QString tabName = options.isSet(QStringLiteral("--tab")) ? options.value(QStringLiteral("--tab"))
                                                                  : QStringLiteral("details");
    // Without --tab the details tab is used; any name other than details or map is a usage error.
    int tab;
    if (tabName == QLatin1String("details"))
        tab = MDProductReport::Details;
    else if (tabName == QLatin1String("map"))
        tab = MDProductReport::Map;
    else
        return usageError(QStringLiteral("--tab takes details or map"));
    int groupBy = 0;
    if (const int status = readGroupBy(options, &groupBy); status != Success)
        return status;
    QDateTime from, to;
    if (const int status = readRange(options, &from, &to); status != Success)
        return status;
    // Product and country names come from the reference lists, which this reloads.
    qint64 product = -1;
    if (const int status = readProduct(options, &product); status != Success)
        return status;

    MDQueryStatus status;
    const QString csv = MDProductReport::csv(data().queries(), product, tab, from, to, groupBy);
    return writeCsv(positional.at(1), csv, status);
}
