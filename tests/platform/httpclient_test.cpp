/*
 * Tests HttpClient against a local HttpServer whose handlers are httplib callbacks. Each fixture
 * test registers canned replies or handlers with reply() or on(), calls the client, then checks
 * both the returned response and what the server recorded through lastRequest() and
 * requestCount(). The tests cover form, multipart, raw and per-method sends, header case, status
 * codes, redirects, timeouts, cancellation, cookies, URL schemes and body limits. Two stand-alone
 * tests check TLS certificate rejection, using a throwaway openssl certificate, and the static
 * form encoder.
 */
#include "platform/httpclient.h"
#include "httpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Each test gets a fresh server and client, so cookies, timeout, cancel flag and body limit set in
// one test never carry into the next.
class HttpClientTest : public ::testing::Test
{
protected:
    // A server that failed to start stops the test here, instead of showing up as connection
    // failures in every later assertion.
    void SetUp() override { ASSERT_TRUE(m_server.isRunning()); }

    HttpServer m_server;
    HttpClient m_client;
};

// The auto-ingestion form: every field arrives, in the order given, whatever characters the
// password holds.
TEST_F(HttpClientTest, FormPostSendsEncodedFieldsInOrder)
{
    m_server.reply(QStringLiteral("POST"), QStringLiteral("/autoingestion.tft"), 200, "ok");
    const HttpClient::FormFields fields = {
        {QStringLiteral("USERNAME"), QStringLiteral("me+sales@example.com")},
        {QStringLiteral("PASSWORD"), QStringLiteral("p&ss=w%rd +ü/密?#")},
        {QStringLiteral("VNDNUMBER"), QStringLiteral("80012345")},
        {QStringLiteral("TYPEOFREPORT"), QStringLiteral("Sales")},
        {QStringLiteral("DATETYPE"), QStringLiteral("Daily")},
        {QStringLiteral("REPORTTYPE"), QStringLiteral("Summary")},
        {QStringLiteral("REPORTDATE"), QStringLiteral("20240302")},
        {QStringLiteral("EMPTY"), QString()},
    };
    // The URL ends in a bare "?" with an empty query, yet the recorded path is checked to be
    // exactly "/autoingestion.tft", so the question mark must not leak into the path.
    const auto response = m_client.postForm(m_server.url(QStringLiteral("/autoingestion.tft?")), fields,
                                            {{QStringLiteral("User-Agent"), QStringLiteral("Mozilla/5.0 (test)")}});
    ASSERT_FALSE(response.failed) << response.errorDescription.toStdString();
    EXPECT_EQ(response.status, 200);

    const HttpServer::Request request = m_server.lastRequest();
    EXPECT_EQ(request.method, QStringLiteral("POST"));
    EXPECT_EQ(request.path, QStringLiteral("/autoingestion.tft"));
    EXPECT_TRUE(request.header(QStringLiteral("Content-Type"))
                    .startsWith(QStringLiteral("application/x-www-form-urlencoded")));
    EXPECT_EQ(request.header(QStringLiteral("User-Agent")), QStringLiteral("Mozilla/5.0 (test)"));
    // Equal counts include EMPTY, whose value is a null QString, so an empty value is still sent
    // as a field rather than dropped; fields are then compared index by index to prove order.
    ASSERT_EQ(request.formFields.size(), fields.size());
    // Worked value for the body check below: "p&ss=w%rd +" encodes & as %26, = as %3D, % as %25,
    // the space as %20 (not +) and + as %2B.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(request.formFields[i].first, fields[i].first);
        EXPECT_EQ(request.formFields[i].second, fields[i].second) << i;
    }
    // Reserved characters never reach the wire unescaped.
    EXPECT_TRUE(request.body.contains("PASSWORD=p%26ss%3Dw%25rd%20%2B"));
}

