/*
 * Implements the reviews command by filling a StoreWorkerCommand::Run and handing it to runWorker,
 * which parses the options, takes the download lock and runs the worker. The worker factory builds
 * an MDReviewParser on the shared database and on the data layer's references and store. It keeps
 * a raw pointer to the parser so the completion notice can later ask how many reviews were new.
 * That pointer is valid only while runWorker's unique_ptr owns the parser.
 */
#include "reviewscommand.h"

#include "data/mddatalayer.h"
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
        "Runs the application's reviews and ratings download without a window, from the service\n"
        "the setting \"Store Service\" chooses (Edit > Preferences > Reviews). For every application\n"
        "chosen for reviews (see 'mardel-cli select apps'):\n"
        "\n"
        "  Current (the default): the reviews come through the App Store Connect API when an API\n"
        "  key account reads the application (see 'mardel-cli account add-key'), with your\n"
        "  replies, or else from the store's public reviews feed, storefront by storefront. Only\n"
        "  what is new is fetched: a review already stored keeps its unread mark and reply. The\n"
        "  ratings (average and number) come from the store's lookup service.\n"
        "  Legacy: the store's old review page, storefront by storefront.\n"
        "\n"
        "A storefront whose answer fails keeps what was stored before; answers of \"too many\n"
        "requests\" are waited for and counted. Each step is printed as it is asked, then the number\n"
        "of new reviews and the final status; the outcome is also posted as a desktop notification\n"
        "when a notification service runs.\n"
        "\n"
        "Exit status: 0 when the run completed (some requests may have failed; the status says\n"
        "how many), 1 when it failed (no connection, or every request failed), 2 on a usage\n"
        "error.\n"
        "\n"
        "Options:\n"
        "  --quiet             Print only the outcome, not each step\n"
        "  --no-notifications  Post no desktop notifications\n"
        "  -h, --help          Show this help");
}

int ReviewsCommand::run(const QStringList &arguments)
{
    Run run;
    MDReviewParser *parser = nullptr;
    // The lambda captures parser by reference and sets it when runWorker calls makeWorker; until
    // then parser stays null.
    run.makeWorker = [this, &parser] {
        auto made = MDReviewParser::initWithDatabase(Database::sharedDatabase(), data().references(), data().store());
        parser = made.get();
        return std::unique_ptr<MDStoreWorker>(std::move(made));
    };
    run.noticeTitle = QStringLiteral("Reviews");
    // The completion notice of the application's reviews job.
    run.noticeText = [&parser] { return MDReviewParser::completionText(parser->newReviewCount()); };
    // runWorker reads this setting after the run and prints its value as the final status line.
    run.statusKey = QStringLiteral("Last Reviews Update Status");
    // runWorker calls noticeText only after a completed, uncancelled parse, so by then parser
    // points at the live worker.
    return runWorker(arguments, run);
}
