/*
 * Dispatches a mardel-cli command line. The constructor builds one instance of each command and
 * hands them all the same MDDataLayer. run answers --help, --version and "help COMMAND" itself,
 * then finds the command by its first word. It answers a command's help without touching the
 * database. Otherwise it prepares the database and settings, runs the command, then syncs the
 * settings and closes the database before returning the exit status.
 */
#include "cliapplication.h"

#include "accountcommand.h"
#include "checkcommand.h"
#include "compactcommand.h"
#include "downloadcommand.h"
#include "dropboxcommand.h"
#include "exportcommand.h"
#include "importcommand.h"
#include "schedulecommand.h"
#include "moneycommand.h"
#include "rankscommand.h"
#include "replycommand.h"
#include "reviewscommand.h"
#include "selectcommand.h"
#include "subscriptionscommand.h"
#include "ratescommand.h"
#include "summarycommand.h"
#include "synccommand.h"
#include "totalscommand.h"

#include "data/mdquerystatus.h"
#include "platform/config.h"
#include "platform/settings.h"
#include "platform/settingsdefaults.h"
#include "storage/database.h"
#include "storage/mdupdater.h"

// The push order fixes the order of the help listing and of the lookup by name. Each command gets
// a pointer to m_data, which lives as long as this object.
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
    m_commands.push_back(std::make_unique<SubscriptionsCommand>());
    m_commands.push_back(std::make_unique<ReviewsCommand>());
    m_commands.push_back(std::make_unique<RanksCommand>());
    m_commands.push_back(std::make_unique<ReplyCommand>());
    m_commands.push_back(std::make_unique<SelectCommand>());
    m_commands.push_back(std::make_unique<RatesCommand>());
    m_commands.push_back(std::make_unique<SyncCommand>());
    m_commands.push_back(std::make_unique<CheckCommand>());
    m_commands.push_back(std::make_unique<DropboxCommand>());
    m_commands.push_back(std::make_unique<CompactCommand>());
    for (const auto &command : m_commands)
        command->setDataLayer(&m_data);
}

CliApplication::~CliApplication() = default;

// A linear search: the first command whose name matches exactly wins, and nullptr comes back when
// none does.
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
        text += QStringLiteral("  %1  %2\n").arg(command->name().leftJustified(13), command->summary());
    text += QStringLiteral("\nExports ('mardel-cli export KIND --help' shows one):\n  %1\n")
                .arg(ExportCommand::kinds().join(QStringLiteral(", ")));
    text += QStringLiteral(
        "\n"
        "Options:\n"
        "  -h, --help     Show this help; 'mardel-cli COMMAND --help' shows a command's help\n"
        "  --version      Show the version\n");
    // trimmed drops the final newline, since print adds its own.
    return text.trimmed();
}

// With withDatabase false, no database is opened and only the setting defaults are registered.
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
        // An update notice goes to standard error but does not stop the command.
        if (!updated.notice.isEmpty())
            CliCommand::printError(QStringLiteral("mardel-cli: %1").arg(updated.notice));
    }
    SettingsDefaults::registerDefaults();
    return true;
}

int CliApplication::unknown(const QString &word) const
{
    // A word starting with '-' is called an option, anything else a command: "-x" gives "unknown
    // option -x". The answer is UsageError (2).
    const bool option = word.startsWith(QLatin1Char('-'));
    CliCommand::printError(QStringLiteral("mardel-cli: unknown %1 %2").arg(QLatin1String(option ? "option" : "command"), word));
    CliCommand::printError(QStringLiteral("Try 'mardel-cli --help'."));
    return CliCommand::UsageError;
}

int CliApplication::run(const QStringList &arguments)
{
    // With no arguments, the help goes to standard error and the exit is a usage error. An
    // explicit --help prints to standard output and succeeds.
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
    // "help COMMAND" passes the words after the command's name to helpFor, so "help account add"
    // can answer a subcommand's help.
    if (first == QLatin1String("help")) {
        if (arguments.size() < 2) {
            CliCommand::print(help());
            return CliCommand::Success;
        }
        if (CliCommand *named = command(arguments.at(1))) {
            CliCommand::print(named->helpFor(arguments.mid(2)));
            return CliCommand::Success;
        }
        return unknown(arguments.at(1));
    }

    CliCommand *selected = command(first);
    if (!selected)
        return unknown(first);
    const QStringList rest = arguments.mid(1);
    // Help is answered before prepare, so --help works even when the database cannot be opened. A
    // "--help" after "--" is left to the command.
    if (CliCommand::wantsHelp(rest)) {
        CliCommand::print(selected->helpFor(rest));
        return CliCommand::Success;
    }
    if (!prepare(selected->needsDatabase()))
        return CliCommand::Failure;
    // A query that failed where the command did not look for it still fails the command.
    MDQueryStatus queries;
    int status = selected->run(rest);
    // Only a successful status is replaced: figuresStatus prints the failed query's message and
    // turns Success into Failure. A command that already failed keeps its own status.
    if (status == CliCommand::Success && !queries.ok())
        status = CliCommand::figuresStatus(queries);
    // Runs after every command that got as far as running, whatever status it answered.
    Settings::sync();
    Database::close();
    return status;
}
