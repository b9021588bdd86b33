/*
 * Runs the two ways of linking Dropbox. start() opens a loopback redirect listener and the
 * browser, and m_redirectThread waits for the browser to come back and then finishes the exchange.
 * useCode() and linkWithCode() offer a page that shows a code and finish with the pasted code on
 * m_codeThread. Both threads share m_cancel and post their result to the main thread as
 * finished(), where the first success sets m_linked, stops the other thread, emits linked() and
 * accepts. stopThreads() runs before a thread member is reassigned in start() and before the
 * dialog is gone, since the lambdas use this.
 */
#include "mddropboxlinkdialog.h"

#include "platform/config.h"
#include "platform/mdredirectlistener.h"
#include "sync/mddropboxapi.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// What the browser shows once it has come back; the outcome is shown by the window.
const char *const kAnswerPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Mardel</title></head>"
    "<body style=\"font-family: sans-serif; margin: 3em;\"><h1>Mardel</h1>"
    "<p>Mardel has Dropbox's answer. You can close this page and return to Mardel.</p></body></html>";

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

MDDropboxLinkDialog::MDDropboxLinkDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dropboxLinkDialog"));
    setWindowTitle(tr("Link Dropbox"));
    // The default opener; the link box can replace it through setBrowserOpener before start().
    m_openBrowser = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    auto *layout = new QVBoxLayout(this);
    m_intro = wrappedLabel(tr("Mardel opens Dropbox in your web browser. Sign in there and allow Mardel to use its "
                              "folder in your Dropbox; Mardel goes on by itself once you have."),
                           this);
    layout->addWidget(m_intro);
    m_status = wrappedLabel(QString(), this);
    m_status->setObjectName(QStringLiteral("dropboxLinkStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    layout->addWidget(m_status);

    auto *other = wrappedLabel(tr("Browser on another computer, or a page that shows a code instead?"), this);
    m_codeButton = new QPushButton(tr("&Use a Code Instead"), this);
    m_codeButton->setObjectName(QStringLiteral("dropboxUseCodeButton"));
    connect(m_codeButton, &QPushButton::clicked, this, [this] { useCode(); });
    auto *otherRow = new QHBoxLayout;
    otherRow->addWidget(other, 1);
    otherRow->addWidget(m_codeButton);
    layout->addLayout(otherRow);

    m_codeBox = new QWidget(this);
    auto *codeLayout = new QVBoxLayout(m_codeBox);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    codeLayout->addWidget(wrappedLabel(tr("Open this address in a browser, allow Mardel, and paste the code Dropbox shows:"), m_codeBox));
    m_address = new QLineEdit(m_codeBox);
    m_address->setObjectName(QStringLiteral("dropboxCodeAddress"));
    m_address->setReadOnly(true);
    codeLayout->addWidget(m_address);
    auto *codeRow = new QHBoxLayout;
    auto *codeLabel = new QLabel(tr("C&ode:"), m_codeBox);
    m_code = new QLineEdit(m_codeBox);
    m_code->setObjectName(QStringLiteral("dropboxCodeField"));
    codeLabel->setBuddy(m_code);
    m_linkButton = new QPushButton(tr("&Link"), m_codeBox);
    m_linkButton->setObjectName(QStringLiteral("dropboxLinkWithCodeButton"));
    m_linkButton->setEnabled(false);
    // Link is enabled only for a code that is not blank and while no exchange runs. setBusy()
    // applies the same rule when the busy state changes.
    connect(m_code, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_linkButton->setEnabled(!m_busy && !text.trimmed().isEmpty()); });
    connect(m_code, &QLineEdit::returnPressed, this, &MDDropboxLinkDialog::linkWithCode);
    connect(m_linkButton, &QPushButton::clicked, this, &MDDropboxLinkDialog::linkWithCode);
    codeRow->addWidget(codeLabel);
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_linkButton);
    codeLayout->addLayout(codeRow);
    // The code part stays hidden until useCode() fills in the address.
    m_codeBox->hide();
    layout->addWidget(m_codeBox);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_closeButton = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // About seventy average characters wide, so the wrapped labels keep a readable width.
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
}

MDDropboxLinkDialog::~MDDropboxLinkDialog()
{
    stopThreads();
}

void MDDropboxLinkDialog::stopThreads()
{
    // The flag both threads pass on (to waitForRedirect and MDDropboxApi) is raised before they
    // are joined.
    m_cancel = true;
    if (m_redirectThread.joinable())
        m_redirectThread.join();
    if (m_codeThread.joinable())
        m_codeThread.join();
}

void MDDropboxLinkDialog::reject()
{
    // Cancel, Escape and closing the window all come here, so the threads are stopped before the
    // dialog closes.
    stopThreads();
    QDialog::reject();
}

void MDDropboxLinkDialog::showStatus(const QString &text)
{
    m_status->setText(text);
    // Wrapped texts change the height the dialog needs.
    if (isVisible())
        adjustSize();
}

void MDDropboxLinkDialog::setBusy(bool busy, const QString &status)
{
    m_busy = busy;
    showStatus(status);
    m_linkButton->setEnabled(!busy && !m_code->text().trimmed().isEmpty());
    m_codeButton->setEnabled(!busy);
}

