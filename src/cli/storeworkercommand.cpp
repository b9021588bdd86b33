/*
 * Runs a store worker the way the window's job does, in a fixed order: parse the options, take the
 * cross-process download lock, reload references, build the worker through the Run's factory, wire
 * printing and notices, parse, then record the outcome. Every notice goes through one lambda that
 * prints it and, unless notifications are off, also posts it to the desktop. The completion notice
 * is sent only for a completed, uncancelled run, and settings are synced before the stored status
 * line is read.
 */
#include "storeworkercommand.h"

#include "clioptions.h"
#include "phaseprinter.h"

#include "data/mddatalayer.h"
#include "platform/mddownloadlock.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "storage/database.h"
#include "store/mdstoreworker.h"

int StoreWorkerCommand::runWorker(const QStringList &arguments, const Run &run) const
{
    CliOptions options({}, {QStringLiteral("--no-notifications"), QStringLiteral("--quiet")});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));

    const bool desktop = !options.isSet(QStringLiteral("--no-notifications"));
    const auto notify = [desktop](const QString &title, const QString &text, const QString &name) {
        print(QStringLiteral("%1: %2").arg(title, text));
        if (desktop)
            Notifications::post(title, text, name);
    };

    // One download at a time across the window, this tool and the scheduled runs.
    MDDownloadLock lock;
    // Without the lock the command fails before anything is loaded or built.
    if (!lock.tryLock()) {
        printError(QStringLiteral("Another download is running (in Mardel's window or another mardel-cli). "
                                  "Try again when it has finished."));
        return Failure;
    }

    data().references().reload();
    PhasePrinter printer(options.isSet(QStringLiteral("--quiet")));
    const std::unique_ptr<MDStoreWorker> worker = run.makeWorker();
    worker->setDelegate(&printer);
    worker->setPoster(notify);
    // The cancel flag is set to false before parse, so the completion check below reflects only a
    // cancel made during the run.
    worker->setIsCanceled(false);
    const bool completed = worker->parse();
    // Stored rows were replaced: the window compacts at its next quit.
    if (completed)
        Database::noteBulkChange();
    if (completed && !worker->isCanceled())
        notify(run.noticeTitle, run.noticeText(), QStringLiteral("New event"));
    // Syncing before reading makes the status line reflect what the run stored.
    Settings::sync();
    print(QStringLiteral("Status: %1").arg(Settings::stringValue(run.statusKey)));
    // A completed run exits with Success even when it was cancelled; the cancel only suppresses
    // the completion notice.
    return completed ? Success : Failure;
}
