/*
 * Handles the dropbox subcommand's three actions, each building its own MDDropboxApi and
 * MDDropboxAuth for one call. link checks the configuration and the keyring, prints the address
 * that beginLink gives, reads the pasted code from standard input and hands it with the same
 * attempt to finishLink. unlink and status report what MDDropboxAuth returns. Failure messages
 * come from the auth results or from KTKeychain::lastError, with fixed texts when those are empty.
 */
#include "dropboxcommand.h"

#include "platform/ktkeychain.h"
#include "platform/settings.h"
#include "sync/mddropboxapi.h"
#include "sync/mddropboxauth.h"
#include "sync/mddropboxsync.h"

#include <QUrl>

#include <cstdio>
#include <string>

namespace {

// One line of standard input, without its line end; false when the input ended first.
bool readLine(QString *line)
{
    std::string text;
    int c;
    // Reads one character at a time up to a newline or the end of input, so a piped code without a
    // final newline is still returned; the newline itself is dropped.
    while ((c = std::getchar()) != EOF && c != '\n')
        text.push_back(char(c));
    // Only end of input with nothing read is a failure. A blank line returns true with an empty
    // line, which link treats as no code.
    if (c == EOF && text.empty())
        return false;
    *line = QString::fromStdString(text).trimmed();
    return true;
}

bool keyringAnswers()
{
    if (KTKeychain::isAvailable())
        return true;
    const QString reason = KTKeychain::lastError();
    // The keyring's own reason is preferred; the fixed text is used only when it gave none.
    CliCommand::printError(reason.isEmpty() ? QStringLiteral("Dropbox access cannot be stored on this desktop: no keyring service answers.")
                                            : reason);
    return false;
}

} // namespace

QString DropboxCommand::summary() const
{
    return QStringLiteral("Link or unlink Dropbox, or show whether it is linked");
}

QString DropboxCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli dropbox link\n"
        "       mardel-cli dropbox unlink\n"
        "       mardel-cli dropbox status\n"
        "\n"
        "Mardel's access to your Dropbox, which 'mardel-cli sync' and the Sync command use when\n"
        "no sync folder is set. It needs the Dropbox app key Mardel was given\n"
        "(MARDEL_DROPBOX_APP_KEY; the README tells how to create one).\n"
        "\n"
        "  link    Prints the address to open in a browser. Allow Mardel there, then paste the\n"
        "          code Dropbox shows (standard input; a pipe works too). The lasting access is\n"
        "          kept in the desktop's keyring only, never in a file.\n"
        "  unlink  Withdraws the access at Dropbox and forgets it here.\n"
        "  status  Says whether Dropbox is linked, and to whose account.\n"
        "\n"
        "Exit status: 0 on success (status: linked), 1 otherwise, 2 on a usage error.");
}

int DropboxCommand::run(const QStringList &arguments)
{
    // Exactly one word is expected. With none the action is missing; with more, the message names
    // the first extra argument, at(1).
    if (arguments.size() != 1)
        return usageError(arguments.isEmpty() ? QStringLiteral("link, unlink or status expected")
                                              : QStringLiteral("unexpected argument %1").arg(arguments.at(1)));
    const QString action = arguments.first();
    if (action == QLatin1String("link"))
        return link();
    if (action == QLatin1String("unlink"))
        return unlink();
    if (action == QLatin1String("status"))
        return status();
    return usageError(QStringLiteral("unknown dropbox command %1").arg(action));
}

int DropboxCommand::link()
{
    const MDDropboxAuth::Result configured = MDDropboxAuth::checkConfiguration();
    if (!configured.ok()) {
        printError(configured.message);
        return Failure;
    }
    // The keyring is checked before anything is asked of the user, since the lasting access can
    // only be stored there.
    if (!keyringAnswers())
        return Failure;
    MDDropboxApi api;
    MDDropboxAuth auth(api);
    // The attempt must be kept and handed to finishLink together with the code. An invalid attempt
    // is reported as the system giving no random numbers.
    MDDropboxAuth::Attempt attempt = auth.beginLink();
    if (!attempt.isValid()) {
        printError(QStringLiteral("No random numbers could be had from the system; nothing was done."));
        return Failure;
    }
    print(QStringLiteral("Open this address in a browser and allow Mardel to use its folder in your Dropbox:"));
    print(attempt.url().toString(QUrl::FullyEncoded));
    // The prompt goes to standard error without a newline and is flushed so it shows before the
    // read. Standard output then holds only the address and the result.
    std::fprintf(stderr, "Then paste the code Dropbox shows: ");
    std::fflush(stderr);
    QString code;
    if (!readLine(&code) || code.isEmpty()) {
        // The leading newline ends the prompt line, which is still open when the input ended or
        // was blank.
        printError(QStringLiteral("\nNo code was given; Dropbox was not linked."));
        return Failure;
    }
    const MDDropboxAuth::Result linked = auth.finishLink(attempt, code);
    if (!linked.ok()) {
        printError(linked.message);
        return Failure;
    }
    print(linked.message);
    return Success;
}

int DropboxCommand::unlink()
{
    MDDropboxApi api;
    MDDropboxAuth auth(api);
    const MDDropboxAuth::Result unlinked = auth.unlink();
    if (!unlinked.ok()) {
        printError(unlinked.message);
        return Failure;
    }
    print(unlinked.message);
    return Success;
}

int DropboxCommand::status()
{
    const MDDropboxAuth::Result configured = MDDropboxAuth::checkConfiguration();
    if (!configured.ok()) {
        printError(configured.message);
        return Failure;
    }
    // The sync folder and legacy notes are only information; the link is checked after them either
    // way.
    const QString folder = Settings::stringValue(MDDropboxSync::syncFolderSetting()).trimmed();
    if (!folder.isEmpty())
        print(QStringLiteral("Sync goes through the folder %1; Dropbox is used when no sync folder is set.").arg(folder));
    else if (MDDropboxSync::isLegacyChosen())
        print(QStringLiteral("Sync uses Dropbox's legacy API (\"Dropbox Transport\" is \"Legacy\"), which does not use this link."));
    MDDropboxApi api;
    MDDropboxAuth auth(api);
    if (!auth.isLinked()) {
        const QString why = KTKeychain::lastError();
        printError(why.isEmpty() ? QStringLiteral("Dropbox is not linked.") : why);
        return Failure;
    }
    QString name;
    const MDDropboxAuth::Result account = auth.currentAccount(&name);
    // NotLinked from the account query is a failure even though isLinked said yes. Any other error
    // still counts as linked, with exit 0 and the reason printed.
    if (account.status == MDDropboxAuth::Status::NotLinked) {
        printError(account.message);
        return Failure;
    }
    if (!account.ok()) {
        print(QStringLiteral("Dropbox is linked; the account's name could not be read: %1").arg(account.message));
        return Success;
    }
    print(name.isEmpty() ? QStringLiteral("Dropbox is linked.") : QStringLiteral("Dropbox is linked to the account of %1.").arg(name));
    return Success;
}
