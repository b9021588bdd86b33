/*
 * Runs one sync of the local database over one of three transports chosen in startSync from the
 * settings: a sync folder, the current Dropbox API (MDDropboxApiSync with m_files), or the legacy
 * OAuth 1 API. Each run ends in finish or failWith, which record m_outcome; a status other than
 * Completed also sets the cancel flag, which ends the run. The legacy path loops over Steps: with
 * an access token it downloads, merges and uploads the shared copy; with only a request token it
 * trades it for an access token; with neither it asks for a request token and stops for the user's
 * approval in the browser. Legacy tokens are kept in the keyring under m_keychainService, one item
 * per prefix.
 */
#include "mddropboxsync.h"

#include "mddropboxapisync.h"
#include "mdfoldersync.h"
#include "mdsynccopy.h"

#include "platform/config.h"
#include "platform/httpclient.h"
#include "platform/ktkeychain.h"
#include "platform/notifications.h"
#include "platform/settings.h"
#include "storage/database.h"

#include <QCoreApplication>
#include <QTemporaryFile>

namespace {

// Sent as the User-Agent of the legacy download and upload.
const char *const kUserAgent = "Mozilla/5.0 (Macintosh; U; Intel Mac OS X 10_5_3; en-us) AppleWebKit/525.18 (KHTML, like Gecko) Version/3.1.1 Safari/525.20";

// Either status is taken as the stored tokens no longer being accepted.
bool isRefused(int status)
{
    return status == 401 || status == 403;
}

} // namespace

// m_local may be null here; each sync path then falls back to the shared database. The default
// notifier posts the texts of failWith and the skipped-row notice as Sync notifications.
MDDropboxSync::MDDropboxSync(sqlite3 *local)
    : m_local(local)
{
    m_notify = [](const QString &text) { Notifications::post(QStringLiteral("Sync"), text); };
}

const char *MDDropboxSync::userAgent()
{
    return kUserAgent;
}

// The names an earlier version used in the settings, built from the prefix and keychainService().
QString MDDropboxSync::legacyKeySetting(const QString &prefix)
{
    return QStringLiteral("OAUTH_%1_%2_KEY").arg(prefix, keychainService());
}

QString MDDropboxSync::legacySecretSetting(const QString &prefix)
{
    return QStringLiteral("OAUTH_%1_%2_SECRET").arg(prefix, keychainService());
}

// syncWithLegacyDropbox calls this only while m_tokensLoaded is false, so later runs go on with
// the tokens in memory.
void MDDropboxSync::init()
{
    m_requestToken = loadToken(requestPrefix());
    m_accessToken = loadToken(accessPrefix());
    m_tokensLoaded = true;
}

// The keyring item holds the token as a response body; when it is absent or does not parse into a
// valid token, the settings are tried.
MDOAuthToken MDDropboxSync::loadToken(const QString &prefix)
{
    MDOAuthToken token = MDOAuthToken::fromResponseBody(
        KTKeychain::passwordForLabel(m_keychainService, prefix).toUtf8());
    if (token.isValid())
        return token;
    // A token an earlier version kept in the settings moves into the keyring; the settings
    // entries go only once the keyring holds it.
    const QString keyName = legacyKeySetting(prefix);
    const QString secretName = legacySecretSetting(prefix);
    MDOAuthToken legacy{Settings::stringValue(keyName), Settings::stringValue(secretName)};
    if (!legacy.isValid())
        return token;
    // When the keyring cannot take it, the token is still used for this run and the settings keep
    // it, so the move is tried again on the next load.
    if (storeToken(prefix, legacy)) {
        Settings::remove(keyName);
        Settings::remove(secretName);
        Settings::sync();
    }
    return legacy;
}

bool MDDropboxSync::storeToken(const QString &prefix, const MDOAuthToken &token)
{
    // Stored in the same response-body form that loadToken parses back.
    return KTKeychain::addKeychainPassword(QString::fromUtf8(token.toResponseBody()), m_keychainService, prefix);
}

