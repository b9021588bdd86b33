#include "httpclient.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

void initCurlOnce()
{
    // curl_global_init is not thread-safe itself; the first client of any thread does it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SlistDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;

struct MimeDeleter {
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};
using MimePtr = std::unique_ptr<curl_mime, MimeDeleter>;

// Header values from servers are meant to be ASCII; fall back to Latin-1 for odd bytes rather
// than showing replacement characters.
QString decodeHeaderValue(const QByteArray &raw)
{
    const QString utf8 = QString::fromUtf8(raw);
    if (utf8.contains(QChar::ReplacementCharacter) && !raw.contains("\xEF\xBF\xBD"))
        return QString::fromLatin1(raw);
    return utf8;
}

// A header line may not smuggle in further lines.
QByteArray headerLine(const QString &name, const QString &value)
{
    QByteArray n = name.toUtf8();
    QByteArray v = value.toUtf8();
    for (QByteArray *part : {&n, &v}) {
        part->replace('\r', ' ');
        part->replace('\n', ' ');
    }
    n = n.trimmed();
    v = v.trimmed();
    // curl drops a header given as "Name:"; "Name;" sends it with an empty value.
    return v.isEmpty() ? n + ';' : n + ": " + v;
}

// curl's own text ("Failed to connect to 127.0.0.1 port 80 after 0 ms: Couldn't connect to
// server") hides the reason the system gave; put it in its place ("...: Connection refused").
QString describeFailure(CURL *curl, CURLcode code, const char *errorBuffer)
{
    QString text = QString::fromUtf8(errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code))
                       .trimmed();
    long osError = 0;
    const bool socketFailure = code == CURLE_COULDNT_CONNECT || code == CURLE_SEND_ERROR
        || code == CURLE_RECV_ERROR;
    if (socketFailure && curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError) == CURLE_OK
        && osError != 0) {
        char buffer[256] = {};
        const QString reason = QString::fromLocal8Bit(strerror_r(static_cast<int>(osError), buffer,
                                                                 sizeof buffer));
        const QString generic = QString::fromUtf8(curl_easy_strerror(code));
        if (!text.contains(reason)) {
            if (text.endsWith(generic))
                text = text.left(text.size() - generic.size()) + reason;
            else
                text += QStringLiteral(" (%1)").arg(reason);
        }
    }
    return text;
}

struct Transfer {
    HttpClient::Response *response = nullptr;
    const std::atomic<bool> *cancelFlag = nullptr;
    qint64 maxBody = 0;
    bool tooLarge = false;
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (transfer->maxBody > 0 && transfer->response->body.size() + qint64(bytes) > transfer->maxBody) {
        transfer->tooLarge = true;
        return 0; // curl ends the transfer with a write error
    }
    transfer->response->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new status line (after "100 Continue"): only the final answer's headers count.
        transfer->response->headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        transfer->response->headers.append(
            {QString::fromLatin1(line.left(colon).trimmed()),
             decodeHeaderValue(line.mid(colon + 1).trimmed())});
    }
    return bytes;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *transfer = static_cast<Transfer *>(user);
    return transfer->cancelFlag && transfer->cancelFlag->load() ? 1 : 0;
}

// The list of request headers, with no "Expect: 100-continue" round trip for large bodies (not
// every server answers it).
SlistPtr headerList(const HttpClient::Headers &headers)
{
    SlistPtr list;
    auto addHeader = [&list](const QByteArray &line) {
        curl_slist *extended = curl_slist_append(list.get(), line.constData());
        if (extended) {
            (void)list.release();
            list.reset(extended);
        }
    };
    for (const auto &h : headers)
        addHeader(headerLine(h.first, h.second));
    addHeader(QByteArrayLiteral("Expect:"));
    return list;
}

// Sets the method and the body: a multipart form, form fields, or none. The answer owns the
// form's parts until the request has run.
MimePtr setBody(CURL *curl, HttpClient::Method method, const QByteArray *body, const QList<HttpClient::Part> *parts)
{
    MimePtr mime;
    if (parts) {
        mime.reset(curl_mime_init(curl));
        for (const HttpClient::Part &part : *parts) {
            curl_mimepart *p = curl_mime_addpart(mime.get());
            curl_mime_name(p, part.name.toUtf8().constData());
            if (!part.fileName.isEmpty())
                curl_mime_filename(p, part.fileName.toUtf8().constData());
            if (!part.contentType.isEmpty())
                curl_mime_type(p, part.contentType.toUtf8().constData());
            curl_mime_data(p, part.data.constData(), static_cast<size_t>(part.data.size()));
        }
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());
    } else if (method == HttpClient::Method::Get || method == HttpClient::Method::Delete || !body) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->constData());
    }
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST,
                     method == HttpClient::Method::Put ? "PUT" : method == HttpClient::Method::Delete ? "DELETE" : nullptr);
    return mime;
}

} // namespace

