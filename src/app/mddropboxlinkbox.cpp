/*
 * Shows and changes the Dropbox link from the preferences. refresh() reads the configuration, the
 * keyring and the chosen API, then sets the status text and which buttons work. link() opens
 * MDDropboxLinkDialog and refreshes when the dialog reports a link. unlink() withdraws the access
 * on m_unlinker and hands the outcome back to the main thread through unlinked(). m_unlinking and
 * m_note are the state refresh() folds into the text, so each change to them is followed by
 * refresh(); both ways end by emitting changed().
 */
#include "mddropboxlinkbox.h"

#include "mddropboxlinkdialog.h"

#include "platform/settings.h"
#include "sync/mddropboxapi.h"
#include "sync/mddropboxauth.h"
#include "sync/mddropboxsync.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

MDDropboxLinkBox::MDDropboxLinkBox(QWidget *parent)
    : QGroupBox(tr("Dropbox"), parent)
{
    setObjectName(QStringLiteral("dropboxBox"));
    auto *form = new QFormLayout(this);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("dropboxStatus"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_link = new QPushButton(tr("&Link…"), this);
    m_link->setObjectName(QStringLiteral("dropboxLinkButton"));
    connect(m_link, &QPushButton::clicked, this, &MDDropboxLinkBox::link);
    m_unlink = new QPushButton(tr("U&nlink"), this);
    m_unlink->setObjectName(QStringLiteral("dropboxUnlinkButton"));
    connect(m_unlink, &QPushButton::clicked, this, &MDDropboxLinkBox::unlink);
    auto *row = new QHBoxLayout;
    row->addWidget(m_status, 1);
    row->addWidget(m_link);
    row->addWidget(m_unlink);
    auto *accountLabel = new QLabel(tr("Account:"), this);
    form->addRow(accountLabel, row);

    m_api = new QComboBox(this);
    m_api->setObjectName(QStringLiteral("dropboxApiChoice"));
    m_api->addItem(tr("Today's API (OAuth 2)"));
    m_api->addItem(tr("Legacy API (version 0)"));
    m_api->setToolTip(tr("Dropbox retired the legacy API; it is kept for servers that still speak it."));
    // Only the user's choice arrives through activated. Item 1 stores the legacy transport and any
    // other item removes the setting; sync() writes it out before refresh() reads the choice back.
    connect(m_api, &QComboBox::activated, this, [this](int item) {
        if (item == 1)
            Settings::setValue(MDDropboxSync::transportSetting(), MDDropboxSync::legacyTransport());
        else
            Settings::remove(MDDropboxSync::transportSetting());
        Settings::sync();
        refresh();
    });
    auto *apiLabel = new QLabel(tr("&API:"), this);
    apiLabel->setBuddy(m_api);
    form->addRow(apiLabel, m_api);
}

MDDropboxLinkBox::~MDDropboxLinkBox()
{
    // Raises the cancel flag that the unlink thread's MDDropboxApi holds, then waits for the
    // thread, whose lambda uses this. A Canceled result posts nothing, so no call reaches the
    // destroyed box.
    m_cancel = true;
    if (m_unlinker.joinable())
        m_unlinker.join();
}

void MDDropboxLinkBox::refresh()
{
    const bool legacy = MDDropboxSync::isLegacyChosen();
    {
        // The blocker keeps this change made by code from emitting the combo box's signals.
        const QSignalBlocker blocker(m_api);
        m_api->setCurrentIndex(legacy ? 1 : 0);
    }
    const MDDropboxAuth::Result configured = MDDropboxAuth::checkConfiguration();
    MDDropboxApi api;
    // The keyring is asked only when the configuration is usable; otherwise the box counts as not
    // linked.
    const bool linked = configured.ok() && MDDropboxAuth(api).isLinked();
    QString text;
    // The text is chosen in order: unlinking, then a configuration problem, then linked or not. A
    // note left by a failed unlink is appended on a line of its own.
    if (m_unlinking)
        text = tr("Unlinking…");
    else if (!configured.ok())
        text = configured.message;
    else if (linked) {
        const QString name = Settings::stringValue(MDDropboxAuth::accountNameSetting());
        text = name.isEmpty() ? tr("Linked.") : tr("Linked to the Dropbox of %1.").arg(name);
    } else {
        text = tr("Not linked.");
    }
    if (!m_note.isEmpty())
        text += QLatin1Char('\n') + m_note;
    m_status->setText(text);
    // With the legacy API chosen, or while unlinking, both buttons are off. Link also needs a
    // usable configuration and no link; Unlink needs a link.
    const bool enabled = !legacy && !m_unlinking;
    m_link->setEnabled(enabled && configured.ok() && !linked);
    m_unlink->setEnabled(enabled && linked);
}

void MDDropboxLinkBox::link()
{
    // m_dialog is a QPointer and becomes null once the dialog closes and is deleted
    // (WA_DeleteOnClose). While it is open, a second Link does nothing.
    if (m_dialog || !MDDropboxAuth::checkConfiguration().ok())
        return;
    m_note.clear();
    auto *dialog = new MDDropboxLinkDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    if (m_openBrowser)
        dialog->setBrowserOpener(m_openBrowser);
    connect(dialog, &MDDropboxLinkDialog::linked, this, [this] {
        refresh();
        emit changed();
    });
    m_dialog = dialog;
    // open() shows the dialog window-modal and returns at once. start() then listens and opens the
    // browser, or switches straight to the code page.
    dialog->open();
    dialog->start();
}

void MDDropboxLinkBox::unlink()
{
    if (m_unlinking)
        return;
    // A thread from an earlier unlink must be joined before m_unlinker is assigned again, since
    // assigning to a joinable std::thread calls std::terminate.
    if (m_unlinker.joinable())
        m_unlinker.join();
    m_unlinking = true;
    m_note.clear();
    refresh();
    // The outcome is posted with a queued call, so unlinked() runs on the main thread.
    m_unlinker = std::thread([this] {
        MDDropboxApi api;
        api.setCancelFlag(&m_cancel);
        const MDDropboxAuth::Result result = MDDropboxAuth(api).unlink();
        if (result.status != MDDropboxAuth::Status::Canceled)
            QMetaObject::invokeMethod(this, [this, result] { unlinked(result.message, result.ok()); }, Qt::QueuedConnection);
    });
}

void MDDropboxLinkBox::unlinked(const QString &message, bool ok)
{
    m_unlinking = false;
    // A withdrawal that did not reach Dropbox says what is left to do.
    m_note = ok ? QString() : message;
    refresh();
    // Sent on failure as well, because the link state may have changed either way.
    emit changed();
}
