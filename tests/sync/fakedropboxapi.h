#pragma once

#include "httpserver.h"

#include "platform/ktkeychain.h"
#include "sync/mddropboxauth.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRecursiveMutex>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

// Speaks like Dropbox's HTTP API of version 2 for one app with an App folder: the OAuth 2 sign-in
// with PKCE (authorization page, token endpoint, revocation), the account's name, and
// "/Database.mardel" in the app's folder with revisions, conflicts and upload sessions. It is as
// strict as Dropbox where a client can go wrong: content types, the bearer token and its expiry,
// the PKCE verifier, a code used once, the redirect address, the revision of an update, the size
// of one upload request, the offsets of a session. A test can queue one-off answers, expire or
// withdraw tokens, damage a content hash or play another machine between download and upload.
class FakeDropboxApi
{
public:
    // Test processes share one keyring, and the refresh token's item is named after the app key:
    // each process has an app key of its own.
    static QString appKey() { return QStringLiteral("fakeappkey%1").arg(QCoreApplication::applicationPid()); }
    static QString displayName() { return QStringLiteral("Jane Seller"); }

    // Points this process's Dropbox configuration at the server, or takes it away again.
    static void configure(const QString &baseUrl)
    {
        for (const char *name : {"MARDEL_DROPBOX_API_URL", "MARDEL_DROPBOX_WEB_URL", "MARDEL_DROPBOX_CONTENT_URL"})
            qputenv(name, baseUrl.toUtf8());
        qputenv("MARDEL_DROPBOX_APP_KEY", appKey().toUtf8());
    }
    static void unconfigure()
    {
        for (const char *name : {"MARDEL_DROPBOX_API_URL", "MARDEL_DROPBOX_WEB_URL", "MARDEL_DROPBOX_CONTENT_URL",
                                 "MARDEL_DROPBOX_APP_KEY", "MARDEL_DROPBOX_REDIRECT_PORT"})
            qunsetenv(name);
    }
    // The refresh token Mardel keeps for this app key in the keyring.
    static QString storedToken()
    {
        return KTKeychain::passwordForLabel(MDDropboxAuth::keychainService(), MDDropboxAuth::keychainAccount(appKey()));
    }
    static void forgetStoredToken()
    {
        KTKeychain::deleteKeychainPasswordForLabel(MDDropboxAuth::keychainService(), MDDropboxAuth::keychainAccount(appKey()));
    }
    static QString filePath() { return QStringLiteral("/Database.mardel"); }

    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QString, QString>> headers;
        QString contentType = QStringLiteral("application/json");
    };

    explicit FakeDropboxApi(HttpServer &server)
        : m_server(server)
    {
        server.on("GET", "/oauth2/authorize", [this](const httplib::Request &req, httplib::Response &res) { authorize(req, res); });
        server.on("POST", "/oauth2/token", [this](const httplib::Request &req, httplib::Response &res) { token(req, res); });
        server.on("POST", "/2/auth/token/revoke", [this](const httplib::Request &req, httplib::Response &res) {
            rpc(req, res, [this](const QString &bearer, httplib::Response &r) { revoke(bearer, r); });
        });
        server.on("POST", "/2/users/get_current_account", [this](const httplib::Request &req, httplib::Response &res) {
            rpc(req, res, [](const QString &, httplib::Response &r) {
                json(r, 200, QJsonObject{{"account_id", "dbid:AAfake"},
                                         {"name", QJsonObject{{"display_name", displayName()}, {"given_name", "Jane"}}},
                                         {"email", "jane@example.com"}});
            });
        });
        server.on("POST", "/2/files/download", [this](const httplib::Request &req, httplib::Response &res) { download(req, res); });
        server.on("POST", "/2/files/upload", [this](const httplib::Request &req, httplib::Response &res) { upload(req, res); });
        server.on("POST", "/2/files/upload_session/(start|append_v2|finish)",
                  [this](const httplib::Request &req, httplib::Response &res) { session(req, res); });
    }

    // --- The browser of the tests -------------------------------------------------------------
    // Opens the authorization address as a browser would, with the user allowing the app: when
    // Dropbox redirects, the redirect is followed (to the loopback listener) and its status
    // answered; otherwise the code the page shows is answered.
    struct Visit
    {
        int status = 0;             // of the authorization page
        QString shownCode;          // the code on the page (no redirect)
        int redirectStatus = 0;     // of the redirect target; -1 when it answered nothing
        QByteArray redirectBody;
    };
    static Visit visit(const QUrl &address)
    {
        Visit visit;
        httplib::Client client(address.host().toStdString(), address.port(80));
        client.set_connection_timeout(5);
        client.set_read_timeout(10);
        const std::string target = (address.path() + QLatin1Char('?') + address.query(QUrl::FullyEncoded)).toStdString();
        auto page = client.Get(target.c_str());
        if (!page)
            return visit;
        visit.status = page->status;
        if (page->status == 302) {
            const QUrl next(QString::fromStdString(page->get_header_value("Location")));
            httplib::Client back(next.host().toStdString(), next.port(80));
            back.set_connection_timeout(5);
            back.set_read_timeout(10);
            const std::string nextTarget = (next.path() + QLatin1Char('?') + next.query(QUrl::FullyEncoded)).toStdString();
            auto answer = back.Get(nextTarget.c_str());
            visit.redirectStatus = answer ? answer->status : -1;
            if (answer)
                visit.redirectBody = QByteArray::fromStdString(answer->body);
        } else {
            const QByteArray body = QByteArray::fromStdString(page->body);
            const qsizetype start = body.indexOf("<code>");
            const qsizetype end = body.indexOf("</code>");
            if (start >= 0 && end > start)
                visit.shownCode = QString::fromLatin1(body.mid(start + 6, end - start - 6));
        }
        return visit;
    }

    // --- The file -----------------------------------------------------------------------------
    // The shared file; a null array removes it. Each change makes a new revision.
    void setFile(const QByteArray &file)
    {
        QMutexLocker lock(&m_mutex);
        m_file = file;
        m_rev = file.isNull() ? QString() : nextRev();
    }
    QByteArray file() const { QMutexLocker lock(&m_mutex); return m_file; }
    QString rev() const { QMutexLocker lock(&m_mutex); return m_rev; }
    // Uploads that were written, and those refused as conflicts.
    int writes() const { QMutexLocker lock(&m_mutex); return m_writes; }
    int conflicts() const { QMutexLocker lock(&m_mutex); return m_conflicts; }
    // The "Dropbox-API-Arg" arguments of the upload calls (upload and session finish), in order.
    QList<QJsonObject> commits() const { QMutexLocker lock(&m_mutex); return m_commits; }

    // --- Faults -------------------------------------------------------------------------------
    // The next request of the path gets this answer instead (after the token check).
    void queue(const QString &path, const Answer &answer) { QMutexLocker lock(&m_mutex); m_queued[path].push_back(answer); }
    // Access tokens handed out live this long.
    void setAccessLifetime(int seconds) { QMutexLocker lock(&m_mutex); m_accessLifetime = seconds; }
    // Every access token handed out so far has expired.
    void expireAccessTokens() { QMutexLocker lock(&m_mutex); for (auto &t : m_access) t.expires = QDateTime::currentDateTimeUtc().addSecs(-1); }
    // Every refresh token is withdrawn (as from the account's connected apps).
    void withdrawRefreshTokens() { QMutexLocker lock(&m_mutex); m_refresh.clear(); m_access.clear(); }
    int refreshTokensIssued() const { QMutexLocker lock(&m_mutex); return m_refreshIssued; }
    bool isValidRefreshToken(const QString &token) const { QMutexLocker lock(&m_mutex); return m_refresh.contains(token); }
    // The download answers a content hash that is not the file's.
    void setDamagedHash(bool damaged) { QMutexLocker lock(&m_mutex); m_damagedHash = damaged; }
    // Runs before an upload call is handled (another machine uploading meanwhile).
    void setBeforeUpload(std::function<void()> hook) { QMutexLocker lock(&m_mutex); m_beforeUpload = std::move(hook); }
    // An upload waits (at most ten seconds) until this many downloads were answered.
    void setUploadsWaitForDownloads(int downloads) { QMutexLocker lock(&m_mutex); m_waitForDownloads = downloads; }
    // The second append from now loses the piece the first one appended and answers
    // incorrect_offset (as when an answer got lost and the piece never counted).
    void loseOnePiece() { QMutexLocker lock(&m_mutex); m_losePiece = true; m_appends = 0; }
    // Largest body of one upload request (Dropbox: 150 MiB).
    void setUploadLimit(qint64 bytes) { QMutexLocker lock(&m_mutex); m_uploadLimit = bytes; }
    // The next authorization is refused by the user.
    void denyNextAuthorization() { QMutexLocker lock(&m_mutex); m_deny = true; }

    // Dropbox's content hash, computed here independently of Mardel's.
    static QString contentHash(const QByteArray &data)
    {
        QByteArray blocks;
        for (qsizetype at = 0; at < data.size() || (at == 0 && blocks.isEmpty()); at += 4 * 1024 * 1024)
            blocks += QCryptographicHash::hash(data.mid(at, 4 * 1024 * 1024), QCryptographicHash::Sha256);
        return QString::fromLatin1(QCryptographicHash::hash(blocks, QCryptographicHash::Sha256).toHex());
    }

    static std::string errorBody(const QString &summary, const QJsonObject &error)
    {
        return QJsonDocument(QJsonObject{{"error_summary", summary}, {"error", error}}).toJson(QJsonDocument::Compact).toStdString();
    }
    static void error(httplib::Response &res, int status, const QString &summary, const QJsonObject &error)
    {
        res.status = status;
        res.set_content(errorBody(summary, error), "application/json");
    }

