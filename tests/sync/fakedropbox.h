/*
 * Serves the version-0 token exchange, download and upload routes on a test HttpServer. Each route
 * first checks, in signedWith, that the Authorization header carries the PLAINTEXT signature of
 * its step's token; a refusal is counted and answered 401. It then gives either a status a test
 * forced or the normal answer. The shared file, the counters and the forced statuses are guarded
 * by m_mutex, which both the route handlers and the test's setters take. reset() returns all of
 * them to the normal behaviour.
 */
#pragma once

#include "httpserver.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

// Speaks like the Dropbox API of version 0 for one application: the token exchange, the
// download and the upload of "Database.mardel". Every request must carry the PLAINTEXT
// Authorization header of the step's token, else it is answered 401. A test can make a step
// answer a status or body of its choice.
class FakeDropbox
{
public:
    // The secrets hold '+' and '&', so signatures and token answers only match when the client
    // percent-encodes them.
    static QString consumerKey() { return QStringLiteral("appkey1234abcde"); }
    static QString consumerSecret() { return QStringLiteral("appsecret12345x"); }
    static QString requestKey() { return QStringLiteral("rtkey"); }
    static QString requestSecret() { return QStringLiteral("rt+secret"); }
    static QString accessKey() { return QStringLiteral("atkey"); }
    static QString accessSecret() { return QStringLiteral("at&secret"); }

    explicit FakeDropbox(HttpServer &server)
    {
        server.on("POST", "/0/oauth/request_token", [this](const httplib::Request &req, httplib::Response &res) {
            QMutexLocker lock(&m_mutex);
            // The request-token step is signed with an empty token secret and must carry no
            // oauth_token.
            if (!signedWith(req, QString(), QString(), res))
                return;
            // The answer is form-encoded; "rt+secret" is sent as "rt%2Bsecret".
            answer(res, m_requestStatus, "oauth_token=" + requestKey().toStdString()
                                             + "&oauth_token_secret=" + QUrl::toPercentEncoding(requestSecret()).toStdString());
        });
        server.on("POST", "/0/oauth/access_token", [this](const httplib::Request &req, httplib::Response &res) {
            QMutexLocker lock(&m_mutex);
            if (!signedWith(req, requestKey(), requestSecret(), res))
                return;
            answer(res, m_accessStatus, "oauth_token=" + accessKey().toStdString()
                                            + "&oauth_token_secret=" + QUrl::toPercentEncoding(accessSecret()).toStdString());
        });
        server.on("GET", "/0/files/dropbox/Database.mardel", [this](const httplib::Request &req, httplib::Response &res) {
            QMutexLocker lock(&m_mutex);
            if (!signedWith(req, accessKey(), accessSecret(), res))
                return;
            // A forced download status takes precedence over the stored file, even a 200 with a
            // body of the test's choosing.
            if (m_downloadStatus) {
                answer(res, m_downloadStatus, m_downloadBody.toStdString());
                return;
            }
            // With no file yet the download answers 404, which the worker takes as no shared copy.
            if (m_file.isNull()) {
                answer(res, 404, "{\"error\": \"File not found\"}");
                return;
            }
            res.status = 200;
            res.set_content(m_file.toStdString(), "application/octet-stream");
        });
        server.on("POST", "/0/files/dropbox/", [this](const httplib::Request &req, httplib::Response &res) {
            QMutexLocker lock(&m_mutex);
            if (!signedWith(req, accessKey(), accessSecret(), res))
                return;
            const std::string auth = req.get_header_value("Authorization");
            // The file name must appear both in the header and as the multipart part's filename;
            // otherwise the upload is answered 400 and not counted.
            if (auth.find("file=\"Database.mardel\"") == std::string::npos || !req.has_file("file")
                || req.get_file_value("file").filename != "Database.mardel") {
                answer(res, 400, "bad upload");
                return;
            }
            // Counted before a forced status is applied, so a refused upload still appears in
            // uploads().
            ++m_uploads;
            if (m_uploadStatus) {
                answer(res, m_uploadStatus, "refused");
                return;
            }
            // Only an accepted upload replaces the shared file.
            m_file = QByteArray::fromStdString(req.get_file_value("file").content);
            answer(res, 200, "{\"size\": \"1 KB\"}");
        });
    }

