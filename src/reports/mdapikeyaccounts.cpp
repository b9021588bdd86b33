/*
 * Keeps the API key accounts: their three IDs go in a settings list, and each private key is a
 * keyring item labelled with its key ID. add() checks the IDs and the key, stores the key first
 * and only then edits the list. remove() edits the list first and then deletes the keyring item.
 * Every read-modify-write of the list runs under one process-wide mutex, so concurrent adds and
 * removes do not drop each other's entries.
 */
#include "mdapikeyaccounts.h"

#include "platform/ktkeychain.h"
#include "platform/mdes256signer.h"
#include "platform/settings.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>

namespace {

const QString kIssuer = QStringLiteral("issuer");
const QString kKey = QStringLiteral("key");
const QString kVendor = QStringLiteral("vendor");

// Read-modify-write of the list from two threads must not lose an entry.
QMutex &listMutex()
{
    // A function-local static is created on first use, and C++ makes that creation thread-safe, so
    // every caller locks the same mutex.
    static QMutex mutex;
    return mutex;
}

bool matches(const QString &text, const char *pattern)
{
    // anchoredPattern makes the whole text match, so a valid start followed by other characters is
    // rejected; the expression is compiled anew on each call.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(QLatin1String(pattern)));
    return expression.match(text).hasMatch();
}

} // namespace

QString MDApiKeyAccount::displayName() const
{
    return QStringLiteral("API key %1 (vendor %2)").arg(keyId, vendor);
}

QList<MDApiKeyAccount> MDApiKeyAccounts::accounts()
{
    QList<MDApiKeyAccount> list;
    for (const QVariant &entry : Settings::listValue(settingsKey())) {
        const QVariantMap map = entry.toMap();
        MDApiKeyAccount account{map.value(kIssuer).toString(), map.value(kKey).toString(), map.value(kVendor).toString()};
        // Entries without a key ID are dropped, since the key ID labels the keyring item and is
        // how find(), add() and remove() identify an account.
        if (!account.keyId.isEmpty())
            list << account;
    }
    return list;
}

bool MDApiKeyAccounts::find(const QString &keyId, MDApiKeyAccount *account)
{
    // Reads the settings afresh on each call; the first entry with the key ID wins.
    for (const MDApiKeyAccount &candidate : accounts()) {
        if (candidate.keyId == keyId) {
            if (account)
                *account = candidate;
            return true;
        }
    }
    return false;
}

void MDApiKeyAccounts::save(const QList<MDApiKeyAccount> &accounts)
{
    // Only the three IDs; the key never goes into the settings.
    QVariantList list;
    for (const MDApiKeyAccount &account : accounts)
        list << QVariantMap{{kIssuer, account.issuerId}, {kKey, account.keyId}, {kVendor, account.vendor}};
    Settings::setValue(settingsKey(), list);
    Settings::sync();
}

QString MDApiKeyAccounts::validate(const MDApiKeyAccount &account)
{
    // Each pattern needs one character or more, so an empty ID fails; an ID with a space or an
    // underscore fails too, since only the listed characters are allowed.
    if (!matches(account.issuerId, "[A-Za-z0-9-]{1,64}"))
        return QStringLiteral("The issuer ID must be letters, digits and dashes (as App Store Connect shows it).");
    if (!matches(account.keyId, "[A-Za-z0-9]{1,64}"))
        return QStringLiteral("The key ID must be letters and digits (as App Store Connect shows it).");
    if (!matches(account.vendor, "[A-Za-z0-9]{1,32}"))
        return QStringLiteral("The vendor number must be letters and digits.");
    return QString();
}

bool MDApiKeyAccounts::add(const MDApiKeyAccount &account, const QByteArray &privateKeyPem, QString *error)
{
    QString reason = validate(account);
    if (!reason.isEmpty()) {
        *error = reason;
        return false;
    }
    MDEs256Signer signer;
    // The PEM is parsed before the keyring is touched, so an unusable file leaves both stores
    // unchanged.
    if (!signer.setPrivateKey(privateKeyPem)) {
        *error = QStringLiteral("The key file is not usable: %1.").arg(signer.error());
        return false;
    }
    if (!KTKeychain::isAvailable()) {
        const QString why = KTKeychain::lastError();
        *error = why.isEmpty() ? QStringLiteral("Keys cannot be stored on this desktop: no keyring service answers.") : why;
        return false;
    }
    // The keyring receives the PEM as the signer exports it, not the bytes passed in.
    const QByteArray pem = signer.privateKeyPem();
    if (pem.isEmpty()) {
        *error = QStringLiteral("The key could not be prepared for storing.");
        return false;
    }
    if (!KTKeychain::addKeychainPassword(QString::fromLatin1(pem), keychainService(), account.keyId)) {
        *error = QStringLiteral("The key could not be stored in the keyring: %1").arg(KTKeychain::lastError());
        return false;
    }

    // The lock covers only the list's read-modify-write; the keyring write above happens without
    // it.
    const QMutexLocker lock(&listMutex());
    QList<MDApiKeyAccount> list = accounts();
    bool replaced = false;
    // Every entry with the same key ID is overwritten, and the account is appended only when none
    // matched, so adding an existing key ID again never lengthens the list.
    for (MDApiKeyAccount &entry : list) {
        if (entry.keyId == account.keyId) {
            entry = account;
            replaced = true;
        }
    }
    if (!replaced)
        list << account;
    save(list);
    return true;
}

bool MDApiKeyAccounts::remove(const QString &keyId, QString *error)
{
    bool listed = false;
    {
        const QMutexLocker lock(&listMutex());
        QList<MDApiKeyAccount> list = accounts();
        // removeIf returns how many entries it removed; the list is saved only when at least one
        // matched, so an unknown ID leaves the settings untouched.
        listed = list.removeIf([&](const MDApiKeyAccount &entry) { return entry.keyId == keyId; }) > 0;
        if (listed)
            save(list);
    }
    bool deleted = false;
    // The keyring item is deleted even when the list had no entry, which clears a key left behind;
    // with no keyring, deleted simply stays false.
    if (KTKeychain::isAvailable() && KTKeychain::keychainExistsWithLabel(keychainService(), keyId))
        deleted = KTKeychain::deleteKeychainPasswordForLabel(keychainService(), keyId);
    // Success needs only one of the two: an entry whose key was already gone, or a key whose entry
    // was already gone, still counts as removed.
    if (!listed && !deleted) {
        if (error)
            *error = QStringLiteral("No API key account with the key ID %1").arg(keyId);
        return false;
    }
    return true;
}

bool MDApiKeyAccounts::hasPrivateKey(const QString &keyId)
{
    return KTKeychain::keychainExistsWithLabel(keychainService(), keyId);
}

QByteArray MDApiKeyAccounts::privateKey(const QString &keyId)
{
    // toLatin1 reverses the fromLatin1 used when the key was stored, giving back the PEM bytes.
    return KTKeychain::passwordForLabel(keychainService(), keyId).toLatin1();
}
