#pragma once

// A fake HTTP server for tests: listens on 127.0.0.1 on a free port, serves from a thread of
// its own, answers through handlers the test registers, and records every request it gets.
//
//     HttpServer server;
//     server.reply("POST", "/autoingestion.tft", 200, "", {{"ERRORMSG", "No report"}});
//     ... point the code under test at server.baseUrl() ...
//     EXPECT_EQ(server.lastRequest().field("USERNAME"), "me@example.com");
//
// Handlers get cpp-httplib's request and response (see /usr/include/httplib.h); requests are
// recorded before any handler runs, so a test that has its answer can read them at once.
// Link the test with cpp-httplib (pkg-config module "cpp-httplib"; Debian's build of it is a
// library, and its compile definitions must be used for the types to match).

#include <httplib.h>

// Debian's cpp-httplib is built with these; without them its classes do not match the library.
#if !defined(CPPHTTPLIB_OPENSSL_SUPPORT) || !defined(CPPHTTPLIB_ZLIB_SUPPORT)
#error "Link the test with PkgConfig::CPPHTTPLIB (pkg-config module cpp-httplib) to use httpserver.h"
#endif

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class HttpServer
{
public:
    using Pairs = QList<QPair<QString, QString>>;
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    // One part of a multipart/form-data body.
    struct Part
    {
        QString name;
        QString fileName;
        QString contentType;
        QByteArray data;
    };

    // What the server was sent.
    struct Request
    {
        QString method;
        QString path;           // decoded, without the query
        QString query;          // as sent, without the "?"
        Pairs headers;          // in the order sent
        QByteArray body;        // as sent
        Pairs queryItems;       // decoded, in order
        Pairs formFields;       // of an x-www-form-urlencoded body: decoded, in order
        QList<Part> parts;      // of a multipart/form-data body

        QString header(const QString &name) const { return find(headers, name, Qt::CaseInsensitive); }
        bool hasHeader(const QString &name) const { return has(headers, name, Qt::CaseInsensitive); }
        QString field(const QString &name) const { return find(formFields, name, Qt::CaseSensitive); }
        bool hasField(const QString &name) const { return has(formFields, name, Qt::CaseSensitive); }
        QString queryItem(const QString &name) const { return find(queryItems, name, Qt::CaseSensitive); }
        QStringList fieldNames() const
        {
            QStringList names;
            for (const auto &f : formFields)
                names.append(f.first);
            return names;
        }
        const Part *part(const QString &name) const
        {
            for (const Part &p : parts)
                if (p.name == name)
                    return &p;
            return nullptr;
        }

    private:
        static QString find(const Pairs &pairs, const QString &name, Qt::CaseSensitivity cs)
        {
            for (const auto &p : pairs)
                if (p.first.compare(name, cs) == 0)
                    return p.second;
            return QString();
        }
        static bool has(const Pairs &pairs, const QString &name, Qt::CaseSensitivity cs)
        {
            for (const auto &p : pairs)
                if (p.first.compare(name, cs) == 0)
                    return true;
            return false;
        }
    };

    HttpServer()
    {
        // One request per connection and short waits, so that stopping never waits for an idle
        // keep-alive connection.
        m_server.set_keep_alive_max_count(1);
        m_server.set_keep_alive_timeout(1);
        m_server.set_read_timeout(2);
        m_server.set_write_timeout(2);
        const Handler entry = [this](const httplib::Request &req, httplib::Response &res) {
            dispatch(req, res);
        };
        const std::string any = ".*";
        m_server.Get(any, entry);
        m_server.Post(any, entry);
        m_server.Put(any, entry);
        m_server.Patch(any, entry);
        m_server.Delete(any, entry);
        m_server.Options(any, entry);

        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port > 0) {
            m_thread = std::thread([this] { m_server.listen_after_bind(); });
            for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ~HttpServer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    bool isRunning() const { return m_port > 0 && m_server.is_running(); }
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT", without a trailing slash.
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString url(const QString &path) const { return baseUrl() + path; }

    // Answers requests of the method ("GET", "POST", ...) whose path (without the query) fully
    // matches the regular expression. A later registration wins over an earlier one, so a test
    // can override a fixture's default. Unmatched requests get 404.
    void on(const QString &method, const QString &pathPattern, Handler handler)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_routes.insert(m_routes.begin(),
                        Route{method.toUpper().toStdString(),
                              std::regex(pathPattern.toStdString()), std::move(handler)});
    }

    // A fixed answer: status, body, extra headers and content type.
    void reply(const QString &method, const QString &pathPattern, int status,
               const QByteArray &body, const Pairs &headers = Pairs(),
               const QString &contentType = QStringLiteral("text/plain"))
    {
        const std::string content = body.toStdString();
        const std::string type = contentType.toStdString();
        std::vector<std::pair<std::string, std::string>> extra;
        for (const auto &h : headers)
            extra.emplace_back(h.first.toStdString(), h.second.toStdString());
        on(method, pathPattern,
           [status, content, type, extra](const httplib::Request &, httplib::Response &res) {
               res.status = status;
               for (const auto &h : extra)
                   res.set_header(h.first, h.second);
               res.set_content(content, type);
           });
    }

    QList<Request> requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    int requestCount() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<int>(m_requests.size());
    }
    // The latest request; an empty one when none came.
    Request lastRequest() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests.isEmpty() ? Request() : m_requests.constLast();
    }
    void clearRequests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.clear();
    }
    // Waits until at least count requests were recorded; false on time-out.
    bool waitForRequests(int count, std::chrono::milliseconds timeout) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
    }

    // For handlers that play a slow server: sleeps, but returns early (false) when the server
    // is being stopped, so a test never waits for a handler's full delay at its end.
    bool pause(std::chrono::milliseconds duration) const
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return !m_changed.wait_for(lock, duration, [this] { return m_stopping; });
    }

