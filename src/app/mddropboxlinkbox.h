#pragma once

#include "mddropboxlinkdialog.h"

#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <thread>

class QComboBox;
class QLabel;
class QPushButton;

// The Dropbox part of the preferences' General pane: whether Dropbox is linked and to whose
// account, Link… (the link dialog) and Unlink, and which of Dropbox's APIs the sync speaks
// ("Dropbox Transport": today's, or "Legacy" for the API of version 0).
class MDDropboxLinkBox : public QGroupBox
{
    Q_OBJECT

public:
    using BrowserOpener = std::function<bool(const QUrl &)>;

    explicit MDDropboxLinkBox(QWidget *parent = nullptr);
    ~MDDropboxLinkBox() override;

    // How the link dialog opens Dropbox's pages (default: QDesktopServices::openUrl).
    void setBrowserOpener(BrowserOpener opener) { m_openBrowser = std::move(opener); }
    // Shows the current state (a keyring read).
    void refresh();
    // Opens the link dialog on the window.
    void link();
    // Withdraws and forgets the access, on a thread of its own.
    void unlink();

    QLabel *statusLabel() const { return m_status; }
    QPushButton *linkButton() const { return m_link; }
    QPushButton *unlinkButton() const { return m_unlink; }
    QComboBox *apiChoice() const { return m_api; }
    // The link dialog while it is open.
    MDDropboxLinkDialog *dialog() const { return m_dialog; }
    bool isUnlinking() const { return m_unlinking; }

signals:
    // Linked or unlinked.
    void changed();

private:
    void unlinked(const QString &message, bool ok);

    BrowserOpener m_openBrowser;
    QPointer<MDDropboxLinkDialog> m_dialog;
    std::atomic<bool> m_cancel{false};
    std::thread m_unlinker;
    bool m_unlinking = false;
    QString m_note;
    QLabel *m_status = nullptr;
    QPushButton *m_link = nullptr;
    QPushButton *m_unlink = nullptr;
    QComboBox *m_api = nullptr;
};