void MDDropboxLinkDialog::start()
{
    // start() may run again, so earlier threads are joined first. The flag is then lowered, or the
    // new thread would begin already canceled.
    stopThreads();
    m_cancel = false;
    const MDDropboxAuth::Result configured = MDDropboxAuth::checkConfiguration();
    // With an unusable configuration only its message shows, and the code way is shut off too.
    if (!configured.ok()) {
        showStatus(configured.message);
        m_codeButton->setEnabled(false);
        return;
    }
    // Shared, because the redirect thread keeps its own copy after start() returns.
    auto listener = std::make_shared<MDRedirectListener>();
    const int port = Config::dropboxRedirectPort();
    // A negative configured port is no port at all. Both this and a failed listen fall back to the
    // code page at once, with the reason placed before the instructions.
    if (port < 0 || !listener->listen(quint16(port), MDDropboxAuth::redirectPath())) {
        useCode(port < 0 ? tr("The redirect port of the configuration is no port number.")
                         : tr("Mardel cannot receive Dropbox's answer in the browser (%1).").arg(listener->errorString()));
        return;
    }
    MDDropboxApi api;
    MDDropboxAuth::Attempt attempt = MDDropboxAuth(api).beginLink(listener->redirectUri());
    // Without a valid attempt no thread starts and nothing is shown in the browser.
    if (!attempt.isValid()) {
        showStatus(tr("No random numbers could be had from the system; nothing was done."));
        return;
    }
    // When no browser opens, the listener is closed and the code page is offered without asking
    // the opener again (openBrowser is false).
    if (!m_openBrowser(attempt.url())) {
        listener->close();
        useCode(tr("No web browser could be opened."), false);
        return;
    }
    showStatus(tr("Waiting for Dropbox… Allow Mardel in the page that opened in your browser."));
    // Any status but Received (canceled, or a failure) ends the thread without posting anything.
    // finished() is told pasted = false, so the busy state is left alone.
    m_redirectThread = std::thread([this, listener, attempt]() mutable {
        const MDRedirectListener::Result back =
            listener->waitForRedirect(attempt.state(), QString::fromLatin1(kAnswerPage), &m_cancel);
        if (back.status != MDRedirectListener::Status::Received)
            return;
        MDDropboxApi api;
        api.setCancelFlag(&m_cancel);
        const MDDropboxAuth::Result result = MDDropboxAuth(api).finishLink(attempt, back.query);
        if (result.status != MDDropboxAuth::Status::Canceled)
            QMetaObject::invokeMethod(this, [this, result] { finished(result, false); }, Qt::QueuedConnection);
    });
}

void MDDropboxLinkDialog::useCode(const QString &reason, bool openBrowser)
{
    MDDropboxApi api;
    // Each call begins a new attempt without a redirect address and replaces any earlier
    // m_codeAttempt; the button is renamed to say so. When the attempt is not valid, nothing on
    // screen changes.
    m_codeAttempt = MDDropboxAuth(api).beginLink();
    if (!m_codeAttempt.isValid())
        return;
    const QUrl url = m_codeAttempt.url();
    // The fully encoded address can be copied into another browser as is; the cursor at 0 shows
    // where it starts.
    m_address->setText(url.toString(QUrl::FullyEncoded));
    m_address->setCursorPosition(0);
    m_codeBox->show();
    m_code->clear();
    m_code->setFocus();
    m_codeButton->setText(tr("Get a &New Code"));
    // opened stays false without calling the opener when openBrowser is false. For example, a
    // failed listen yields "Mardel cannot receive Dropbox's answer in the browser (…)." followed
    // by a space and the browser text.
    const bool opened = openBrowser && m_openBrowser(url);
    const QString what = opened ? tr("Allow Mardel in the page that opened in your browser, then paste the code Dropbox shows.")
                                : tr("Open the address below in a browser on any device, allow Mardel, and paste the code Dropbox shows.");
    showStatus(reason.isEmpty() ? what : reason + QLatin1Char(' ') + what);
    // The code part just appeared, so the dialog needs more height.
    adjustSize();
}

void MDDropboxLinkDialog::linkWithCode()
{
    // Trimming keeps pasted whitespace out of the code. Return and the Link button both land here,
    // and m_busy keeps a second exchange from starting.
    const QString code = m_code->text().trimmed();
    if (m_busy || code.isEmpty())
        return;
    // Each try moves the attempt into its thread, so after one try the attempt stays invalid until
    // useCode() makes a new one.
    if (!m_codeAttempt.isValid()) {
        showStatus(tr("This code's sign-in is spent; get a new code."));
        return;
    }
    // An earlier code thread that has ended is joined before m_codeThread is assigned again.
    if (m_codeThread.joinable())
        m_codeThread.join();
    setBusy(true, tr("Linking…"));
    // std::exchange moves the attempt into the lambda and leaves an empty Attempt in
    // m_codeAttempt.
    m_codeThread = std::thread([this, attempt = std::exchange(m_codeAttempt, MDDropboxAuth::Attempt()), code]() mutable {
        MDDropboxApi api;
        api.setCancelFlag(&m_cancel);
        const MDDropboxAuth::Result result = MDDropboxAuth(api).finishLink(attempt, code);
        if (result.status != MDDropboxAuth::Status::Canceled)
            QMetaObject::invokeMethod(this, [this, result] { finished(result, true); }, Qt::QueuedConnection);
    });
}

void MDDropboxLinkDialog::finished(const MDDropboxAuth::Result &result, bool pasted)
{
    // Both threads may post a result; anything that arrives after the link is dropped.
    if (m_linked)
        return;
    // Only a pasted code's exchange set the busy state, so only its result clears it.
    if (pasted)
        setBusy(false, result.message);
    else
        showStatus(result.message);
    // On failure the dialog stays open with the message, and the user can try again.
    if (!result.ok())
        return;
    m_linked = true;
    // The other way in, if it is still waiting, is not needed any more.
    stopThreads();
    emit linked(result.message);
    accept();
}
