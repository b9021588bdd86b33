#pragma once

#include "reports/mdapikeyaccounts.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QWidget;

// The API key accounts of the accounts pane: issuer ID, key ID and vendor number in the
// settings, the private key only in the keyring (MDApiKeyAccounts); a key is never shown. A list
// (kind, key ID, issuer ID, vendor) with its add and remove buttons, and the dialog that adds one.
class MDApiKeysController : public QObject
{
    Q_OBJECT

public:
    explicit MDApiKeysController(QObject *parent = nullptr);

    // Builds the list and its buttons into the pane's layout.
    void buildInto(QWidget *pane, QVBoxLayout *layout);
    QTreeWidget *view() const { return m_view; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *removeButton() const { return m_removeButton; }

    // Lists the accounts; with the keyring answering, one without its key is marked.
    void reload(bool keychainAvailable);
    // Reads the key file and adds the account; on failure the notice says why and nothing is
    // stored. The key's text is cleared from memory afterwards.
    bool addAccount(const MDApiKeyAccount &account, const QString &keyFile);
    // Removes the API key account with its keyring item.
    bool removeAccount(const QString &keyId);
    // Asks for the IDs and the .p8 file in a dialog on the pane.
    void showAddDialog();

signals:
    // What the pane's notice is to say after an action; empty when nothing went wrong.
    void noticeChanged(const QString &text);

private:
    void setNotice(const QString &text);

    QPointer<QWidget> m_pane;
    QTreeWidget *m_view = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_removeButton = nullptr;
    bool m_keychainAvailable = true;
    QString m_notice;
};
