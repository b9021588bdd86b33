#pragma once

#include "reports/mdaccounts.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class MDApiKeysController;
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
    void setUp();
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

    // The API key accounts' list and its buttons, and the dialog that adds one.
    MDApiKeysController *apiKeys() const { return m_apiKeys; }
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
    void updateRemoveButton();
    // Moves a stored password from the former Apple ID to the new one.
    void carryPasswordOver(const QString &from, const QString &to, int row);
    // Every row of the Apple ID shows what the keyring holds for it.
    void showStoredPassword(const QString &appleId);
    bool isUsedByAnotherRow(const QString &appleId, int row) const;
    void showNotice(const QString &text);
    void rowChanged(int row);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<QVariantMap> m_accounts;
    QPointer<QWidget> m_view;
    QTableView *m_table = nullptr;
    QToolButton *m_addButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QLabel *m_notice = nullptr;
    MDApiKeysController *m_apiKeys = nullptr;
    bool m_keychainAvailable = true;
};
