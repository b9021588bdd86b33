/*
 * Runs HTTP GET, multipart uploads and plain POST requests through libcurl, each on a new easy
 * handle. Each public method fills a Transfer record that the callbacks share: where the answer
 * goes, the byte limit, the cancel flag, and flags for what went wrong. perform then sets the
 * options common to all requests, runs the request and turns curl's code and those flags into a
 * Result. Answer headers are kept only from the last status line on, and bodies go either to a
 * file or, cut at 64 KiB, to memory.
 */
#include "mdsynctransfer.h"

#include <QFile>

#include <curl/curl.h>

#include <memory>

namespace {

// State shared by perform's callbacks for one request; the flags they set let perform tell why
// curl stopped, since curl itself only reports a write, read or callback abort.
struct Transfer
{
    // When set, onBody writes the answer here and ignores memory.
    QFile *file = nullptr;
    QByteArray *memory = nullptr;
    // Null means answer headers are not collected.
    QList<QPair<QString, QString>> *headers = nullptr;
    // The request body: remaining bytes of the source file.
    QFile *source = nullptr;
    // Bytes of source still to send; onRead ends the body when it reaches zero.
    qint64 toSend = 0;
    bool readFailed = false;
    // Counts every body byte, including those memory no longer keeps.
    qint64 received = 0;
    // Zero means no limit.
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    const std::atomic<bool> *cancelFlag = nullptr;
    bool canceled = false;
};

// In-memory answers keep at most this many bytes; the rest is dropped while the transfer goes on.
constexpr qsizetype kMaxMemoryBody = 64 * 1024;

// Returning fewer bytes than curl handed over makes curl abort with a write error, which is how a
// too-large answer or a failed file write ends the transfer. With maxBytes 100, a chunk that
// brings received to 120 sets tooLarge and returns 0.
size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    t->received += qint64(bytes);
    if (t->maxBytes > 0 && t->received > t->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    if (t->file) {
        if (t->file->write(data, qint64(bytes)) != qint64(bytes)) {
            t->writeFailed = true;
            return 0;
        }
    } else if (t->memory && t->memory->size() < kMaxMemoryBody) {
        // Keeps only the room left: with 65,000 bytes held, a 1,000-byte chunk adds 536, yet the
        // full count is returned so curl goes on.
        t->memory->append(data, qsizetype(qMin<size_t>(bytes, size_t(kMaxMemoryBody - t->memory->size()))));
    }
    return bytes;
}

// Splits each header line at its first colon and trims both halves; lines without a name before a
// colon are skipped, and at most 200 headers are kept.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (!t->headers)
        return bytes;
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new status line: only the final answer's headers count.
        t->headers->clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0 && t->headers->size() < 200) {
        t->headers->append({QString::fromLatin1(line.left(colon).trimmed()),
                            QString::fromUtf8(line.mid(colon + 1).trimmed())});
    }
    return bytes;
}

// Feeds curl at most toSend bytes from source; returning 0 once all of it is sent ends the body.
size_t onRead(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qint64 want = qMin<qint64>(qint64(size * count), t->toSend);
    if (want <= 0)
        return 0;
    const qint64 n = t->source->read(buffer, want);
    if (n <= 0) {
        // The file shrank or broke: end the request rather than send a short body.
        t->readFailed = true;
        return CURL_READFUNC_ABORT;
    }
    t->toSend -= n;
    return size_t(n);
}

// Returning nonzero makes curl abort the transfer; curl calls this also while no data moves, so a
// cancel is noticed during a stall too.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->cancelFlag && t->cancelFlag->load()) {
        t->canceled = true;
        return 1;
    }
    return 0;
}

// One deleter for all three handle types, so each unique_ptr frees its handle with the matching
// libcurl function.
struct CurlDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};

