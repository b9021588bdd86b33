#pragma once

#include <QString>

// Passwords in the desktop's keyring (the Secret Service), one item per label and account.
// An item carries the attributes service = label, account and generic = "application password";
// its label is the label given. Every call blocks for a bounded time at most and is safe from
// any thread. With no keyring service every operation fails, and lastError() says why; a
// password is never kept or written anywhere but in the keyring.
class KTKeychain
{
public:
    // Whether a Secret Service answers on the session bus.
    static bool isAvailable();
    // A sentence for the user about the last failed operation; empty after a success.
    static QString lastError();

    // True when at least one matching item exists.
    static bool keychainExistsWithLabel(const QString &label, const QString &account);
    // The stored password, or an empty string when there is none (or the keyring failed).
    // At most the first 1023 bytes of the item are read, never ending inside a character.
    static QString passwordForLabel(const QString &label, const QString &account);
    // Stores the password; an existing item of the same label and account is replaced, so
    // there is never more than one.
    static bool addKeychainPassword(const QString &password, const QString &label,
                                    const QString &account);
    // Replaces the password of the existing item; false when there is none.
    static bool modifyKeychainPassword(const QString &password, const QString &label,
                                       const QString &account);
    // Deletes every matching item; true when at least one was deleted.
    static bool deleteKeychainPasswordForLabel(const QString &label, const QString &account);

    // How long one keyring call may take before it is given up (a locked keyring may wait for
    // the user to type its password). Default 30 seconds.
    static int timeoutSeconds();
    static void setTimeoutSeconds(int seconds);

    // The text of an item's data as the keychain reads it: at most the first 1023 bytes,
    // cut back to the start of a character that would not fit whole.
    static QString decodePassword(const char *data, qsizetype length);
};
