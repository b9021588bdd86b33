// The parts of the Dropbox transport that need no service: the content hash, the proof key,
// how answers are read, and the loopback listener the browser returns to.
#include "fakedropboxapi.h"

#include "platform/mdredirectlistener.h"
#include "sync/mddropboxapi.h"
#include "sync/mddropboxcontenthash.h"
#include "sync/mdpkce.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

namespace {

// A fixed byte pattern, the same on every run, so an expected hash can be rebuilt.
QByteArray bytes(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 131 + i / 4099) & 0xff);
    return data;
}

// Lowercase hex of SHA-256, the form the content hash is compared in.
QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

} // namespace

TEST(DropboxContentHash, BlocksOfFourMegabytesThenTheHashOfTheirHashes)
{
    constexpr qsizetype block = 4 * 1024 * 1024;
    // The value Dropbox answered for a file of these 14 bytes.
    EXPECT_EQ(MDDropboxContentHash::ofData("Hello Dropbox!"),
              QStringLiteral("16dff8700700b9aa627e24bbf832940c084b41ade5c5d6fe5417963a547ed9c2"));
    // An empty file is one empty block.
    EXPECT_EQ(MDDropboxContentHash::ofData(QByteArray()),
              sha256Hex(QCryptographicHash::hash(QByteArray(), QCryptographicHash::Sha256)));

    struct Case { const char *name; qsizetype size; };
    // Sizes around block edges: 4194303, 4194304, 4194305 and 10485760 bytes.
    const Case cases[] = {{"one byte short of a block", block - 1}, {"exactly one block", block},
                          {"one byte into the second block", block + 1}, {"two and a half blocks", 2 * block + block / 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = bytes(c.size);
        QByteArray blockHashes;
        // Built independently of the code under test: the raw 32-byte digest of each block,
        // concatenated, then hashed once more.
        for (qsizetype at = 0; at < data.size(); at += block)
            blockHashes += QCryptographicHash::hash(data.mid(at, block), QCryptographicHash::Sha256);
        const QString expected = sha256Hex(blockHashes);
        EXPECT_EQ(MDDropboxContentHash::ofData(data), expected);
        // The fake is held to the same value, so that it checks downloads the way the code does.
        EXPECT_EQ(FakeDropboxApi::contentHash(data), expected);

        // Fed in pieces that do not line up with the blocks, and read from a file.
        MDDropboxContentHash pieces;
        // A step of 1000003 does not divide 4 MiB, so the pieces straddle block boundaries.
        for (qsizetype at = 0; at < data.size(); at += 1000003)
            pieces.addData(data.constData() + at, qMin<qsizetype>(1000003, data.size() - at));
        EXPECT_EQ(pieces.result(), expected);
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(data);
        file.close();
        EXPECT_EQ(MDDropboxContentHash::ofFile(file.fileName()), expected);
    }
    QString error;
    // A missing file gives a null string rather than a hash.
    EXPECT_TRUE(MDDropboxContentHash::ofFile(QStringLiteral("/nonexistent/Database.mardel"), &error).isNull());
}

TEST(DropboxPkce, VerifierAndStateAreFreshUnreservedAndTheVerifierIsGivenOnce)
{
    // RFC 7636, appendix B.
    EXPECT_EQ(MDPkce::challengeFor(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
              QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));

    // Two fresh generations must differ in both state and challenge.
    MDPkce first = MDPkce::generate();
    MDPkce second = MDPkce::generate();
    ASSERT_TRUE(first.isValid());
    EXPECT_NE(first.state(), second.state());
    EXPECT_NE(first.challenge(), second.challenge());
    EXPECT_EQ(first.state().size(), 32);
    // 43 characters of the URL-safe base64 alphabet, with no padding.
    const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    const QString verifier = first.takeVerifier();
    EXPECT_TRUE(unreserved.match(verifier).hasMatch()) << verifier.size();
    EXPECT_EQ(MDPkce::challengeFor(verifier), first.challenge());
    EXPECT_NE(verifier, first.state());
    // Taking the verifier marks it used, and a second take gives an empty string, so it is given
    // out once.
    EXPECT_TRUE(first.isUsed());
    EXPECT_TRUE(first.takeVerifier().isEmpty());
}

TEST(DropboxAnswers, ErrorSummariesMatchByPrefixWhateverTheirPadding)
{
    // A prefix matches only at the start of the summary and only up to a slash or its end. So
    // "path/not_found_elsewhere" fails "path/not_found", and "lookup_failed/incorrect_offset"
    // fails "incorrect_offset".
    struct Case { const char *summary; const char *prefix; bool matches; };
    const Case cases[] = {
        {"path/not_found/.", "path/not_found", true},
        {"path/not_found/...", "path/not_found", true},
        {"path/not_found/", "path/not_found", true},
        {"path/conflict/file/..", "path/conflict", true},
        {"incorrect_offset/..", "incorrect_offset", true},
        {"lookup_failed/incorrect_offset/...", "lookup_failed/incorrect_offset", true},
        {"expired_access_token/...", "expired_access_token", true},
        {"path/not_found_elsewhere/.", "path/not_found", false},
        {"path/conflict/file/..", "path/not_found", false},
        {"lookup_failed/incorrect_offset/..", "incorrect_offset", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.summary);
        MDDropboxApi::Reply reply;
        reply.status = 409;
        reply.body = QByteArray::fromStdString(FakeDropboxApi::errorBody(QString::fromLatin1(c.summary), QJsonObject()));
        EXPECT_EQ(reply.isError(QString::fromLatin1(c.prefix)), c.matches);
    }
}

TEST(DropboxAnswers, WhatDropboxSaidIsToldInItsOwnWords)
{
    struct Case { const char *name; int status; QByteArray body; const char *said; };
    const Case cases[] = {
        {"padded summary", 409, "{\"error_summary\": \"path/insufficient_space/..\", \"error\": {}}", "409 path/insufficient_space"},
        {"summary and the user's message", 409,
         "{\"error_summary\": \"path/disallowed_name/\", \"user_message\": {\"locale\": \"en\", \"text\": \"Bad name\"}}",
         "409 path/disallowed_name (Bad name)"},
        {"plain-text 400", 400,
         "Error in call to API function \"files/upload\": The given OAuth 2 access token is malformed.",
         "400 Error in call to API function \"files/upload\": The given OAuth 2 access token is malformed."},
        {"token endpoint", 400, "{\"error\": \"invalid_grant\", \"error_description\": \"refresh token is malformed\"}",
         "400 invalid_grant: refresh token is malformed"},
        {"nothing said", 500, QByteArray(), "500"},
    };
    // describe() gives the status followed by what the body said, and no case counts as a success.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MDDropboxApi::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        EXPECT_EQ(reply.describe(), QString::fromUtf8(c.said));
        EXPECT_FALSE(reply.isSuccess());
    }
    // A transport failure is described by its error alone, with no status.
    MDDropboxApi::Reply broken;
    broken.failed = true;
    broken.transportError = QStringLiteral("Connection refused");
    EXPECT_EQ(broken.describe(), QStringLiteral("Connection refused"));
}

