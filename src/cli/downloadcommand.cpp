/*
 * Runs the reports download without a window. It takes the download lock, checks the options and
 * both kinds of accounts, then downloads the password accounts through MDReportDownloader and the
 * API key accounts through ApiKeyCommand, giving both the same PhasePrinter and poster. Afterwards
 * it has RatesCommand convert pending revenue, syncs the settings and prints the stored last
 * status. The exit status tells only whether the download parts that ran completed.
 */
#include "downloadcommand.h"

#include "apikeycommand.h"
#include "clioptions.h"
#include "phaseprinter.h"
#include "ratescommand.h"

#include "platform/mddownloadlock.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "reports/mdaccounts.h"
#include "reports/mdreportdownloader.h"
#include "storage/database.h"

QString DownloadCommand::summary() const
{
    return QStringLiteral("Download the missing daily reports of every account");
}

QString DownloadCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli download [--days N] [--no-notifications]\n"
        "\n"
        "Runs the application's reports download without a window: for every account (see\n"
        "'mardel-cli account'), each of the past 14 days that the database does not hold yet is\n"
        "fetched from the auto-ingestion service, saved in the download folder of the\n"
        "preferences and imported. Passwords come from the keyring. The phases and the\n"
        "outcome of every day are printed, then the final status; the outcomes are also posted\n"
        "as desktop notifications when a notification service runs. API key accounts (see\n"
        "'mardel-cli account add-key') fetch through the App Store Connect API, with the same\n"
        "days of their subscription and subscription event reports; with --days they fetch the\n"
        "missing days of a longer window. Afterwards the lines whose proceeds\n"
        "match no price tier are converted with the euro reference rates (see 'mardel-cli rates').\n"
        "\n"
        "Exit status: 0 when the run completed (days without a report included), 1 when it\n"
        "ended on an error (wrong password, no connection, report not saved ...), 2 on a usage\n"
        "error. Suited to a scheduler such as cron or a systemd timer.\n"
        "\n"
        "Options:\n"
        "  --days N            Days before today to fetch for API key accounts, 1 to 365\n"
        "                      (default 14)\n"
        "  --no-notifications  Print the outcomes only, post no desktop notifications\n"
        "  -h, --help          Show this help");
}

int DownloadCommand::run(const QStringList &arguments)
{
    // One download at a time across the window, this tool and the scheduled runs.
    MDDownloadLock lock;
    // tryLock does not wait: when another holder has the lock, the command fails at once. The lock
    // lives until run returns, so all of runLocked runs under it.
    if (!lock.tryLock()) {
        printError(QStringLiteral("Another download is running (in Mardel's window or another mardel-cli). "
                                  "Try again when it has finished."));
        return Failure;
    }
    return runLocked(arguments);
}

int DownloadCommand::runLocked(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--days")}, {QStringLiteral("--no-notifications")});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));

    int days = 14;
    if (options.isSet(QStringLiteral("--days"))) {
        bool number = false;
        // toInt leaves number false for text such as "7d" or an empty value; 0 and 366 parse but
        // are refused by the range check.
        days = options.value(QStringLiteral("--days")).toInt(&number);
        if (!number || days < 1 || days > 365)
            return usageError(QStringLiteral("--days must be a number from 1 to 365"));
    }
    // The checks of the application's reports command: every account has an Apple ID and a
    // stored password (or key), or nothing starts.
    const bool apiKeyAccounts = ApiKeyCommand::hasAccounts();
    QString appleId;
    const MDAccounts::Check check = MDAccounts::check(&appleId);
    // Only Ready and NoAccounts get past the switch, so passwordAccounts is true exactly when the
    // check was Ready.
    const bool passwordAccounts = check != MDAccounts::Check::NoAccounts;
    switch (check) {
    case MDAccounts::Check::Ready:
        break;
    case MDAccounts::Check::NoAccounts:
        // With no password accounts the run goes on only if API key accounts exist; the password
        // download is then skipped below.
        if (apiKeyAccounts)
            break;
        printError(QStringLiteral("No accounts. Add one with 'mardel-cli account add APPLE_ID VENDOR' or "
                                  "'mardel-cli account add-key ISSUER_ID KEY_ID VENDOR'."));
        return Failure;
    case MDAccounts::Check::KeyringUnavailable:
        printError(QStringLiteral("No keyring service answers, so the accounts' passwords cannot be read."));
        return Failure;
    case MDAccounts::Check::MissingAppleId:
        printError(QStringLiteral("An account has no Apple ID. See 'mardel-cli account list'."));
        return Failure;
    case MDAccounts::Check::MissingPassword:
        printError(QStringLiteral("No password stored for %1. Store it with 'mardel-cli account add --replace %1 VENDOR'.")
                       .arg(appleId));
        return Failure;
    }

    // The API key accounts are checked after the password accounts, and a failure there also stops
    // the run before anything is fetched.
    if (ApiKeyCommand::checkAccounts() != Success)
        return Failure;

    PhasePrinter delegate;
    const auto downloader = MDReportDownloader::initWithDatabase(Database::sharedDatabase());
    downloader->setDelegate(&delegate);
    const bool desktop = !options.isSet(QStringLiteral("--no-notifications"));
    // Every outcome is printed; --no-notifications only stops the desktop post. The same poster
    // goes to both downloads, so their outcomes look alike.
    const auto poster = [desktop](const QString &title, const QString &text, const QString &name) {
        print(QStringLiteral("%1: %2").arg(title, text));
        if (desktop)
            Notifications::post(title, text, name);
    };
    downloader->setPoster(poster);
    // With no password accounts this part counts as completed without calling download. The API
    // key part runs only when this one completed, so a failed password download also skips it.
    bool completed = !passwordAccounts || downloader->download();
    if (completed && apiKeyAccounts)
        completed = ApiKeyCommand::download(days, &delegate, poster);
    // The window compacts at its next quit.
    if (completed)
        Database::noteBulkChange();
    // The conversion, the settings sync and the status line run whether or not the download
    // completed; only the exit status differs.
    RatesCommand::convertPendingRevenue(false);
    Settings::sync();
    // The settings are synced first, then the stored "Last Reports Check Status" is printed as the
    // final line.
    print(QStringLiteral("Status: %1").arg(Settings::stringValue(QStringLiteral("Last Reports Check Status"))));
    return completed ? Success : Failure;
}
