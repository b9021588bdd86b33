// Replying from the reviews view, against a fake App Store Connect: the commands follow the
// selected review, the editor sends plain text and keeps it when the service refuses, and the
// page shows what the service took.
#include "storedatafixture.h"

#include "../api/apitestsupport.h"
#include "../store/fakeservices.h"

#include "platform/ktkeychain.h"
#include "reports/mdapikeyaccounts.h"
#include "store/mdreviewparser.h"
#include "store/mdstoreservice.h"
#include "views/mdreplydialog.h"
#include "views/mdreplytask.h"
#include "views/mdreviewpage.h"
#include "views/mdreviewsandratingscontroller.h"
#include "views/mdreviewscontroller.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Polls done() while the event loop runs in slices of up to 20 ms, so network replies, timers and
// queued signals get delivered, and gives up after 20 seconds. The result is a fresh call to
// done(), so a condition that turns true during the last slice still counts as met.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

class ReplyViewTest : public StoreDataTest
{
protected:
    void SetUp() override
    {
        StoreDataTest::SetUp();
        // When KTKeychain reports no service, every test here is skipped instead of failing.
        if (!KTKeychain::isAvailable())
            GTEST_SKIP() << "no Secret Service on the session bus; run under scripts/with-test-services";
        ASSERT_TRUE(server.isRunning());
        // Both URL variables point at the local fake server, and TearDown unsets them again so
        // later tests are not redirected.
        qputenv("MARDEL_ASC_API_URL", server.baseUrl().toUtf8());
        qputenv("MARDEL_ITUNES_URL", server.baseUrl().toUtf8());
        services.setBaseUrl(server.baseUrl());
        addReferences();
        // The account's last field equals the account value written to application 500 next, which
        // ties that product to this API key.
        const MDApiKeyAccount account{QStringLiteral("69a6de70-03db-47e3-e053-5b8c7c11a4d1"), QStringLiteral("KEY2024AB"),
                                      QStringLiteral("85012345")};
        QString error;
        ASSERT_TRUE(MDApiKeyAccounts::add(account, ApiTest::generateKey().privatePem, &error)) << error.toStdString();
        ASSERT_TRUE(sqlExec(db, "UPDATE applications SET account = '85012345' WHERE id = 500"));
        // Two reviews of product 500: ann's in store 143441 is the newer, so it is row 0, and
        // bob's in store 143443 is row 1. The last argument leaves both unread.
        m_api = addReview(500, 143441, QStringLiteral("ann"), QStringLiteral("Crashes"), QStringLiteral("On start"), 1, "2024-03-02", true);
        m_feed = addReview(500, 143443, QStringLiteral("bob"), QStringLiteral("Gut"), QStringLiteral("Schön"), 5, "2024-03-01", true);
        // The newer review gets the API id rev-1 and source 2, and the older a numeric feed id and
        // source 1. Only the source 2 review is expected to accept a reply below.
        ASSERT_TRUE(sqlExec(db, QStringLiteral("UPDATE reviews SET review_id = 'rev-1', source = 2 WHERE id = %1;"
                                               "UPDATE reviews SET review_id = '6504352127', source = 1 WHERE id = %2;")
                                    .arg(m_api)
                                    .arg(m_feed)));
        data.references().reload();
        // The fake API's list for product 500 holds only rev-1, matching the stored API review.
        services.setApiReviews(500, {FakeServices::review(QStringLiteral("rev-1"), 1, QStringLiteral("Crashes"), QStringLiteral("ann"))});

        // The controller reads product 500's reviews on refresh, and the assert checks that both
        // stored reviews were loaded.
        view = std::make_unique<MDReviewsAndRatingsController>(data.queries());
        MDApplication application;
        application.setIdentifier(500);
        view->setApplication(application);
        view->restoreSettings();
        view->refresh();
        reviews = view->reviewsController();
        ASSERT_EQ(reviews->reviews().size(), 2);
    }

    void TearDown() override
    {
        // The controller is destroyed first, while the base fixture's data it was built from still
        // exists.
        view.reset();
        qunsetenv("MARDEL_ASC_API_URL");
        qunsetenv("MARDEL_ITUNES_URL");
        StoreDataTest::TearDown();
    }

    // Joins reply_text and reply_state of rev-1 with '|'. "|" means the row exists with both
    // columns empty, and an empty string means no such row.
    QString storedReply()
    {
        SqlStatement s(db, "SELECT reply_text, reply_state FROM reviews WHERE review_id = 'rev-1'");
        return s.next() ? s.columnText(0) + QLatin1Char('|') + s.columnText(1) : QString();
    }

