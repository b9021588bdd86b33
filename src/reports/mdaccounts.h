#pragma once

#include <QList>
#include <QString>

// The iTunes Connect accounts: the list in the setting "Accounts" (Apple ID "id" and vendor
// number "vendor", in download order) and one password per Apple ID in the keyring, under the
// service "Mardel: iTunes Connect". The one place that knows where accounts and their
// passwords live; the accounts pane, the downloader and the command line all go through it.
class MDAccounts
{
public:
    struct Account
    {
        QString appleId;
        QString vendor;
        bool operator==(const Account &other) const = default;
    };

    // Whether the reports can be downloaded for every account.
    enum class Check {
        Ready,              // every account has an Apple ID and a stored password
        NoAccounts,
        KeyringUnavailable, // no Secret Service answers: the passwords cannot be read
        MissingAppleId,
        MissingPassword,
    };

    static QString keychainService() { return QStringLiteral("Mardel: iTunes Connect"); }

    // The accounts of the setting, in order.
    static QList<Account> list();
    // Writes the list to the setting (Apple ID and vendor only, never a password) and to disk.
    static void save(const QList<Account> &accounts);
    // Takes out any password put into the setting by hand; true when there was one.
    static bool removeStoredPasswords();
    // The index of the account with the Apple ID, passing over the index `except`; -1 when none.
    static qsizetype indexOf(const QList<Account> &accounts, const QString &appleId, qsizetype except = -1);
    // The sentence shown when an add or a rename would give an account the Apple ID of another:
    // both would share one keyring item, and one's password would replace the other's.
    static QString appleIdTakenMessage(const QString &appleId);

    static bool hasPassword(const QString &appleId);
    // The stored password, or an empty string when there is none.
    static QString password(const QString &appleId);
    // Creates or replaces the one keyring item of the Apple ID; false when the keyring failed
    // (KTKeychain::lastError() says why).
    static bool storePassword(const QString &appleId, const QString &password);
    // Deletes the keyring item of the Apple ID; true when one was deleted.
    static bool removePassword(const QString &appleId);

    // Checks every account before a download; `appleId` names the account at fault.
    static Check check(QString *appleId = nullptr);

private:
    MDAccounts() = delete;
};
