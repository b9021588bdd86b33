/*
 * Carries whole files between the local disk and Dropbox through MDDropboxApi content requests,
 * each wrapped in MDDropboxAuth::authorized so an expired token is renewed once and the call
 * repeated. An auth Result that is not Ok becomes an Outcome through fromAuth before the reply is
 * looked at, and a reply that is not a success goes through refused. A download and an upload that
 * gets an answer end by checking Dropbox's metadata (rev, size, content_hash) against the local
 * file, so Done means the bytes were checked. Uploads above the session threshold use a start,
 * append and finish session that tracks one offset and one resume count.
 */
#include "mddropboxfiles.h"

#include "mddropboxcontenthash.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace {

using Outcome = MDDropboxFiles::Outcome;

// Metadata stays empty here; only the Done paths of download and confirm fill it in.
Outcome outcome(Outcome::Status status, const QString &message = QString())
{
    Outcome o;
    o.status = status;
    o.message = message;
    return o;
}

} // namespace

MDDropboxFiles::MDDropboxFiles(MDDropboxApi &api, MDDropboxAuth &auth)
    : m_api(api)
    , m_auth(auth)
{
}

// Ok maps to Done, but callers only come here after access.ok() was false. Failed breaks out to
// the shared return below, which keeps the auth message.
MDDropboxFiles::Outcome MDDropboxFiles::fromAuth(const MDDropboxAuth::Result &result) const
{
    switch (result.status) {
    case MDDropboxAuth::Status::Ok:
        return outcome(Outcome::Done);
    case MDDropboxAuth::Status::NotConfigured:
        return outcome(Outcome::NotConfigured, result.message);
    case MDDropboxAuth::Status::NotLinked:
        return outcome(Outcome::NotLinked, result.message);
    case MDDropboxAuth::Status::Canceled:
        return outcome(Outcome::Canceled, result.message);
    case MDDropboxAuth::Status::Failed:
        break;
    }
    return outcome(Outcome::Failed, result.message);
}

// The order matters: a canceled reply is reported as canceled before its failure, and a transport
// failure before its status, since such a reply has no answer to read. Only a 409 matching
// path/conflict becomes Conflict; 429 and 503 are Failed with a hint to wait, and anything else is
// a general refusal with what lowered, so "The upload" reads "Dropbox refused the upload (...)".
MDDropboxFiles::Outcome MDDropboxFiles::refused(const MDDropboxApi::Reply &reply, const QString &what) const
{
    if (reply.canceled)
        return outcome(Outcome::Canceled, QStringLiteral("Sync cancelled."));
    if (reply.failed)
        return outcome(Outcome::Failed, QStringLiteral("%1 failed: %2").arg(what, reply.transportError));
    if (reply.status == 409 && reply.isError(QStringLiteral("path/conflict")))
        return outcome(Outcome::Conflict, QStringLiteral("Another machine changed the shared copy meanwhile."));
    if (reply.status == 429 || reply.status == 503)
        return outcome(Outcome::Failed, QStringLiteral("Dropbox is busy and asks Mardel to wait (%1); sync again later.").arg(reply.describe()));
    return outcome(Outcome::Failed, QStringLiteral("Dropbox refused %1 (%2).").arg(what.toLower(), reply.describe()));
}

// Absent fields leave rev and contentHash empty and size at -1; callers take an empty rev as an
// answer that is not understood.
MDDropboxFiles::Metadata MDDropboxFiles::metadataOf(const QJsonObject &object)
{
    Metadata metadata;
    metadata.rev = object.value(QLatin1String("rev")).toString();
    metadata.size = object.value(QLatin1String("size")).toInteger(-1);
    metadata.contentHash = object.value(QLatin1String("content_hash")).toString();
    return metadata;
}

// An empty rev gives mode add; otherwise mode update carries the revision, so Dropbox refuses the
// write when the file is at any other revision.
QJsonObject MDDropboxFiles::commitInfo(const QString &remotePath, const QString &rev)
{
    QJsonObject mode;
    if (rev.isEmpty()) {
        mode.insert(QStringLiteral(".tag"), QStringLiteral("add"));
    } else {
        mode.insert(QStringLiteral(".tag"), QStringLiteral("update"));
        mode.insert(QStringLiteral("update"), rev);
    }
    return QJsonObject{{QStringLiteral("path"), remotePath},
                       {QStringLiteral("mode"), mode},
                       // Never a renamed copy beside the shared one: a conflict is an answer.
                       {QStringLiteral("autorename"), false},
                       // A changed revision is a conflict even when the file was deleted meanwhile.
                       {QStringLiteral("strict_conflict"), true},
                       {QStringLiteral("mute"), true}};
}

