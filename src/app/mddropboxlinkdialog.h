#pragma once

#include "sync/mddropboxauth.h"

#include <QDialog>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <thread>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Links Mardel to the user's Dropbox from the window. start() listens on the loopback address
// of the configured port and opens Dropbox's page in the browser; once the user allows Mardel
// there, the browser comes back to the listener and the dialog finishes by itself. Where that
// cannot work (the port is taken, the browser is on another machine, no browser opens), "Use a
// Code Instead" opens a page that shows a code, and the user pastes it. The exchanges run on
// threads of the dialog's own, joined when it closes; the proof keys never leave them.
class MDDropboxLinkDialog : public QDialog
{
    Q_OBJECT

public:
    // Opens an address in the user's browser; answers whether it did.
    using BrowserOpener = std::function<bool(const QUrl &)>;

    explicit MDDropboxLinkDialog(QWidget *parent = nullptr);
    ~MDDropboxLinkDialog() override;

    // The default opens QDesktopServices::openUrl.
    void setBrowserOpener(BrowserOpener opener) { m_openBrowser = std::move(opener); }
    // Listens and opens Dropbox's page (or offers the code at once when it cannot listen).
    void start();

    QLabel *statusLabel() const { return m_status; }
    QPushButton *codeButton() const { return m_codeButton; }
    QLineEdit *codeField() const { return m_code; }
    QPushButton *linkButton() const { return m_linkButton; }
    // The address of the code page, for the user to open elsewhere (it carries no state).
    QLineEdit *addressField() const { return m_address; }
    bool isLinked() const { return m_linked; }
    bool isBusy() const { return m_busy; }

signals:
    // Dropbox is linked; the message names the account.
    void linked(const QString &message);

protected:
    void reject() override;

private:
    // Offers the page that shows a code, opened in the browser when one can be; why the
    // redirect cannot be used goes before the instructions, when there is a reason.
    void useCode(const QString &reason = QString(), bool openBrowser = true);
    void linkWithCode();
    // Shown on the main thread when an exchange has ended (the pasted code's, or the redirect's).
    void finished(const MDDropboxAuth::Result &result, bool pasted);
    void setBusy(bool busy, const QString &status);
    void showStatus(const QString &text);
    void stopThreads();

    BrowserOpener m_openBrowser;
    std::atomic<bool> m_cancel{false};
    std::thread m_redirectThread;
    std::thread m_codeThread;
    MDDropboxAuth::Attempt m_codeAttempt;
    bool m_linked = false;
    bool m_busy = false;

    QLabel *m_intro = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_codeBox = nullptr;
    QPushButton *m_codeButton = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_linkButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
