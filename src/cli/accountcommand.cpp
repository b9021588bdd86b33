/*
 * Implements the account subcommand of the command-line tool: run() dispatches on the first word
 * to add, add-key, list or remove, and helpFor() picks the matching help. Apple ID accounts are
 * kept as Apple ID and vendor pairs in the MDAccounts list, with their passwords stored in the
 * keyring through MDAccounts; API-key accounts are handed to ApiKeyCommand. add checks for a taken
 * Apple ID, for the keyring and for a password before it stores anything, and it saves the list
 * only after the password is stored.
 */
#include "accountcommand.h"

#include "apikeycommand.h"
#include "clioptions.h"
#include "passwordinput.h"

#include "platform/ktkeychain.h"
#include "reports/mdaccounts.h"

namespace {

QString addHelp()
{
    return QStringLiteral(
        "Usage: mardel-cli account add [--replace] APPLE_ID VENDOR\n"
        "\n"
        "Adds the account and stores its password in the desktop's keyring (never anywhere\n"
        "else). The password is read from standard input: on a terminal it is asked for without\n"
        "echo, otherwise the first line of the input is taken, e.g.\n"
        "  pass show itunes-connect | mardel-cli account add me@example.com 80012345\n"
        "\n"
        "An Apple ID that an account already has is refused, so that a mistyped Apple ID never\n"
        "replaces another account's password.\n"
        "\n"
        "Options:\n"
        "  --replace   Change the vendor number and password of the account with that Apple ID\n"
        "  -h, --help  Show this help");
}

QString listHelp()
{
    return QStringLiteral(
        "Usage: mardel-cli account list\n"
        "\n"
        "Prints one tab-separated line per account, in download order: Apple ID, vendor number,\n"
        "and whether a password is stored (\"password stored\", \"no password\", or\n"
        "\"keyring unavailable\"). Passwords are never printed. API key accounts follow, one\n"
        "line each: key ID, vendor number, and \"api key stored\", \"no api key\" or\n"
        "\"api key, keyring unavailable\".\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help");
}

QString removeHelp()
{
    return QStringLiteral(
        "Usage: mardel-cli account remove APPLE_ID|KEY_ID\n"
        "\n"
        "Removes the account from the list and its password (or API key) from the keyring.\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help");
}

} // namespace

QString AccountCommand::summary() const
{
    return QStringLiteral("Add, list or remove iTunes Connect accounts");
}

QString AccountCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli account add [--replace] APPLE_ID VENDOR\n"
        "       mardel-cli account add-key ISSUER_ID KEY_ID VENDOR [--key-file FILE]\n"
        "       mardel-cli account list\n"
        "       mardel-cli account remove APPLE_ID|KEY_ID\n"
        "\n"
        "An account signs in with an Apple ID and password, or (add-key) with an App Store\n"
        "Connect API key, whose private key is kept only in the keyring.\n"
        "The accounts whose reports 'mardel-cli download' and the application fetch. Apple ID\n"
        "and vendor number are kept in the settings; the password only in the keyring.\n"
        "\n"
        "Run 'mardel-cli account COMMAND --help' for the details and options of one command.\n"
        "\n"
        "Options:\n"
        "  -h, --help  Show this help");
}

QString AccountCommand::helpFor(const QStringList &arguments) const
{
    // No arguments give an empty action, which falls through to the general help.
    const QString action = arguments.value(0);
    if (action == QLatin1String("add"))
        return addHelp();
    if (action == QLatin1String("add-key"))
        return ApiKeyCommand().help();
    if (action == QLatin1String("list"))
        return listHelp();
    if (action == QLatin1String("remove"))
        return removeHelp();
    return help();
}

int AccountCommand::run(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usageError(QStringLiteral("add, add-key, list or remove expected"));
    const QString action = arguments.first();
    // The action word is dropped before the subcommand parses its own options.
    const QStringList rest = arguments.mid(1);
    if (action == QLatin1String("add"))
        return add(rest);
    if (action == QLatin1String("add-key"))
        return ApiKeyCommand().run(rest);
    if (action == QLatin1String("list"))
        return list(rest);
    if (action == QLatin1String("remove"))
        return remove(rest);
    return unknownWord(action, QStringLiteral("unknown account command %1").arg(action));
}

