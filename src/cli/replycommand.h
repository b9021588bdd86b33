#pragma once

#include "clicommand.h"

// mardel-cli reply: sends, changes or deletes the reply to one review read through the App Store
// Connect API, as the review page's Reply…, Edit Reply… and Delete Reply do.
class ReplyCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("reply"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
};
