// The message bar under the toolbar: a job that fails, or needs the user, says so there with the
// button that puts it right, until it is closed or the job goes well.
#include "apptestfixture.h"

#include "mdmessagebar.h"

#include "platform/config.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>
#include <QUrl>

namespace {

QStringList buttonTitles(const MDMessageBar *bar)
{
    QStringList titles;
    for (const QToolButton *button : bar->actionButtons())
        titles << button->text();
    return titles;
}

} // namespace

class MessageBar : public AppTest
{
protected:
    MDMessageBar *bar() const { return delegate->mainWindow()->messageBar(); }

    QToolButton *button(const QString &title) const
    {
        for (QToolButton *button : bar()->actionButtons())
            if (button->text() == title)
                return button;
        return nullptr;
    }
};

// Each job's failure stays in the window with "Try Again", which runs the job again; a run that
// goes well takes the message away, while another job's success leaves it.
TEST_F(MessageBar, AFailedJobSaysWhyUntilItRunsWell)
{
    if (!keyringAvailable())
        GTEST_SKIP() << "no Secret Service on the session bus: reports jobs need a stored password";
    struct Case
    {
        const char *job;
        TestWorker *worker;
        std::function<void(AppDelegate &)> start;
    };
    const QList<Case> cases = {
        {"reports", &reports, [](AppDelegate &d) { d.downloadReports(); }},
        {"reviews", &reviews, [](AppDelegate &d) { d.downloadReviews(); }},
        {"ranks", &ranks, [](AppDelegate &d) { d.updateRanks(); }},
        {"sync", &sync, [](AppDelegate &d) { d.syncDropbox(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.job);
        TearDown();
        SetUp();
        addAccountWithPassword();
        makeDelegate();
        std::atomic<bool> fail{true};
        c.worker->body = [this, &fail](TestWorker &) {
            if (fail.load())
                delegate->jobQueue()->setProblem({QStringLiteral("Title"), QStringLiteral("Could not connect to <host>"),
                                                  {MDJobProblem::Fix::TryAgain}});
        };
        c.start(*delegate);
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(bar()->isVisibleTo(delegate->mainWindow()));
        // Shown as written, not as markup.
        EXPECT_EQ(bar()->text(), QStringLiteral("Title: Could not connect to <host>"));
        EXPECT_EQ(bar()->kind(), MDMessageBar::Kind::Error);
        EXPECT_EQ(buttonTitles(bar()), QStringList{QStringLiteral("Try Again")});
        if (const QString path = screenshotPath(QStringLiteral("messagebar-%1.png").arg(QLatin1String(c.job))); !path.isEmpty())
            delegate->mainWindow()->grab().save(path);

        // Another job going well says nothing about this one.
        TestWorker *other = c.worker == &ranks ? &reviews : &ranks;
        if (other == &ranks)
            delegate->updateRanks();
        else
            delegate->downloadReviews();
        ASSERT_TRUE(waitIdle());
        EXPECT_FALSE(bar()->text().isEmpty());

        const int runs = c.worker->runs.load();
        fail = false;
        button(QStringLiteral("Try Again"))->click();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(c.worker->runs.load(), runs + 1);
        EXPECT_TRUE(bar()->isHidden());
        EXPECT_TRUE(bar()->text().isEmpty());
    }
}

// The user stopped the job: its failure to finish is no news, and an older message stays.
TEST_F(MessageBar, ACancelledJobLeavesTheBarAsItWas)
{
    makeDelegate();
    Gate gate;
    ranks.body = [this, &gate](TestWorker &worker) {
        gate.wait();
        if (worker.isCanceled())
            delegate->jobQueue()->setProblem({QStringLiteral("Ranks"), QStringLiteral("cancelled"), {}});
    };
    delegate->updateRanks();
    ASSERT_TRUE(waitUntil([this] { return ranks.runs.load() == 1; }));
    delegate->cancelDownloads();
    gate.open();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(bar()->isHidden());
}

// Files that are not reports: the import says which and why, with nothing to click but close.
TEST_F(MessageBar, FilesNotImportedAreNamedWithTheReason)
{
    makeDelegate();
    importFile = [](const QString &path) {
        return path.endsWith(QLatin1String("bad.txt")) ? QStringLiteral("the file is not a sales report") : QString();
    };
    delegate->openFiles({QStringLiteral("/tmp/good.txt"), QStringLiteral("/tmp/bad.txt")});
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(bar()->text(), QStringLiteral("Import: bad.txt was not imported: the file is not a sales report"));
    // One of the two was imported: a warning, not a failure.
    EXPECT_EQ(bar()->kind(), MDMessageBar::Kind::Warning);
    EXPECT_TRUE(bar()->actionButtons().isEmpty());

    bar()->closeButton()->click();
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_TRUE(bar()->text().isEmpty());
}

// With no browser to start, the web-site command says so and offers the address.
TEST_F(MessageBar, AWebSiteThatCannotBeOpenedIsSaid)
{
    makeDelegate();
    bool browser = false;
    delegate->setUrlOpener([&browser](const QUrl &) { return browser; });
    delegate->mainWindow()->visitWebSiteItem()->trigger();
    EXPECT_TRUE(bar()->text().contains(Config::websiteUrl())) << bar()->text().toStdString();
    ASSERT_EQ(buttonTitles(bar()), QStringList{QStringLiteral("Copy Address")});
    QGuiApplication::clipboard()->clear();
    button(QStringLiteral("Copy Address"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Config::websiteUrl());

    browser = true;
    delegate->visitWebSite();
    EXPECT_TRUE(bar()->isHidden());
}

// The store downloads with nothing chosen do not run: the bar says what to choose, and its
// button opens the pane where it is chosen.
TEST_F(MessageBar, StoreDownloadsWithNothingChosenSayWhatToChoose)
{
    struct Case
    {
        const char *job;
        std::function<void(AppDelegate &)> start;
        QString said;
        QString fix;
        QString pane;
    };
    const QList<Case> cases = {
        {"reviews", [](AppDelegate &d) { d.downloadReviews(); },
         QStringLiteral("Reviews: No application is chosen for reviews and ratings."),
         QStringLiteral("Choose Applications…"), QStringLiteral("TOOLBAR_APPS")},
        {"ranks", [](AppDelegate &d) { d.updateRanks(); },
         QStringLiteral("Ranks: No chart or no storefront is chosen for ranks."),
         QStringLiteral("Choose Charts…"), QStringLiteral("TOOLBAR_TOPS")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.job);
        TearDown();
        SetUp();
        // The application's own workers, which know what they download.
        delegate = std::make_unique<AppDelegate>();
        delegate->setPoster([this](const QString &title, const QString &text) {
            log.add(QStringLiteral("notify:%1:%2").arg(title, text));
        });
        delegate->setTimerFactory([](qint64, std::function<void()>) {});
        ASSERT_TRUE(MDApplicationBuilder::build(*delegate));
        QObject::connect(delegate.get(), &AppDelegate::jobStarted, delegate.get(),
                         [this](const QString &name) { log.add(QStringLiteral("start:") + name); });

        c.start(*delegate);
        QCoreApplication::processEvents();
        EXPECT_FALSE(delegate->hasRunningJobs());
        EXPECT_TRUE(log.events().isEmpty()) << log.events().join(u'|').toStdString();
        EXPECT_EQ(bar()->text(), c.said);
        EXPECT_EQ(bar()->kind(), MDMessageBar::Kind::Warning);
        ASSERT_NE(button(c.fix), nullptr);
        button(c.fix)->click();
        EXPECT_TRUE(delegate->preferencesController()->window()->isVisible());
        EXPECT_EQ(delegate->preferencesController()->selectedIdentifier(), c.pane);
    }
}
