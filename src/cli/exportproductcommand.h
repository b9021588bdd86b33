#pragma once

#include "clicommand.h"

// mardel-cli export product --product ID [--tab details|map] --from --to --by day|week|month FILE:
// what a product's view exports on that tab, through the same code as the view. Reached through
// the export command.
class ExportProductCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;

    // The view an export's arguments name: the first argument that is neither an option nor an
    // option's value ("dashboard", "product", "geography", ...); empty when there is none.
    static QString viewOf(const QStringList &arguments);
};