// With both tokens gone, the next pass of the legacy loop starts over with requestTokenTicket.
void MDDropboxSync::forgetTokens()
{
    m_requestToken = MDOAuthToken();
    m_accessToken = MDOAuthToken();
    KTKeychain::deleteKeychainPasswordForLabel(m_keychainService, requestPrefix());
    KTKeychain::deleteKeychainPasswordForLabel(m_keychainService, accessPrefix());
}

// Signs with the consumer pair set by syncWithLegacyDropbox and the given token; the upload passes
// its file name as an extra parameter.
QString MDDropboxSync::authorization(const MDOAuthToken &token, const MDOAuthSigner::Parameters &extra) const
{
    MDOAuthSigner signer(m_consumer, token);
    signer.setExtraParameters(extra);
    return signer.authorizationHeader();
}

// Setting the cancel flag on any status but Completed ends the legacy loop and makes later steps
// stop; a Completed run is silent unless rows were skipped.
void MDDropboxSync::finish(MDSyncOutcome::Status status, const QString &message)
{
    m_outcome.status = status;
    m_outcome.message = message;
    if (status != MDSyncOutcome::Completed)
        setIsCanceled(true);
    // The rows of the shared copy that were left out are said, or the user would take the
    // merge for complete.
    else if (m_notify && m_outcome.counts.skippedRows > 0)
        m_notify(m_outcome.counts.notMergedText());
}

// Records the outcome like finish, then shows the same text to the user.
void MDDropboxSync::failWith(const QString &text, MDSyncOutcome::Status status)
{
    finish(status, text);
    if (m_notify)
        m_notify(text);
}

// Surrounding spaces and case in the setting are ignored.
bool MDDropboxSync::isLegacyChosen()
{
    return Settings::stringValue(transportSetting()).trimmed().compare(legacyTransport(), Qt::CaseInsensitive) == 0;
}

// Linking is asked for only with the current API, that is without a sync folder, without the
// legacy transport and with a valid configuration. A keyring error also gives false, so a keyring
// that cannot be read is not taken for an account that is not linked.
bool MDDropboxSync::needsLinking()
{
    if (!Settings::stringValue(syncFolderSetting()).trimmed().isEmpty() || isLegacyChosen()
        || !MDDropboxAuth::checkConfiguration().ok())
        return false;
    MDDropboxApi api;
    return !MDDropboxAuth(api).isLinked() && KTKeychain::lastError().isEmpty();
}

// A sync folder takes precedence over both Dropbox transports, and the legacy transport is used
// only when chosen in the settings.
MDSyncOutcome MDDropboxSync::startSync()
{
    const QString folder = Settings::stringValue(syncFolderSetting()).trimmed();
    if (!folder.isEmpty())
        return syncWithFolder(folder);
    if (isLegacyChosen())
        return syncWithLegacyDropbox();
    return syncWithDropbox();
}

// The folder's outcome is copied first; finish or failWith then sets the same status and message
// again, and counts are copied once more at the end.
MDSyncOutcome MDDropboxSync::syncWithFolder(const QString &folder)
{
    m_outcome = MDSyncOutcome();
    if (!m_local)
        m_local = Database::sharedDatabase();
    MDFolderSync sync(*this, m_local);
    const MDSyncOutcome outcome = sync.sync(folder);
    m_outcome = outcome;
    if (outcome.status == MDSyncOutcome::Failed)
        failWith(outcome.message);
    else
        finish(outcome.status, outcome.message);
    m_outcome.counts = outcome.counts;
    return m_outcome;
}

// The configuration is checked before stale private files are removed or any request is made. The
// api gets the run's cancel flag so a long transfer stops with it. Completed and Canceled are
// finished quietly; any other status is also shown to the user.
MDSyncOutcome MDDropboxSync::syncWithDropbox()
{
    m_outcome = MDSyncOutcome();
    if (!m_local)
        m_local = Database::sharedDatabase();
    const MDDropboxAuth::Result configured = MDDropboxAuth::checkConfiguration();
    if (!configured.ok()) {
        failWith(configured.message, MDSyncOutcome::NotConfigured);
        return m_outcome;
    }
    MDSyncCopy::removeStalePrivateFiles();
    m_api.setCancelFlag(cancelFlag());
    MDDropboxApiSync sync(*this, m_local, m_files);
    const MDSyncOutcome outcome = sync.sync();
    if (outcome.status == MDSyncOutcome::Completed || outcome.status == MDSyncOutcome::Canceled)
        finish(outcome.status, outcome.message);
    else
        failWith(outcome.message, outcome.status);
    m_outcome.counts = outcome.counts;
    return m_outcome;
}

