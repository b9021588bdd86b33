/*
 * Keeps the Apple ID accounts in two stores: the setting holds a list of maps with only "id" and
 * "vendor", and the keyring holds one password per Apple ID under keychainService(). list() and
 * save() convert between those maps and Account values, and save() rewrites the whole list.
 * Because of that, removeStoredPasswords() can strip extra keys just by loading and saving again.
 * check() reads both stores to decide whether a download can start.
 */
#include "mdaccounts.h"

#include "platform/ktkeychain.h"
#include "platform/settings.h"

#include <QVariantMap>

namespace {

const QString kAccounts = QStringLiteral("Accounts");
const QString kId = QStringLiteral("id");
const QString kVendor = QStringLiteral("vendor");

} // namespace

QList<MDAccounts::Account> MDAccounts::list()
{
    QList<Account> accounts;
    for (const QVariant &entry : Settings::listValue(kAccounts)) {
        const QVariantMap map = entry.toMap();
        // A missing key reads as an empty string, so a malformed entry still becomes an Account
        // instead of being skipped.
        accounts.append(Account{map.value(kId).toString(), map.value(kVendor).toString()});
    }
    return accounts;
}

void MDAccounts::save(const QList<Account> &accounts)
{
    QVariantList list;
    for (const Account &account : accounts)
        list.append(QVariantMap{{kId, account.appleId}, {kVendor, account.vendor}});
    Settings::setValue(kAccounts, list);
    Settings::sync();
}

bool MDAccounts::removeStoredPasswords()
{
    for (const QVariant &entry : Settings::listValue(kAccounts)) {
        if (entry.toMap().contains(QStringLiteral("password"))) {
            // Loading and saving again keeps only id and vendor, so one rewrite drops every
            // password key; the loop only decides whether that rewrite is needed.
            save(list());
            return true;
        }
    }
    return false;
}

qsizetype MDAccounts::indexOf(const QList<Account> &accounts, const QString &appleId, qsizetype except)
{
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        // The match is exact and case-sensitive; the default except of -1 skips nothing, since i
        // starts at 0.
        if (i != except && accounts.at(i).appleId == appleId)
            return i;
    }
    return -1;
}

QString MDAccounts::appleIdTakenMessage(const QString &appleId)
{
    return QStringLiteral("Another account already has the Apple ID %1. Each account needs an Apple ID of its "
                          "own; nothing was changed.")
        .arg(appleId);
}

bool MDAccounts::hasPassword(const QString &appleId)
{
    return KTKeychain::keychainExistsWithLabel(keychainService(), appleId);
}

QString MDAccounts::password(const QString &appleId)
{
    return KTKeychain::passwordForLabel(keychainService(), appleId);
}

bool MDAccounts::storePassword(const QString &appleId, const QString &password)
{
    // An existing item is modified in place instead of being added again, so one Apple ID keeps
    // one item.
    if (KTKeychain::keychainExistsWithLabel(keychainService(), appleId))
        return KTKeychain::modifyKeychainPassword(password, keychainService(), appleId);
    return KTKeychain::addKeychainPassword(password, keychainService(), appleId);
}

bool MDAccounts::removePassword(const QString &appleId)
{
    return KTKeychain::deleteKeychainPasswordForLabel(keychainService(), appleId);
}

MDAccounts::Check MDAccounts::check(QString *appleId)
{
    const QList<Account> accounts = list();
    // An empty list is reported before the keyring is probed, so NoAccounts never depends on the
    // keyring.
    if (accounts.isEmpty())
        return Check::NoAccounts;
    if (!KTKeychain::isAvailable())
        return Check::KeyringUnavailable;
    for (const Account &account : accounts) {
        // The Apple ID is written before each test, so on a failing return it names the first
        // account at fault; after a pass it is cleared.
        if (appleId)
            *appleId = account.appleId;
        if (account.appleId.isEmpty())
            return Check::MissingAppleId;
        if (password(account.appleId).isEmpty())
            return Check::MissingPassword;
    }
    if (appleId)
        appleId->clear();
    return Check::Ready;
}
