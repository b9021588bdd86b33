#pragma once

#include "clicommand.h"

#include <QString>

#include <functional>
#include <memory>

class MDStoreWorker;

// Base of the commands that run one store download (reviews, ranks) the way its job does in
// the window: the options "--quiet" and "--no-notifications", each phase printed, every notice
// printed and posted, the completion notice, then the stored status line.
class StoreWorkerCommand : public CliCommand
{
protected:
    struct Run
    {
        // Made once the options are read and the data reloaded.
        std::function<std::unique_ptr<MDStoreWorker>()> makeWorker;
        // The notice of a run that completed and was not cancelled; its text is read then.
        QString noticeTitle;
        std::function<QString()> noticeText;
        // The setting that holds the run's final status.
        QString statusKey;
    };

    // Success when the run completed, Failure when it failed, UsageError on bad arguments.
    int runWorker(const QStringList &arguments, const Run &run) const;
};
