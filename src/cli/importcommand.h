#pragma once

#include "clicommand.h"

// mardel-cli import FILE...: imports report files as the application's Import command does.
class ImportCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("import"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
