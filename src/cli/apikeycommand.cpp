/*
 * Adds API key accounts from the command line: run takes the issuer ID, key ID and vendor, checks
 * them with MDApiKeyAccounts::validate, reads the private key from a file or standard input, and
 * hands it to MDApiKeyAccounts::add. The static helpers let other commands list, look up, remove
 * and check these accounts, and start a download through MDApiReportDownloader on the shared
 * database. The accounts and their keys are kept by MDApiKeyAccounts and KTKeychain; this code
 * holds no state of its own between calls.
 */
#include "apikeycommand.h"

#include "clioptions.h"

#include "platform/ktkeychain.h"
#include "reports/mdapikeyaccounts.h"
#include "reports/mdapireportdownloader.h"
#include "storage/database.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace {

// A .p8 file is a few hundred bytes; anything far larger is not a key.
constexpr qint64 kMaxKeySize = 64 * 1024;

// Reads at most kMaxKeySize + 1 bytes, so the caller can tell input that is too large from input
// that just fits. Answers false only when standard input cannot be opened as a QFile.
bool readStandardInput(QByteArray *data)
{
    // The prompt goes to standard error, and only when standard input is a terminal, so piped
    // input gets no prompt and standard output stays free for results.
    if (isatty(STDIN_FILENO))
        std::fputs("Paste the private key (the .p8 file's text), then press Ctrl-D:\n", stderr);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return false;
    *data = input.read(kMaxKeySize + 1);
    // An empty read still answers true; run rejects an empty or whitespace-only key afterwards.
    return true;
}

} // namespace

QString ApiKeyCommand::summary() const
{
    return QStringLiteral("Add an App Store Connect API key account");
}

QString ApiKeyCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli account add-key ISSUER_ID KEY_ID VENDOR [--key-file FILE]\n"
        "\n"
        "Adds an account that downloads its reports through the App Store Connect API, or\n"
        "replaces the account with that key ID. ISSUER_ID and KEY_ID are shown in App Store\n"
        "Connect under Users and Access > Integrations > App Store Connect API; VENDOR is the\n"
        "vendor number of Payments and Financial Reports. The private key is the .p8 file\n"
        "downloaded with the key: it is read from FILE, or from standard input without\n"
        "--key-file, checked, and stored only in the desktop's keyring. You may delete the file\n"
        "afterwards.\n"
        "\n"
        "Options:\n"
        "  --key-file FILE  The .p8 file of the key\n"
        "  -h, --help       Show this help");
}

int ApiKeyCommand::run(const QStringList &arguments)
{
    CliOptions options({QStringLiteral("--key-file")});
    if (!options.parse(arguments))
        return usageError(options.error());
    // Exactly three words are expected: issuer ID, key ID and vendor, in that order. Each one is
    // trimmed before it is validated.
    if (options.positional().size() != 3)
        return usageError(QStringLiteral("ISSUER_ID, KEY_ID and VENDOR expected"));
    const MDApiKeyAccount account{options.positional().at(0).trimmed(), options.positional().at(1).trimmed(),
                                  options.positional().at(2).trimmed()};
    // validate answers an empty string for an acceptable account, else the reason. The reason
    // becomes a usage error (exit 2) before any key is read.
    const QString invalid = MDApiKeyAccounts::validate(account);
    if (!invalid.isEmpty())
        return usageError(invalid);

    QByteArray key;
    if (options.isSet(QStringLiteral("--key-file"))) {
        QFile file(options.value(QStringLiteral("--key-file")));
        if (!file.open(QIODevice::ReadOnly)) {
            printError(QStringLiteral("The key file %1 cannot be read: %2").arg(file.fileName(), file.errorString()));
            return Failure;
        }
        // Reading one byte past the limit lets the size check below catch a larger file: a
        // 70000-byte file reads 65537 bytes, which is over 65536.
        key = file.read(kMaxKeySize + 1);
    } else if (!readStandardInput(&key)) {
        printError(QStringLiteral("The key cannot be read from standard input."));
        return Failure;
    }
    // An empty key is reported before the size is checked, and both checks come before anything is
    // stored.
    if (key.trimmed().isEmpty()) {
        printError(QStringLiteral("No key given; the account was not added."));
        return Failure;
    }
    if (key.size() > kMaxKeySize) {
        printError(QStringLiteral("That is not a key file: it is far too large. The account was not added."));
        return Failure;
    }
    // Looked up before add, so the message can tell a replaced account (same key ID) from a new
    // one.
    const bool existed = MDApiKeyAccounts::find(account.keyId);
    QString error;
    const bool added = MDApiKeyAccounts::add(account, key, &error);
    // Overwrites the key held in this buffer once add has returned, on success and failure alike.
    key.fill('\0');
    if (!added) {
        printError(error + QStringLiteral(" The account was not added."));
        return Failure;
    }
    print(existed ? QStringLiteral("API key account %1 changed").arg(account.keyId)
                  : QStringLiteral("API key account %1 added").arg(account.keyId));
    return Success;
}

void ApiKeyCommand::printList()
{
    // Asked once. Without a keyring, each line says so instead of calling hasPrivateKey.
    const bool keyring = KTKeychain::isAvailable();
    for (const MDApiKeyAccount &account : MDApiKeyAccounts::accounts()) {
        QString stored = QStringLiteral("api key, keyring unavailable");
        if (keyring)
            stored = MDApiKeyAccounts::hasPrivateKey(account.keyId) ? QStringLiteral("api key stored")
                                                                    : QStringLiteral("no api key");
        // Tab-separated: key ID, vendor number, key state.
        print(QStringLiteral("%1\t%2\t%3").arg(account.keyId, account.vendor, stored));
    }
}

bool ApiKeyCommand::isListed(const QString &keyId)
{
    return MDApiKeyAccounts::find(keyId);
}

int ApiKeyCommand::remove(const QString &keyId)
{
    QString error;
    if (!MDApiKeyAccounts::remove(keyId, &error)) {
        printError(error);
        return Failure;
    }
    print(QStringLiteral("API key account %1 removed").arg(keyId));
    // The removal has already succeeded here. The keyring warning goes to standard error, and the
    // exit status stays Success.
    if (!KTKeychain::isAvailable())
        printError(QStringLiteral("The keyring is not available; the stored key may remain in it."));
    return Success;
}

bool ApiKeyCommand::hasAccounts()
{
    return !MDApiKeyAccounts::accounts().isEmpty();
}

int ApiKeyCommand::checkAccounts()
{
    // Stops at the first account without a key. The message spells out the add-key command with
    // that account's issuer ID, key ID and vendor in the order the command takes them.
    for (const MDApiKeyAccount &account : MDApiKeyAccounts::accounts()) {
        if (!MDApiKeyAccounts::hasPrivateKey(account.keyId)) {
            printError(QStringLiteral("No private key stored for the API key %1. Store it with "
                                      "'mardel-cli account add-key %2 %1 %3 --key-file FILE'.")
                           .arg(account.keyId, account.issuerId, account.vendor));
            return Failure;
        }
    }
    return Success;
}

bool ApiKeyCommand::download(int days, MDProgressDelegate *delegate, const Poster &poster)
{
    // The downloader works on the shared database connection. Days, delegate and poster are set
    // before download runs; the result is download's own answer.
    MDApiReportDownloader downloader(Database::sharedDatabase());
    downloader.setDays(days);
    downloader.setDelegate(delegate);
    downloader.setPoster(poster);
    return downloader.download();
}
