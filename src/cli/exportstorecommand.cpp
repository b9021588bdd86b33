/*
 * Writes one product's ranks, reviews or ratings CSV to a file. handles decides from the raw
 * arguments whether the export names one of these three views. run then parses the options, takes
 * the view from the first positional and the file from the second, and builds the text from the
 * store data through MDRankHistory, MDReviewList or MDRatingList; writeCsv stores it. ranks also
 * needs a chart, found among the product's recorded charts, and a day range that defaults to the
 * days recorded for that chart.
 */
#include "exportstorecommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "storage/mddate.h"
#include "viewmodels/mdrankhistory.h"
#include "viewmodels/mdratinglist.h"
#include "viewmodels/mdreviewlist.h"

namespace {

// The three view names this command accepts, built once on first call and shared by handles and
// run.
const QStringList &viewNames()
{
    static const QStringList names{QStringLiteral("ranks"), QStringLiteral("reviews"), QStringLiteral("ratings")};
    return names;
}

// Options of "export" that take a value, for finding the view's name among the arguments.
const QStringList &valueOptions()
{
    static const QStringList options{QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--by"),
                                     QStringLiteral("--product"), QStringLiteral("--chart")};
    return options;
}

} // namespace

QString ExportStoreCommand::summary() const
{
    return QStringLiteral("Write the ranks, reviews or ratings view's CSV export");
}

QString ExportStoreCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli export ranks --product ID --chart STORE:CATEGORY:POP\n"
        "                               [--from YYYY-MM-DD --to YYYY-MM-DD] FILE\n"
        "       mardel-cli export reviews --product ID FILE\n"
        "       mardel-cli export ratings --product ID FILE\n"
        "\n"
        "ranks writes the history of the product's place in one chart (store, category and\n"
        "chart kind identifiers) over the chart's recorded days or the days from --from to\n"
        "--to. reviews writes the product's reviews, each with the store's id of it and your\n"
        "reply, if any; ratings its ratings per storefront (star counts are empty where the store\n"
        "gives only the average and the number of ratings). Rows come in the order the view last\n"
        "sorted them (newest first unless you sorted otherwise), exactly as the view's Export\n"
        "command writes them.\n"
        "\n"
        "Options:\n"
        "  --product ID   The product with this Apple identifier\n"
        "  --chart S:C:P  ranks: the chart's storefront, category and chart kind identifiers\n"
        "  --from DAY     ranks: first day, YYYY-MM-DD\n"
        "  --to DAY       ranks: last day, YYYY-MM-DD\n"
        "  -h, --help     Show this help");
}

// Skips options until the first plain word, which decides; it also skips the word after any option
// listed in valueOptions. {"--product", "42", "reviews", "f.csv"} gives true and {"product", ...}
// gives false. An option outside valueOptions is not taken to have a value, and after "--" only
// the next word is checked.
bool ExportStoreCommand::handles(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            return i + 1 < arguments.size() && viewNames().contains(arguments.at(i + 1));
        if (argument.startsWith(QLatin1Char('-'))) {
            if (valueOptions().contains(argument))
                ++i;
            continue;
        }
        return viewNames().contains(argument);
    }
    return false;
}

int ExportStoreCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--product"), QStringLiteral("--chart"), QStringLiteral("--from"),
                        QStringLiteral("--to")});
    if (!options.parse(arguments))
        return usageError(options.error());
    const QStringList positional = options.positional();
    // The view name comes first and is checked before the file count, so a wrong view gets its own
    // message.
    if (positional.isEmpty() || !viewNames().contains(positional.first()))
        return usageError(QStringLiteral("name the view to export: ranks, reviews or ratings"));
    const QString view = positional.first();
    if (positional.size() != 2)
        return usageError(QStringLiteral("give exactly one output FILE"));
    if (!options.isSet(QStringLiteral("--product")))
        return usageError(QStringLiteral("--product is required"));
    bool ok = false;
    const qint64 product = options.value(QStringLiteral("--product")).toLongLong(&ok);
    // Zero passes; only text that is not a whole number, or is negative, is rejected.
    if (!ok || product < 0)
        return usageError(QStringLiteral("--product needs a numeric Apple identifier"));

    // Opened before the first query, so the chart's days are covered too.
    MDQueryStatus status;
    QString text;
    if (view == QLatin1String("ranks")) {
        const QStringList chart = options.value(QStringLiteral("--chart")).split(QLatin1Char(':'));
        qint64 ids[3] = {0, 0, 0};
        // Each of the three parts must parse as a whole number; the loop stops at the first that
        // does not, leaving chartOk false.
        bool chartOk = options.isSet(QStringLiteral("--chart")) && chart.size() == 3;
        for (int i = 0; chartOk && i < 3; ++i)
            ids[i] = chart.at(i).toLongLong(&chartOk);
        if (!chartOk)
            return usageError(QStringLiteral("--chart takes STORE:CATEGORY:POP, three numeric identifiers"));
        // The key built from the three identifiers plus a trailing 0 is matched against
        // MDRankHistory::topKey of each chart the product has records in; "5:6:7" gives "5_6_7_0".
        // The last matching chart is kept. top points into tops, which stays alive until the CSV
        // is built.
        const QString key = QStringLiteral("%1_%2_%3_0").arg(ids[0]).arg(ids[1]).arg(ids[2]);
        const QList<MDTop> tops = data().store().topsForApplication(product);
        const MDTop *top = nullptr;
        for (const MDTop &candidate : tops)
            if (MDRankHistory::topKey(candidate) == key)
                top = &candidate;
        if (!top) {
            printError(QStringLiteral("mardel-cli: product %1 has no rank records in chart %2")
                           .arg(product)
                           .arg(options.value(QStringLiteral("--chart"))));
            return Failure;
        }
        QDateTime from, to;
        // Setting either bound makes readRange decide the range. With neither set, the range runs
        // from the first to the last day recorded for this chart and product, each passed through
        // MDDate::truncate.
        if (options.isSet(QStringLiteral("--from")) || options.isSet(QStringLiteral("--to"))) {
            if (const int status = readRange(options, &from, &to); status != Success)
                return status;
        } else {
            from = MDDate::truncate(data().store().minDateForTop(*top, product));
            to = MDDate::truncate(data().store().maxDateForTop(*top, product));
        }
        text = MDRankHistory::csv(data().store(), product, *top, from, to);
    } else if (view == QLatin1String("reviews")) {
        // reviews and ratings take no --chart or --from; either one is a usage error.
        if (options.isSet(QStringLiteral("--chart")) || options.isSet(QStringLiteral("--from")))
            return usageError(QStringLiteral("reviews takes --product and FILE only"));
        text = MDReviewList::csv(data().store(), product);
    } else {
        if (options.isSet(QStringLiteral("--chart")) || options.isSet(QStringLiteral("--from")))
            return usageError(QStringLiteral("ratings takes --product and FILE only"));
        text = MDRatingList::csv(data().store(), product);
    }

    return writeCsv(positional.at(1), text, status);
}
