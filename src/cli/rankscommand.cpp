/*
 * Runs the ranks update without a window by filling a Run description and handing it, with the
 * arguments, to runWorker. The description holds how to create the worker (an MDRankParser over
 * the shared database and the reference lists), the notification title, a function that gives its
 * text, and the settings key that keeps the last status.
 */
#include "rankscommand.h"

#include "data/mddatalayer.h"
#include "storage/database.h"
#include "store/mdrankparser.h"

QString RanksCommand::summary() const
{
    return QStringLiteral("Find the applications' positions in the chosen charts");
}

QString RanksCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli ranks [--quiet] [--no-notifications]\n"
        "\n"
        "Runs the application's ranks update without a window: every chosen chart (see\n"
        "'mardel-cli select tops') is fetched in every chosen storefront (see 'mardel-cli select\n"
        "stores') and in every chart kind, and the position of each of your applications found\n"
        "on it is stored with today's date. The setting \"Store Service\" chooses the service:\n"
        "Current (the default) asks the store's chart service, for iPhone, iPad and Mac\n"
        "applications as you have them, and its older feed where it answers nothing usable;\n"
        "Legacy asks the store's old chart page. A run broken off by a network failure is resumed\n"
        "by the next run within the update period (\"Update Ranks Every\", or two hours). Each\n"
        "chart is printed as it is fetched, then the final status; the outcome is also posted as\n"
        "a desktop notification when a notification service runs.\n"
        "\n"
        "Exit status: 0 when the run completed (some charts may have failed; the status says\n"
        "how many), 1 when it failed (no connection, or every request failed), 2 on a usage\n"
        "error.\n"
        "\n"
        "Options:\n"
        "  --quiet             Print only the outcome, not each chart\n"
        "  --no-notifications  Post no desktop notifications\n"
        "  -h, --help          Show this help");
}

int RanksCommand::run(const QStringList &arguments)
{
    Run run;
    // A function rather than a parser, so the worker is created only when runWorker calls it; it
    // captures this so that it can reach data().
    run.makeWorker = [this] { return MDRankParser::initWithDatabase(Database::sharedDatabase(), data().references()); };
    run.noticeTitle = QStringLiteral("Ranks");
    // A run with failed requests says how many, as the status does.
    run.noticeText = [] { return MDRankParser::completionText(); };
    run.statusKey = QStringLiteral("Last Ranks Update Status");
    // The arguments are not parsed here; --quiet, --no-notifications and -h are left to runWorker.
    return runWorker(arguments, run);
}
