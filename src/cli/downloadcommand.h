#pragma once

#include "clicommand.h"

// mardel-cli download: the reports download of the application, without a window.
class DownloadCommand : public CliCommand
{
public:
    QString name() const override { return QStringLiteral("download"); }
    QString summary() const override;
    QString help() const override;
    int run(const QStringList &arguments) override;
    // The same, for a caller that already holds the download lock.
    int runLocked(const QStringList &arguments);
};
