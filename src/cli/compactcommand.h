#pragma once

#include "clicommand.h"

// mardel-cli compact: rewrites the database file without its free pages, with its indexes
// rebuilt, in the incremental-vacuum mode (converting a file of an older release). Prints its
// progress; Ctrl+C stops it and leaves the file as it was.
class CompactCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("compact"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
