#include "reviewscommand.h"

#include "clioptions.h"
#include "phaseprinter.h"

#include "data/mddata.h"
#include "platform/notifications.h"
#include "platform/settings.h"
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

    MDData::sharedData()->reloadData();
    PhasePrinter printer(options.isSet(QStringLiteral("--quiet")));
    const auto parser = MDReviewParser::initWithDatabase(Database::sharedDatabase());
    parser->setDelegate(&printer);
    parser->setPoster(notify);
    parser->setIsCanceled(false);
    const bool completed = parser->parse();
    // Reviews of storefronts were replaced: the window compacts at its next quit.
    if (completed)
        Database::noteBulkChange();
    if (completed && !parser->isCanceled()) {
        // The completion notice of the application's reviews job.
        const int count = MDData::sharedData()->newReviewsCount();
        notify(QStringLiteral("Reviews"), MDReviewParser::completionText(count), QStringLiteral("New event"));
    }
    Settings::sync();
    print(QStringLiteral("Status: %1").arg(Settings::stringValue(QStringLiteral("Last Reviews Update Status"))));
    return completed ? Success : Failure;
}
