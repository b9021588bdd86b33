/*
 * Implements the rates command. It refuses any option or argument, then runs the shared revenue
 * conversion with a forced rates download, and finally reports the span of days the cached rates
 * cover. The conversion step is a static helper that other commands call after imports and
 * downloads. It builds its own HTTP client, hands it to the revenue converter over the shared
 * database, and turns the converter's error and messages into printed lines and a boolean.
 */
#include "ratescommand.h"

#include "clioptions.h"

#include "platform/httpclient.h"
#include "reports/mdexchangerates.h"
#include "reports/mdrevenueconverter.h"
#include "storage/database.h"

QString RatesCommand::summary() const
{
    return QStringLiteral("Update the exchange rates and convert untiered revenue");
}

QString RatesCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli rates\n"
        "\n"
        "Downloads the euro foreign-exchange reference rates of the European Central Bank\n"
        "(from MARDEL_RATES_URL) into the data folder, then gives every sales line whose\n"
        "proceeds match no price tier its revenue in the six display currencies, with the\n"
        "rates of its day or the last day published before it. Lines in a currency without a\n"
        "published rate are counted and named; they keep no revenue. Imports and downloads run\n"
        "the same conversion, downloading the rates when lines need them.\n"
        "\n"
        "Exit status: 0 done, 1 when the rates could not be downloaded or the lines not\n"
        "written.\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help");
}

int RatesCommand::run(const QStringList &arguments)
{
    CliOptions options({});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));
    // The conversion runs before the rates are loaded, so the printed span includes what the
    // download just wrote. A failed conversion is kept for the exit status but does not stop the
    // span line from printing.
    const bool ok = convertPendingRevenue(true);
    MDExchangeRates rates;
    // When no cached rates can be loaded, the span line is silently left out and the exit status
    // still follows the conversion.
    if (rates.load())
        print(QStringLiteral("Exchange rates from %1 to %2")
                  .arg(rates.oldestDay().toString(Qt::ISODate), rates.newestDay().toString(Qt::ISODate)));
    return ok ? Success : Failure;
}

bool RatesCommand::convertPendingRevenue(bool forceFetch, const QStringList &reportFiles)
{
    HttpClient http;
    http.setTimeout(300);
    const MDRevenueConversion result = MDRevenueConverter(Database::sharedDatabase()).convertPendingRevenue(&http, forceFetch, reportFiles);
    if (!result.error.isEmpty())
        printError(result.error);
    // The error was already printed to standard error, so the same text is skipped among the
    // messages and does not appear twice.
    for (const QString &message : result.messages())
        if (message != result.error)
            print(message);
    return result.error.isEmpty();
}
