#pragma once

#include "clicommand.h"

// mardel-cli export KIND ... FILE: the CSV a view exports, through the same code as the view.
// The dashboard's export is done here; the other kinds are handed to their own commands.
class ExportCommand : public CliCommand
{
public:
    // Every kind of export, in the order the help lists them.
    static const QStringList &kinds();

    QString name() const override { return QStringLiteral("export"); }
    QString summary() const override;
    QString help() const override;
    QString helpFor(const QStringList &arguments) const override;
    int run(const QStringList &arguments) override;
};