TEST_F(HttpClientTest, CustomHeadersAreSentAndCannotInjectLines)
{
    // The path is a pattern, so any path under /WebObjects/ gets this reply.
    m_server.reply(QStringLiteral("GET"), QStringLiteral("/WebObjects/.*"), 200, "{}");
    // X-Evil carries CR LF followed by a header line; the check at the end needs only that no
    // separate X-Injected header reaches the server.
    const HttpClient::Headers headers = {
        {QStringLiteral("User-Agent"), QStringLiteral("iTunes/11.0 (Macintosh; OS X 10.7.4)")},
        {QStringLiteral("X-Apple-Store-Front"), QStringLiteral("143441,17")},
        {QStringLiteral("X-Apple-Tz"), QStringLiteral("14400")},
        {QStringLiteral("X-Evil"), QStringLiteral("a\r\nX-Injected: 1")},
    };
    const auto response = m_client.get(
        m_server.url(QStringLiteral("/WebObjects/MZStore.woa/wa/customerReviews?id=42&page=1")), headers);
    ASSERT_FALSE(response.failed) << response.errorDescription.toStdString();

    const HttpServer::Request request = m_server.lastRequest();
    EXPECT_EQ(request.method, QStringLiteral("GET"));
    EXPECT_EQ(request.queryItem(QStringLiteral("id")), QStringLiteral("42"));
    // Looked up in lower case, so the server's header lookup ignores case.
    EXPECT_EQ(request.header(QStringLiteral("user-agent")), QStringLiteral("iTunes/11.0 (Macintosh; OS X 10.7.4)"));
    EXPECT_EQ(request.header(QStringLiteral("X-Apple-Store-Front")), QStringLiteral("143441,17"));
    EXPECT_EQ(request.header(QStringLiteral("X-Apple-Tz")), QStringLiteral("14400"));
    EXPECT_FALSE(request.hasHeader(QStringLiteral("X-Injected")));
}

TEST_F(HttpClientTest, AnswerGivesStatusBodyAndHeadersWhateverTheirCase)
{
    m_server.on(QStringLiteral("POST"), QStringLiteral("/answer"),
                [](const httplib::Request &, httplib::Response &res) {
                    res.status = 200;
                    res.set_header("ERRORMSG", "There are no reports available to download for this selection.");
                    res.set_header("X-Multi", "first");
                    res.set_header("X-Multi", "second");
                    // The explicit length of 18 keeps the NUL at index 3 and the one after "
                    // binary " together with everything that follows; without a length the string
                    // would end after 3 bytes.
                    res.set_content(std::string("\x1f\x8b\x08\x00 binary \0 body", 18), "application/a-gzip");
                });
    const auto response = m_client.postForm(m_server.url(QStringLiteral("/answer")), {});
    ASSERT_FALSE(response.failed);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, QByteArray("\x1f\x8b\x08\x00 binary \0 body", 18));
    // The same header is read under three spellings, so the response's header lookup ignores case.
    for (const char *name : {"ERRORMSG", "Errormsg", "errormsg"}) {
        EXPECT_TRUE(response.hasHeader(QString::fromLatin1(name))) << name;
        EXPECT_EQ(response.header(QString::fromLatin1(name)),
                  QStringLiteral("There are no reports available to download for this selection."));
    }
    // A repeated header keeps every value in arrival order, and the lower-case name still finds
    // it.
    EXPECT_EQ(response.headerValues(QStringLiteral("x-multi")),
              QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    // An absent header gives a null string rather than an empty one, so callers can tell a missing
    // header from an empty one.
    EXPECT_FALSE(response.hasHeader(QStringLiteral("filename")));
    EXPECT_TRUE(response.header(QStringLiteral("filename")).isNull());
}

// An error status is an answer, not a transport failure: the caller reads status and body.
TEST_F(HttpClientTest, ErrorStatusesAreAnswers)
{
    // 201 is included as well as 4xx and 5xx, so no status other than 200 is treated as a failure.
    // Each pass registers /status again, and the text check expects this pass's reply.
    for (int status : {201, 401, 403, 404, 500, 503}) {
        SCOPED_TRACE(status);
        m_server.reply(QStringLiteral("GET"), QStringLiteral("/status"), status, "text of " + QByteArray::number(status));
        const auto response = m_client.get(m_server.url(QStringLiteral("/status")));
        EXPECT_FALSE(response.failed);
        EXPECT_TRUE(response.errorDescription.isEmpty());
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.text(), QStringLiteral("text of %1").arg(status));
    }
}

