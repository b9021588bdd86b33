/*
 * A table model of accounts (Apple ID, vendor number, password) together with the preferences pane
 * that shows it. Each row is a QVariantMap in m_accounts; Apple IDs and vendors are saved through
 * MDAccounts, while passwords go to the keyring keyed by Apple ID, so rows naming one ID share one
 * item. A new row carries marks that keep it out of saving until it has both an Apple ID and a
 * vendor; hiding the pane drops it together with any keyring item it created. refresh reloads the
 * rows and the keyring state, setUp builds the pane once, and the API keys controller reports
 * through the same notice label.
 */
#include "mdaccountscontroller.h"

#include "mdapikeyscontroller.h"
#include "mdicons.h"

#include "platform/ktkeychain.h"
#include "platform/mdstatustext.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The column identifiers double as the keys of each row's map.
const QString kId = QStringLiteral("id");
const QString kVendor = QStringLiteral("vendor");
const QString kPassword = QStringLiteral("password");
// Marks of a row in the table only, never stored: not saved yet, and a keyring item made for it.
const QString kNew = QStringLiteral("new");
// Set when a new row's password created the keyring item; it decides whether dropping or removing
// that row deletes the item.
const QString kMadeItem = QStringLiteral("made item");

QString placeholderFor(int column)
{
    // Any column but 0 gets the vendor text; the password column never asks for one, since
    // createEditor and data exclude it.
    return column == 0 ? MDAccountsController::tr("Apple ID") : MDAccountsController::tr("Vendor ID");
}

// The cells' editors: the Apple ID and vendor cells say what goes in them while they are empty;
// the password cell hides what is typed.
class AccountCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        auto *line = qobject_cast<QLineEdit *>(editor);
        // Editors other than line edits are returned untouched.
        if (!line)
            return editor;
        if (index.column() == 2) {
            line->setEchoMode(QLineEdit::Password);
            // The hints keep input methods from predicting or showing the password.
            line->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
        } else {
            line->setPlaceholderText(placeholderFor(index.column()));
        }
        return editor;
    }
};

} // namespace

QStringList MDAccountsController::columnIdentifiers()
{
    // The order is the column order: index 0, 1, 2 map to these names in data, setData and flags.
    return {kId, kVendor, kPassword};
}

MDAccountsController::MDAccountsController(QObject *parent)
    : QAbstractTableModel(parent)
    , m_apiKeys(new MDApiKeysController(this))
{
    // Notices of the API keys part land in this pane's notice label.
    connect(m_apiKeys, &MDApiKeysController::noticeChanged, this, &MDAccountsController::showNotice);
}

MDAccountsController::~MDAccountsController()
{
    // The pane belongs to the preferences window once it is placed there.
    if (m_view && !m_view->parent())
        delete m_view;
}

void MDAccountsController::setUp()
{
    // Every call empties the rows; the widgets are built only on the first call. refresh fills the
    // rows.
    beginResetModel();
    m_accounts.clear();
    endResetModel();
    if (m_view)
        return;

    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("accountsPane"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);

    auto *intro = new QLabel(tr("The iTunes Connect accounts whose daily sales reports are downloaded. "
                                "Their passwords are kept in the desktop's keyring, never in the settings."),
                             m_view);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_table = new QTableView(m_view);
    m_table->setObjectName(QStringLiteral("accountsTable"));
    m_table->setModel(this);
    m_table->setItemDelegate(new AccountCellDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing any key on a cell starts editing it.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Interactive);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setColumnWidth(1, 120);
    m_table->setColumnWidth(2, 140);
    m_table->setMinimumHeight(160);
    // Connected after setModel, since setting the model gives the table the selection model this
    // signal comes from.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MDAccountsController::updateRemoveButton);
    layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    m_addButton = MDIcons::toolButton(MDIcons::Add, QStringLiteral("addAccountButton"),
                                      tr("Add an account"),
                                      tr("Add account"), m_view);
    connect(m_addButton, &QToolButton::clicked, this, &MDAccountsController::addAccount);
    m_deleteButton = MDIcons::toolButton(MDIcons::Remove, QStringLiteral("removeAccountButton"),
                                         tr("Remove the selected account"),
                                         tr("Remove account"), m_view);
    m_deleteButton->setEnabled(false);
    connect(m_deleteButton, &QToolButton::clicked, this, &MDAccountsController::removeAccount);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    // The API keys section goes between the buttons and the notice.
    m_apiKeys->buildInto(m_view, layout);

    m_notice = new QLabel(m_view);
    m_notice->setObjectName(QStringLiteral("keyringNotice"));
    m_notice->setWordWrap(true);
    // Plain text, so keyring error messages are shown literally.
    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setFrameShape(QFrame::StyledPanel);
    m_notice->setMargin(6);
    m_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_notice->hide();
    layout->addWidget(m_notice);
    // Leaving the pane, or closing the window, abandons a new row that is not finished.
    m_view->installEventFilter(this);
}