struct HttpClient::Handle {
    CURL *curl = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Handle()
    {
        initCurlOnce();
        curl = curl_easy_init();
        // The cookie engine on, no file, for the handle's life. Set once: libcurl 7.88 keeps the
        // list of cookie files in the handle's options and curl_easy_reset drops that list
        // without freeing it, so a handle reset before every request lost a little memory each
        // time; the handle is therefore never reset (perform() sets every option of a request).
        if (curl)
            curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    }
    ~Handle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

QString HttpClient::Response::header(const QString &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

QStringList HttpClient::Response::headerValues(const QString &name) const
{
    QStringList values;
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            values.append(h.second);
    return values;
}

bool HttpClient::Response::hasHeader(const QString &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

HttpClient::HttpClient()
    : m_handle(std::make_unique<Handle>())
{
}

HttpClient::~HttpClient() = default;

void HttpClient::setTimeout(int seconds)
{
    m_timeout = qMax(0, seconds);
}

void HttpClient::setConnectTimeout(int seconds)
{
    m_connectTimeout = qMax(0, seconds);
}

void HttpClient::forgetCookies()
{
    if (!m_handle->curl)
        return;
    curl_easy_setopt(m_handle->curl, CURLOPT_COOKIELIST, "ALL");
    // Credentials are never kept in the handle's options (each request sets its own), but a
    // connection can carry a signed-in state: the next request opens a new one.
    m_freshConnection = true;
}

QByteArray HttpClient::formEncode(const FormFields &fields)
{
    QByteArray out;
    for (const auto &field : fields) {
        if (!out.isEmpty())
            out += '&';
        out += field.first.toUtf8().toPercentEncoding();
        out += '=';
        out += field.second.toUtf8().toPercentEncoding();
    }
    return out;
}

HttpClient::Response HttpClient::get(const QString &url, const Headers &headers)
{
    return perform(url, headers, Method::Get, nullptr, nullptr);
}

HttpClient::Response HttpClient::postForm(const QString &url, const FormFields &fields,
                                          const Headers &headers)
{
    Headers all = headers;
    bool hasType = false;
    for (const auto &h : headers)
        hasType = hasType || h.first.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0;
    if (!hasType)
        all.append({QStringLiteral("Content-Type"),
                    QStringLiteral("application/x-www-form-urlencoded")});
    const QByteArray body = formEncode(fields);
    return perform(url, all, Method::Post, &body, nullptr);
}

HttpClient::Response HttpClient::postMultipart(const QString &url, const QList<Part> &parts,
                                               const Headers &headers)
{
    return perform(url, headers, Method::Post, nullptr, &parts);
}

HttpClient::Response HttpClient::post(const QString &url, const QByteArray &body,
                                      const Headers &headers)
{
    return perform(url, headers, Method::Post, &body, nullptr);
}

HttpClient::Response HttpClient::send(Method method, const QString &url, const QByteArray &body,
                                      const Headers &headers)
{
    const bool bodiless = method == Method::Get || method == Method::Delete;
    return perform(url, headers, method, bodiless ? nullptr : &body, nullptr);
}

HttpClient::Response HttpClient::perform(const QString &url, const Headers &headers, Method method,
                                         const QByteArray *body, const QList<Part> *parts)
{
    Response response;
    CURL *curl = m_handle->curl;
    if (!curl) {
        response.failed = true;
        response.errorDescription = QStringLiteral("The HTTP library could not be started.");
        return response;
    }
    if (m_cancelFlag && m_cancelFlag->load()) {
        response.failed = true;
        response.canceled = true;
        response.errorDescription = QStringLiteral("The request was canceled.");
        return response;
    }

    // Every request sets each option it depends on, also those an earlier request of another
    // kind set (method, custom verb, fresh connection); cookies and live connections stay.
    m_handle->errorBuffer[0] = '\0';
    Transfer transfer{&response, m_cancelFlag, m_maxBodySize, false};
    const QByteArray urlBytes = url.toUtf8();

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_handle->errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // A configured address of another scheme (file:, ftp:) must not read local files or
    // reach other services.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(m_timeout));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, m_freshConnection ? 1L : 0L);
    m_freshConnection = false;

    const SlistPtr requestHeaders = headerList(headers);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, requestHeaders.get());
    const MimePtr mime = setBody(curl, method, body, parts);

    const CURLcode code = curl_easy_perform(curl);
    // The options point at this call's buffers; do not leave them dangling in the handle.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);

    if (code != CURLE_OK) {
        // Whatever arrived before the failure is no answer.
        response.failed = true;
        response.status = 0;
        response.headers.clear();
        response.body.clear();
        if (code == CURLE_ABORTED_BY_CALLBACK) {
            response.canceled = true;
            response.errorDescription = QStringLiteral("The request was canceled.");
        } else if (transfer.tooLarge) {
            response.tooLarge = true;
            response.errorDescription = QStringLiteral("The answer is larger than %1 MB.")
                                            .arg(double(m_maxBodySize) / (1024.0 * 1024.0), 0, 'g', 4);
        } else {
            response.errorDescription = describeFailure(curl, code, m_handle->errorBuffer);
        }
        return response;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    return response;
}