MDSyncOutcome MDDropboxSync::syncWithLegacyDropbox()
{
    m_outcome = MDSyncOutcome();
    // One restart is allowed per run after a refused token; the flag is cleared for each new run
    // here.
    m_restarted = false;
    if (!m_local)
        m_local = Database::sharedDatabase();
    // The legacy transport needs the consumer key and secret from the build configuration.
    m_consumer = MDOAuthToken{Config::dropboxKey(), Config::dropboxSecret()};
    if (!m_consumer.isValid()) {
        failWith(QCoreApplication::translate("MDDropboxSync", "Sync is not configured: choose a sync folder in the preferences, or build Mardel with a Dropbox consumer key and secret (MARDEL_DROPBOX_KEY, MARDEL_DROPBOX_SECRET)."),
                 MDSyncOutcome::NotConfigured);
        return m_outcome;
    }
    MDSyncCopy::removeStalePrivateFiles();
    // No request is signed while a configured address may not carry keys or tokens.
    const QString badAddress = MDDropboxAuth::addressError();
    if (!badAddress.isEmpty()) {
        failWith(badAddress);
        return m_outcome;
    }
    // Still null when the shared database is not open either.
    if (!m_local) {
        failWith(QCoreApplication::translate("MDDropboxSync", "The local database is not open."));
        return m_outcome;
    }
    if (!m_tokensLoaded)
        init();
    m_transfer.setCancelFlag(cancelFlag());

    // Each pass picks its step from the tokens held; a Restart follows forgetTokens, so the next
    // pass begins by asking for a new request token. The loop ends on Done or when the run is
    // canceled.
    for (;;) {
        if (isCanceled()) {
            finish(MDSyncOutcome::Canceled, QCoreApplication::translate("MDDropboxSync", "Sync cancelled."));
            break;
        }
        Step step;
        if (m_accessToken.isValid())
            step = loadFromDropbox();
        else if (m_requestToken.isValid())
            step = accessTokenTicket();
        else
            step = requestTokenTicket();
        if (step == Step::Done)
            break;
    }
    return m_outcome;
}

