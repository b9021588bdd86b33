#include "exportproductcommand.h"

#include "clioptions.h"

#include "data/mddata.h"
#include "data/mdquerystatus.h"
#include "viewmodels/mdperiodgrouping.h"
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
        "period rows grouped by --by, newest first; with --tab map its sales by country.\n");
}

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
    if (positional.size() != 2)
        return usageError(QStringLiteral("give exactly one output FILE"));
    if (!options.isSet(QStringLiteral("--product")))
        return usageError(QStringLiteral("export product needs --product ID"));
    bool ok = false;
    const qint64 product = options.value(QStringLiteral("--product")).toLongLong(&ok);
    if (!ok || product < 0)
        return usageError(QStringLiteral("--product needs a numeric Apple identifier"));

    const QString tabName = options.isSet(QStringLiteral("--tab")) ? options.value(QStringLiteral("--tab"))
                                                                  : QStringLiteral("details");
    int tab;
    if (tabName == QLatin1String("details"))
        tab = MDProductReport::Details;
    else if (tabName == QLatin1String("map"))
        tab = MDProductReport::Map;
    else
        return usageError(QStringLiteral("--tab takes details or map"));

    const QString by = options.isSet(QStringLiteral("--by")) ? options.value(QStringLiteral("--by"))
                                                            : QStringLiteral("day");
    int groupBy;
    if (by == QLatin1String("day"))
        groupBy = MDPeriodGrouping::Day;
    else if (by == QLatin1String("week"))
        groupBy = MDPeriodGrouping::Week;
    else if (by == QLatin1String("month"))
        groupBy = MDPeriodGrouping::Month;
    else
        return usageError(QStringLiteral("--by takes day, week or month"));

    QDateTime from, to;
    if (const int status = readRange(options, &from, &to); status != Success)
        return status;

    // Product and country names come from the reference lists.
    MDData::sharedData()->reloadData();
    bool known = false;
    for (const MDApplication &item : MDData::sharedData()->allSaleItems())
        known = known || item.identifier() == product;
    if (!known) {
        printError(QStringLiteral("mardel-cli: no product with the identifier %1").arg(product));
        return Failure;
    }

    MDQueryStatus status;
    const QString csv = MDProductReport::csv(product, tab, from, to, groupBy);
    return writeCsv(positional.at(1), csv, status);
}
