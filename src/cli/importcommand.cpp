#include "importcommand.h"

#include "clioptions.h"

#include "ratescommand.h"

#include "reports/mdreportdownloader.h"
#include "reports/mdreportfile.h"
#include "storage/database.h"

QString ImportCommand::summary() const
{
    return QStringLiteral("Import daily sales report files");
}

QString ImportCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli import FILE|FOLDER...\n"
        "\n"
        "Imports daily sales summary report files (tab-separated .txt, or .txt.gz as saved from\n"
        "the store's website; either column layout) into the database, as the application's\n"
        "Import command does: the rows of each file's products over the file's dates are\n"
        "replaced, and products already known keep their account. Subscription and subscription\n"
        "event reports (Subscription_<vendor>_<yyyymmdd>.txt, ..._Event_...) are told by their\n"
        "header and replace their vendor's day. Each file is imported whole or not at all. A\n"
        "folder stands for the report files in it and its subfolders.\n"
        "\n"
        "Prints one line per file: its name, the number of lines imported and of lines\n"
        "skipped with the reason (too few columns, units or proceeds out of range ...). A file\n"
        "that cannot be read, whose dates cannot be read, or that is dated after tomorrow is\n"
        "reported on standard error and the other files are still imported; the exit status\n"
        "is then 1.\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help");
}

int ImportCommand::run(const QStringList &arguments)
{
    CliOptions options({});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (options.positional().isEmpty())
        return usageError(QStringLiteral("no report file given"));

    // One batch: each file whole or not at all, far faster than a transaction per file.
    const auto downloader = MDReportDownloader::initWithDatabase(Database::sharedDatabase());
    int status = Success;
    QStringList paths;
    for (const QString &given : options.positional()) {
        const QStringList found = MDReportFile::collect({given});
        if (found.isEmpty()) {
            printError(QStringLiteral("%1: no report files (*.txt, *.txt.gz) in this folder").arg(given));
            status = Failure;
        }
        paths += found;
    }
    const QList<MDReportDownloader::ImportResult> results = downloader->importFiles(paths, QStringLiteral(""));
    QStringList imported;
    for (qsizetype i = 0; i < results.size(); ++i) {
        const MDReportDownloader::ImportResult &result = results[i];
        if (!result.ok()) {
            printError(QStringLiteral("%1: %2").arg(paths[i], result.error));
            status = Failure;
            continue;
        }
        QString line = QStringLiteral("%1: %2 lines imported").arg(paths[i]).arg(result.linesImported);
        if (result.linesSkipped > 0)
            line += QStringLiteral("; ") + result.skippedText();
        print(line);
        imported << paths[i];
    }
    // Lines whose proceeds match no price tier get their revenue from the exchange rates.
    // The import itself stands whether or not the rates can be had.
    if (!imported.isEmpty()) {
        // The window compacts at its next quit.
        Database::noteBulkChange();
        RatesCommand::convertPendingRevenue(false, imported);
    }
    return status;
}
