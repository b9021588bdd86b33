#pragma once

#include "clicommand.h"

// mardel-cli export ranks|reviews|ratings: the CSV of the ranks view and of the reviews and
// ratings view, through the same code as the views. Reached through "export".
//
//   export ranks --product ID --chart STORE:CATEGORY:POP [--from D --to D] FILE
//   export reviews --product ID FILE
//   export ratings --product ID FILE
class ExportStoreCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("export"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;

    // Whether the arguments of "export" name one of these views.
    static bool handles(const QStringList &arguments);
};
