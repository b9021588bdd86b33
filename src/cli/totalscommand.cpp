#include "totalscommand.h"

#include "clioptions.h"

#include "data/mddata.h"
#include "storage/mddate.h"

#include <cmath>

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
        "and a \".\" as the decimal point, without grouping.\n"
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
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));
    QDateTime from, to;
    if (const int status = readRange(options, &from, &to); status != Success)
        return status;

    // Summed from the per-day figure sets, whose revenue keeps double precision, so that
    // the cents are those of the rows.
    MDData *data = MDData::sharedData();
    QList<MDSale> days;
    if (options.isSet(QStringLiteral("--product"))) {
        bool ok = false;
        const qint64 product = options.value(QStringLiteral("--product")).toLongLong(&ok);
        if (!ok)
            return usageError(QStringLiteral("--product needs a numeric Apple identifier"));
        days = data->salesFromDate(from, to, product);
    } else {
        days = data->salesFromDate(from, to);
    }
    MDSale total;
    for (const MDSale &day : days)
        total.add(day);
    double revenue = std::round(total.revenue() * 100.0) / 100.0;
    if (revenue == 0.0)
        revenue = 0.0; // no "-0.00"
    print(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
              .arg(total.total())
              .arg(total.downloads())
              .arg(total.sales())
              .arg(total.updates())
              .arg(total.refunds())
              .arg(QString::number(revenue, 'f', 2)));
    return Success;
}