TEST(DropboxAnswers, OnlyBusyAnswersAreTriedAgainAndTheirWaitIsTheOneAskedFor)
{
    struct Case { const char *name; int status; const char *retryAfter; int attempt; int delay; };
    // A Retry-After is used as given. Without one, the delay depends on the attempt: 1 at attempt
    // 0 and 4 at attempt 2. A 500 or a 409 gives -1, meaning it is not tried again.
    const Case cases[] = {
        {"429 with seconds", 429, "1", 0, 1},
        {"503 with seconds", 503, "30", 3, 30},
        {"429 without a wait", 429, nullptr, 0, 1},
        {"503 without a wait, third try", 503, nullptr, 2, 4},
        {"500 is no busy answer", 500, "1", 0, -1},
        {"409 is no busy answer", 409, nullptr, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MDDropboxApi::Reply reply;
        reply.status = c.status;
        if (c.retryAfter)
            reply.headers.append({QStringLiteral("Retry-After"), QString::fromLatin1(c.retryAfter)});
        EXPECT_EQ(MDDropboxApi::retryDelay(reply, c.attempt), c.delay);
    }
    // The date form of Retry-After is read as the seconds until that date, and the header name
    // matches in lowercase. The 2 seconds of tolerance cover the clock moving on.
    MDDropboxApi::Reply dated;
    dated.status = 429;
    dated.headers.append({QStringLiteral("retry-after"),
                          QDateTime::currentDateTimeUtc().addSecs(120).toString(Qt::RFC2822Date)});
    EXPECT_NEAR(MDDropboxApi::retryDelay(dated, 0), 120, 2);
}

TEST(DropboxAnswers, HeaderArgumentsAreAsciiJson)
{
    // Every byte is below 0x80 and the parsed JSON gives the same path back, so non-ASCII
    // characters are escaped inside the JSON.
    const QByteArray argument = MDDropboxApi::headerArgument(
        {{QStringLiteral("path"), QStringLiteral("/Ventes é€.mardel")}, {QStringLiteral("autorename"), false}});
    for (const char c : argument)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    EXPECT_EQ(QJsonDocument::fromJson(argument).object().value(QLatin1String("path")).toString(),
              QStringLiteral("/Ventes é€.mardel"));
}

class RedirectListenerTest : public ::testing::Test
{
protected:
    // Sends raw bytes to the listener and answers what came back (empty: closed unanswered).
    static QByteArray exchange(quint16 port, const QByteArray &request)
    {
        // "<refused>" marks a refused connection, apart from the empty answer of a connection
        // closed without a reply.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return QByteArray("<refused>");
        }
        ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        QByteArray answer;
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, n);
        ::close(fd);
        return answer;
    }
    static QByteArray get(const QString &target)
    {
        return "GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }
};

