// Replies to reviews through the fake App Store Connect: sent, changed and deleted only as far
// as the service confirmed.
#include "storefixture.h"

#include "store/mdreviewreply.h"

class ReviewReplyTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The base fixture's setup has to run first, because the account added on the next line
        // and the SQL below work on its database and fake services.
        StoreTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(addApiAccount(kPuzzle));
        // If adding the API account skipped the test, the rest of the setup stops here and no data
        // is written.
        if (IsSkipped())
            return;
        // Atlas came with the reports of an Apple ID account, which has no API key.
        ASSERT_TRUE(sqlExec(db, "UPDATE applications SET account = 'seller@example.com' WHERE id = 400200;"
                                "INSERT INTO reviews (store_id, application_id, title, name, text, rating, version, date, is_new,"
                                " review_id, source) VALUES (143441, 400100, 'Great', 'ann', 'Love it', 5, '', '2024-03-01', 0, 'rev-1', 2),"
                                " (143441, 400100, 'Feed', 'bob', 'ok', 3, '', '2024-03-01', 0, '6504352127', 1),"
                                " (143442, 400200, 'Mac', 'cid', 'fine', 4, '', '2024-03-01', 0, 'rev-mac', 2);"));
        // Re-read after the SQL above, so that the new account on 400200 is seen when the reply is
        // set up from the reference data.
        data.references().reload();
        // Only rev-1 is known to the fake API for Puzzle; the feed review and Atlas's rev-mac have
        // no API entry.
        services.setApiReviews(kPuzzle, {FakeServices::review(QStringLiteral("rev-1"), 5, QStringLiteral("Great"), QStringLiteral("ann"))});
        reply = std::make_unique<MDReviewReply>(db);
        // Interval 0 and a sleeper that returns at once mean requests are not held apart, so the
        // test never really waits.
        reply->pacer().setInterval(0);
        reply->pacer().setSleeper([](qint64) {});
        // A fixed clock, 12:00 UTC on 2024-03-09, keeps any moment the reply stamps the same on
        // every run.
        reply->setClock([] { return QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC); });
    }

    // "reply_id|reply_text|reply_state" of a review.
    QString storedReply(const char *reviewId)
    {
        SqlStatement s(db, "SELECT reply_id, reply_text, reply_state, reply_date FROM reviews WHERE review_id = ?");
        s.bind(1, reviewId);
        // A missing row gives a text no expected value matches, so a wrong id fails the comparison
        // instead of passing as empty fields.
        if (!s.next())
            return QStringLiteral("(no review)");
        // Empty columns give empty fields, so a reply that is gone reads "||DELETED".
        return QStringLiteral("%1|%2|%3").arg(s.columnText(0), s.columnText(1), s.columnText(2));
    }

    bool run(const char *reviewId, MDReviewReply::Action action, const QString &text = QString())
    {
        // A refused request is only a non-fatal failure here; parse still runs, and its result is
        // what run returns.
        EXPECT_TRUE(reply->setRequestForReviewId(QString::fromLatin1(reviewId), action, text));
        return reply->parse();
    }

    std::unique_ptr<MDReviewReply> reply;
};

TEST_F(ReviewReplyTest, SendChangeAndDelete)
{
    ASSERT_TRUE(run("rev-1", MDReviewReply::Action::Send, QStringLiteral("Thank you <3 \"really\"")));
    const HttpServer::Request post = server.lastRequest();
    EXPECT_EQ(post.method, QStringLiteral("POST"));
    EXPECT_EQ(post.path, QStringLiteral("/v1/customerReviewResponses"));
    EXPECT_EQ(post.header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));
    // Compared as JSON objects, so key order and spacing in the body don't matter, only the fields
    // requestBody produces.
    EXPECT_EQ(QJsonDocument::fromJson(post.body).object(),
              QJsonDocument::fromJson(MDReviewReply::requestBody(QStringLiteral("rev-1"), QStringLiteral("Thank you <3 \"really\""))).object());
    // The text goes as it is, plain: no markup is added or taken away.
    EXPECT_TRUE(post.body.contains(R"("responseBody":"Thank you <3 \"really\"")")) << post.body.toStdString();
    EXPECT_EQ(storedReply("rev-1"), QStringLiteral("reply-rev-1|Thank you <3 \"really\"|PENDING_PUBLISH"));

    // A second Send on a review that already has a reply changes the text and keeps the same reply
    // id.
    ASSERT_TRUE(run("rev-1", MDReviewReply::Action::Send, QStringLiteral("Fixed in 2.0")));
    EXPECT_EQ(storedReply("rev-1"), QStringLiteral("reply-rev-1|Fixed in 2.0|PENDING_PUBLISH"));

    // Delete addresses the stored reply id, reply-rev-1, in the request path.
    ASSERT_TRUE(run("rev-1", MDReviewReply::Action::Delete));
    EXPECT_EQ(server.lastRequest().method, QStringLiteral("DELETE"));
    EXPECT_EQ(server.lastRequest().path, QStringLiteral("/v1/customerReviewResponses/reply-rev-1"));
    // Kept as deleted, with the moment, for the merge.
    EXPECT_EQ(storedReply("rev-1"), QStringLiteral("||DELETED"));
    // The loaded review and the fake service both lose the reply, not only the database row.
    EXPECT_FALSE(reply->review().hasReply());
    EXPECT_FALSE(services.reply(QStringLiteral("rev-1")).has_value());
}

