#include "importcommand.h"

#include "clioptions.h"

#include "ratescommand.h"

#include "reports/mdgzip.h"
#include "reports/mdreportdownloader.h"
#include "reports/mdreportfile.h"
#include "storage/database.h"

#include <QFile>

namespace {

// Why a file that imported no line is not a sales report, or an empty text when it is one
// without data lines. Such a file holds one line at most: a report's header names, among
// others, the columns both layouts read ("Product Type Identifier", "Units", "Begin Date",
// "Apple Identifier"), tab-separated.
QString notAReport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("not a daily sales report: %1").arg(file.errorString());
    QByteArray data = file.read(qint64(1) << 20);
    if (MDGzip::isGzip(data)) {
        QByteArray text;
        if (!MDGzip::decompress(data, &text, qint64(1) << 20))
            return QStringLiteral("not a daily sales report: the gzip data is damaged");
        data = std::move(text);
    }
    if (data.trimmed().isEmpty())
        return QStringLiteral("not a daily sales report: the file is empty");
    QStringList columns;
    for (const QByteArray &field : data.left(data.indexOf('\n')).split('\t'))
        columns << QString::fromUtf8(field).trimmed().toLower();
    for (const char *needed : {"product type identifier", "units", "begin date", "apple identifier"}) {
        if (!columns.contains(QLatin1String(needed)))
            return QStringLiteral("not a daily sales report: its first line is not a report header");
    }
    return QString();
}

} // namespace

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
        "that cannot be read, that is not a sales report (its first line is not a report's\n"
        "header), whose dates cannot be read, or that is dated after tomorrow is reported on\n"
        "standard error with the reason and the other files are still imported; the exit\n"
        "status is then 1.\n"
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
        if (result.status == MDReportDownloader::ImportResult::Empty) {
            if (const QString reason = notAReport(paths[i]); !reason.isEmpty()) {
                printError(QStringLiteral("%1: %2").arg(paths[i], reason));
                status = Failure;
                continue;
            }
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