TEST_F(RedirectListenerTest, AnswersOnlyTheOneRequestCarryingTheStateThenCloses)
{
    MDRedirectListener listener;
    ASSERT_TRUE(listener.listen(0, QStringLiteral("/mardel/dropbox"))) << listener.errorString().toStdString();
    const quint16 port = listener.port();
    EXPECT_EQ(listener.redirectUri(), QStringLiteral("http://127.0.0.1:%1/mardel/dropbox").arg(port));

    std::atomic<bool> cancel{false};
    // The wait runs on its own thread because each exchange blocks this one.
    auto waiting = std::async(std::launch::async, [&] {
        return listener.waitForRedirect(QStringLiteral("the-state"), QStringLiteral("<p>Linked</p>"), &cancel, 30);
    });
    struct Stray { const char *name; QByteArray request; };
    // Each stray is closed unanswered and the wait goes on. The state is compared whole: a prefix
    // of it or a longer one both fail.
    const Stray strays[] = {
        {"another path", get(QStringLiteral("/favicon.ico"))},
        {"no state", get(QStringLiteral("/mardel/dropbox?code=stolen"))},
        {"a wrong state", get(QStringLiteral("/mardel/dropbox?code=stolen&state=the-stat"))},
        {"a longer state", get(QStringLiteral("/mardel/dropbox?code=stolen&state=the-state2"))},
        {"another method", "POST /mardel/dropbox?code=stolen&state=the-state HTTP/1.1\r\nContent-Length: 0\r\n\r\n"},
        {"no HTTP at all", "hello\r\n\r\n"},
    };
    for (const Stray &stray : strays) {
        SCOPED_TRACE(stray.name);
        EXPECT_EQ(exchange(port, stray.request), QByteArray());
    }
    // %2D decodes to "-", so the fully decoded code is "the-code".
    const QByteArray answer = exchange(port, get(QStringLiteral("/mardel/dropbox?code=the%2Dcode&state=the-state")));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK")) << answer.constData();
    EXPECT_TRUE(answer.endsWith("<p>Linked</p>"));
    const MDRedirectListener::Result result = waiting.get();
    ASSERT_EQ(result.status, MDRedirectListener::Status::Received);
    EXPECT_EQ(result.query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded), QStringLiteral("the-code"));
    // After answering once, the listener stops, and a later connection is refused.
    EXPECT_FALSE(listener.isListening());
    EXPECT_EQ(exchange(port, get(QStringLiteral("/mardel/dropbox?code=again&state=the-state"))), QByteArray("<refused>"));
}

TEST_F(RedirectListenerTest, ListensOnTheLoopbackOnlyAndStopsOnCancelOrTimeOut)
{
    MDRedirectListener listener;
    ASSERT_TRUE(listener.listen(0, QStringLiteral("/mardel/dropbox")));
    // Bound to 127.0.0.1 alone: the same port on another address is free (it would not be,
    // were the listener bound to every address).
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in other{};
    other.sin_family = AF_INET;
    other.sin_port = htons(listener.port());
    other.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1);
    EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr *>(&other), sizeof other), 0) << std::strerror(errno);
    ::close(probe);

    // A port that is taken is refused with the reason.
    MDRedirectListener second;
    // A second listener on a taken port fails, and its error names the port.
    EXPECT_FALSE(second.listen(listener.port(), QStringLiteral("/mardel/dropbox")));
    EXPECT_TRUE(second.errorString().contains(QString::number(listener.port()))) << second.errorString().toStdString();

    std::atomic<bool> cancel{false};
    QElapsedTimer timer;
    timer.start();
    auto waiting = std::async(std::launch::async, [&] {
        return listener.waitForRedirect(QStringLiteral("s"), QString(), &cancel, 0);
    });
    // Setting cancel right after the wait starts must end it within 3 seconds.
    cancel = true;
    EXPECT_EQ(waiting.get().status, MDRedirectListener::Status::Canceled);
    EXPECT_LT(timer.elapsed(), 3000);

    std::atomic<bool> never{false};
    // With a flag that is never set and a limit of 1 second, the wait ends as timed out.
    EXPECT_EQ(listener.waitForRedirect(QStringLiteral("s"), QString(), &never, 1).status, MDRedirectListener::Status::TimedOut);
}