TEST_F(HttpClientTest, RedirectIsNotFollowed)
{
    // The Location target has its own handler; a requestCount of 1 proves the client never made
    // the second request.
    m_server.reply(QStringLiteral("POST"), QStringLiteral("/login"), 302, "",
                   {{QStringLiteral("Location"), m_server.url(QStringLiteral("/elsewhere"))}});
    m_server.reply(QStringLiteral("GET"), QStringLiteral("/elsewhere"), 200, "followed");
    const auto response = m_client.postForm(m_server.url(QStringLiteral("/login")),
                                            {{QStringLiteral("PASSWORD"), QStringLiteral("secret")}});
    ASSERT_FALSE(response.failed);
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.header(QStringLiteral("location")), m_server.url(QStringLiteral("/elsewhere")));
    EXPECT_EQ(m_server.requestCount(), 1);
}

TEST_F(HttpClientTest, ClosedPortIsATransportErrorWithReadableText)
{
    // The port belonged to a server that has since been destroyed, so connecting to it is refused.
    int closedPort = 0;
    {
        HttpServer gone;
        closedPort = gone.port();
    }
    const auto response = m_client.get(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort));
    EXPECT_TRUE(response.failed);
    EXPECT_FALSE(response.canceled);
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(response.errorDescription.contains(QStringLiteral("127.0.0.1")))
        << response.errorDescription.toStdString();
    EXPECT_TRUE(response.errorDescription.contains(QStringLiteral("refused"), Qt::CaseInsensitive))
        << response.errorDescription.toStdString();
}

// The bounds show setTimeout takes seconds: with 1 set and the handler pausing 10 s, the call must
// fail after at least 900 ms but before 4000 ms.
TEST_F(HttpClientTest, SlowServerTimesOut)
{
    m_server.on(QStringLiteral("GET"), QStringLiteral("/slow"),
                [this](const httplib::Request &, httplib::Response &res) {
                    // Pausing in the handler holds back the whole answer, so only the client's
                    // timeout can end the call.
                    m_server.pause(10s);
                    res.set_content("late", "text/plain");
                });
    m_client.setTimeout(1);
    QElapsedTimer timer;
    timer.start();
    const auto response = m_client.get(m_server.url(QStringLiteral("/slow")));
    EXPECT_TRUE(response.failed);
    EXPECT_FALSE(response.canceled);
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(response.errorDescription.contains(QStringLiteral("timed out"), Qt::CaseInsensitive))
        << response.errorDescription.toStdString();
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_LT(timer.elapsed(), 4000);
}

TEST_F(HttpClientTest, CancelFlagAbortsARunningTransfer)
{
    m_server.on(QStringLiteral("GET"), QStringLiteral("/slow"),
                [this](const httplib::Request &, httplib::Response &res) {
                    m_server.pause(10s);
                    res.set_content("late", "text/plain");
                });
    // The flag is set 300 ms in while the server pauses 10 s; finishing under 3000 ms shows the
    // client polls the flag during the transfer.
    std::atomic<bool> cancel{false};
    m_client.setCancelFlag(&cancel);
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    QElapsedTimer timer;
    timer.start();
    const auto response = m_client.get(m_server.url(QStringLiteral("/slow")));
    canceller.join();
    EXPECT_TRUE(response.failed);
    EXPECT_TRUE(response.canceled);
    EXPECT_FALSE(response.errorDescription.isEmpty());
    EXPECT_LT(timer.elapsed(), 3000);

    // With the flag still set nothing more is sent.
    m_server.clearRequests();
    // A flag that is still true stops the next call before it connects: the result is canceled and
    // the server counts no request.
    const auto next = m_client.get(m_server.url(QStringLiteral("/slow")));
    EXPECT_TRUE(next.canceled);
    EXPECT_EQ(m_server.requestCount(), 0);
}