private:
    struct AccessToken
    {
        QString refresh;
        QDateTime expires;
    };
    struct Authorization
    {
        QString challenge;
        QString redirectUri;
    };

    static void json(httplib::Response &res, int status, const QJsonObject &object)
    {
        res.status = status;
        res.set_content(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    }
    static void text(httplib::Response &res, int status, const std::string &body)
    {
        res.status = status;
        res.set_content(body, "text/plain; charset=utf-8");
    }
    static QString field(const httplib::Request &req, const char *name)
    {
        return req.has_param(name) ? QString::fromStdString(req.get_param_value(name)) : QString();
    }

    QString nextRev() { return QStringLiteral("%1a1b2c3d").arg(++m_revisions, 5, 16, QLatin1Char('0')); }
    QString newToken(const char *kind) { return QStringLiteral("%1-%2-%3").arg(QLatin1String(kind)).arg(++m_tokens).arg(QCoreApplication::applicationPid()); }

    bool takeQueued(const std::string &path, httplib::Response &res)
    {
        auto it = m_queued.find(QString::fromStdString(path));
        if (it == m_queued.end() || it->empty())
            return false;
        const Answer answer = it->front();
        it->pop_front();
        res.status = answer.status;
        for (const auto &h : answer.headers)
            res.set_header(h.first.toStdString(), h.second.toStdString());
        res.set_content(answer.body.toStdString(), answer.contentType.toStdString());
        return true;
    }

    // The bearer token of a call, checked; false after answering 401.
    bool bearer(const httplib::Request &req, httplib::Response &res, QString *token)
    {
        const std::string header = req.get_header_value("Authorization");
        *token = header.rfind("Bearer ", 0) == 0 ? QString::fromStdString(header.substr(7)) : QString();
        const auto it = m_access.constFind(*token);
        if (it == m_access.constEnd()) {
            res.set_header("WWW-Authenticate", "Bearer realm=\"Dropbox-API\"");
            res.status = 401;
            res.set_content(errorBody("invalid_access_token/..", QJsonObject{{".tag", "invalid_access_token"}}), "application/json");
            return false;
        }
        if (it->expires <= QDateTime::currentDateTimeUtc()) {
            res.set_header("WWW-Authenticate", "Bearer realm=\"Dropbox-API\"");
            res.status = 401;
            res.set_content(errorBody("expired_access_token/...", QJsonObject{{".tag", "expired_access_token"}}), "application/json");
            return false;
        }
        return true;
    }

    // A call with the wrong content type gets Dropbox's plain-text 400.
    static bool typed(const httplib::Request &req, httplib::Response &res, const QStringList &allowed)
    {
        const QString type = QString::fromStdString(req.get_header_value("Content-Type")).section(QLatin1Char(';'), 0, 0).trimmed();
        if (allowed.contains(type))
            return true;
        text(res, 400, QStringLiteral("Error in call to API function \"%1\": Bad HTTP \"Content-Type\" header: \"%2\".  Expecting one of %3.")
                           .arg(QString::fromStdString(req.path).mid(3), type, allowed.join(QStringLiteral(", ")))
                           .toStdString());
        return false;
    }

    void rpc(const httplib::Request &req, httplib::Response &res, const std::function<void(const QString &, httplib::Response &)> &body)
    {
        QMutexLocker lock(&m_mutex);
        QString token;
        if (!typed(req, res, {QStringLiteral("application/json")}) || !bearer(req, res, &token) || takeQueued(req.path, res))
            return;
        body(token, res);
    }

    void authorize(const httplib::Request &req, httplib::Response &res)
    {
        QMutexLocker lock(&m_mutex);
        const QString redirect = field(req, "redirect_uri");
        const QString state = field(req, "state");
        if (field(req, "client_id") != appKey() || field(req, "response_type") != QLatin1String("code")
            || field(req, "code_challenge_method") != QLatin1String("S256") || field(req, "code_challenge").size() != 43
            || field(req, "token_access_type") != QLatin1String("offline") || (!redirect.isEmpty() && state.isEmpty())) {
            text(res, 400, "Invalid authorization request");
            return;
        }
        const QString code = QStringLiteral("code%1x%2").arg(++m_tokens).arg(QCoreApplication::applicationPid());
        QUrlQuery back;
        if (m_deny) {
            m_deny = false;
            back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
            back.addQueryItem(QStringLiteral("error_description"), QStringLiteral("The+user+chose+not+to+give+your+app+access+to+their+Dropbox+account."));
        } else {
            m_codes.insert(code, Authorization{field(req, "code_challenge"), redirect});
            back.addQueryItem(QStringLiteral("code"), code);
        }
        if (redirect.isEmpty()) {
            res.status = 200;
            res.set_content("<html><body>Enter this code into Mardel: <code>" + code.toStdString() + "</code></body></html>", "text/html");
            return;
        }
        back.addQueryItem(QStringLiteral("state"), state);
        QUrl target(redirect);
        target.setQuery(back);
        res.status = 302;
        res.set_header("Location", target.toString(QUrl::FullyEncoded).toStdString());
    }

    void issue(httplib::Response &res, const QString &refresh, bool withRefresh)
    {
        const QString access = newToken("access");
        m_access.insert(access, AccessToken{refresh, QDateTime::currentDateTimeUtc().addSecs(m_accessLifetime)});
        QJsonObject answer{{"access_token", access}, {"token_type", "bearer"}, {"expires_in", m_accessLifetime}};
        if (withRefresh) {
            answer.insert("refresh_token", refresh);
            answer.insert("scope", "account_info.read files.content.read files.content.write");
            answer.insert("uid", "12345");
            answer.insert("account_id", "dbid:AAfake");
        }
        // Dropbox labels its token answers as script.
        res.status = 200;
        res.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(), "text/javascript");
    }

    void token(const httplib::Request &req, httplib::Response &res)
    {
        QMutexLocker lock(&m_mutex);
        if (takeQueued(req.path, res))
            return;
        const auto refuse = [&res](const char *error, const char *description) {
            json(res, 400, QJsonObject{{"error", error}, {"error_description", description}});
        };
        if (field(req, "client_id") != appKey()) {
            refuse("invalid_client", "Invalid client_id or client_secret");
            return;
        }
        const QString grant = field(req, "grant_type");
        if (grant == QLatin1String("authorization_code")) {
            const auto it = m_codes.constFind(field(req, "code"));
            if (it == m_codes.constEnd()) {
                refuse("invalid_grant", "code doesn't exist or has expired");
                return;
            }
            const Authorization authorization = *it;
            // A code is good once, whatever the outcome.
            m_codes.erase(it);
            const QString verifier = field(req, "code_verifier");
            const QString challenge = QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                                              .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            if (verifier.size() < 43 || challenge != authorization.challenge) {
                refuse("invalid_grant", "invalid code verifier");
                return;
            }
            if (field(req, "redirect_uri") != authorization.redirectUri) {
                refuse("invalid_grant", "redirect_uri mismatch");
                return;
            }
            const QString refresh = newToken("refresh");
            m_refresh.insert(refresh);
            ++m_refreshIssued;
            issue(res, refresh, true);
            return;
        }
        if (grant == QLatin1String("refresh_token")) {
            const QString refresh = field(req, "refresh_token");
            if (!m_refresh.contains(refresh)) {
                refuse("invalid_grant", "refresh token is invalid or revoked");
                return;
            }
            issue(res, refresh, false);
            return;
        }
        refuse("unsupported_grant_type", "grant_type is not supported");
    }

    void revoke(const QString &bearer, httplib::Response &res)
    {
        // The access token, its refresh token and every token of that refresh token.
        const QString refresh = m_access.value(bearer).refresh;
        m_refresh.remove(refresh);
        for (auto it = m_access.begin(); it != m_access.end();) {
            if (it->refresh == refresh)
                it = m_access.erase(it);
            else
                ++it;
        }
        res.status = 200;
        res.set_content("null", "application/json");
    }

    // The path argument of a content call; false after answering 400.
    static bool argument(const httplib::Request &req, httplib::Response &res, QJsonObject *arg)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(req.get_header_value("Dropbox-API-Arg")), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            text(res, 400, "Error in call to API function: could not decode input as JSON");
            return false;
        }
        *arg = document.object();
        return true;
    }

    void download(const httplib::Request &req, httplib::Response &res)
    {
        QMutexLocker lock(&m_mutex);
        QString token;
        QJsonObject arg;
        // A download names no type of its own (curl's form type would be refused).
        if (!typed(req, res, {QString(), QStringLiteral("text/plain"), QStringLiteral("application/octet-stream")})
            || !bearer(req, res, &token) || !argument(req, res, &arg) || takeQueued(req.path, res))
            return;
        ++m_downloads;
        if (arg.value("path").toString() != filePath() || m_file.isNull()) {
            error(res, 409, "path/not_found/..", QJsonObject{{".tag", "path"}, {"path", QJsonObject{{".tag", "not_found"}}}});
            return;
        }
        res.status = 200;
        res.set_header("Dropbox-API-Result", QJsonDocument(metadata(m_damagedHash)).toJson(QJsonDocument::Compact).toStdString());
        res.set_content(m_file.toStdString(), "application/octet-stream");
    }

    QJsonObject metadata(bool damaged = false) const
    {
        QString hash = contentHash(m_file);
        if (damaged)
            hash.replace(0, 4, QStringLiteral("0000"));
        return QJsonObject{{"name", "Database.mardel"}, {"path_lower", "/database.mardel"}, {"path_display", filePath()},
                           {"id", "id:fakeid"}, {"rev", m_rev}, {"size", m_file.size()}, {"content_hash", hash},
                           {"server_modified", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    }

    // Writes the file as the commit argument asks; answers the metadata or the conflict.
    void commit(const QJsonObject &commitArg, const QByteArray &data, httplib::Response &res)
    {
        m_commits.append(commitArg);
        const QJsonObject mode = commitArg.value("mode").toObject();
        const QString tag = commitArg.value("mode").isString() ? commitArg.value("mode").toString() : mode.value(".tag").toString();
        if (commitArg.value("path").toString() != filePath() || commitArg.value("autorename").toBool(true)) {
            text(res, 400, "Error in call to API function: this fake takes /Database.mardel without autorename");
            return;
        }
        const bool matches = tag == QLatin1String("add") ? m_file.isNull()
                           : tag == QLatin1String("update") ? !m_file.isNull() && mode.value("update").toString() == m_rev
                                                            : !m_file.isNull();
        if (!matches) {
            ++m_conflicts;
            error(res, 409, "path/conflict/file/..",
                  QJsonObject{{".tag", "path"}, {"reason", QJsonObject{{".tag", "conflict"}, {"conflict", QJsonObject{{".tag", "file"}}}}}});
            return;
        }
        m_file = data;
        m_rev = nextRev();
        ++m_writes;
        json(res, 200, metadata());
    }

    // Holds an upload until the downloads it waits for were answered (two machines at once).
    void waitForDownloads()
    {
        for (int i = 0; i < 1000; ++i) {
            {
                QMutexLocker lock(&m_mutex);
                if (m_downloads >= m_waitForDownloads)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void beforeUpload()
    {
        std::function<void()> hook;
        {
            QMutexLocker lock(&m_mutex);
            hook = m_beforeUpload;
        }
        waitForDownloads();
        if (hook)
            hook();
    }

    // The checks of every upload call (under the lock); false after answering.
    bool uploadCall(const httplib::Request &req, httplib::Response &res, QJsonObject *arg)
    {
        QString token;
        if (!typed(req, res, {QStringLiteral("application/octet-stream")}) || !bearer(req, res, &token)
            || !argument(req, res, arg) || takeQueued(req.path, res))
            return false;
        if (qint64(req.body.size()) > m_uploadLimit) {
            text(res, 400, "Error in call to API function: Request body is too large; use an upload session.");
            return false;
        }
        return true;
    }

    void upload(const httplib::Request &req, httplib::Response &res)
    {
        beforeUpload();
        QMutexLocker lock(&m_mutex);
        QJsonObject arg;
        if (uploadCall(req, res, &arg))
            commit(arg, QByteArray::fromStdString(req.body), res);
    }

    void session(const httplib::Request &req, httplib::Response &res)
    {
        const bool finishing = req.path == "/2/files/upload_session/finish";
        if (finishing)
            beforeUpload();
        QMutexLocker lock(&m_mutex);
        QJsonObject arg;
        if (!uploadCall(req, res, &arg))
            return;
        const QByteArray data = QByteArray::fromStdString(req.body);
        if (req.path == "/2/files/upload_session/start") {
            const QString id = QStringLiteral("session%1").arg(++m_tokens);
            m_sessions.insert(id, data);
            m_lastPiece.insert(id, data.size());
            json(res, 200, QJsonObject{{"session_id", id}});
            return;
        }
        const QJsonObject cursor = arg.value("cursor").toObject();
        const QString id = cursor.value("session_id").toString();
        if (!m_sessions.contains(id)) {
            error(res, 409, "lookup_failed/not_found/..", QJsonObject{{".tag", "lookup_failed"}, {"lookup_failed", QJsonObject{{".tag", "not_found"}}}});
            return;
        }
        QByteArray &stored = m_sessions[id];
        if (!finishing && m_losePiece && ++m_appends >= 2) {
            m_losePiece = false;
            stored.chop(m_lastPiece.value(id));
        }
        const qint64 offset = cursor.value("offset").toInteger(-1);
        if (offset != stored.size()) {
            const QJsonObject wrong{{".tag", "incorrect_offset"}, {"correct_offset", stored.size()}};
            if (finishing)
                error(res, 409, "lookup_failed/incorrect_offset/...", QJsonObject{{".tag", "lookup_failed"}, {"lookup_failed", wrong}});
            else
                error(res, 409, "incorrect_offset/..", wrong);
            return;
        }
        if (!finishing) {
            stored.append(data);
            m_lastPiece.insert(id, data.size());
            res.status = 200;
            res.set_content("null", "application/json");
            return;
        }
        // Taken over, not copied: a session may hold some hundred megabytes.
        QByteArray whole = std::move(stored);
        m_sessions.remove(id);
        whole.append(data);
        commit(arg.value("commit").toObject(), whole, res);
    }

    HttpServer &m_server;
    mutable QRecursiveMutex m_mutex;
    QByteArray m_file;
    QString m_rev;
    int m_revisions = 0;
    int m_tokens = 0;
    int m_writes = 0;
    int m_conflicts = 0;
    int m_downloads = 0;
    int m_waitForDownloads = 0;
    int m_refreshIssued = 0;
    int m_accessLifetime = 14400;
    bool m_damagedHash = false;
    bool m_losePiece = false;
    int m_appends = 0;
    bool m_deny = false;
    qint64 m_uploadLimit = qint64(150) * 1024 * 1024;
    QHash<QString, Authorization> m_codes;
    QSet<QString> m_refresh;
    QHash<QString, AccessToken> m_access;
    QHash<QString, QByteArray> m_sessions;
    QHash<QString, qint64> m_lastPiece;
    QHash<QString, std::deque<Answer>> m_queued;
    QList<QJsonObject> m_commits;
    std::function<void()> m_beforeUpload;
};