// Ends the run whatever happens, since approval is given in the browser and the next sync goes on
// from the stored request token.
MDDropboxSync::Step MDDropboxSync::requestTokenTicket()
{
    setPhase(QCoreApplication::translate("MDDropboxSync", "Asking Dropbox for access..."));
    HttpClient http;
    http.setCancelFlag(cancelFlag());
    const HttpClient::Response response = http.post(
        Config::dropboxApiUrl() + QStringLiteral("/0/oauth/request_token"), QByteArray(),
        {{QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")},
         {QStringLiteral("Authorization"), authorization(MDOAuthToken())}});
    // The run ends here whatever the answer: the user approves in the browser and syncs again.
    setIsCanceled(true);
    if (response.canceled) {
        finish(MDSyncOutcome::Canceled, QCoreApplication::translate("MDDropboxSync", "Sync cancelled."));
        return Step::Done;
    }
    if (response.failed) {
        failWith(response.errorDescription);
        return Step::Done;
    }
    const MDOAuthToken token = MDOAuthToken::fromResponseBody(response.body);
    if (response.status < 200 || response.status >= 300 || !token.isValid()) {
        failWith(QCoreApplication::translate("MDDropboxSync", "Dropbox did not grant access (status %1).").arg(response.status));
        return Step::Done;
    }
    // The token is kept in memory only once the keyring holds it, so the next run can find it.
    if (!storeToken(requestPrefix(), token)) {
        failWith(QCoreApplication::translate("MDDropboxSync", "The Dropbox token could not be stored in the keyring. %1").arg(KTKeychain::lastError()));
        return Step::Done;
    }
    m_requestToken = token;
    QUrl page(Config::dropboxWebUrl() + QStringLiteral("/0/oauth/authorize"));
    page.setQuery(QStringLiteral("oauth_token=") + MDOAuthSigner::encode(token.key), QUrl::StrictMode);
    // Without a browser opener, or when it fails, the address goes into the message instead.
    const bool opened = m_openBrowser && m_openBrowser(page);
    finish(MDSyncOutcome::AwaitingApproval,
           opened ? QCoreApplication::translate("MDDropboxSync", "Allow Mardel to use your Dropbox on the page that opened in your browser, then sync again.")
                  : QCoreApplication::translate("MDDropboxSync", "Allow Mardel to use your Dropbox at %1, then sync again.").arg(page.toString(QUrl::FullyEncoded)));
    return Step::Done;
}

// Trades the approved request token for an access token; a first refusal forgets both tokens and
// restarts from a new request token.
MDDropboxSync::Step MDDropboxSync::accessTokenTicket()
{
    setPhase(QCoreApplication::translate("MDDropboxSync", "Asking Dropbox for access..."));
    HttpClient http;
    http.setCancelFlag(cancelFlag());
    const HttpClient::Response response = http.post(
        Config::dropboxApiUrl() + QStringLiteral("/0/oauth/access_token"), QByteArray(),
        {{QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")},
         {QStringLiteral("Authorization"), authorization(m_requestToken)}});
    if (response.canceled) {
        finish(MDSyncOutcome::Canceled, QCoreApplication::translate("MDDropboxSync", "Sync cancelled."));
        return Step::Done;
    }
    if (response.failed) {
        failWith(QCoreApplication::translate("MDDropboxSync", "Network Error %1").arg(response.errorDescription));
        return Step::Done;
    }
    // Only the first 401 or 403 of a run restarts; a second one is reported below as an answer
    // outside 2xx.
    if (isRefused(response.status) && !m_restarted) {
        // Not approved, or approved too long ago: ask again.
        m_restarted = true;
        forgetTokens();
        return Step::Restart;
    }
    const MDOAuthToken token = MDOAuthToken::fromResponseBody(response.body);
    if (response.status < 200 || response.status >= 300 || !token.isValid()) {
        failWith(QCoreApplication::translate("MDDropboxSync", "Network Error Dropbox answered %1 to the access request.").arg(response.status));
        return Step::Done;
    }
    if (!storeToken(accessPrefix(), token)) {
        failWith(QCoreApplication::translate("MDDropboxSync", "The Dropbox token could not be stored in the keyring. %1").arg(KTKeychain::lastError()));
        return Step::Done;
    }
    // The access token replaces the request token in memory and in the keyring, and the download
    // follows in the same pass.
    m_accessToken = token;
    // The request token is used up.
    m_requestToken = MDOAuthToken();
    KTKeychain::deleteKeychainPasswordForLabel(m_keychainService, requestPrefix());
    return loadFromDropbox();
}

// A refused download forgets the tokens and restarts once; a second refusal in the run fails.
// Nothing is uploaded unless the download and the merge succeed, or Dropbox has no shared copy
// yet.
MDDropboxSync::Step MDDropboxSync::loadFromDropbox()
{
    if (isCanceled()) {
        finish(MDSyncOutcome::Canceled, QCoreApplication::translate("MDDropboxSync", "Sync cancelled."));
        return Step::Done;
    }
    setPhase(QCoreApplication::translate("MDDropboxSync", "Downloading data..."));
    // Closed at once so the transfer can write to it by name; QTemporaryFile still removes the
    // file when copy goes out of scope.
    QTemporaryFile copy(MDSyncCopy::privateTemplate());
    if (!copy.open()) {
        failWith(QCoreApplication::translate("MDDropboxSync", "No private temporary file could be made."));
        return Step::Done;
    }
    copy.close();
    const MDSyncTransfer::Result response = m_transfer.download(
        Config::dropboxContentUrl() + QStringLiteral("/0/files/dropbox/Database.mardel"),
        {{QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")},
         {QStringLiteral("Authorization"), authorization(m_accessToken)},
         {QStringLiteral("User-Agent"), QString::fromLatin1(kUserAgent)}},
        copy.fileName());
    // A cancel reported by the transfer and the run's own flag both end the run.
    if (response.canceled || isCanceled()) {
        finish(MDSyncOutcome::Canceled, QCoreApplication::translate("MDDropboxSync", "Sync cancelled."));
        return Step::Done;
    }
    if (response.failed) {
        failWith(QCoreApplication::translate("MDDropboxSync", "The shared copy could not be downloaded: %1. Nothing was uploaded.").arg(response.errorDescription));
        return Step::Done;
    }
    // Checked before the 404 and 200 cases, so a refused token never leads to an upload.
    if (isRefused(response.status)) {
        if (m_restarted) {
            failWith(QCoreApplication::translate("MDDropboxSync", "Dropbox refused the access (status %1).").arg(response.status));
            return Step::Done;
        }
        m_restarted = true;
        forgetTokens();
        return Step::Restart;
    }
    if (response.status == 404) {
        // No shared copy yet: this machine's database becomes it.
        uploadToDropbox();
        return Step::Done;
    }
    if (response.status != 200) {
        failWith(QCoreApplication::translate("MDDropboxSync", "Dropbox answered %1 to the download; nothing was uploaded.").arg(response.status));
        return Step::Done;
    }
    setPhase(QCoreApplication::translate("MDDropboxSync", "Sync data..."));
    // The merge reads the downloaded copy into the local database and adds its skipped rows to
    // m_outcome.counts, which finish reports later.
    const MDSyncCopy::Result merged = MDSyncCopy::merge(m_local, copy.fileName(), cancelFlag(), &m_outcome.counts);
    if (isCanceled()) {
        finish(MDSyncOutcome::Canceled, QCoreApplication::translate("MDDropboxSync", "Sync cancelled; nothing was uploaded."));
        return Step::Done;
    }
    if (merged.status != MDSyncCopy::Ready) {
        failWith(merged.message + QStringLiteral(" Nothing was uploaded."));
        return Step::Done;
    }
    // The downloaded copy is removed before the upload; what goes up is a new snapshot of the
    // merged local database.
    copy.remove();
    uploadToDropbox();
    return Step::Done;
}

// Replaces the shared Database.mardel with a snapshot of the local database; the request names no
// revision.
void MDDropboxSync::uploadToDropbox()
{
    if (isCanceled()) {
        finish(MDSyncOutcome::Canceled, QCoreApplication::translate("MDDropboxSync", "Sync cancelled; nothing was uploaded."));
        return;
    }
    setPhase(QCoreApplication::translate("MDDropboxSync", "Uploading data..."));
    QTemporaryFile snapshot(MDSyncCopy::privateTemplate());
    if (!snapshot.open()) {
        failWith(QCoreApplication::translate("MDDropboxSync", "No private temporary file could be made."));
        return;
    }
    snapshot.close();
    QString error;
    // A snapshot that cannot be made ends the run before any request is sent.
    if (!MDSyncCopy::snapshot(m_local, snapshot.fileName(), &error)) {
        failWith(error);
        return;
    }
    const MDSyncTransfer::Result response = m_transfer.upload(
        Config::dropboxContentUrl() + QStringLiteral("/0/files/dropbox/"),
        {{QStringLiteral("Authorization"), authorization(m_accessToken, {{QStringLiteral("file"), QStringLiteral("Database.mardel")}})},
         {QStringLiteral("User-Agent"), QString::fromLatin1(kUserAgent)}},
        QStringLiteral("file"), QStringLiteral("Database.mardel"), QStringLiteral("application/octet-stream"),
        snapshot.fileName());
    if (response.canceled) {
        finish(MDSyncOutcome::Canceled, QCoreApplication::translate("MDDropboxSync", "Sync cancelled during the upload."));
        return;
    }
    if (response.failed) {
        failWith(QCoreApplication::translate("MDDropboxSync", "The upload failed: %1").arg(response.errorDescription));
        return;
    }
    // A 401 or 403 here forgets the tokens without a restart, so the next sync begins by asking
    // for access again.
    if (!response.isSuccess()) {
        if (isRefused(response.status))
            forgetTokens();
        failWith(QCoreApplication::translate("MDDropboxSync", "Dropbox refused the upload (status %1); the shared copy was not replaced.").arg(response.status));
        return;
    }
    finish(MDSyncOutcome::Completed, QCoreApplication::translate("MDDropboxSync", "Dropbox sync completed"));
}
