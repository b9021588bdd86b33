/*
 * Shared helpers for every mardel-cli command: line output to standard output and standard error,
 * the help test, the usage-error message, and readers for the common --from/--to, --product and
 * --by options. Each reader prints its own complaint and answers Success or the status that run
 * should pass straight back, so a command can stop at the first answer that is not Success.
 * figuresStatus and writeCsv tie an MDQueryStatus to the output, so nothing is written after a
 * failed query.
 */
#include "clicommand.h"

#include "clioptions.h"

#include "data/mddatalayer.h"
#include "data/mdquerystatus.h"
#include "storage/mddate.h"
#include "viewmodels/mdcsv.h"
#include "viewmodels/mdperiodgrouping.h"

#include <cstdio>

// Each call writes one UTF-8 line and flushes, so lines on standard output and standard error keep
// their order when both go to the same terminal.
void CliCommand::print(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void CliCommand::printError(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// Scans left to right, and "--" ends the search: in "x -- --help" the --help is an argument, not a
// request for help.
bool CliCommand::wantsHelp(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return true;
    }
    return false;
}

int CliCommand::usageError(const QString &message) const
{
    printError(QStringLiteral("mardel-cli %1: %2").arg(name(), message));
    printError(QStringLiteral("Try 'mardel-cli %1 --help'.").arg(name()));
    return UsageError;
}

// Both options are required, and each must parse through MDDate::dateFromDbString. Equal days are
// accepted; a from after to is not.
int CliCommand::readRange(const CliOptions &options, QDateTime *from, QDateTime *to) const
{
    if (!options.isSet(QStringLiteral("--from")) || !options.isSet(QStringLiteral("--to")))
        return usageError(QStringLiteral("--from and --to are both needed"));
    *from = MDDate::dateFromDbString(options.value(QStringLiteral("--from")));
    *to = MDDate::dateFromDbString(options.value(QStringLiteral("--to")));
    if (!from->isValid())
        return usageError(QStringLiteral("--from is not a day written YYYY-MM-DD"));
    if (!to->isValid())
        return usageError(QStringLiteral("--to is not a day written YYYY-MM-DD"));
    if (*from > *to)
        return usageError(QStringLiteral("--from is after --to"));
    return Success;
}

// When --product is absent, *product is left untouched and the answer is Success. "-5" or "abc"
// gives a usage error; "0" is accepted.
int CliCommand::readIdentifier(const CliOptions &options, qint64 *product) const
{
    if (!options.isSet(QStringLiteral("--product")))
        return Success;
    bool ok = false;
    const qint64 value = options.value(QStringLiteral("--product")).toLongLong(&ok);
    if (!ok || value < 0)
        return usageError(QStringLiteral("--product needs a numeric Apple identifier"));
    *product = value;
    return Success;
}

QString CliCommand::helpFor(const QStringList &) const
{
    return help();
}

int CliCommand::readGroupBy(const CliOptions &options, int *groupBy) const
{
    // Without --by the grouping is day. The match is exact, so "Week" is refused.
    const QString by = options.isSet(QStringLiteral("--by")) ? options.value(QStringLiteral("--by")) : QStringLiteral("day");
    if (by == QLatin1String("day"))
        *groupBy = MDPeriodGrouping::Day;
    else if (by == QLatin1String("week"))
        *groupBy = MDPeriodGrouping::Week;
    else if (by == QLatin1String("month"))
        *groupBy = MDPeriodGrouping::Month;
    else
        return usageError(QStringLiteral("--by takes day, week or month"));
    return Success;
}

// *product is set to -1 first, so it stays -1 on every answer except a found product.
int CliCommand::readProduct(const CliOptions &options, qint64 *product) const
{
    *product = -1;
    qint64 id = -1;
    // One test covers two exits: a usage error from readIdentifier, or Success with id still -1
    // because --product was absent.
    if (const int status = readIdentifier(options, &id); status != Success || id < 0)
        return status;
    // The products the window lists, from the reference lists as they are now.
    data().references().reload();
    // Only identifiers among allSaleItems count. An identifier that is not there gives Failure
    // (1), not a usage error.
    for (const MDApplication &item : data().references().allSaleItems()) {
        if (item.identifier() == id) {
            *product = id;
            return Success;
        }
    }
    return unknownProduct(id);
}

int CliCommand::unknownProduct(qint64 product) const
{
    printError(QStringLiteral("mardel-cli: no product with the Apple identifier %1").arg(product));
    return Failure;
}

int CliCommand::unknownWord(const QString &word, const QString &message) const
{
    // "--frm" gives "unknown option --frm", while "frm" gives the caller's message; both end as
    // UsageError.
    return usageError(word.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option %1").arg(word) : message);
}

int CliCommand::figuresStatus(const MDQueryStatus &status)
{
    if (status.ok())
        return Success;
    printError(QStringLiteral("mardel-cli: %1").arg(status.message()));
    return Failure;
}

int CliCommand::writeCsv(const QString &path, const QString &text, const MDQueryStatus &status)
{
    // A failed query returns before MDCsv::writeFile is called, so no file is written from broken
    // figures.
    if (const int failed = figuresStatus(status); failed != Success)
        return failed;
    QString error;
    if (MDCsv::writeFile(path, text, &error))
        return Success;
    printError(QStringLiteral("mardel-cli: cannot write %1: %2").arg(path, error));
    return Failure;
}
