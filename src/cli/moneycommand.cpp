/*
 * Prints the Money view's three tables for a day range. run checks the range, the grouping and the
 * optional product in that order. It then computes an MDMoneyReport from the query layer, checks
 * the query status and prints the report's text.
 */
#include "moneycommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "storage/mdcurrency.h"
#include "data/mdquerystatus.h"
#include "viewmodels/mdmoneyreport.h"

QString MoneyCommand::summary() const
{
    return QStringLiteral("Print revenue over time, by region and by earning currency");
}

QString MoneyCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli money --from YYYY-MM-DD --to YYYY-MM-DD [--by day|week|month]\n"
        "                        [--product ID]\n"
        "\n"
        "Prints the Money view's three tables for the days from --from to --to (both\n"
        "included): revenue over time (by day unless --by says otherwise), revenue by region\n"
        "in the display currency, and revenue by the currency it was earned in, each in its\n"
        "own money. With --product, only that application's sales count.\n"
        "\n"
        "Options:\n"
        "  --from DAY    First day, YYYY-MM-DD\n"
        "  --to DAY      Last day, YYYY-MM-DD\n"
        "  --by PERIOD   day, week or month\n"
        "  --product ID  Only the product with this Apple identifier\n"
        "  -h, --help    Show this help");
}

int MoneyCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--by"),
                        QStringLiteral("--product")});
    if (!options.parse(arguments))
        return usageError(options.error());
    // money writes to standard output, so no positional argument is allowed; the first one found
    // is named in the error.
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument \"%1\"").arg(options.positional().first()));
    QDateTime from, to;
    if (const int status = readRange(options, &from, &to); status != Success)
        return status;
    int groupBy = 0;
    if (const int status = readGroupBy(options, &groupBy); status != Success)
        return status;
    qint64 product = -1;
    if (const int status = readProduct(options, &product); status != Success)
        return status;

    MDQueryStatus status;
    MDMoneyReport report;
    report.compute(data().queries(), from, to, groupBy, product);
    // Checked after compute, so a failed query status ends the command before any table is
    // printed.
    if (const int failed = figuresStatus(status); failed != Success)
        return failed;
    // The display currency's symbol is passed for the tables shown in it; only one trailing line
    // end is removed from the text.
    QString text = report.text(MDCurrency::display().symbol());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    print(text);
    return Success;
}