MDSyncTransfer::Result perform(CURL *curl, const QString &url, const MDSyncTransfer::Headers &headers,
                               Transfer &transfer, int idleTimeout)
{
    // The lambda runs once, on the first call, under C++ rules for static locals; its result is
    // not used further.
    static const bool initialized = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    Q_UNUSED(initialized);
    MDSyncTransfer::Result result;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Redirects are not followed, so a 3xx answer comes back as the status; only http and https
    // are allowed, and peer and host certificates are checked.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // No limit on the whole exchange; fail when fewer than one byte a second moves for the
    // idle limit.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(idleTimeout));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    // The list is freed when perform returns, after curl_easy_perform has used it.
    std::unique_ptr<curl_slist, CurlDeleter> list;
    for (const auto &h : headers) {
        // "Name:" with nothing after it removes a header curl would add; a value from a
        // server (a token) cannot start a header line of its own.
        QByteArray line = (h.second.isEmpty() ? h.first + QLatin1Char(':') : h.first + QStringLiteral(": ") + h.second).toUtf8();
        line.replace('\r', ' ').replace('\n', ' ');
        // The current head is handed to curl_slist_append and replaced by the head it returns.
        list.reset(curl_slist_append(list.release(), line.constData()));
    }
    // Requests carry their own "Content-Type"; curl's "Expect: 100-continue" wait is not needed.
    list.reset(curl_slist_append(list.release(), "Expect:"));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get());

    const CURLcode code = curl_easy_perform(curl);
    // Stays 0 when no answer arrived.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    // Too large either through onBody or through curl's own CURLOPT_MAXFILESIZE_LARGE check on a
    // declared length.
    result.tooLarge = transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    result.canceled = transfer.canceled;
    // An HTTP error status such as 404 still leaves failed false; callers check status. Otherwise
    // the first matching cause names the fault: with maxBytes 5 MiB the text reads "limit of 5
    // MB", with 500,000 it reads "limit of 500000 bytes".
    if (code != CURLE_OK) {
        result.failed = true;
        if (transfer.canceled)
            result.errorDescription = QStringLiteral("Cancelled");
        else if (result.tooLarge)
            result.errorDescription = transfer.maxBytes >= 1024 * 1024
                ? QStringLiteral("the file is larger than the limit of %1 MB").arg(transfer.maxBytes / (1024 * 1024))
                : QStringLiteral("the file is larger than the limit of %1 bytes").arg(transfer.maxBytes);
        else if (transfer.writeFailed)
            result.errorDescription = QStringLiteral("The temporary file could not be written");
        else if (transfer.readFailed)
            result.errorDescription = QStringLiteral("The file to upload could not be read");
        else if (code == CURLE_OPERATION_TIMEDOUT)
            result.errorDescription = QStringLiteral("the transfer stalled for %1 seconds").arg(idleTimeout);
        else
            result.errorDescription = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                                     : QString::fromUtf8(curl_easy_strerror(code));
    }
    return result;
}

} // namespace

// First header whose name matches regardless of case; an absent header and an empty value both
// give an empty string.
QString MDSyncTransfer::Result::header(const QString &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QString();
}

// The file is truncated before the request, so a failed download leaves it empty or partly
// written. The limit applies both through curl's size check and in onBody.
MDSyncTransfer::Result MDSyncTransfer::download(const QString &url, const Headers &headers, const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Result result;
        result.failed = true;
        result.errorDescription = QStringLiteral("The temporary file could not be written");
        return result;
    }
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    Transfer transfer;
    transfer.file = &file;
    transfer.maxBytes = m_maxBytes;
    transfer.cancelFlag = m_cancelFlag;
    QList<QPair<QString, QString>> answerHeaders;
    transfer.headers = &answerHeaders;
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxBytes));
    Result result = perform(curl.get(), url, headers, transfer, m_idleTimeout);
    result.headers = answerHeaders;
    // A failed flush marks the result failed; a description is added below only when perform gave
    // none.
    if (!file.flush())
        result.failed = true;
    file.close();
    if (result.failed && result.errorDescription.isEmpty())
        result.errorDescription = QStringLiteral("The temporary file could not be written");
    return result;
}

