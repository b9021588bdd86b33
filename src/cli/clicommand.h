#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class CliOptions;
class MDDataLayer;
class MDQueryStatus;

// One command of mardel-cli ("import", "summary", ...). A command parses its own arguments,
// prints its results on standard output and its complaints on standard error, and answers the
// process's exit status. Adding a command means adding one subclass and registering it in
// CliApplication.
class CliCommand
{
public:
    // Exit statuses shared by every command.
    enum Status { Success = 0, Failure = 1, UsageError = 2 };

    virtual ~CliCommand() = default;

    // The query objects of the process, made once by CliApplication and handed to every
    // command before it runs.
    void setDataLayer(MDDataLayer *data) { m_data = data; }
    MDDataLayer &data() const { return *m_data; }

    // The word that selects the command.
    virtual QString name() const = 0;
    // One line for the tool's help.
    virtual QString summary() const = 0;
    // The command's own help: usage line, description and options.
    virtual QString help() const = 0;
    // The help for these arguments: a command with commands of its own ("account add", "export
    // ranks") answers the one they name, or its own help.
    virtual QString helpFor(const QStringList &arguments) const;
    // Whether the command works on the database (opened and brought up to date first).
    virtual bool needsDatabase() const { return true; }
    // Runs with the arguments that follow the command's name.
    virtual int run(const QStringList &arguments) = 0;

    static void print(const QString &text);      // standard output, a line
    static void printError(const QString &text); // standard error, a line
    // True when the arguments ask for help ("--help" or "-h" anywhere before "--").
    static bool wantsHelp(const QStringList &arguments);
    // "mardel-cli: <message>" plus a hint at the command's help; answers UsageError.
    int usageError(const QString &message) const;
    // Reads the days of --from and --to (YYYY-MM-DD, from not after to); answers Success or the
    // usage error it printed.
    int readRange(const CliOptions &options, QDateTime *from, QDateTime *to) const;
    // Reads --product (an Apple identifier) when given, else leaves product as it is, without
    // asking whether a product of the sales has it (a subscription need not); answers Success or
    // the usage error it printed.
    int readIdentifier(const CliOptions &options, qint64 *product) const;
    // Reads --by: day (also when absent), week or month, as MDPeriodGrouping numbers them.
    int readGroupBy(const CliOptions &options, int *groupBy) const;
    // Reads --product: -1 when it is absent; a usage error when it is not a number, and Failure
    // (said on standard error) when no product of the database has that Apple identifier.
    int readProduct(const CliOptions &options, qint64 *product) const;
    // "mardel-cli: no product with the Apple identifier N"; answers Failure.
    int unknownProduct(qint64 product) const;
    // A word the command does not know where it expected one of its own (a command, an action):
    // "unknown option WORD" for one that starts with "-", else `message`. Answers UsageError.
    int unknownWord(const QString &word, const QString &message) const;
    // After computing figures under the status: Success, or when a query failed, its message on
    // standard error and Failure. Nothing computed may be printed or written then.
    static int figuresStatus(const MDQueryStatus &status);
    // Writes an export's CSV text, computed under the status, to path in one step, unless a
    // query failed; answers the exit status, having said what went wrong ("cannot write FILE"
    // with the system's reason).
    static int writeCsv(const QString &path, const QString &text, const MDQueryStatus &status);

protected:
    // Runs a command of this one's ("export geography") over the same query objects.
    template<typename Command>
    int runSubcommand(const QStringList &arguments) const
    {
        Command command;
        command.setDataLayer(m_data);
        return command.run(arguments);
    }

private:
    MDDataLayer *m_data = nullptr;
};
