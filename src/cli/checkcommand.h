#pragma once

#include "clicommand.h"

#include <sqlite3.h>

// mardel-cli check [--repair]: whether the database is sound, holds only rows the import and
// the merge accept, keeps summaries equal to its rows, and gives its figures; --repair sets the
// refused rows aside and rebuilds the summaries.
class CheckCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("check"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;

private:
    // Compares the summary tables with the rows and says so; false on an error already printed.
    // `sound` becomes false when they are missing or differ (and repair is not asked).
    bool checkSummaries(sqlite3 *db, bool repair, bool *sound);
};
