#pragma once

#include "clicommand.h"

// mardel-cli export compare --series ID:FIGURE... --from DAY --to DAY --by PERIOD FILE: the
// Compare view's CSV. Reached through "export", not a command of its own.
class ExportCompareCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("export compare"); }
    QString summary() const override;
    QString help() const override;
    // Runs with the arguments that follow "export compare".
    int run(const QStringList &arguments) override;

    // "ID:FIGURE" (figure by name or number 0-4) as the series key "ID_TYPE"; empty when the text
    // is not one.
    static QString seriesKey(const QString &text);
};
