#pragma once

#include "mddropboxapi.h"
#include "mddropboxauth.h"

#include <QString>

// Whole files in Dropbox: a download checked against Dropbox's content hash, and an upload
// that only ever replaces the revision it names. An upload names the revision that was
// downloaded and merged ("update"), or asks to add the file when there was none ("add"); it
// never renames, so when another machine uploaded meanwhile Dropbox refuses it as a conflict
// and nothing is overwritten. Files larger than one request may carry go up in an upload
// session of several requests, which resumes where Dropbox says it stands when a piece got
// lost (incorrect_offset).
class MDDropboxFiles
{
public:
    MDDropboxFiles(MDDropboxApi &api, MDDropboxAuth &auth);

    struct Metadata
    {
        QString rev;
        qint64 size = -1;
        QString contentHash;
    };

    struct Outcome
    {
        enum Status {
            Done,
            NotFound,  // download: no such file
            Conflict,  // upload: the file is not at the revision named (or exists, for add)
            Failed,
            Canceled,
            NotLinked, // the access is missing or was withdrawn (see MDDropboxAuth)
            NotConfigured,
        };
        Status status = Failed;
        QString message;
        Metadata metadata;
    };

    // Files above this size go up in an upload session; Dropbox takes 150 MiB in one request.
    void setSessionThreshold(qint64 bytes) { m_sessionThreshold = bytes; }
    qint64 sessionThreshold() const { return m_sessionThreshold; }
    // The bytes sent by one request of a session (a multiple of 4 MiB, as Dropbox prefers).
    void setChunkSize(qint64 bytes) { m_chunkSize = bytes; }

    // Downloads the file into localPath and checks it against the metadata Dropbox sent with
    // it (size and content hash); a mismatch is a failed download.
    Outcome download(const QString &remotePath, const QString &localPath);
    // Uploads the file as remotePath: over the revision rev, or as a new file when rev is empty.
    // Done only when Dropbox's answer confirms the content hash of what was sent.
    Outcome upload(const QString &localPath, const QString &remotePath, const QString &rev);

    static constexpr qint64 defaultSessionThreshold = qint64(150) * 1024 * 1024;
    static constexpr qint64 defaultChunkSize = qint64(32) * 1024 * 1024;
    // How often one upload resumes at the offset Dropbox names before it gives up.
    static constexpr int maxResumes = 10;

private:
    Outcome fromAuth(const MDDropboxAuth::Result &result) const;
    // The outcome of an answer that is not a success.
    Outcome refused(const MDDropboxApi::Reply &reply, const QString &what) const;
    static Metadata metadataOf(const QJsonObject &object);
    // The commit argument of an upload: path, mode, no renaming, no notification.
    static QJsonObject commitInfo(const QString &remotePath, const QString &rev);
    // A finished upload: checks Dropbox's answer against what was sent.
    Outcome confirm(const MDDropboxApi::Reply &reply, const QString &localPath);
    Outcome uploadInSession(const QString &localPath, qint64 size, const QString &remotePath, const QString &rev);

    MDDropboxApi &m_api;
    MDDropboxAuth &m_auth;
    qint64 m_sessionThreshold = defaultSessionThreshold;
    qint64 m_chunkSize = defaultChunkSize;
};