bool MDAccountsController::eventFilter(QObject *watched, QEvent *event)
{
    // Any Hide of the pane drops unfinished rows; the event is still passed on, not consumed.
    if (watched == m_view && event->type() == QEvent::Hide)
        dropNewRows();
    return QAbstractTableModel::eventFilter(watched, event);
}

bool MDAccountsController::isNewRow(int row) const
{
    // Out-of-range rows count as not new.
    return row >= 0 && row < m_accounts.size() && m_accounts.at(row).value(kNew).toBool();
}

void MDAccountsController::dropNewRows()
{
    // Walks backwards so removing a row does not shift the rows still to be visited.
    for (int row = int(m_accounts.size()) - 1; row >= 0; --row) {
        if (!isNewRow(row))
            continue;
        // A password stored for the abandoned row alone goes with it.
        const QString appleId = m_accounts.at(row).value(kId).toString();
        // The item is removed only when this row created it, the ID is not empty and no other row
        // uses it.
        if (m_accounts.at(row).value(kMadeItem).toBool() && !appleId.isEmpty() && !isUsedByAnotherRow(appleId, row))
            MDAccounts::removePassword(appleId);
        beginRemoveRows(QModelIndex(), row, row);
        m_accounts.removeAt(row);
        endRemoveRows();
    }
}

void MDAccountsController::refresh()
{
    // Sampled here only; flags, data and the password steps use this value until the next refresh.
    m_keychainAvailable = KTKeychain::isAvailable();
    beginResetModel();
    m_accounts.clear();
    // A password never belongs in the settings; one put there by hand is taken out.
    MDAccounts::removeStoredPasswords();
    // Earlier versions stored a new row at once, with its placeholder texts; one left so, with
    // no password, is no account and would only keep downloads from starting.
    QList<MDAccounts::Account> accounts = MDAccounts::list();
    // The count before filtering tells whether the filtered list must be written back.
    const qsizetype stored = accounts.size();
    accounts.removeIf([this](const MDAccounts::Account &account) {
        // A row is dropped when both values equal these literal texts and the keyring holds no
        // password for it, or no keyring is available.
        return account.appleId == QLatin1String("Apple ID") && account.vendor == QLatin1String("Vendor ID")
               && !(m_keychainAvailable && MDAccounts::hasPassword(account.appleId));
    });
    if (accounts.size() != stored)
        MDAccounts::save(accounts);
    for (const MDAccounts::Account &account : std::as_const(accounts)) {
        m_accounts.append(QVariantMap{
            {kId, account.appleId},
            {kVendor, account.vendor},
            {kPassword, m_keychainAvailable ? MDAccounts::password(account.appleId) : QString()}});
    }
    endResetModel();
    // The reset leaves nothing selected, so removing is off until a row is picked.
    if (m_deleteButton)
        m_deleteButton->setEnabled(false);
    m_apiKeys->reload(m_keychainAvailable);
    if (m_keychainAvailable) {
        // An empty text hides the notice.
        showNotice(QString());
    } else {
        QString text = tr("Passwords cannot be stored on this desktop: no keyring service (Secret Service) "
                          "is running. Start a keyring such as GNOME Keyring or KWallet, then open the "
                          "preferences again. Reports cannot be downloaded until the passwords are stored.");
        const QString reason = KTKeychain::lastError();
        // The keyring's own error, when it gives one, goes on a line of its own.
        if (!reason.isEmpty())
            text += QLatin1Char('\n') + reason;
        showNotice(text);
    }
}

void MDAccountsController::save()
{
    QList<MDAccounts::Account> list;
    for (const QVariantMap &account : std::as_const(m_accounts)) {
        // Rows still marked new are not saved.
        if (!account.value(kNew).toBool())
            list.append(MDAccounts::Account{account.value(kId).toString(), account.value(kVendor).toString()});
    }
    MDAccounts::save(list);
}

QString MDAccountsController::objectValue(const QString &column, int row) const
{
    // Out-of-range rows and unknown columns give an empty string.
    if (row < 0 || row >= m_accounts.size())
        return QString();
    if (column == kId || column == kVendor || column == kPassword)
        return m_accounts.at(row).value(column).toString();
    return QString();
}

