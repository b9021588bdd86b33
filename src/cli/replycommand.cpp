/*
 * Implements the reply command. It parses a review id plus either a text source or --delete, reads
 * the text from a file or from standard input with a size cap, then hands the request to
 * MDReviewReply over the shared database and prints its outcome. The anonymous helper readText
 * only reads and trims; run decides which of three exclusive modes applies. The text is read
 * before any database or network work, so an unreadable or over-long source leaves nothing sent.
 */
#include "replycommand.h"

#include "clioptions.h"

#include "storage/database.h"
#include "store/mdreviewreply.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

// Far beyond what the service takes, which answers for itself; only a runaway input is cut.
constexpr qint64 kMaxReplyBytes = 1024 * 1024;

// Reads the reply from path, or from standard input when path is "-". Answers false with a message
// in error when the source cannot be opened or is longer than kMaxReplyBytes.
bool readText(const QString &path, QString *text, QString *error)
{
    QFile file;
    if (path == QLatin1String("-")) {
        // The prompt goes to standard error and appears only when standard input is a terminal, so
        // piped text gets no prompt and standard output stays free of it.
        if (isatty(STDIN_FILENO))
            std::fputs("Type the reply, then press Ctrl-D:\n", stderr);
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            *error = QStringLiteral("The reply cannot be read from standard input.");
            return false;
        }
    } else {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString());
            return false;
        }
    }
    // Reading one byte past the limit is how an over-long input is detected: 1048576 bytes are
    // accepted, while a read of 1048577 bytes means the input was longer and it is refused.
    const QByteArray bytes = file.read(kMaxReplyBytes + 1);
    if (bytes.size() > kMaxReplyBytes) {
        *error = QStringLiteral("The reply is far too long; nothing was sent.");
        return false;
    }
    *text = QString::fromUtf8(bytes);
    // A file ends with a line break that is not part of the reply.
    while (text->endsWith(QLatin1Char('\n')) || text->endsWith(QLatin1Char('\r')))
        text->chop(1);
    return true;
}

} // namespace

QString ReplyCommand::summary() const
{
    return QStringLiteral("Reply to a review, change the reply or delete it");
}

QString ReplyCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli reply REVIEW_ID (--text-file FILE | -)\n"
        "       mardel-cli reply REVIEW_ID --delete\n"
        "\n"
        "Sends your reply to the review with the store's id REVIEW_ID (the \"REVIEW ID\" column of\n"
        "'mardel-cli export reviews'), or replaces the reply it has, with the text of FILE, or of\n"
        "standard input for \"-\". The text is sent as plain text, as it is. --delete deletes the\n"
        "reply. Only reviews read through an App Store Connect API key account can be answered;\n"
        "the account's key signs the request. What App Store Connect refuses (a reply that is too\n"
        "long, an application the key cannot reach) is printed in its own words and nothing is\n"
        "changed; a reply is stored only once App Store Connect has taken it, and waits for\n"
        "Apple's review before it is published.\n"
        "\n"
        "Exit status: 0 when App Store Connect took the change, 1 when it refused it or could not\n"
        "be reached, 2 on a usage error.\n"
        "\n"
        "Options:\n"
        "  --text-file FILE  The reply's text\n"
        "  --delete          Delete the reply\n"
        "  -h, --help        Show this help");
}

int ReplyCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--text-file")}, {QStringLiteral("--delete")});
    if (!options.parse(arguments))
        return usageError(options.error());
    QStringList positional = options.positional();
    // A lone "-" in first place would be the standard-input marker rather than an id, so it is
    // reported as a missing REVIEW_ID.
    if (positional.isEmpty() || positional.first() == QLatin1String("-"))
        return usageError(QStringLiteral("give the REVIEW_ID of the review"));
    const QString reviewId = positional.takeFirst();
    // After the id, the only positional allowed is exactly one "-". For "reply 42 - -" two entries
    // remain, fromInput is false, and the check below reports the first "-" as unexpected.
    const bool fromInput = positional == QStringList{QStringLiteral("-")};
    if (!positional.isEmpty() && !fromInput)
        return usageError(QStringLiteral("unexpected argument %1").arg(positional.first()));
    const bool remove = options.isSet(QStringLiteral("--delete"));
    const bool fromFile = options.isSet(QStringLiteral("--text-file"));
    // Exactly one of the three modes must be chosen. --delete together with --text-file sums to 2,
    // and giving none sums to 0; both are usage errors.
    if (int(remove) + int(fromFile) + int(fromInput) != 1)
        return usageError(QStringLiteral("give the reply's text (--text-file FILE or -) or --delete, one of them"));

    QString text;
    // For a delete no text is read and the text sent along stays empty.
    if (!remove) {
        QString error;
        if (!readText(fromInput ? QStringLiteral("-") : options.value(QStringLiteral("--text-file")), &text, &error)) {
            printError(error);
            return Failure;
        }
    }
    MDReviewReply reply(Database::sharedDatabase());
    const MDReviewReply::Action action = remove ? MDReviewReply::Action::Delete : MDReviewReply::Action::Send;
    // A false answer is reported as an unknown review id, and nothing is sent.
    if (!reply.setRequestForReviewId(reviewId, action, text)) {
        printError(QStringLiteral("mardel-cli: no stored review has the id %1 (see 'mardel-cli export reviews')").arg(reviewId));
        return Failure;
    }
    // parse performs the request; on refusal, message() holds the service's own wording, which is
    // printed as the error.
    const bool done = reply.parse();
    if (!done) {
        printError(reply.message());
        return Failure;
    }
    // Another process wrote: the window reloads when it sees the change.
    print(reply.message());
    return Success;
}
