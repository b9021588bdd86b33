#pragma once

#include "clicommand.h"

#include "data/mddatalayer.h"

#include <QStringList>

#include <memory>
#include <vector>

// The mardel-cli tool: finds the command named on the command line, prepares the data folder
// and settings as the application does at start, and runs the command.
class CliApplication
{
public:
    CliApplication();
    ~CliApplication();

    // arguments without the program name; answers the exit status.
    int run(const QStringList &arguments);

    QString help() const;
    CliCommand *command(const QString &name) const;

private:
    // Opens the database, brings its layout up to date and registers the setting defaults.
    bool prepare(bool withDatabase);
    // "unknown option" or "unknown command" with a hint at the help; answers the usage error.
    int unknown(const QString &word) const;

    // The query objects of the process, on the shared connection; every command reads through them.
    MDDataLayer m_data;
    std::vector<std::unique_ptr<CliCommand>> m_commands;
};