    MDReplyDialog *openDialog()
    {
        // replyToSelected shows the dialog. The scan returns the first visible MDReplyDialog among
        // the top-level widgets, or nullptr when none opened.
        reviews->replyToSelected();
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<MDReplyDialog *>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    HttpServer server;
    FakeServices services{server};
    std::unique_ptr<MDReviewsAndRatingsController> view;
    MDReviewsController *reviews = nullptr;
    qint64 m_api = -1;
    qint64 m_feed = -1;
};

TEST_F(ReplyViewTest, CommandsFollowTheSelectedReview)
{
    struct Case
    {
        const char *name;
        int row;
        bool reply, edit, remove;
    };
    // Row 0 is the API's review (the newer), row 1 the feed's.
    const Case cases[] = {
        {"nothing selected", -1, false, false, false},
        {"a review of the public feed", 1, false, false, false},
        {"a review read through the API", 0, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Row -1 stands for no selection.
        reviews->selectRow(c.row);
        // Only the API review enables reply. Neither review has a reply yet, so edit and delete
        // stay off in all three cases.
        EXPECT_EQ(reviews->replyAction()->isEnabled(), c.reply);
        EXPECT_EQ(reviews->editReplyAction()->isEnabled(), c.edit);
        EXPECT_EQ(reviews->deleteReplyAction()->isEnabled(), c.remove);
    }
    reviews->selectRow(1);
    // With the feed review selected, the disabled reply command's tooltip names the App Store
    // Connect API.
    EXPECT_TRUE(reviews->replyAction()->toolTip().contains(QStringLiteral("App Store Connect API")));
    // The commands are in the table's context menu.
    EXPECT_TRUE(view->reviewsTable()->actions().contains(reviews->replyAction()));
}

TEST_F(ReplyViewTest, ARefusedReplyKeepsItsTextAndASentOneShowsOnThePage)
{
    reviews->selectRow(0);
    MDReplyDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    // A zero pacer interval lets each request go out without a wait between requests.
    dialog->task()->worker()->pacer().setInterval(0);
    EXPECT_FALSE(dialog->sendButton()->isEnabled()) << "nothing to send yet";

    // Too long for the service: its own words, and the text stays for another try.
    const QString tooLong(FakeServices::kMaxReply + 1, QLatin1Char('x'));
    dialog->editor()->setPlainText(tooLong);
    dialog->send();
    // Waiting for both the task's end and the button's return makes the refusal complete before
    // anything is checked.
    ASSERT_TRUE(waitFor([&] { return !dialog->task()->isRunning() && dialog->sendButton()->isEnabled(); }));
    EXPECT_TRUE(dialog->messageLabel()->text().contains(QStringLiteral("The response body is too long"))) << dialog->messageLabel()->text().toStdString();
    EXPECT_EQ(dialog->editor()->toPlainText(), tooLong);
    EXPECT_TRUE(dialog->isVisible());
    // "|" shows that the reply text and state are still empty after the refusal.
    EXPECT_EQ(storedReply(), QStringLiteral("|"));

    // Plain text with markup characters goes as it is and comes back escaped on the page.
    dialog->editor()->setPlainText(QStringLiteral("Fixed in <b>2.0</b> & thanks"));
    dialog->send();
    // "Your reply" appears only once the accepted reply is stored and the page rebuilt, so this
    // wait marks the end of the second send.
    ASSERT_TRUE(waitFor([&] { return reviews->printableView()->toPlainText().contains(QStringLiteral("Your reply")); }));
    // The stored state is the service's PENDING_PUBLISH, which the page shows as waiting for
    // review.
    EXPECT_EQ(storedReply(), QStringLiteral("Fixed in <b>2.0</b> & thanks|PENDING_PUBLISH"));
    EXPECT_EQ(services.reply(QStringLiteral("rev-1"))->text, QStringLiteral("Fixed in <b>2.0</b> & thanks"));
    // toPlainText returns the rendered text. Finding the raw <b> and & there means the page
    // escaped them instead of rendering them as markup.
    EXPECT_TRUE(reviews->printableView()->toPlainText().contains(QStringLiteral("Fixed in <b>2.0</b> & thanks")));
    EXPECT_TRUE(reviews->printableView()->toPlainText().contains(QStringLiteral("waiting for App Store review")));
    // The same review stays selected, and can now be edited or its reply deleted.
    EXPECT_EQ(reviews->reviews().at(reviews->selectedRow()).identifier(), m_api);
    EXPECT_TRUE(reviews->editReplyAction()->isEnabled());
    EXPECT_FALSE(reviews->replyAction()->isEnabled());
}

TEST_F(ReplyViewTest, DeletingAsksFirstAndRemovesOnlyWhatTheServiceRemoved)
{
    // The fake and the database get the same published reply r-1, so the delete goes to a reply
    // the service knows.
    services.setReply(QStringLiteral("rev-1"), {QStringLiteral("r-1"), QStringLiteral("Old answer"), QStringLiteral("2024-03-03T10:00:00Z"),
                                                QStringLiteral("PUBLISHED")});
    ASSERT_TRUE(sqlExec(db, "UPDATE reviews SET reply_id = 'r-1', reply_text = 'Old answer', reply_state = 'PUBLISHED', "
                            "reply_date = '2024-03-03T10:00:00Z' WHERE review_id = 'rev-1'"));
    // refresh re-reads the row so the controller sees the reply and enables delete.
    view->refresh();
    reviews->selectRow(0);
    ASSERT_TRUE(reviews->deleteReplyAction()->isEnabled());
    QStringList alerts;
    // The alerter and the confirmer are replaced by lambdas, so no message box blocks the test and
    // every alert is collected.
    reviews->setAlerter([&](const QString &message) { alerts << message; });

    // Not confirmed: nothing is asked of the service.
    reviews->setConfirmer([](const QString &) { return false; });
    reviews->deleteReplyAction()->trigger();
    // With the confirmer refusing, trigger returns before any HTTP request reaches the fake
    // server.
    EXPECT_EQ(server.requestCount(), 0);

    // The service fails: the reply stays, and the user is told why.
    reviews->setConfirmer([](const QString &) { return true; });
    // The answer is keyed by method and path. A 500 with an API error body makes the delete fail.
    services.setAnswer(QStringLiteral("DELETE /v1/customerReviewResponses/r-1?"),
                       {500, FakeServices::apiError(500, QStringLiteral("UNEXPECTED_ERROR"), QStringLiteral("Try again later."))});
    reviews->deleteReplyAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return !alerts.isEmpty(); }));
    // The alert carries the detail text of the service's error.
    EXPECT_TRUE(alerts.first().contains(QStringLiteral("Try again later."))) << alerts.first().toStdString();
    EXPECT_EQ(storedReply(), QStringLiteral("Old answer|PUBLISHED"));
    EXPECT_TRUE(reviews->printableView()->toPlainText().contains(QStringLiteral("Old answer")));

    services.setAnswer(QStringLiteral("DELETE /v1/customerReviewResponses/r-1?"), {204, QByteArray()});
    reviews->deleteReplyAction()->trigger();
    // Success shows as the stored state turning DELETED. The page is waited on separately.
    ASSERT_TRUE(waitFor([&] { return storedReply().endsWith(QStringLiteral("DELETED")); }));
    ASSERT_TRUE(waitFor([&] { return !reviews->printableView()->toPlainText().contains(QStringLiteral("Old answer")); }));
    // With the reply gone, the reply command is enabled again.
    EXPECT_TRUE(reviews->replyAction()->isEnabled());
}

