// Linking Dropbox from the preferences' General pane against a fake Dropbox: through the
// browser's return to the loopback listener, through a pasted code where that cannot work, and
// unlinking; the choice of API; and the Sync command while Dropbox is not linked.
#include "apptestfixture.h"
#include "sync/fakedropboxapi.h"

#include "mddropboxlinkbox.h"
#include "mddropboxlinkdialog.h"

#include "platform/mdredirectlistener.h"
#include "sync/mddropboxauth.h"
#include "sync/mddropboxsync.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <future>
#include <vector>

class DropboxLink : public ::testing::Test
{
protected:
    // Without a keychain the test is skipped; otherwise the fake API is pointed at the local
    // server and any stored token is forgotten, so the box starts as not linked.
    void SetUp() override
    {
        Database::close();
        TestHome::reset();
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
        ASSERT_TRUE(m_server.isRunning());
        FakeDropboxApi::configure(m_server.baseUrl());
        // Port 0 is the default here; the pasted-code test replaces it with a port another
        // listener already holds.
        qputenv("MARDEL_DROPBOX_REDIRECT_PORT", "0");
        FakeDropboxApi::forgetStoredToken();
    }
    void TearDown() override
    {
        // Every browser visit still running is waited for, so no background request outlives the
        // server and fake, which are members destroyed after TearDown.
        for (auto &visit : m_visits)
            if (visit.valid())
                visit.wait();
        if (KTKeychain::isAvailable())
            FakeDropboxApi::forgetStoredToken();
        FakeDropboxApi::unconfigure();
        Database::close();
    }
    static QString storedToken() { return FakeDropboxApi::storedToken(); }

    // The user's browser: it opens each page on its own, without holding Mardel up.
    MDDropboxLinkBox::BrowserOpener browser()
    {
        // The opener records the address and starts the visit on its own thread, returning true at
        // once; the future is kept because a discarded std::async future would block in its
        // destructor and hold up the caller.
        return [this](const QUrl &url) {
            m_opened.append(url);
            m_visits.push_back(std::async(std::launch::async, [url] { return FakeDropboxApi::visit(url); }));
            return true;
        };
    }

    // The server is declared before the fake, so it is constructed first and destroyed last, since
    // the fake is built on it.
    HttpServer m_server;
    FakeDropboxApi m_fake{m_server};
    QList<QUrl> m_opened;
    std::vector<std::future<FakeDropboxApi::Visit>> m_visits;
};

TEST_F(DropboxLink, LinkThroughTheBrowserThenUnlinkInThePreferences)
{
    const MDReferenceData references;
    MDPrefsController prefs(references);
    MDDropboxLinkBox *box = prefs.dropboxBox();
    box->setBrowserOpener(browser());
    // Refreshing makes the box read the stored link state before its label and buttons are
    // checked.
    prefs.refresh();
    EXPECT_EQ(box->statusLabel()->text(), QStringLiteral("Not linked."));
    EXPECT_TRUE(box->linkButton()->isEnabled());
    EXPECT_FALSE(box->unlinkButton()->isEnabled());

    box->linkButton()->click();
    // Linking finishes asynchronously, so the test spins the event loop until the unlink button
    // turns on, printing the status text if it never does.
    ASSERT_TRUE(waitUntil([&] { return box->unlinkButton()->isEnabled(); })) << box->statusLabel()->text().toStdString();
    EXPECT_EQ(box->statusLabel()->text(), QStringLiteral("Linked to the Dropbox of Jane Seller."));
    EXPECT_FALSE(box->linkButton()->isEnabled());
    // After a successful link the box drops its dialog.
    EXPECT_TRUE(waitUntil([&] { return box->dialog() == nullptr; }));
    ASSERT_EQ(m_visits.size(), 1u);
    const FakeDropboxApi::Visit visit = m_visits.front().get();
    // The only visit is the browser's return to the loopback listener, which answers with status
    // 200 and a page confirming the answer arrived.
    EXPECT_EQ(visit.redirectStatus, 200);
    EXPECT_TRUE(visit.redirectBody.contains("Mardel has Dropbox's answer"));
    const QString token = storedToken();
    // The token left in the keychain must be one the fake accepts as a refresh token.
    EXPECT_TRUE(m_fake.isValidRefreshToken(token));

    // Unlinking both revokes the token at the fake and removes it from the keychain, and the box
    // waits until that is done.
    box->unlinkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !box->isUnlinking(); }));
    EXPECT_EQ(box->statusLabel()->text(), QStringLiteral("Not linked."));
    EXPECT_FALSE(m_fake.isValidRefreshToken(token));
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_TRUE(box->linkButton()->isEnabled());
}