// A new account signs in afresh: the session cookie of the previous one is not sent.
TEST_F(HttpClientTest, CookiesAreKeptUntilForgotten)
{
    // The cookie comes with a Path attribute; the check below expects only "session=abc123" to be
    // sent back.
    m_server.reply(QStringLiteral("POST"), QStringLiteral("/signin"), 200, "in",
                   {{QStringLiteral("Set-Cookie"), QStringLiteral("session=abc123; Path=/")}});
    m_server.reply(QStringLiteral("GET"), QStringLiteral("/check"), 200, "ok");

    ASSERT_FALSE(m_client.postForm(m_server.url(QStringLiteral("/signin")), {}).failed);
    ASSERT_FALSE(m_client.get(m_server.url(QStringLiteral("/check"))).failed);
    EXPECT_EQ(m_server.lastRequest().header(QStringLiteral("Cookie")), QStringLiteral("session=abc123"));

    // After forgetCookies() the same client sends no Cookie header at all.
    m_client.forgetCookies();
    ASSERT_FALSE(m_client.get(m_server.url(QStringLiteral("/check"))).failed);
    EXPECT_FALSE(m_server.lastRequest().hasHeader(QStringLiteral("Cookie")));

    // Another client (another job thread) never shares them.
    ASSERT_FALSE(m_client.postForm(m_server.url(QStringLiteral("/signin")), {}).failed);
    HttpClient other;
    ASSERT_FALSE(other.get(m_server.url(QStringLiteral("/check"))).failed);
    EXPECT_FALSE(m_server.lastRequest().hasHeader(QStringLiteral("Cookie")));
}