MDSyncTransfer::Result MDSyncTransfer::upload(const QString &url, const Headers &headers, const QString &fieldName,
                                              const QString &fileName, const QString &contentType, const QString &filePath)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(curl.get()));
    curl_mimepart *part = curl_mime_addpart(mime.get());
    curl_mime_name(part, fieldName.toUtf8().constData());
    // When this does not return CURLE_OK, no request is made.
    if (curl_mime_filedata(part, QFile::encodeName(filePath).constData()) != CURLE_OK) {
        Result result;
        result.failed = true;
        result.errorDescription = QStringLiteral("The file to upload could not be read");
        return result;
    }
    curl_mime_filename(part, fileName.toUtf8().constData());
    curl_mime_type(part, contentType.toUtf8().constData());
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());

    QByteArray answer;
    Transfer transfer;
    transfer.memory = &answer;
    transfer.cancelFlag = m_cancelFlag;
    Result result = perform(curl.get(), url, headers, transfer, m_idleTimeout);
    result.body = answer;
    return result;
}

// The body is a byte range of a file, or empty when no file is named. The answer goes to the file
// at responsePath under m_maxBytes, or else to memory without a limit but cut at 64 KiB.
MDSyncTransfer::Result MDSyncTransfer::post(const QString &url, const Headers &headers, const Body &body,
                                            const QString &responsePath)
{
    Result failure;
    failure.failed = true;
    QFile source(body.filePath);
    if (!body.filePath.isEmpty()) {
        // The range must lie inside the file: offset 100 with length 50 in a 120-byte file fails,
        // since 150 > 120.
        if (!source.open(QIODevice::ReadOnly) || body.offset < 0 || body.length < 0
            || body.offset + body.length > source.size() || !source.seek(body.offset)) {
            failure.errorDescription = QStringLiteral("The file to upload could not be read");
            return failure;
        }
    }
    QFile answer(responsePath);
    if (!responsePath.isEmpty() && !answer.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        failure.errorDescription = QStringLiteral("The temporary file could not be written");
        return failure;
    }

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    QByteArray memory;
    QList<QPair<QString, QString>> answerHeaders;
    Transfer transfer;
    transfer.file = responsePath.isEmpty() ? nullptr : &answer;
    transfer.memory = responsePath.isEmpty() ? &memory : nullptr;
    transfer.maxBytes = responsePath.isEmpty() ? 0 : m_maxBytes;
    transfer.cancelFlag = m_cancelFlag;
    transfer.headers = &answerHeaders;
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    if (body.filePath.isEmpty()) {
        // An empty body with size 0 lets curl send a zero-length POST without calling a read
        // function.
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
    } else {
        transfer.source = &source;
        transfer.toSend = body.length;
        // Larger reads than curl's 64 KiB: a database of some hundred megabytes goes up faster.
        curl_easy_setopt(curl.get(), CURLOPT_UPLOAD_BUFFERSIZE, 1024L * 1024L);
        curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.length));
    }
    if (!responsePath.isEmpty())
        curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxBytes));
    // curl would label a POST as a form; a request that names no type sends none.
    Headers all = headers;
    bool typed = false;
    for (const auto &h : headers)
        typed = typed || h.first.compare(QLatin1String("Content-Type"), Qt::CaseInsensitive) == 0;
    // An empty value becomes "Content-Type:", which removes the header curl would add.
    if (!typed)
        all.append({QStringLiteral("Content-Type"), QString()});

    Result result = perform(curl.get(), url, all, transfer, m_idleTimeout);
    result.headers = answerHeaders;
    result.body = memory;
    if (!responsePath.isEmpty()) {
        // The flush is only checked when the request itself succeeded, so an earlier reason is
        // kept.
        if (!answer.flush() && !result.failed) {
            result.failed = true;
            result.errorDescription = QStringLiteral("The temporary file could not be written");
        }
        answer.close();
    }
    return result;
}