TEST_F(DropboxLink, APastedCodeLinksWhereTheBrowserCannotComeBack)
{
    // Another program holds the redirect port: the dialog offers the code at once.
    MDRedirectListener squatter;
    // The squatter takes a free port, which is then named as the redirect port, so the box's own
    // listener cannot bind and the dialog falls back to a pasted code.
    ASSERT_TRUE(squatter.listen(0, QStringLiteral("/")));
    qputenv("MARDEL_DROPBOX_REDIRECT_PORT", QByteArray::number(squatter.port()));
    const MDReferenceData references;
    MDPrefsController prefs(references);
    MDDropboxLinkBox *box = prefs.dropboxBox();
    box->setBrowserOpener([this](const QUrl &url) { m_opened.append(url); return true; });
    box->linkButton()->click();
    MDDropboxLinkDialog *dialog = box->dialog();
    ASSERT_NE(dialog, nullptr);
    // The status text names the occupied port.
    EXPECT_TRUE(dialog->statusLabel()->text().contains(QString::number(squatter.port()))) << dialog->statusLabel()->text().toStdString();
    ASSERT_EQ(m_opened.size(), 1);
    // The address field shows exactly the address that was opened, and it carries no state
    // parameter in this flow.
    EXPECT_EQ(dialog->addressField()->text(), m_opened.first().toString(QUrl::FullyEncoded));
    EXPECT_FALSE(dialog->addressField()->text().contains(QStringLiteral("state=")));
    EXPECT_TRUE(dialog->codeField()->isVisibleTo(dialog));

    // A mistyped code: Dropbox's words, and the attempt is spent.
    FakeDropboxApi::visit(m_opened.last());
    dialog->codeField()->setText(QStringLiteral("mistyped"));
    dialog->linkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_TRUE(dialog->statusLabel()->text().contains(QStringLiteral("invalid_grant"))) << dialog->statusLabel()->text().toStdString();
    EXPECT_TRUE(storedToken().isEmpty());

    // A new code, pasted as it comes.
    dialog->codeButton()->click();
    ASSERT_EQ(m_opened.size(), 2);
    const QString code = FakeDropboxApi::visit(m_opened.last()).shownCode;
    ASSERT_FALSE(code.isEmpty());
    // The trailing space stands for what a paste may carry; linking must still succeed with it.
    dialog->codeField()->setText(code + QLatin1Char(' '));
    dialog->linkButton()->click();
    ASSERT_TRUE(waitUntil([&] { return box->unlinkButton()->isEnabled(); })) << dialog->statusLabel()->text().toStdString();
    EXPECT_FALSE(storedToken().isEmpty());
    EXPECT_EQ(box->statusLabel()->text(), QStringLiteral("Linked to the Dropbox of Jane Seller."));
}

TEST_F(DropboxLink, TheChoiceOfApiAndAMissingKeyShowInThePane)
{
    const MDReferenceData references;
    MDPrefsController prefs(references);
    MDDropboxLinkBox *box = prefs.dropboxBox();
    // Emitting activated as if the user picked the second entry stores the legacy transport
    // setting and disables linking.
    box->apiChoice()->activated(1);
    EXPECT_EQ(Settings::stringValue(MDDropboxSync::transportSetting()), MDDropboxSync::legacyTransport());
    EXPECT_FALSE(box->linkButton()->isEnabled());
    // Picking the first entry removes the setting instead of storing a value for it.
    box->apiChoice()->activated(0);
    EXPECT_FALSE(Settings::contains(MDDropboxSync::transportSetting()));
    EXPECT_TRUE(box->linkButton()->isEnabled());

    // With the app key variable unset, refreshing shows the variable's name and disables linking.
    qunsetenv("MARDEL_DROPBOX_APP_KEY");
    box->refresh();
    EXPECT_TRUE(box->statusLabel()->text().contains(QStringLiteral("MARDEL_DROPBOX_APP_KEY"))) << box->statusLabel()->text().toStdString();
    EXPECT_FALSE(box->linkButton()->isEnabled());
    // Nothing in this test reaches the fake server.
    EXPECT_EQ(m_server.requestCount(), 0);
}

TEST_F(DropboxLink, TheSyncCommandOpensTheGeneralPaneUntilDropboxIsLinked)
{
    auto delegate = std::make_unique<AppDelegate>();
    // Pauses, notices and timers are replaced with no-ops, so the sync runs without waiting or
    // posting anything.
    delegate->setSleeper([](int) {});
    delegate->setPoster([](const QString &, const QString &) {});
    delegate->setTimerFactory([](qint64, std::function<void()>) {});
    ASSERT_TRUE(MDApplicationBuilder::build(*delegate));
    QStringList jobs;
    QObject::connect(delegate.get(), &AppDelegate::jobStarted, [&](const QString &name) { jobs.append(name); });

    // While not linked, the command shows the preferences on the General pane and starts no job.
    delegate->syncDropbox();
    EXPECT_TRUE(delegate->preferencesController()->window()->isVisible());
    EXPECT_EQ(delegate->preferencesController()->selectedIdentifier(), QStringLiteral("TOOLBAR_GENERAL"));
    EXPECT_TRUE(jobs.isEmpty());

    // Linked, the same command starts the sync job.
    MDDropboxApi api;
    // Linking is done directly through the auth object, with the code the fake's page shows, so
    // the delegate finds a stored token on its next command.
    MDDropboxAuth auth(api);
    MDDropboxAuth::Attempt attempt = auth.beginLink();
    ASSERT_TRUE(auth.finishLink(attempt, FakeDropboxApi::visit(attempt.url()).shownCode).ok());
    delegate->syncDropbox();
    EXPECT_EQ(jobs, QStringList{QStringLiteral("sync")});
    // Up to 30 seconds for the sync job and any download to finish; the fake must then have
    // received exactly one write.
    ASSERT_TRUE(waitUntil([&] { return !delegate->isDownloading() && !delegate->hasRunningJobs(); }, 30000));
    EXPECT_EQ(m_fake.writes(), 1);
    delegate.reset();
}
