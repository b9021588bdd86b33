#pragma once

#include "mddropboxapi.h"
#include "mddropboxauth.h"
#include "mddropboxfiles.h"
#include "mdoauthsigner.h"
#include "mdsyncoutcome.h"
#include "mdsynctransfer.h"

#include "platform/mdworker.h"

#include <QString>
#include <QUrl>

#include <functional>

#include <sqlite3.h>

// The sync worker. One run (startSync) takes the configured transport: the folder of the
// setting "Sync Folder" when one is set (MDFolderSync); otherwise Dropbox through its HTTP API
// with OAuth 2 (MDDropboxApiSync; linking and tokens in MDDropboxAuth); or, when the setting
// "Dropbox Transport" is "Legacy", Dropbox's retired API of version 0 with OAuth 1.0 PLAINTEXT:
// 1. request token (POST "/0/oauth/request_token"), then the approval page is opened in the
//    browser and the run ends; the user syncs again after approving;
// 2. access token (POST "/0/oauth/access_token", signed with the request token);
// 3. download of "Database.mardel": 404 means no shared copy yet; a copy is merged only when it
//    is a readable Mardel database, anything else ends the run without an upload;
// 4. upload of a snapshot of the local database.
// The addresses must be https (loopback http is allowed for tests): keys and tokens travel with
// every request. In the legacy transport a 401 or 403 answer to a signed request deletes the
// stored tokens and starts the approval again; its tokens live only in the keyring.
// Failures are posted as notifications titled "Sync" and set the cancel flag, so the job shows
// no completion message.
class MDDropboxSync : public MDWorker
{
public:
    // The local database is the application's shared connection unless one is given.
    explicit MDDropboxSync(sqlite3 *local = nullptr);

    // Reads the tokens (moving any left in the settings by earlier versions into the keyring).
    void init();

    // One run on the configured transport.
    MDSyncOutcome startSync();
    MDSyncOutcome syncWithFolder(const QString &folder);
    // Dropbox through its HTTP API (OAuth 2); the access comes from linking (MDDropboxAuth).
    MDSyncOutcome syncWithDropbox();
    MDSyncOutcome syncWithLegacyDropbox();

    const MDSyncOutcome &lastOutcome() const { return m_outcome; }
    const MDOAuthToken &requestToken() const { return m_requestToken; }
    const MDOAuthToken &accessToken() const { return m_accessToken; }

    // How the approval page is opened (the application: QDesktopServices::openUrl on the main
    // thread; the command line prints it). Answers whether it was opened.
    void setBrowserOpener(std::function<bool(const QUrl &)> opener) { m_openBrowser = std::move(opener); }
    // Where failure texts go; by default a desktop notification titled "Sync".
    void setNotifier(std::function<void(const QString &)> notifier) { m_notify = std::move(notifier); }
    // Limits of the legacy transport's file transfers.
    MDSyncTransfer &transfer() { return m_transfer; }
    // The Dropbox API transport's parts: requests (limits, waits), access, files (session size).
    MDDropboxApi &api() { return m_api; }
    MDDropboxAuth &auth() { return m_auth; }
    MDDropboxFiles &files() { return m_files; }

    // Keyring service of the token items and the accounts of the two tokens.
    static QString keychainService() { return QStringLiteral("Dropbox"); }
    // Another service name for the items (tests running side by side on one keyring).
    void setKeychainService(const QString &service) { m_keychainService = service; }
    static QString requestPrefix() { return QStringLiteral("Request"); }
    static QString accessPrefix() { return QStringLiteral("Access"); }
    // Settings names under which earlier versions kept a token: "OAUTH_<prefix>_Dropbox_KEY"
    // and "..._SECRET".
    static QString legacyKeySetting(const QString &prefix);
    static QString legacySecretSetting(const QString &prefix);
    static QString syncFolderSetting() { return QStringLiteral("Sync Folder"); }
    // "Legacy" chooses the retired API of version 0; anything else (absent) today's API.
    static QString transportSetting() { return QStringLiteral("Dropbox Transport"); }
    static QString legacyTransport() { return QStringLiteral("Legacy"); }
    static bool isLegacyChosen();
    // The sync would go to Dropbox through today's API, which is configured but not linked
    // (false when the keyring cannot say: the sync then tells why).
    static bool needsLinking();
    static const char *userAgent();

private:
    enum class Step { Done, Restart };

    Step requestTokenTicket();
    Step accessTokenTicket();
    Step loadFromDropbox();
    void uploadToDropbox();

    MDOAuthToken loadToken(const QString &prefix);
    bool storeToken(const QString &prefix, const MDOAuthToken &token);
    void forgetTokens();
    QString authorization(const MDOAuthToken &token, const MDOAuthSigner::Parameters &extra = {}) const;
    void failWith(const QString &text, MDSyncOutcome::Status status = MDSyncOutcome::Failed);
    void finish(MDSyncOutcome::Status status, const QString &message);

    sqlite3 *m_local = nullptr;
    QString m_keychainService = keychainService();
    MDOAuthToken m_consumer;
    MDOAuthToken m_requestToken;
    MDOAuthToken m_accessToken;
    bool m_tokensLoaded = false;
    bool m_restarted = false;
    MDSyncTransfer m_transfer;
    MDDropboxApi m_api;
    MDDropboxAuth m_auth{m_api};
    MDDropboxFiles m_files{m_api, m_auth};
    MDSyncOutcome m_outcome;
    std::function<bool(const QUrl &)> m_openBrowser;
    std::function<void(const QString &)> m_notify;
};
