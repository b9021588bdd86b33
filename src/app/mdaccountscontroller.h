#pragma once

#include "reports/mdaccounts.h"
#include "reports/mdapikeyaccounts.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class QLabel;
class QTableView;
class QTreeWidget;
class QToolButton;
class QWidget;

// The accounts table of the preferences window: Apple ID and vendor number in the setting
// "Accounts", the passwords only in the desktop's keyring (one item per Apple ID under the
// service "Mardel: iTunes Connect"). A new account is stored once both its Apple ID and vendor
// number are filled in, never with placeholder texts. The controller is the table's model; its pane holds the
// table, the add and remove buttons and a notice when passwords cannot be stored. Below them,
// the API key accounts: issuer ID, key ID and vendor number in the settings, the private key
// only in the keyring (MDApiKeyAccounts); a key is never shown.
class MDAccountsController : public QAbstractTableModel
{
    Q_OBJECT

public:
    static QString keychainService() { return MDAccounts::keychainService(); }
    // The column identifiers, in column order: "id", "vendor", "password".
    static QStringList columnIdentifiers();

    explicit MDAccountsController(QObject *parent = nullptr);
    ~MDAccountsController() override;

    // Builds the pane (table with its cells, buttons, notice) and starts with no accounts.
    void initialization();
    QWidget *view() const { return m_view; }
    QTableView *tableView() const { return m_table; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *deleteButton() const { return m_deleteButton; }
    QLabel *noticeLabel() const { return m_notice; }

    // Rebuilds the list from "Accounts" and the keyring; no row selected afterwards.
    void refresh();
    // Writes the list without passwords to "Accounts" and the settings file.
    void save();

    int numberOfRows() const { return int(m_accounts.size()); }
    // A new row is kept only in the table until it has an Apple ID and a vendor number; then it
    // is stored. One left unfinished (the pane hidden, the window closed) is dropped.
    bool isNewRow(int row) const;
    // The row's value for "id", "vendor" or "password"; "" for any other column.
    QString objectValue(const QString &column, int row) const;
    // An edit of a cell, as the table makes it; see the rules in the source.
    void setObjectValue(const QVariant &value, const QString &column, int row);
    // Adds a new row and starts editing its Apple ID; while a new row is unfinished, takes the
    // user back to it instead.
    void addAccount();
    // Drops the unfinished new rows, with a password stored for them alone.
    void dropNewRows();
    // Removes the selected row (nothing without a selection) and its keyring item.
    void removeAccount();

    // The API key accounts' list (kind, key ID, issuer ID, vendor) and its buttons.
    QTreeWidget *apiKeysView() const { return m_apiKeys; }
    QToolButton *addKeyButton() const { return m_addKeyButton; }
    QToolButton *removeKeyButton() const { return m_removeKeyButton; }
    // Reads the key file and adds the account; on failure the notice says why and nothing is
    // stored. The key's text is cleared from memory afterwards.
    bool addApiKeyAccount(const MDApiKeyAccount &account, const QString &keyFile);
    // Removes the API key account with its keyring item.
    bool removeApiKeyAccount(const QString &keyId);
    // Asks for the IDs and the .p8 file in a dialog on the pane.
    void showAddKeyDialog();
    // The notice's text (errors of the last action), empty when none is shown.
    QString noticeText() const;

    // Whether the keyring answered at the last refresh.
    bool isKeychainAvailable() const { return m_keychainAvailable; }

    // The model.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void tableViewSelectionDidChange();
    // Moves a stored password from the former Apple ID to the new one.
    void carryPasswordOver(const QString &from, const QString &to, int row);
    // Every row of the Apple ID shows what the keyring holds for it.
    void showStoredPassword(const QString &appleId);
    bool isUsedByAnotherRow(const QString &appleId, int row) const;
    void showNotice(const QString &text);
    void rowChanged(int row);
    void reloadApiKeys();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<QVariantMap> m_accounts;
    QPointer<QWidget> m_view;
    QTableView *m_table = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QLabel *m_notice = nullptr;
    QTreeWidget *m_apiKeys = nullptr;
    QToolButton *m_addKeyButton = nullptr;
    QToolButton *m_removeKeyButton = nullptr;
    bool m_keychainAvailable = true;
};