int AccountCommand::add(const QStringList &arguments)
{
    // --replace is the option given to the parser; exactly two positional arguments must remain.
    CliOptions options({}, {QStringLiteral("--replace")});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (options.positional().size() != 2)
        return usageError(QStringLiteral("account add needs APPLE_ID and VENDOR"));
    // Both are trimmed; only an empty Apple ID is refused, an empty vendor is accepted.
    const QString appleId = options.positional().at(0).trimmed();
    const QString vendor = options.positional().at(1).trimmed();
    if (appleId.isEmpty())
        return usageError(QStringLiteral("the Apple ID is empty"));

    QList<MDAccounts::Account> list = MDAccounts::list();
    const qsizetype existing = MDAccounts::indexOf(list, appleId);
    const bool replace = options.isSet(QStringLiteral("--replace"));
    // Refused before anything is read or stored: the keyring stays as it is.
    if (existing >= 0 && !replace) {
        printError(MDAccounts::appleIdTakenMessage(appleId));
        printError(QStringLiteral("To change its vendor number and password: mardel-cli account add --replace %1 VENDOR")
                       .arg(appleId));
        return Failure;
    }

    // The keyring is checked before the password is read, so no password is typed that cannot be
    // stored; lastError may be empty, hence the fallback text.
    if (!KTKeychain::isAvailable()) {
        const QString reason = KTKeychain::lastError();
        printError(reason.isEmpty() ? QStringLiteral("Passwords cannot be stored on this desktop: no keyring service answers.")
                                    : reason);
        return Failure;
    }
    QString password;
    // A failed read and an empty password are both refused.
    if (!PasswordInput::read(QStringLiteral("Password for %1: ").arg(appleId), &password) || password.isEmpty()) {
        printError(QStringLiteral("No password given; the account was not added."));
        return Failure;
    }
    const bool stored = MDAccounts::storePassword(appleId, password);
    // The password's characters are overwritten once it has been handed over, before the result is
    // checked.
    password.fill(QLatin1Char(' '));
    if (!stored) {
        printError(QStringLiteral("The password could not be stored: %1").arg(KTKeychain::lastError()));
        return Failure;
    }

    // The list changes only after the password is stored, so a keyring failure leaves it
    // untouched; with --replace every entry with that Apple ID gets the new vendor.
    if (existing >= 0) {
        for (MDAccounts::Account &account : list) {
            if (account.appleId == appleId)
                account.vendor = vendor;
        }
    } else {
        list.append(MDAccounts::Account{appleId, vendor});
    }
    MDAccounts::save(list);
    print(existing >= 0 ? QStringLiteral("Account %1 changed").arg(appleId) : QStringLiteral("Account %1 added").arg(appleId));
    return Success;
}

int AccountCommand::list(const QStringList &arguments)
{
    CliOptions options({});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));
    // Availability is checked once; when the keyring is absent no password lookups are made.
    const bool keyring = KTKeychain::isAvailable();
    for (const MDAccounts::Account &account : MDAccounts::list()) {
        QString stored = QStringLiteral("keyring unavailable");
        if (keyring)
            stored = MDAccounts::hasPassword(account.appleId) ? QStringLiteral("password stored") : QStringLiteral("no password");
        print(QStringLiteral("%1\t%2\t%3").arg(account.appleId, account.vendor, stored));
    }
    // API key account lines follow the Apple ID lines.
    ApiKeyCommand::printList();
    return Success;
}

int AccountCommand::remove(const QStringList &arguments)
{
    CliOptions options({});
    if (!options.parse(arguments))
        return usageError(options.error());
    if (options.positional().size() != 1)
        return usageError(QStringLiteral("account remove needs APPLE_ID"));
    // Not trimmed, unlike the Apple ID in add.
    const QString appleId = options.positional().first();
    // An ID on the API key list is removed by ApiKeyCommand and nothing below runs.
    if (ApiKeyCommand::isListed(appleId))
        return ApiKeyCommand::remove(appleId);

    QList<MDAccounts::Account> list = MDAccounts::list();
    const qsizetype before = list.size();
    list.removeIf([&](const MDAccounts::Account &account) { return account.appleId == appleId; });
    // removeIf drops every entry with that Apple ID; listed says whether any did.
    const bool listed = list.size() != before;

    bool deleted = false;
    // The password is removed even for an Apple ID not on the list, so a keyring entry without an
    // account can still be cleared.
    if (KTKeychain::isAvailable() && MDAccounts::hasPassword(appleId))
        deleted = MDAccounts::removePassword(appleId);
    // Fails only when neither the list nor the keyring had the account.
    if (!listed && !deleted) {
        printError(QStringLiteral("No account %1").arg(appleId));
        return Failure;
    }
    // The list is saved only when an entry was removed.
    if (listed)
        MDAccounts::save(list);
    print(QStringLiteral("Account %1 removed").arg(appleId));
    // A listed account whose password could not be checked because no keyring answers may still
    // have one stored.
    if (listed && !deleted && !KTKeychain::isAvailable())
        printError(QStringLiteral("The keyring is not available; a stored password may remain in it."));
    return Success;
}
