/*
 * Implements the totals subcommand. run parses the --from, --to and --product options and turns
 * them into a day range and an optional product. It then sums that range's figures through
 * MDRangeTotals over the data layer's figures and prints them as one tab-separated line. Any
 * option or query problem ends the run with that step's status instead of Success, before anything
 * is printed.
 */
#include "totalscommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "storage/mddate.h"
#include "viewmodels/mdrangetotals.h"

QString TotalsCommand::summary() const
{
    return QStringLiteral("Print the figures of a range of days, tab-separated");
}

QString TotalsCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli totals --from YYYY-MM-DD --to YYYY-MM-DD [--product ID]\n"
        "\n"
        "Prints one tab-separated line with the figures of the days from --from to --to\n"
        "(both included), of all products or of one:\n"
        "  total  downloads  sales  updates  refunds  revenue\n"
        "The revenue is in the display currency chosen in the preferences, with two decimals\n"
        "(none for the yen) and a \".\" as the decimal point, without grouping.\n"
        "\n"
        "Options:\n"
        "  --from DAY    First day, YYYY-MM-DD\n"
        "  --to DAY      Last day, YYYY-MM-DD\n"
        "  --product ID  Only the product with this Apple identifier\n"
        "  -h, --help    Show this help");
}

int TotalsCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--product")});
    if (!options.parse(arguments))
        return usageError(options.error());
    // The command takes no positional arguments, so the first one left after option parsing is
    // reported as a usage error.
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));
    QDateTime from, to;
    if (const int status = readRange(options, &from, &to); status != Success)
        return status;

    // A negative product means no product filter: the call below then passes an empty Product(),
    // which stands for all products.
    qint64 product = -1;
    if (const int status = readProduct(options, &product); status != Success)
        return status;
    // Opened before the query so that a statement failing inside compute reports to it;
    // figuresStatus then turns that failure into the exit status instead of printing the empty
    // result.
    MDQueryStatus status;
    const MDSale total = MDRangeTotals::compute(data().figures(), from, to,
                                                product >= 0 ? MDSalesFigures::Product(product) : MDSalesFigures::Product());
    if (const int failed = figuresStatus(status); failed != Success)
        return failed;
    print(MDRangeTotals::tabLine(total));
    return Success;
}