// The body is written straight into localPath; the file's metadata comes in the Dropbox-API-Result
// header, not in the body.
MDDropboxFiles::Outcome MDDropboxFiles::download(const QString &remotePath, const QString &localPath)
{
    MDDropboxAuth::Result access;
    const MDDropboxApi::Reply reply = m_auth.authorized(
        [&](const QString &bearer) {
            return m_api.content(QStringLiteral("/2/files/download"), {{QStringLiteral("path"), remotePath}}, bearer,
                                 MDSyncTransfer::Body(), localPath);
        },
        &access);
    // Checked first, because when access failed the reply is no answer to go by.
    if (!access.ok())
        return fromAuth(access);
    // A missing remote file is reported as NotFound rather than as Failed.
    if (reply.status == 409 && reply.isError(QStringLiteral("path/not_found")))
        return outcome(Outcome::NotFound);
    if (!reply.isSuccess())
        return refused(reply, QStringLiteral("The download"));

    Outcome done = outcome(Outcome::Done);
    // A missing or unparsable header gives an empty object, so rev stays empty and the check below
    // fails the download.
    done.metadata = metadataOf(QJsonDocument::fromJson(reply.header(QStringLiteral("Dropbox-API-Result")).toUtf8()).object());
    if (done.metadata.rev.isEmpty())
        return outcome(Outcome::Failed, QStringLiteral("Dropbox sent the shared copy without its metadata, so it could not be checked."));
    const qint64 received = QFileInfo(localPath).size();
    // A size of -1 skips this check and leaves it to the hash; for example, 3000000 bytes received
    // of 4194304 named fails here, before any hashing.
    if (done.metadata.size >= 0 && received != done.metadata.size)
        return outcome(Outcome::Failed, QStringLiteral("The shared copy arrived incomplete (%1 of %2 bytes).").arg(received).arg(done.metadata.size));
    // Unlike confirm, a download without a content hash is refused outright instead of being
    // checked by size alone.
    if (done.metadata.contentHash.isEmpty())
        return outcome(Outcome::Failed, QStringLiteral("Dropbox sent the shared copy without its content hash, so it could not be checked."));
    QString error;
    const QString hash = MDDropboxContentHash::ofFile(localPath, &error);
    // ofFile gives a null string only when the file cannot be read, and then sets error.
    if (hash.isNull())
        return outcome(Outcome::Failed, QStringLiteral("The downloaded copy could not be read: %1").arg(error));
    // Compared without regard to case; ofFile writes lower-case hex, and the case of Dropbox's
    // answer is not relied on.
    if (hash.compare(done.metadata.contentHash, Qt::CaseInsensitive) != 0)
        return outcome(Outcome::Failed, QStringLiteral("The shared copy arrived damaged: its content hash is not the one Dropbox gave."));
    return done;
}

// The answer to an upload or a session finish carries the stored file's metadata. With a content
// hash, the local file is hashed again and must match; an unreadable local file gives a null hash,
// which compares unequal and fails. Only without a hash is the size compared, and an absent size
// (-1) then fails as well.
MDDropboxFiles::Outcome MDDropboxFiles::confirm(const MDDropboxApi::Reply &reply, const QString &localPath)
{
    Outcome done = outcome(Outcome::Done);
    done.metadata = metadataOf(reply.json());
    if (done.metadata.rev.isEmpty())
        return outcome(Outcome::Failed, QStringLiteral("Dropbox's answer to the upload is not understood, so the upload is not confirmed."));
    const qint64 size = QFileInfo(localPath).size();
    if (!done.metadata.contentHash.isEmpty()) {
        if (MDDropboxContentHash::ofFile(localPath).compare(done.metadata.contentHash, Qt::CaseInsensitive) != 0)
            return outcome(Outcome::Failed, QStringLiteral("Dropbox stored something other than what was uploaded (its content hash differs)."));
    } else if (done.metadata.size != size) {
        return outcome(Outcome::Failed, QStringLiteral("Dropbox stored %1 of the %2 bytes uploaded.").arg(done.metadata.size).arg(size));
    }
    return done;
}

MDDropboxFiles::Outcome MDDropboxFiles::upload(const QString &localPath, const QString &remotePath, const QString &rev)
{
    // The size is taken once here and handed on, so the requests send exactly this many bytes even
    // if the file changes size meanwhile.
    const QFileInfo info(localPath);
    if (!info.isFile())
        return outcome(Outcome::Failed, QStringLiteral("The file to upload could not be read."));
    const qint64 size = info.size();
    // At the default threshold, a file of exactly 150 MiB still goes up in one request; only
    // larger ones use a session.
    if (size > m_sessionThreshold)
        return uploadInSession(localPath, size, remotePath, rev);

    MDDropboxAuth::Result access;
    const MDDropboxApi::Reply reply = m_auth.authorized(
        [&](const QString &bearer) {
            return m_api.content(QStringLiteral("/2/files/upload"), commitInfo(remotePath, rev), bearer,
                                 MDSyncTransfer::Body{localPath, 0, size});
        },
        &access);
    if (!access.ok())
        return fromAuth(access);
    if (!reply.isSuccess())
        return refused(reply, QStringLiteral("The upload"));
    return confirm(reply, localPath);
}

