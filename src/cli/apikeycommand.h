#pragma once

#include "clicommand.h"

#include <functional>

class MDProgressDelegate;

// mardel-cli account add-key, and the API key accounts' share of "account list", "account
// remove" and "download". The issuer ID, key ID and vendor number go into the settings; the
// private key (.p8) only into the keyring, read from a file or standard input, never from the
// command line.
class ApiKeyCommand : public CliCommand
{
public:
    using Poster = std::function<void(const QString &title, const QString &text, const QString &name)>;

    QString name() const override { return QStringLiteral("account add-key"); }
    QString summary() const override;
    QString help() const override;
    bool needsDatabase() const override { return false; }
    // account add-key ISSUER_ID KEY_ID VENDOR [--key-file FILE]
    int run(const QStringList &arguments) override;

    // One line per API key account: key ID, vendor number and "api key stored", "no api key"
    // or "api key, keyring unavailable": the kind of account is always shown.
    static void printList();
    // Whether the key ID names an API key account.
    static bool isListed(const QString &keyId);
    // Removes the account and its key; prints the outcome.
    static int remove(const QString &keyId);

    static bool hasAccounts();
    // Every API key account has its key in the keyring, else prints why and answers Failure.
    static int checkAccounts();
    // The download of the API key accounts over the last `days` days; true when it completed.
    static bool download(int days, MDProgressDelegate *delegate, const Poster &poster);
};
