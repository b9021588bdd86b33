/*
 * Implements the sync command. After checking the options, it sets up MDDropboxSync on the shared
 * database with a phase printer, a notifier and a browser opener, then runs either a folder sync
 * or the configured sync. A completed outcome prints its message and the merged counts; any other
 * outcome prints its message as an error and fails.
 */
#include "synccommand.h"

#include "clioptions.h"
#include "phaseprinter.h"

#include "platform/notifications.h"
#include "storage/database.h"
#include "sync/mddropboxsync.h"

#include <QUrl>

QString SyncCommand::summary() const
{
    return QStringLiteral("Sync the database with the sync folder or Dropbox");
}

QString SyncCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli sync [--folder DIR] [--no-notifications]\n"
        "\n"
        "Runs one sync as the application's Sync command does: the shared copy\n"
        "\"Database.mardel\" is merged into the local database and the merged database is written\n"
        "back. With --folder, or with the \"Sync Folder\" setting, the copy lives in that folder\n"
        "(kept in step between machines by a sync client); otherwise in Dropbox, which is linked\n"
        "first with 'mardel-cli dropbox link'. A shared copy that cannot be read or checked is\n"
        "never written over, and neither is one that another machine uploaded meanwhile: that\n"
        "one is merged too before the upload is tried again.\n"
        "\n"
        "Exit status: 0 when the sync completed, 1 otherwise (not configured, not linked, a copy\n"
        "that cannot be read, a network error), 2 on a usage error.\n"
        "\n"
        "Options:\n"
        "  --folder DIR        Sync through this folder instead of the configured transport\n"
        "  --no-notifications  Print the outcome only, post no desktop notification\n"
        "  -h, --help          Show this help");
}

int SyncCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--folder")}, {QStringLiteral("--no-notifications")});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));
    // --folder given with an empty value is refused rather than falling back to the configured
    // transport.
    if (options.isSet(QStringLiteral("--folder")) && options.value(QStringLiteral("--folder")).isEmpty())
        return usageError(QStringLiteral("--folder needs a folder"));

    PhasePrinter delegate;
    MDDropboxSync sync(Database::sharedDatabase());
    sync.setDelegate(&delegate);
    const bool desktop = !options.isSet(QStringLiteral("--no-notifications"));
    // The notifier only posts to the desktop. With --no-notifications its notices are dropped, and
    // the outcome printed below is all that shows.
    sync.setNotifier([desktop](const QString &text) {
        if (desktop)
            Notifications::post(QStringLiteral("Sync"), text);
    });
    // No browser from a terminal: the outcome prints the approval address.
    sync.setBrowserOpener([](const QUrl &) { return false; });
    // --folder takes precedence; without it, startSync uses the configured transport.
    const MDSyncOutcome outcome = options.isSet(QStringLiteral("--folder"))
        ? sync.syncWithFolder(options.value(QStringLiteral("--folder")))
        : sync.startSync();
    if (outcome.isCompleted()) {
        print(outcome.message);
        const MDSyncData::Counts &c = outcome.counts;
        // The counts fill the placeholders in order; the product-days figure comes from
        // salesUnits.
        print(QStringLiteral("Merged: %1 sales rows (%2 product days), %3 reviews, %4 ratings, %5 ranks, %6 products.")
                  .arg(c.salesRows).arg(c.salesUnits).arg(c.reviews).arg(c.ratings).arg(c.ranks).arg(c.applications));
        // The not-merged text is added only when some rows were skipped.
        if (c.skippedRows > 0)
            print(c.notMergedText());
        return Success;
    }
    printError(outcome.message);
    return Failure;
}
