#include "clicommand.h"

#include <cstdio>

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
