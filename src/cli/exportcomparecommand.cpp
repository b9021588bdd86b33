/*
 * Writes the Compare view's CSV export for series given on the command line. run first pulls every
 * --series value out of the arguments by hand, because CliOptions refuses an option given twice,
 * then parses the rest for the range, the grouping and FILE. Each comma-separated item becomes a
 * series key through seriesKey. The set of keys is checked against every series the reloaded
 * references list before MDCompareReport::csv builds the text.
 */
#include "exportcomparecommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "viewmodels/mdcompareseries.h"
#include "viewmodels/mdcomparereport.h"

QString ExportCompareCommand::summary() const
{
    return QStringLiteral("Write the Compare view's CSV export");
}

QString ExportCompareCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli export compare --series ID:FIGURE[,ID:FIGURE...] [--series ...]\n"
        "                                 --from YYYY-MM-DD --to YYYY-MM-DD\n"
        "                                 --by day|week|month FILE\n"
        "\n"
        "Writes to FILE what the Compare view's Export command writes for these series over\n"
        "the days from --from to --to (both included). A series is a product's Apple\n"
        "identifier and one figure: total, downloads, sales, updates or revenue (or 0 to 4).\n"
        "The columns come in the view's order: products by name, figures in the order above.\n"
        "The file is replaced atomically.\n"
        "\n"
        "Options:\n"
        "  --series LIST  Series to compare, ID:FIGURE, comma separated; may be repeated\n"
        "  --from DAY     First day, YYYY-MM-DD\n"
        "  --to DAY       Last day, YYYY-MM-DD\n"
        "  --by PERIOD    day, week or month\n"
        "  -h, --help     Show this help");
}

QString ExportCompareCommand::seriesKey(const QString &text)
{
    // Exactly one colon is allowed: "123:revenue" splits in two, while "123" or "123:sales:x"
    // gives an empty key.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2)
        return QString();
    bool ok = false;
    const qint64 product = parts.at(0).toLongLong(&ok);
    // The product identifier must parse as a non-negative whole number, so "-5:sales" and
    // "abc:sales" are refused.
    if (!ok || product < 0)
        return QString();
    const QStringList &types = MDCompareSeries::figureNames();
    int type = -1;
    // Figure names match whatever their case, so "123:Revenue" works like "123:revenue".
    for (int i = 0; i < types.size(); ++i)
        if (types.at(i).compare(parts.at(1), Qt::CaseInsensitive) == 0)
            type = i;
    // When no name matches, a number below the count of names is taken as an index: with the five
    // figures the help lists, "123:4" picks the fifth and "123:5" is refused.
    if (type < 0) {
        const int number = parts.at(1).toInt(&ok);
        if (ok && number >= 0 && number < types.size())
            type = number;
    }
    return type < 0 ? QString() : MDCompareSeries::keyFor(product, type);
}

int ExportCompareCommand::run(const QStringList &arguments)
{
    // --series may come several times; the other options once.
    QStringList rest;
    QStringList seriesTexts;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Everything from "--" on goes to CliOptions whole, so a "--series" after it counts as a
        // positional argument.
        if (argument == QLatin1String("--")) {
            rest << arguments.mid(i);
            break;
        }
        if (argument == QLatin1String("--series")) {
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("--series needs a value"));
            seriesTexts << arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--series="))) {
            // mid(9) drops the nine characters of "--series=".
            seriesTexts << argument.mid(9);
        } else {
            rest << argument;
        }
    }
    // --product is not accepted here; products come only from the series.
    CliOptions options({QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--by")});
    if (!options.parse(rest))
        return usageError(options.error());
    if (options.positional().size() != 1)
        return usageError(QStringLiteral("give exactly one output FILE"));
    if (seriesTexts.isEmpty())
        return usageError(QStringLiteral("give at least one --series ID:FIGURE"));
    QDateTime from, to;
    if (const int status = readRange(options, &from, &to); status != Success)
        return status;
    int groupBy = 0;
    if (const int status = readGroupBy(options, &groupBy); status != Success)
        return status;

    QSet<QString> selection;
    // as_const keeps the range-for from detaching the list. Empty items between commas are skipped
    // and duplicates collapse in the set, so "1:sales,,1:sales" gives one key.
    for (const QString &list : std::as_const(seriesTexts))
        for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString key = seriesKey(item);
            if (key.isEmpty())
                return usageError(QStringLiteral("\"%1\" is not ID:FIGURE").arg(item));
            selection.insert(key);
        }
    // A product that is not in the database is an error, not a silently missing column.
    data().references().reload();
    QSet<QString> known;
    for (const MDCompareSeries &series : MDCompareReport::allSeries(data().references()))
        known.insert(series.key());
    for (const QString &key : std::as_const(selection))
        if (!known.contains(key))
            return unknownProduct(key.section(QLatin1Char('_'), 0, 0).toLongLong());

    MDQueryStatus status;
    const QString csv = MDCompareReport::csv(data().queries(), from, to, groupBy, selection);
    return writeCsv(options.positional().first(), csv, status);
}