void MDAccountsController::setObjectValue(const QVariant &value, const QString &column, int row)
{
    // Unknown columns are ignored; an empty Apple ID is refused, so an Apple ID cannot be cleared.
    if (row < 0 || row >= m_accounts.size() || !columnIdentifiers().contains(column))
        return;
    const QString text = value.toString();
    if (column == kId && text.isEmpty())
        return;

    const QString formerId = m_accounts.at(row).value(kId).toString();
    // Two accounts of one Apple ID would share one keyring item: a rename onto another
    // account's Apple ID would replace that account's password.
    if (column == kId && text != formerId && isUsedByAnotherRow(text, row)) {
        showNotice(MDAccounts::appleIdTakenMessage(text));
        // Redraws the row so the view shows the Apple ID it kept.
        rowChanged(row);
        return;
    }
    m_accounts[row].insert(column, text);

    if (column == kPassword) {
        const QString appleId = m_accounts.at(row).value(kId).toString();
        // Checked before storing: the row owns the item only when none existed for that ID, so an
        // existing item is never deleted on its account.
        if (isNewRow(row) && !MDAccounts::hasPassword(appleId))
            m_accounts[row].insert(kMadeItem, true);
        if (!MDAccounts::storePassword(appleId, text)) {
            // Never show a password as kept when the keyring did not take it.
            showNotice(tr("The password could not be stored in the keyring. %1").arg(KTKeychain::lastError()));
            // The cell goes back to what the keyring really holds.
            m_accounts[row].insert(kPassword, MDAccounts::password(appleId));
        }
        // Every row naming this Apple ID is brought to the stored password.
        showStoredPassword(appleId);
    } else if (column == kId && text != formerId) {
        carryPasswordOver(formerId, text, row);
    }
    // A new row is stored once it has both an Apple ID and a vendor number.
    if (isNewRow(row) && !m_accounts.at(row).value(kId).toString().trimmed().isEmpty()
        && !m_accounts.at(row).value(kVendor).toString().trimmed().isEmpty()) {
        // Both marks go, so from now on the row is saved and owns its keyring item like any other
        // saved row.
        m_accounts[row].remove(kNew);
        m_accounts[row].remove(kMadeItem);
        showNotice(QString());
    }
    rowChanged(row);
    // Saved after every edit; rows still marked new stay out of the list.
    save();
}

void MDAccountsController::carryPasswordOver(const QString &from, const QString &to, int row)
{
    if (!m_keychainAvailable)
        return;
    // The former ID has no item, so nothing moves; the rows show whatever the new ID already has.
    if (!MDAccounts::hasPassword(from)) {
        // Nothing to carry; the new Apple ID may have a password of its own already.
        showStoredPassword(to);
        return;
    }
    const QString password = MDAccounts::password(from);
    // The new item is written first and the old one removed only after that succeeds, so a failure
    // leaves the password under the former ID.
    if (!MDAccounts::storePassword(to, password)) {
        // The old item stays, so no password is lost; the row shows what the new ID has.
        showNotice(tr("The password could not be moved to the new Apple ID. %1").arg(KTKeychain::lastError()));
        showStoredPassword(to);
        return;
    }
    // Another row still naming the former Apple ID keeps using its item.
    if (!isUsedByAnotherRow(from, row))
        MDAccounts::removePassword(from);
    showStoredPassword(to);
}

void MDAccountsController::showStoredPassword(const QString &appleId)
{
    QString stored;
    bool read = false;
    // The keyring is read once, and only when some row names this Apple ID; each matching row that
    // differs is updated and redrawn.
    for (int row = 0; row < m_accounts.size(); ++row) {
        if (m_accounts.at(row).value(kId).toString() != appleId)
            continue;
        if (!read) {
            stored = m_keychainAvailable ? MDAccounts::password(appleId) : QString();
            read = true;
        }
        if (m_accounts.at(row).value(kPassword).toString() != stored) {
            m_accounts[row].insert(kPassword, stored);
            rowChanged(row);
        }
    }
}

bool MDAccountsController::isUsedByAnotherRow(const QString &appleId, int row) const
{
    // The row itself is skipped, so a single row naming the ID gives false.
    for (int other = 0; other < m_accounts.size(); ++other) {
        if (other != row && m_accounts.at(other).value(kId).toString() == appleId)
            return true;
    }
    return false;
}