private:
    struct Route
    {
        std::string method;
        std::regex path;
        Handler handler;
    };

    static QString decode(const std::string &text)
    {
        QByteArray bytes = QByteArray::fromStdString(text);
        bytes.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
    }

    static Pairs decodePairs(const std::string &text)
    {
        Pairs pairs;
        if (text.empty())
            return pairs;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('&', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string item = text.substr(start, end - start);
            if (!item.empty()) {
                const size_t eq = item.find('=');
                if (eq == std::string::npos)
                    pairs.append({decode(item), QString()});
                else
                    pairs.append({decode(item.substr(0, eq)), decode(item.substr(eq + 1))});
            }
            start = end + 1;
        }
        return pairs;
    }

    static Request record(const httplib::Request &req)
    {
        Request r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        const size_t question = req.target.find('?');
        if (question != std::string::npos) {
            r.query = QString::fromStdString(req.target.substr(question + 1));
            r.queryItems = decodePairs(req.target.substr(question + 1));
        }
        // httplib keeps headers sorted by name; the order of equal names is kept.
        for (const auto &h : req.headers)
            r.headers.append({QString::fromStdString(h.first), QString::fromStdString(h.second)});
        r.body = QByteArray::fromStdString(req.body);
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("application/x-www-form-urlencoded", 0) == 0)
            r.formFields = decodePairs(req.body);
        for (const auto &f : req.files)
            r.parts.append(Part{QString::fromStdString(f.second.name),
                                QString::fromStdString(f.second.filename),
                                QString::fromStdString(f.second.content_type),
                                QByteArray::fromStdString(f.second.content)});
        return r;
    }

    void dispatch(const httplib::Request &req, httplib::Response &res)
    {
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.append(record(req));
            for (const Route &route : m_routes) {
                if (route.method == req.method && std::regex_match(req.path, route.path)) {
                    handler = route.handler;
                    break;
                }
            }
        }
        m_changed.notify_all();
        if (handler) {
            handler(req, res);
        } else {
            res.status = 404;
            res.set_content("Not found", "text/plain");
        }
    }

    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    std::vector<Route> m_routes;
    QList<Request> m_requests;
};
