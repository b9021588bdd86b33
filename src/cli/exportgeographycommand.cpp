/*
 * Writes the Geography view's CSV for a day range to a file. run checks the arguments and reads
 * the range, then reloads the reference lists. It passes the query layer to
 * MDGeographyReport::geographyCsv, and writeCsv stores the text together with the query status.
 */
#include "exportgeographycommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "viewmodels/mdgeographyreport.h"

QString ExportGeographyCommand::summary() const
{
    return QStringLiteral("Write Geography's CSV export of a range of days");
}

QString ExportGeographyCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli export geography --from YYYY-MM-DD --to YYYY-MM-DD FILE\n"
        "\n"
        "Writes to FILE the sales of all products by country for the days from --from to --to\n"
        "(both included), as Geography exports them, the largest total first.\n"
        "\n"
        "Options:\n"
        "  --from DAY    First day, YYYY-MM-DD\n"
        "  --to DAY      Last day, YYYY-MM-DD\n"
        "  -h, --help    Show this help");
}

int ExportGeographyCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--from"), QStringLiteral("--to")});
    if (!options.parse(arguments))
        return usageError(options.error());
    const QStringList positional = options.positional();
    // The positional list still holds the view name ("geography") ahead of FILE, so two entries
    // mean exactly one file, taken from index 1.
    if (positional.size() != 2)
        return usageError(QStringLiteral("give exactly one output FILE"));
    QDateTime from, to;
    if (const int status = readRange(options, &from, &to); status != Success)
        return status;

    // Product and country names come from the reference lists.
    data().references().reload();
    MDQueryStatus status;
    const QString csv = MDGeographyReport::geographyCsv(data().queries(), from, to);
    return writeCsv(positional.at(1), csv, status);
}