TEST_F(ReviewReplyTest, RefusalsStoreNothing)
{
    // The same published reply is seeded in the fake service and in the database, so each refusal
    // can be checked against an unchanged "r-old|Old|PUBLISHED".
    services.setReply(QStringLiteral("rev-1"), {QStringLiteral("r-old"), QStringLiteral("Old"), QStringLiteral("2024-03-02T10:00:00Z"),
                                                QStringLiteral("PUBLISHED")});
    ASSERT_TRUE(sqlExec(db, "UPDATE reviews SET reply_id = 'r-old', reply_text = 'Old', reply_state = 'PUBLISHED', "
                            "reply_date = '2024-03-02T10:00:00Z' WHERE review_id = 'rev-1'"));
    struct Case
    {
        const char *name;
        const char *reviewId;
        MDReviewReply::Action action;
        QString text;
        std::function<void()> arrange;
        const char *message;
    };
    const Case cases[] = {
        {"a reply longer than the service takes", "rev-1", MDReviewReply::Action::Send, QString(FakeServices::kMaxReply + 1, QLatin1Char('x')),
         [] {}, "(HTTP 409): The response body is too long"},
        {"an application the key cannot reach", "rev-1", MDReviewReply::Action::Send, QStringLiteral("Hi"),
         [this] { services.setForbidden(kPuzzle); }, "(HTTP 403): The API key in use does not allow this request"},
        {"a delete the service fails", "rev-1", MDReviewReply::Action::Delete, QString(),
         [this] {
             // Only the DELETE of r-old gets a 500 with an API error body, whose detail "Try
             // again." must reach the message.
             services.setAnswer(QStringLiteral("DELETE /v1/customerReviewResponses/r-old?"),
                                {500, FakeServices::apiError(500, QStringLiteral("UNEXPECTED_ERROR"), QStringLiteral("Try again."))});
         },
         "(HTTP 500): Try again."},
        {"too many requests", "rev-1", MDReviewReply::Action::Send, QStringLiteral("Hi"),
         [this] { services.setAnswer(QStringLiteral("POST /v1/customerReviewResponses?"), {429, QByteArray()}); },
         "too many requests"},
        {"a review of the public feed", "6504352127", MDReviewReply::Action::Send, QStringLiteral("Hi"), [] {},
         "Only reviews read through the App Store Connect API"},
        {"an application without an API key account", "rev-mac", MDReviewReply::Action::Send, QStringLiteral("Hi"), [] {},
         "No App Store Connect API key account reads the reviews of Atlas"},
        {"an empty reply", "rev-1", MDReviewReply::Action::Send, QStringLiteral(" \n "), [] {}, "The reply is empty"},
    };
    // All cases share one fixture and run in order, and nothing set by an arrange step is undone
    // before the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Every refusal makes parse return false, and the message is matched by substring, so only
        // its telling part is pinned.
        EXPECT_FALSE(run(c.reviewId, c.action, c.text));
        EXPECT_TRUE(reply->message().contains(QLatin1String(c.message))) << reply->message().toStdString();
        // rev-1 is checked even in cases on other reviews, since it is the one review with a
        // stored reply that a failure could overwrite.
        EXPECT_EQ(storedReply("rev-1"), QStringLiteral("r-old|Old|PUBLISHED"));
    }
}

// A reply the service no longer has (deleted on the website) is gone here too.
TEST_F(ReviewReplyTest, DeletingAReplyTheServiceNoLongerHas)
{
    // r-gone is in the database but not in the fake service, so the delete meets a reply the
    // service does not have.
    ASSERT_TRUE(sqlExec(db, "UPDATE reviews SET reply_id = 'r-gone', reply_text = 'Old', reply_state = 'PUBLISHED', "
                            "reply_date = '2024-03-02T10:00:00Z' WHERE review_id = 'rev-1'"));
    ASSERT_TRUE(run("rev-1", MDReviewReply::Action::Delete));
    EXPECT_EQ(storedReply("rev-1"), QStringLiteral("||DELETED"));
}