TEST_F(HttpClientTest, MultipartUploadCarriesFileBytes)
{
    m_server.reply(QStringLiteral("POST"), QStringLiteral("/0/files/dropbox/"), 200, "{}");
    // The pattern i*7 % 256 runs through every byte value, 0 to 255, in each 256 bytes because 7
    // and 256 share no factor; for example i = 37 gives 259 % 256 = 3. Any byte that is lost or
    // changed as text shows in the comparison.
    QByteArray database(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < database.size(); ++i)
        database[i] = static_cast<char>(i * 7 % 256);
    const auto response = m_client.postMultipart(
        m_server.url(QStringLiteral("/0/files/dropbox/")),
        {{QStringLiteral("file"), QStringLiteral("Database.mardel"),
          QStringLiteral("application/octet-stream"), database},
         {QStringLiteral("note"), QString(), QString(), QByteArray("plain field")}},
        {{QStringLiteral("Authorization"), QStringLiteral("OAuth oauth_version=\"1.0\"")}});
    ASSERT_FALSE(response.failed) << response.errorDescription.toStdString();
    EXPECT_EQ(response.status, 200);

    const HttpServer::Request request = m_server.lastRequest();
    EXPECT_TRUE(request.header(QStringLiteral("Content-Type")).startsWith(QStringLiteral("multipart/form-data; boundary=")));
    EXPECT_EQ(request.header(QStringLiteral("Authorization")), QStringLiteral("OAuth oauth_version=\"1.0\""));
    // part() returns null when no part has that name, so each pointer is checked before use.
    const HttpServer::Part *file = request.part(QStringLiteral("file"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileName, QStringLiteral("Database.mardel"));
    EXPECT_EQ(file->contentType, QStringLiteral("application/octet-stream"));
    EXPECT_TRUE(file->data == database);
    const HttpServer::Part *note = request.part(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->data, QByteArray("plain field"));
    EXPECT_TRUE(note->fileName.isEmpty());
}

TEST_F(HttpClientTest, RawPostAndEmptyPostSendTheirBodyExactly)
{
    m_server.reply(QStringLiteral("POST"), QStringLiteral("/0/oauth/request_token"), 200,
                   "oauth_token_secret=s&oauth_token=t");
    // The length of 19 covers the 13-character JSON, the newline, the NUL and "tail", so the body
    // must be sent byte for byte past the NUL.
    const QByteArray raw("{\"a\":[1,2,3]}\n\0tail", 19);
    auto response = m_client.post(m_server.url(QStringLiteral("/0/oauth/request_token")), raw,
                                  {{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
    ASSERT_FALSE(response.failed);
    EXPECT_EQ(m_server.lastRequest().body, raw);
    EXPECT_EQ(m_server.lastRequest().header(QStringLiteral("Content-Type")), QStringLiteral("application/json"));

    // An empty body must still arrive as a POST with an explicit Content-Length of 0.
    response = m_client.post(m_server.url(QStringLiteral("/0/oauth/request_token")), QByteArray(),
                             {{QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")}});
    ASSERT_FALSE(response.failed);
    EXPECT_EQ(response.text(), QStringLiteral("oauth_token_secret=s&oauth_token=t"));
    EXPECT_EQ(m_server.lastRequest().method, QStringLiteral("POST"));
    EXPECT_TRUE(m_server.lastRequest().body.isEmpty());
    EXPECT_EQ(m_server.lastRequest().header(QStringLiteral("Content-Length")), QStringLiteral("0"));
}

// Each method reaches the server as itself with its body, one request after another on one
// handle (a method of an earlier request never sticks).
TEST_F(HttpClientTest, EveryMethodIsSentAsItselfWithItsBody)
{
    struct Case { HttpClient::Method method; const char *name; QByteArray body; };
    // Methods are ordered so each follows a different one, and empty-bodied PUT and POST come
    // after requests that carried bodies; matching each recorded body shows nothing carries over
    // on the shared client.
    const Case cases[] = {
        {HttpClient::Method::Put, "PUT", QByteArray("whole file\n\0bytes", 17)},
        {HttpClient::Method::Get, "GET", QByteArray()},
        {HttpClient::Method::Post, "POST", QByteArray("a=1")},
        // A delete sends no body, even one handed to it, and no method of the request before.
        {HttpClient::Method::Delete, "DELETE", QByteArray()},
        {HttpClient::Method::Put, "PUT", QByteArray()},
        {HttpClient::Method::Post, "POST", QByteArray()},
        {HttpClient::Method::Get, "GET", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.reply(QString::fromLatin1(c.name), QStringLiteral("/files"), 200, "done");
        const auto response = m_client.send(c.method, m_server.url(QStringLiteral("/files")), c.body,
                                            {{QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream")}});
        ASSERT_FALSE(response.failed) << response.errorDescription.toStdString();
        EXPECT_EQ(response.text(), QStringLiteral("done"));
        EXPECT_EQ(m_server.lastRequest().method, QLatin1String(c.name));
        EXPECT_EQ(m_server.lastRequest().body, c.body);
    }
}

TEST_F(HttpClientTest, LargeBodyArrivesWhole)
{
    // Each 4096-byte block starts with a letter cycling a to z, so a dropped or repeated block
    // shifts the letters; block 27, at i = 110592, holds 'b'.
    std::string big(5 * 1024 * 1024, 'x');
    for (size_t i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<char>('a' + (i / 4096) % 26);
    m_server.on(QStringLiteral("GET"), QStringLiteral("/0/files/dropbox/Database.mardel"),
                [big](const httplib::Request &, httplib::Response &res) {
                    res.set_content(big, "application/octet-stream");
                });
    const auto response = m_client.get(m_server.url(QStringLiteral("/0/files/dropbox/Database.mardel")));
    ASSERT_FALSE(response.failed);
    EXPECT_TRUE(response.body == QByteArray::fromStdString(big));
}

// A configured address of another scheme must not read local files.
TEST_F(HttpClientTest, OnlyHttpAndHttpsAreSpoken)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("local secret");
    file.close();
    // The file really exists with known content, so a failed response and a body without that text
    // show the scheme was refused rather than the file missing.
    const auto response = m_client.get(QStringLiteral("file://") + file.fileName());
    EXPECT_TRUE(response.failed);
    EXPECT_FALSE(response.body.contains("local secret"));
}

// TLS certificates are checked: a server with a self-signed certificate gets no request.
TEST(HttpClientTls, SelfSignedCertificateIsRejected)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is needed to make a test certificate";
    QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess make;
    make.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                         QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                         QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                         QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    httplib::SSLServer server(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    ASSERT_TRUE(server.is_valid());
    std::atomic<int> hits{0};
    server.Get(".*", [&hits](const httplib::Request &, httplib::Response &res) {
        ++hits;
        res.set_content("secret", "text/plain");
    });
    // Port 0 is not allowed here; bind_to_any_port returns the port it picked, and
    // listen_after_bind then serves on that port from its own thread.
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&server] { server.listen_after_bind(); });
    // This waits about five seconds at most for the server to report that it is running before the
    // client connects.
    for (int i = 0; i < 5000 && !server.is_running(); ++i)
        std::this_thread::sleep_for(1ms);

    HttpClient client;
    // Ten seconds bounds the call if the handshake hangs rather than failing.
    client.setTimeout(10);
    const auto response = client.get(QStringLiteral("https://127.0.0.1:%1/").arg(port));
    // The server is stopped before the join because listen_after_bind blocks until stop() is
    // called.
    server.stop();
    serving.join();

    EXPECT_TRUE(response.failed);
    EXPECT_FALSE(response.errorDescription.isEmpty());
    // Zero hits means the handshake was refused before any request reached the handler.
    EXPECT_EQ(hits.load(), 0);
}

TEST(HttpClientForm, EncodingKeepsOnlyUnreservedCharacters)
{
    // An empty list encodes to empty bytes. Pairs are joined with & and keys are escaped like
    // values: "é" is UTF-8 C3 A9, giving %C3%A9; the space becomes %20; the letters, digits and -
    // _ . ~ stay as they are.
    EXPECT_EQ(HttpClient::formEncode({}), QByteArray());
    EXPECT_EQ(HttpClient::formEncode({{QStringLiteral("a"), QStringLiteral("b")}}), QByteArray("a=b"));
    EXPECT_EQ(HttpClient::formEncode({{QStringLiteral("k y"), QStringLiteral("A-z_0.9~")},
                                      {QStringLiteral("x"), QStringLiteral("é&=+")}}),
              QByteArray("k%20y=A-z_0.9~&x=%C3%A9%26%3D%2B"));
}

} // namespace

// The limit is set again on the same client each pass, so every case runs under its own limit.
TEST_F(HttpClientTest, BodiesOverTheLimitFailWithoutBeingKept)
{
    struct Case
    {
        qint64 limit;
        int size;
        bool tooLarge;
    };
    // 0 is no limit; a body of exactly the limit is read.
    const Case cases[] = {{0, 300000, false}, {1000, 1000, false}, {1000, 1001, true}, {100000, 300000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        m_server.reply(QStringLiteral("GET"), QStringLiteral("/big"), 200, QByteArray(c.size, 'x'));
        m_client.setMaxBodySize(c.limit);
        const auto response = m_client.get(m_server.url(QStringLiteral("/big")));
        EXPECT_EQ(response.tooLarge, c.tooLarge);
        EXPECT_EQ(response.failed, c.tooLarge);
        EXPECT_FALSE(response.canceled);
        // A body over the limit gives failed and tooLarge with an empty body and a message
        // starting "The answer is larger than"; the status is not checked in that case.
        if (c.tooLarge) {
            EXPECT_TRUE(response.body.isEmpty());
            EXPECT_TRUE(response.errorDescription.startsWith(QStringLiteral("The answer is larger than")));
        } else {
            EXPECT_EQ(response.body.size(), c.size);
            EXPECT_EQ(response.status, 200);
        }
    }
}
