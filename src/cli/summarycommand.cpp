/*
 * Implements the summary command. Options are parsed, an optional product id is read, and
 * MDSummaryInfo builds either that product's line or the long line over all sales from the data
 * layer's queries. An MDQueryStatus exists while the line is built and is checked afterwards, so a
 * failed query exits with its status instead of printing the line.
 */
#include "summarycommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "viewmodels/mdsummaryinfo.h"

QString SummaryCommand::summary() const
{
    return QStringLiteral("Print the summary line of all sales or of one product");
}

QString SummaryCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli summary [--product ID]\n"
        "\n"
        "Prints the long summary line the application's sidebar shows:\n"
        "  \"N downloads, N sales, N updates, N refunds, <currency>N.NN\"\n"
        "over the whole database, or over one product given by its Apple identifier. Counts\n"
        "carry the locale's grouping separators; the revenue is in the display currency chosen\n"
        "in the preferences, as the sidebar shows it.\n"
        "\n"
        "Options:\n"
        "  --product ID  Only the product with this Apple identifier\n"
        "  -h, --help    Show this help");
}

int SummaryCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--product")});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));

    // -1 stands for no product; any non-negative value left by readProduct selects the product's
    // line instead of the long line.
    qint64 product = -1;
    if (const int status = readProduct(options, &product); status != Success)
        return status;
    // status spans the building of the line and is checked right after it by figuresStatus; a
    // non-Success answer is returned and the line is not printed.
    MDQueryStatus status;
    const QString line = product >= 0 ? MDSummaryInfo::productSummaryInfo(data().queries(), product)
                                      : MDSummaryInfo::summaryInfo(data().queries(), MDSummaryInfo::Long);
    if (const int failed = figuresStatus(status); failed != Success)
        return failed;
    print(line);
    return Success;
}
