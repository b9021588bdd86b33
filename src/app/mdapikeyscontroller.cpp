/*
 * Builds the API key accounts list and its add and remove buttons into a pane, fills the list from
 * MDApiKeyAccounts, and adds or removes accounts together with their keyring key. Every outcome
 * goes through setNotice, which keeps the text in m_notice and emits noticeChanged. The add dialog
 * reads m_notice back to show an error inside itself. buildInto must run before reload can fill
 * anything. Each add or remove reloads the list, which leaves no row selected.
 */
#include "mdapikeyscontroller.h"

#include "mdicons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

MDApiKeysController::MDApiKeysController(QObject *parent)
    : QObject(parent)
{
}

// The pane is kept so that showAddDialog can parent its dialog to it.
void MDApiKeysController::buildInto(QWidget *pane, QVBoxLayout *layout)
{
    m_pane = pane;
    auto *keysLabel = new QLabel(tr("App Store Connect API keys (reports through the App Store Connect API). "
                                    "The private key is kept in the keyring only."),
                                 pane);
    keysLabel->setWordWrap(true);
    layout->addWidget(keysLabel);
    m_view = new QTreeWidget(pane);
    m_view->setObjectName(QStringLiteral("apiKeysTable"));
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setHeaderLabels({tr("Kind"), tr("Key ID"), tr("Issuer ID"), tr("Vendor")});
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setMinimumHeight(90);
    m_view->setAccessibleName(tr("API key accounts"));
    connect(m_view, &QTreeWidget::itemSelectionChanged, this, [this] {
        m_removeButton->setEnabled(!m_view->selectedItems().isEmpty());
    });
    layout->addWidget(m_view, 1);

    auto *keyButtons = new QHBoxLayout;
    keyButtons->setSpacing(2);
    m_addButton = MDIcons::toolButton(MDIcons::Add, QStringLiteral("addKeyButton"),
                                      tr("Add an API key account"),
                                      tr("Add API key account"), pane);
    connect(m_addButton, &QToolButton::clicked, this, &MDApiKeysController::showAddDialog);
    m_removeButton = MDIcons::toolButton(MDIcons::Remove, QStringLiteral("removeKeyButton"),
                                         tr("Remove the selected API key account and its key"),
                                         tr("Remove API key account"), pane);
    m_removeButton->setEnabled(false);
    // The key ID is read from column 1, following the header order Kind, Key ID, Issuer ID,
    // Vendor.
    connect(m_removeButton, &QToolButton::clicked, this, [this] {
        const QList<QTreeWidgetItem *> selected = m_view->selectedItems();
        if (!selected.isEmpty())
            removeAccount(selected.first()->text(1));
    });
    keyButtons->addWidget(m_addButton);
    keyButtons->addWidget(m_removeButton);
    keyButtons->addStretch(1);
    layout->addLayout(keyButtons);
}

void MDApiKeysController::setNotice(const QString &text)
{
    m_notice = text;
    emit noticeChanged(text);
}

void MDApiKeysController::reload(bool keychainAvailable)
{
    m_keychainAvailable = keychainAvailable;
    // Before buildInto there is no list, so only the keyring state is kept for later reloads and
    // for addAccount and removeAccount.
    if (!m_view)
        return;
    m_view->clear();
    for (const MDApiKeyAccount &account : MDApiKeyAccounts::accounts()) {
        auto *item = new QTreeWidgetItem(m_view, {tr("API key"), account.keyId, account.issuerId, account.vendor});
        // A row is marked only when the keyring answered, so a keyring that did not answer does
        // not get rows flagged.
        if (m_keychainAvailable && !MDApiKeyAccounts::hasPrivateKey(account.keyId)) {
            item->setIcon(0, MDIcons::icon(MDIcons::Warning));
            item->setToolTip(0, tr("The keyring holds no private key for this account: remove it and add it again."));
        }
    }
    for (int column = 0; column < m_view->columnCount(); ++column)
        m_view->resizeColumnToContents(column);
    // The list was just cleared and no row is selected, so removing is disabled until the user
    // picks one.
    m_removeButton->setEnabled(false);
}

