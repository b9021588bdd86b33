#include "cliapplication.h"

#include "accountcommand.h"
#include "downloadcommand.h"
#include "exportcommand.h"
#include "importcommand.h"
#include "schedulecommand.h"
#include "moneycommand.h"
#include "rankscommand.h"
#include "replycommand.h"
#include "reviewscommand.h"
#include "selectcommand.h"
#include "ratescommand.h"
#include "summarycommand.h"
#include "synccommand.h"
#include "totalscommand.h"

#include "platform/config.h"
#include "platform/settings.h"
#include "platform/settingsdefaults.h"
#include "storage/database.h"
#include "storage/mdupdater.h"

CliApplication::CliApplication()
{
    m_commands.push_back(std::make_unique<ImportCommand>());
    m_commands.push_back(std::make_unique<SummaryCommand>());
    m_commands.push_back(std::make_unique<TotalsCommand>());
    m_commands.push_back(std::make_unique<DownloadCommand>());
    m_commands.push_back(std::make_unique<AccountCommand>());
    m_commands.push_back(std::make_unique<ExportCommand>());
    m_commands.push_back(std::make_unique<ScheduleCommand>());
    m_commands.push_back(std::make_unique<MoneyCommand>());
    m_commands.push_back(std::make_unique<ReviewsCommand>());
    m_commands.push_back(std::make_unique<RanksCommand>());
    m_commands.push_back(std::make_unique<ReplyCommand>());
    m_commands.push_back(std::make_unique<SelectCommand>());
    m_commands.push_back(std::make_unique<RatesCommand>());
    m_commands.push_back(std::make_unique<SyncCommand>());
}

CliApplication::~CliApplication() = default;

CliCommand *CliApplication::command(const QString &name) const
{
    for (const auto &command : m_commands)
        if (command->name() == name)
            return command.get();
    return nullptr;
}

QString CliApplication::help() const
{
    QString text = QStringLiteral(
        "Usage: mardel-cli COMMAND [ARGUMENTS]\n"
        "\n"
        "Mardel's sales database from the command line. Works on the same data folder and\n"
        "settings as the application.\n"
        "\n"
        "Commands:\n");
    for (const auto &command : m_commands)
        text += QStringLiteral("  %1  %2\n").arg(command->name().leftJustified(9), command->summary());
    text += QStringLiteral(
        "\n"
        "Options:\n"
        "  -h, --help     Show this help; 'mardel-cli COMMAND --help' shows a command's help\n"
        "  --version      Show the version\n");
    return text.trimmed();
}

bool CliApplication::prepare(bool withDatabase)
{
    if (withDatabase) {
        sqlite3 *db = Database::sharedDatabase();
        if (!db) {
            CliCommand::printError(QStringLiteral("mardel-cli: the database %1 cannot be opened").arg(Database::defaultPath()));
            return false;
        }
        // A locked, unreadable or foreign file is left alone; the command does not run on it.
        const MDUpdateResult updated = MDUpdater(db).update();
        if (!updated.ok()) {
            CliCommand::printError(QStringLiteral("mardel-cli: %1").arg(updated.message));
            return false;
        }
    }
    SettingsDefaults::registerDefaults();
    return true;
}

int CliApplication::run(const QStringList &arguments)
{
    if (arguments.isEmpty()) {
        CliCommand::printError(help());
        return CliCommand::UsageError;
    }
    const QString first = arguments.first();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        CliCommand::print(help());
        return CliCommand::Success;
    }
    if (first == QLatin1String("--version")) {
        CliCommand::print(QStringLiteral("mardel-cli %1").arg(Config::applicationVersion()));
        return CliCommand::Success;
    }
    if (first == QLatin1String("help")) {
        if (arguments.size() < 2) {
            CliCommand::print(help());
            return CliCommand::Success;
        }
        if (CliCommand *named = command(arguments.at(1))) {
            CliCommand::print(named->help());
            return CliCommand::Success;
        }
        CliCommand::printError(QStringLiteral("mardel-cli: unknown command %1").arg(arguments.at(1)));
        return CliCommand::UsageError;
    }

    CliCommand *selected = command(first);
    if (!selected) {
        CliCommand::printError(QStringLiteral("mardel-cli: unknown command %1").arg(first));
        CliCommand::printError(QStringLiteral("Try 'mardel-cli --help'."));
        return CliCommand::UsageError;
    }
    const QStringList rest = arguments.mid(1);
    // "account" has commands of its own, each with its help.
    // "export compare" has a help of its own too.
    const bool ownHelp = (selected->name() == QLatin1String("account") && !rest.isEmpty()
                          && !rest.first().startsWith(QLatin1Char('-')))
                         || (selected->name() == QLatin1String("export") && rest.value(0) == QLatin1String("compare"));
    if (CliCommand::wantsHelp(rest) && !ownHelp) {
        CliCommand::print(selected->help());
        return CliCommand::Success;
    }
    if (!prepare(selected->needsDatabase()))
        return CliCommand::Failure;
    const int status = selected->run(rest);
    Settings::sync();
    Database::close();
    return status;
}