// Reviews keep their rows through a download of the current service: the review the user
// selected stays selected and nothing else is marked read.
TEST_F(ReplyViewTest, ADownloadKeepsTheSelectedReview)
{
    // The parser below downloads from the current store service, and product 500 is marked
    // selected in the settings.
    MDStoreService::setCurrent(MDStoreService::Kind::Current);
    Settings::setValue(QStringLiteral("Selected Apps"), QVariantMap{{QStringLiteral("500"), true}});
    reviews->selectRow(1);
    ASSERT_EQ(reviews->reviews().at(1).identifier(), m_feed);
    // The new review rev-2 is created later than both stored reviews, so with newest first it
    // sorts above them and shifts the feed review's row.
    QList<FakeServices::Review> api{FakeServices::review(QStringLiteral("rev-2"), 4, QStringLiteral("Newest"), QStringLiteral("cid")),
                                    FakeServices::review(QStringLiteral("rev-1"), 1, QStringLiteral("Crashes"), QStringLiteral("ann"))};
    api[0].created = QStringLiteral("2024-03-08T10:00:00Z");
    services.setApiReviews(500, api);

    auto parser = MDReviewParser::initWithDatabase(db, data.references(), data.store());
    parser->pacer().setInterval(0);
    ASSERT_TRUE(parser->parse());
    view->refresh();
    ASSERT_EQ(reviews->reviews().size(), 3);
    // The selection is checked by review id rather than by row, because the new review moves the
    // rows.
    EXPECT_EQ(reviews->reviews().at(reviews->selectedRow()).identifier(), m_feed);
    EXPECT_EQ(isNewOf(m_api), 1);
}