bool MDApiKeysController::addAccount(const MDApiKeyAccount &account, const QString &keyFile)
{
    // A .p8 key is a few hundred bytes; anything much larger is not one.
    constexpr qint64 kMaxKeyFile = 64 * 1024;
    QFile file(keyFile);
    // The empty path is checked before opening, so the user is asked to choose a file rather than
    // shown an open error.
    if (keyFile.isEmpty()) {
        setNotice(tr("Choose the private key file (.p8) of the API key."));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setNotice(tr("The key file %1 cannot be read: %2").arg(keyFile, file.errorString()));
        return false;
    }
    // The size is checked before reading. For example, a 70 KB file is over 65,536 bytes and is
    // rejected without being read.
    if (file.size() > kMaxKeyFile) {
        setNotice(tr("The file %1 is not a private key file (.p8): it is too large.").arg(keyFile));
        return false;
    }
    // The read is capped at the same limit, so a file that grows after the size check still yields
    // at most 64 KB.
    QByteArray pem = file.read(kMaxKeyFile);
    QString error;
    const bool added = MDApiKeyAccounts::add(account, pem, &error);
    // The key text is overwritten whether or not the add succeeded, so it does not stay in this
    // buffer.
    pem.fill('\0');
    if (!added) {
        // When the store gives no reason, a generic message is used, so a failure never leaves the
        // notice empty.
        setNotice(error.isEmpty() ? tr("The API key account could not be added.") : error);
        return false;
    }
    // On success the notice is cleared and the list is reloaded with the last known keyring state,
    // so the new account shows up.
    setNotice(QString());
    reload(m_keychainAvailable);
    return true;
}

bool MDApiKeysController::removeAccount(const QString &keyId)
{
    QString error;
    const bool removed = MDApiKeyAccounts::remove(keyId, &error);
    // The notice is emptied on success or set to the error. The list is reloaded either way, so it
    // shows what the settings now hold.
    setNotice(removed ? QString() : error);
    reload(m_keychainAvailable);
    return removed;
}

void MDApiKeysController::showAddDialog()
{
    // The dialog is parented to the pane and deletes itself on close. open() returns at once and
    // keeps the dialog window-modal, so this method does not wait for the user.
    auto *dialog = new QDialog(m_pane);
    dialog->setObjectName(QStringLiteral("addKeyDialog"));
    dialog->setWindowTitle(tr("Add an API Key Account"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(dialog);
    auto *intro = new QLabel(tr("Create the key in App Store Connect under Users and Access ▸ Integrations "
                                "(Finance or Sales access), then download its .p8 file."),
                             dialog);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    auto *issuer = new QLineEdit(dialog);
    issuer->setObjectName(QStringLiteral("issuerField"));
    issuer->setPlaceholderText(QStringLiteral("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"));
    auto *keyId = new QLineEdit(dialog);
    keyId->setObjectName(QStringLiteral("keyIdField"));
    auto *vendor = new QLineEdit(dialog);
    vendor->setObjectName(QStringLiteral("vendorField"));
    auto *fileRow = new QHBoxLayout;
    auto *file = new QLineEdit(dialog);
    file->setObjectName(QStringLiteral("keyFileField"));
    auto *browse = new QPushButton(tr("C&hoose…"), dialog);
    fileRow->addWidget(file, 1);
    fileRow->addWidget(browse);
    form->addRow(tr("&Issuer ID:"), issuer);
    form->addRow(tr("&Key ID:"), keyId);
    form->addRow(tr("&Vendor number:"), vendor);
    // A row of two widgets takes no buddy by itself: the mnemonic needs one to work (and not to
    // show its "&").
    auto *fileLabel = new QLabel(tr("Private key &file:"), dialog);
    fileLabel->setBuddy(file);
    form->addRow(fileLabel, fileRow);
    layout->addLayout(form);

    auto *error = new QLabel(dialog);
    error->setObjectName(QStringLiteral("addKeyError"));
    error->setWordWrap(true);
    error->setTextFormat(Qt::PlainText);
    error->hide();
    layout->addWidget(error);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Add"));
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, dialog, [dialog, file] {
        const QString chosen = QFileDialog::getOpenFileName(dialog, tr("Choose the Private Key File"), QString(),
                                                            tr("Private keys (*.p8 *.pem);;All files (*)"));
        if (!chosen.isEmpty())
            file->setText(chosen);
    });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The widgets are captured as raw pointers owned by the dialog. Because the connection's
    // context is the dialog, it ends when the dialog is deleted.
    connect(buttons, &QDialogButtonBox::accepted, dialog, [=, this] {
        const MDApiKeyAccount account{issuer->text().trimmed(), keyId->text().trimmed(), vendor->text().trimmed()};
        if (addAccount(account, file->text().trimmed())) {
            dialog->accept();
            return;
        }
        // The dialog stays open with what was typed, and says what went wrong.
        error->setText(m_notice);
        error->show();
        setNotice(QString());
    });
    dialog->open();
}