MDDropboxFiles::Outcome MDDropboxFiles::uploadInSession(const QString &localPath, qint64 size, const QString &remotePath,
                                                        const QString &rev)
{
    // Clamped to at least 1, so a zero or negative chunk size cannot stall the loop.
    const qint64 chunk = qMax<qint64>(1, m_chunkSize);
    MDDropboxAuth::Result access;
    // All requests of the session share one access result, and each send overwrites it. A length
    // of 0 sends an empty body, as finish needs.
    const auto send = [&](const QString &path, const QJsonObject &argument, qint64 offset, qint64 length) {
        return m_auth.authorized(
            [&](const QString &bearer) {
                return m_api.content(path, argument, bearer,
                                     length > 0 ? MDSyncTransfer::Body{localPath, offset, length} : MDSyncTransfer::Body());
            },
            &access);
    };

    // The first chunk goes with start, so offset already counts it: for a 200 MiB file and 32 MiB
    // chunks, start sends bytes 0 to 32 MiB and offset becomes 32 MiB.
    qint64 offset = qMin(chunk, size);
    MDDropboxApi::Reply reply = send(QStringLiteral("/2/files/upload_session/start"),
                                     {{QStringLiteral("close"), false}}, 0, offset);
    if (!access.ok())
        return fromAuth(access);
    if (!reply.isSuccess())
        return refused(reply, QStringLiteral("The upload"));
    const QString session = reply.json().value(QLatin1String("session_id")).toString();
    if (session.isEmpty())
        return outcome(Outcome::Failed, QStringLiteral("Dropbox's answer to the upload is not understood (no session)."));

    // The count is shared by append and finish and never reset, so one upload makes at most
    // maxResumes corrections.
    int resumes = 0;
    // Continues at the offset Dropbox says it holds, within bounds.
    const auto resumeAt = [&](qint64 correct) {
        // A correct offset outside 0..size, or -1 for a missing field, makes the caller fail the
        // upload.
        if (++resumes > maxResumes || correct < 0 || correct > size)
            return false;
        offset = correct;
        return true;
    };
    const auto cursor = [&](qint64 at) {
        return QJsonObject{{QStringLiteral("session_id"), session}, {QStringLiteral("offset"), at}};
    };
    // The outer loop lets finish send the session back to appending when Dropbox says it holds
    // fewer bytes than size.
    for (;;) {
        while (offset < size) {
            // Checked before each chunk, so a cancel ends the session between requests.
            if (m_api.isCanceled())
                return outcome(Outcome::Canceled, QStringLiteral("Sync cancelled during the upload."));
            const qint64 length = qMin(chunk, size - offset);
            reply = send(QStringLiteral("/2/files/upload_session/append_v2"),
                         {{QStringLiteral("cursor"), cursor(offset)}, {QStringLiteral("close"), false}}, offset, length);
            if (!access.ok())
                return fromAuth(access);
            if (reply.isSuccess()) {
                offset += length;
                continue;
            }
            // Dropbox names the offset it holds and sending goes on from there; when a chunk
            // arrived but its answer was lost, the offset is already past it and that chunk is not
            // sent again.
            if (reply.status == 409 && reply.isError(QStringLiteral("incorrect_offset"))) {
                const QJsonObject error = reply.json().value(QLatin1String("error")).toObject();
                if (resumeAt(error.value(QLatin1String("correct_offset")).toInteger(-1)))
                    continue;
                return outcome(Outcome::Failed, QStringLiteral("The upload could not be resumed (%1).").arg(reply.describe()));
            }
            // A piece lost on the way is sent again; had it arrived, Dropbox says so above.
            if (reply.failed && !reply.canceled && resumeAt(offset))
                continue;
            return refused(reply, QStringLiteral("The upload"));
        }
        // Finish carries no bytes; its cursor names the full size and its commit is that of a
        // single upload, so the revision check applies here.
        reply = send(QStringLiteral("/2/files/upload_session/finish"),
                     {{QStringLiteral("cursor"), cursor(size)}, {QStringLiteral("commit"), commitInfo(remotePath, rev)}}, 0, 0);
        if (!access.ok())
            return fromAuth(access);
        if (reply.isSuccess())
            return confirm(reply, localPath);
        // A resume is taken only when Dropbox holds fewer than size bytes; an offset equal to size
        // would return to finish with nothing to send, so it fails instead.
        if (reply.status == 409 && reply.isError(QStringLiteral("lookup_failed/incorrect_offset"))) {
            // Here correct_offset is nested one level deeper, under lookup_failed.
            const QJsonObject error = reply.json().value(QLatin1String("error")).toObject().value(QLatin1String("lookup_failed")).toObject();
            if (resumeAt(error.value(QLatin1String("correct_offset")).toInteger(-1)) && offset < size)
                continue;
            return outcome(Outcome::Failed, QStringLiteral("The upload could not be resumed (%1).").arg(reply.describe()));
        }
        return refused(reply, QStringLiteral("The upload"));
    }
}
