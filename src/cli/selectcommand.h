#pragma once

#include "clicommand.h"

// mardel-cli select: shows and edits the three download selections (applications for reviews,
// chart categories and storefronts for ranks) as the preferences window does.
class SelectCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("select"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
