#include "summarycommand.h"

#include "clioptions.h"

#include "data/mddata.h"
#include "storage/mdutilites.h"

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

    MDData *data = MDData::sharedData();
    MDSale sale;
    if (options.isSet(QStringLiteral("--product"))) {
        bool ok = false;
        const qint64 product = options.value(QStringLiteral("--product")).toLongLong(&ok);
        if (!ok)
            return usageError(QStringLiteral("--product needs a numeric Apple identifier"));
        sale = data->totalSaleForApplication(product);
    } else {
        sale = data->totalSale();
    }
    print(QStringLiteral("%1 downloads, %2 sales, %3 updates, %4 refunds, %5%6")
              .arg(MDUtilites::countString(sale.downloads()), MDUtilites::countString(sale.sales()),
                   MDUtilites::countString(sale.updates()), MDUtilites::countString(sale.refunds()),
                   MDData::currencySymbol(), MDUtilites::moneyString(sale.revenue())));
    return Success;
}
