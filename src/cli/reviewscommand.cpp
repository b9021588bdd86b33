#include "reviewscommand.h"

#include "data/mddata.h"
#include "storage/database.h"
#include "store/mdreviewparser.h"

QString ReviewsCommand::summary() const
{
    return QStringLiteral("Download the reviews and ratings of the chosen applications");
}

QString ReviewsCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli reviews [--quiet] [--no-notifications]\n"
        "\n"
        "Runs the application's reviews and ratings download without a window: for every\n"
        "application chosen for reviews (see 'mardel-cli select apps'), the reviews and star\n"
        "counts of every storefront are fetched from the store and stored. A storefront whose\n"
        "answer fails keeps what was stored before. Each storefront is printed as it is asked,\n"
        "then the number of new reviews and the final status; the outcome is also posted as a\n"
        "desktop notification when a notification service runs.\n"
        "\n"
        "Exit status: 0 when the run completed (some storefronts may have failed; the status\n"
        "says how many), 1 when it failed (no connection, or every request failed), 2 on a\n"
        "usage error.\n"
        "\n"
        "Options:\n"
        "  --quiet             Print only the outcome, not each storefront\n"
        "  --no-notifications  Post no desktop notifications\n"
        "  -h, --help          Show this help");
}

int ReviewsCommand::run(const QStringList &arguments)
{
    Run run;
    run.makeWorker = [] { return MDReviewParser::initWithDatabase(Database::sharedDatabase()); };
    run.noticeTitle = QStringLiteral("Reviews");
    run.noticeText = [] {
        // The completion notice of the application's reviews job.
        return MDReviewParser::completionText(MDData::sharedData()->newReviewsCount());
    };
    run.statusKey = QStringLiteral("Last Reviews Update Status");
    return runWorker(arguments, run);
}