    // The shared file; a null array means none (404).
    void setFile(const QByteArray &file) { QMutexLocker lock(&m_mutex); m_file = file; }
    QByteArray file() const { QMutexLocker lock(&m_mutex); return m_file; }
    int uploads() const { QMutexLocker lock(&m_mutex); return m_uploads; }
    int refusals() const { QMutexLocker lock(&m_mutex); return m_refusals; }

    // Back to the normal answers, no file, nothing counted.
    void reset()
    {
        QMutexLocker lock(&m_mutex);
        m_file = QByteArray();
        // A status of 0 means the normal answer.
        m_uploads = m_refusals = m_requestStatus = m_accessStatus = m_downloadStatus = m_uploadStatus = 0;
        m_downloadBody = QByteArray();
    }

    // 0: the normal answer.
    void setRequestStatus(int status) { QMutexLocker lock(&m_mutex); m_requestStatus = status; }
    void setAccessStatus(int status) { QMutexLocker lock(&m_mutex); m_accessStatus = status; }
    void setDownload(int status, const QByteArray &body = QByteArray())
    {
        QMutexLocker lock(&m_mutex);
        m_downloadStatus = status;
        m_downloadBody = body;
    }
    void setUploadStatus(int status) { QMutexLocker lock(&m_mutex); m_uploadStatus = status; }

private:
    // cpp-httplib hands header values over percent-decoded once, so each parameter reads as
    // its plain value and the signature as the two encoded secrets joined by "&".
    static std::string quoted(const QString &name, const QString &value)
    {
        return name.toStdString() + "=\"" + value.toStdString() + "\"";
    }

    bool signedWith(const httplib::Request &req, const QString &token, const QString &tokenSecret, httplib::Response &res)
    {
        const std::string auth = req.get_header_value("Authorization");
        // The expected signature is both secrets percent-encoded and joined by '&'; for the access
        // step it is "appsecret12345x&at%26secret", and for the request step, with an empty token
        // secret, "appsecret12345x&".
        const QString signature = QString::fromLatin1(QUrl::toPercentEncoding(consumerSecret())) + QLatin1Char('&')
            + QString::fromLatin1(QUrl::toPercentEncoding(tokenSecret));
        // rfind with position 0 tests whether the header starts with "OAuth ".
        bool ok = auth.rfind("OAuth ", 0) == 0
            && auth.find(quoted("oauth_consumer_key", consumerKey())) != std::string::npos
            && auth.find(quoted("oauth_signature_method", "PLAINTEXT")) != std::string::npos
            && auth.find(quoted("oauth_signature", signature)) != std::string::npos;
        // An empty token marks the request-token step, whose header may not name any token.
        if (token.isEmpty())
            ok = ok && auth.find("oauth_token=") == std::string::npos;
        else
            ok = ok && auth.find(quoted("oauth_token", token)) != std::string::npos;
        if (!ok) {
            ++m_refusals;
            answer(res, 401, "{\"error\": \"Unauthorized\"}");
        }
        return ok;
    }

    static void answer(httplib::Response &res, int status, const std::string &body)
    {
        // Status 0 stands for the normal answer, 200.
        res.status = status ? status : 200;
        res.set_content(body, "text/plain");
    }

    mutable QMutex m_mutex;
    QByteArray m_file;
    int m_uploads = 0;
    int m_refusals = 0;
    int m_requestStatus = 0;
    int m_accessStatus = 0;
    int m_downloadStatus = 0;
    QByteArray m_downloadBody;
    int m_uploadStatus = 0;
};