void MDAccountsController::addAccount()
{
    // One new row at a time: the user is taken back to the one not finished.
    for (int row = 0; row < m_accounts.size(); ++row) {
        if (!isNewRow(row))
            continue;
        showNotice(tr("Enter the Apple ID and the vendor number of the new account first."));
        if (m_table) {
            // Editing resumes in the Apple ID cell while it is empty, otherwise in the vendor
            // cell.
            const int column = m_accounts.at(row).value(kId).toString().isEmpty() ? 0 : 1;
            m_table->setCurrentIndex(index(row, column));
            m_table->edit(index(row, column));
        }
        return;
    }
    const int row = int(m_accounts.size());
    beginInsertRows(QModelIndex(), row, row);
    // The mark keeps the row out of save until both fields are filled.
    m_accounts.append(QVariantMap{{kId, QString()}, {kVendor, QString()}, {kPassword, QString()}, {kNew, true}});
    endInsertRows();
    if (m_table) {
        const QModelIndex first = index(row, 0);
        m_table->setCurrentIndex(first);
        m_table->edit(first);
    }
}

void MDAccountsController::removeAccount()
{
    if (!m_table)
        return;
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // Selection is single-row, so the first selected row is the only one.
    const int row = selected.first().row();
    if (row < 0 || row >= m_accounts.size())
        return;
    const QString appleId = m_accounts.at(row).value(kId).toString();
    // A new row owns a stored password only when it made the item.
    const bool owned = !isNewRow(row) || m_accounts.at(row).value(kMadeItem).toBool();
    // The item is kept when another row still names the same Apple ID.
    if (owned && !appleId.isEmpty() && !isUsedByAnotherRow(appleId, row) && MDAccounts::hasPassword(appleId))
        MDAccounts::removePassword(appleId);
    beginRemoveRows(QModelIndex(), row, row);
    m_accounts.removeAt(row);
    endRemoveRows();
    save();
}

void MDAccountsController::updateRemoveButton()
{
    if (m_deleteButton && m_table)
        m_deleteButton->setEnabled(m_table->selectionModel()->hasSelection());
}

void MDAccountsController::showNotice(const QString &text)
{
    if (!m_notice)
        return;
    // The label receives the text through MDStatusText::shown.
    m_notice->setText(MDStatusText::shown(text));
    m_notice->setVisible(!text.isEmpty());
}

void MDAccountsController::rowChanged(int row)
{
    // The whole row is redrawn, since one edit can change several cells' text or placeholder.
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int MDAccountsController::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_accounts.size());
}

int MDAccountsController::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant MDAccountsController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_accounts.size())
        return QVariant();
    // A column outside the three gives an empty identifier, which objectValue answers with an
    // empty string.
    const QString column = columnIdentifiers().value(index.column());
    const QString value = objectValue(column, index.row());
    // The empty cells of a new row say what goes in them.
    const bool placeholder = isNewRow(index.row()) && value.isEmpty() && column != kPassword;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (placeholder)
            return placeholderFor(index.column());
        // The secure cell shows bullets, never the characters.
        return column == kPassword ? QString(value.size(), QChar(0x2022)) : value;
    case Qt::ForegroundRole:
        if (placeholder && m_table)
            return m_table->palette().brush(QPalette::PlaceholderText);
        return QVariant();
    case Qt::EditRole:
        // The editor gets the real value, empty for a new row, so the line edit's own placeholder
        // shows instead.
        return value;
    case Qt::ToolTipRole:
        if (column == kPassword && !m_keychainAvailable)
            return tr("Passwords cannot be stored on this desktop.");
        return QVariant();
    default:
        return QVariant();
    }
}

bool MDAccountsController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Answers true even when setObjectValue refused the value.
    setObjectValue(value, columnIdentifiers().value(index.column()), index.row());
    return true;
}

Qt::ItemFlags MDAccountsController::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return flags;
    // Without a keyring a password could only be kept in memory, which would look stored; and
    // a password belongs to an Apple ID, so it waits for one.
    if (index.column() == 2 && (!m_keychainAvailable || objectValue(kId, index.row()).isEmpty()))
        return flags;
    return flags | Qt::ItemIsEditable;
}

QVariant MDAccountsController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case 0:
        return tr("Apple ID");
    case 1:
        return tr("Vendor ID");
    case 2:
        return tr("Password");
    default:
        return QVariant();
    }
}

QString MDAccountsController::noticeText() const
{
    // A hidden notice counts as no notice.
    return m_notice && m_notice->isVisible() ? m_notice->text() : QString();
}
