#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// An account that downloads its reports through the App Store Connect API with a team key.
struct MDApiKeyAccount
{
    QString issuerId; // the team's issuer ID (a UUID)
    QString keyId;    // the key's ID; names the key's keyring item
    QString vendor;   // the vendor number whose reports are fetched

    // What `applications`.`account` holds for the account's products, and what decides
    // whether a day is present: the vendor number, the same whichever key fetched it.
    QString accountName() const { return vendor; }
    // How the account is named in messages and notifications.
    QString displayName() const;
};

// The API key accounts: issuer ID, key ID and vendor number in the settings ("API Key
// Accounts", a list of maps with the keys "issuer", "key" and "vendor"); the private key
// (PKCS#8 PEM, EC P-256) only in the keyring, one item per key ID under its own service.
// Safe from any thread.
class MDApiKeyAccounts
{
public:
    static QString settingsKey() { return QStringLiteral("API Key Accounts"); }
    static QString keychainService() { return QStringLiteral("Mardel: App Store Connect API"); }

    // In the stored order, which is the download order.
    static QList<MDApiKeyAccount> accounts();
    static bool find(const QString &keyId, MDApiKeyAccount *account = nullptr);

    // Checks the IDs, checks the key with OpenSSL, stores it in the keyring and then the
    // account in the settings (an account with the same key ID is replaced). Nothing is
    // stored when any step fails; error says why in a sentence for the user, never showing
    // the key.
    static bool add(const MDApiKeyAccount &account, const QByteArray &privateKeyPem, QString *error);
    // Removes the account and its keyring item. False when neither existed.
    static bool remove(const QString &keyId, QString *error = nullptr);

    // Whether the keyring holds the key of the account.
    static bool hasPrivateKey(const QString &keyId);
    // The stored PEM, or empty when there is none or the keyring failed.
    static QByteArray privateKey(const QString &keyId);

    // The IDs are letters, digits and dashes (vendor numbers letters and digits), so that they
    // are safe in a request's query and a report's file name. Empty when valid, else why not.
    static QString validate(const MDApiKeyAccount &account);

private:
    static void save(const QList<MDApiKeyAccount> &accounts);
};
