/*
 * Links the app to a Dropbox account through OAuth's code flow with PKCE. The refresh token is
 * kept in the keychain and a short-lived access token in memory, and API calls are run with a
 * current token. beginLink builds the authorize address from a fresh verifier; finishLink takes
 * the redirect or a pasted code, spends the verifier, exchanges the code at the token endpoint,
 * stores the refresh token and then names the account. ensureAccessToken reads the keychain on
 * every call and renews when the access token is missing or its renewal time has passed. forget()
 * and unlink() clear memory, keychain and stored account name, and unlink revokes at Dropbox
 * first.
 */
#include "mddropboxauth.h"

#include "platform/config.h"
#include "platform/ktkeychain.h"
#include "platform/settings.h"

#include <QJsonObject>

namespace {

QString appKey()
{
    return Config::dropboxAppKey();
}

MDDropboxAuth::Result result(MDDropboxAuth::Status status, const QString &message = QString())
{
    return MDDropboxAuth::Result{status, message};
}

QString unreachable(const MDDropboxApi::Reply &reply)
{
    // Only the transport error is reported, since no answer came.
    return QStringLiteral("Dropbox could not be reached: %1").arg(reply.transportError);
}

QString notLinkedMessage()
{
    return QStringLiteral("Dropbox is not linked: link it in the preferences (General, Dropbox) or with 'mardel-cli dropbox link'.");
}

} // namespace

MDDropboxAuth::MDDropboxAuth(MDDropboxApi &api)
    : m_api(api)
{
}

QString MDDropboxAuth::addressError()
{
    // All three base addresses must pass; the first one that fails is named.
    for (const QString &base : {Config::dropboxApiUrl(), Config::dropboxWebUrl(), Config::dropboxContentUrl()}) {
        const QUrl url(base);
        // Any https address with a host is accepted.
        if (url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            continue;
        const QString host = url.host();
        const bool loopback = host == QLatin1String("localhost") || host == QLatin1String("::1")
            || host.startsWith(QLatin1String("127."));
        if (url.scheme() == QLatin1String("http") && loopback)
            continue;
        return QStringLiteral("The Dropbox address \"%1\" is not an https address; the sync sends its keys with every request and does not use it.").arg(base);
    }
    return QString();
}

MDDropboxAuth::Result MDDropboxAuth::checkConfiguration()
{
    // No app key means neither linking nor refreshing can name the client.
    if (appKey().isEmpty())
        return result(Status::NotConfigured,
                      QStringLiteral("Sync is not configured: choose a sync folder in the preferences, or give Mardel a Dropbox app key (MARDEL_DROPBOX_APP_KEY; see the README)."));
    const QString badAddress = addressError();
    if (!badAddress.isEmpty())
        return result(Status::NotConfigured, badAddress);
    return result(Status::Ok);
}

MDDropboxAuth::Attempt MDDropboxAuth::beginLink(const QString &redirectUri) const
{
    Attempt attempt;
    attempt.m_pkce = MDPkce::generate();
    // Without a valid PKCE pair, the attempt comes back with no address.
    if (!attempt.m_pkce.isValid())
        return attempt;
    attempt.m_redirectUri = redirectUri;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), appKey());
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("code_challenge"), attempt.m_pkce.challenge());
    query.addQueryItem(QStringLiteral("code_challenge_method"), MDPkce::challengeMethod());
    // "offline" asks Dropbox for a refresh token, which finishLink requires.
    query.addQueryItem(QStringLiteral("token_access_type"), QStringLiteral("offline"));
    // The state guards the redirect; the pasted code comes back by no other way, so the
    // address shown for it carries none.
    if (!redirectUri.isEmpty()) {
        query.addQueryItem(QStringLiteral("state"), attempt.m_pkce.state());
        query.addQueryItem(QStringLiteral("redirect_uri"), QString::fromLatin1(QUrl::toPercentEncoding(redirectUri)));
    }
    attempt.m_url = QUrl(Config::dropboxWebUrl() + QStringLiteral("/oauth2/authorize"));
    attempt.m_url.setQuery(query);
    return attempt;
}

MDDropboxAuth::Result MDDropboxAuth::finishLink(Attempt &attempt, const QUrlQuery &redirect)
{
    // Dropbox reports a refusal in the redirect itself, and that arrives before any code.
    const QString error = redirect.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (!error.isEmpty()) {
        // Spent: a refused attempt is not tried again.
        attempt.m_pkce.takeVerifier();
        // The description is form-encoded ("The+user+chose+not+to ...").
        QString description = redirect.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        description.replace(QLatin1Char('+'), QLatin1Char(' '));
        return result(Status::Failed, QStringLiteral("Dropbox did not give Mardel access (%1%2).")
                                          .arg(error, description.isEmpty() ? QString() : QStringLiteral(": ") + description.left(300)));
    }
    // An empty or missing code is caught in the overload below.
    return finishLink(attempt, redirect.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
}

MDDropboxAuth::Result MDDropboxAuth::finishLink(Attempt &attempt, const QString &code)
{
    // Checked again here because the exchange needs the app key and https addresses.
    const Result configured = checkConfiguration();
    if (!configured.ok())
        return configured;
    if (!attempt.isValid())
        return result(Status::Failed, QStringLiteral("This sign-in was used already; start linking again."));
    // The verifier is taken before the code is checked, so even an empty code spends this attempt.
    const QString verifier = attempt.m_pkce.takeVerifier();
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return result(Status::Failed, QStringLiteral("No code was given; start linking again."));

    HttpClient::FormFields fields{{QStringLiteral("code"), trimmed},
                                  {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                  {QStringLiteral("client_id"), appKey()},
                                  {QStringLiteral("code_verifier"), verifier}};
    // The exchange names the redirect the code was sent to, and only then.
    if (!attempt.m_redirectUri.isEmpty())
        fields.append({QStringLiteral("redirect_uri"), attempt.m_redirectUri});
    // A 429 or 503 from the token endpoint is retried by postForm.
    const MDDropboxApi::Reply reply = m_api.postForm(QStringLiteral("/oauth2/token"), fields);
    if (reply.canceled)
        return result(Status::Canceled, QStringLiteral("Linking cancelled."));
    if (reply.failed)
        return result(Status::Failed, unreachable(reply));
    if (!reply.isSuccess())
        return result(Status::Failed, QStringLiteral("Dropbox did not accept the code (%1); start linking again.").arg(reply.describe()));
    const QJsonObject answer = reply.json();
    const QString refreshToken = answer.value(QLatin1String("refresh_token")).toString();
    // Both tokens must be present; only the refresh token is stored in the keychain.
    if (refreshToken.isEmpty() || answer.value(QLatin1String("access_token")).toString().isEmpty())
        return result(Status::Failed, QStringLiteral("Dropbox's answer holds no lasting access (no refresh token); nothing was stored."));
    if (!KTKeychain::addKeychainPassword(refreshToken, keychainService(), keychainAccount(appKey()))) {
        const QString why = KTKeychain::lastError();
        // Nothing may stay usable that Mardel cannot keep.
        m_api.rpc(QStringLiteral("/2/auth/token/revoke"), {}, answer.value(QLatin1String("access_token")).toString(), false);
        return result(Status::Failed, QStringLiteral("The Dropbox access could not be stored in the keyring, so it was withdrawn again. %1").arg(why));
    }
    // Kept in memory too, so ensureAccessToken finds it equal to the keychain's and keeps the
    // access token just stored.
    m_refreshToken = refreshToken;
    storeAccessToken(answer);

    QString name;
    // Naming the account is best-effort; linking counts as done even when this fails.
    const Result account = currentAccount(&name);
    if (!account.ok() || name.isEmpty())
        return result(Status::Ok, QStringLiteral("Linked to Dropbox."));
    return result(Status::Ok, QStringLiteral("Linked to the Dropbox of %1.").arg(name));
}

MDDropboxAuth::Result MDDropboxAuth::storeAccessToken(const QJsonObject &answer)
{
    const QString token = answer.value(QLatin1String("access_token")).toString();
    if (token.isEmpty())
        return result(Status::Failed, QStringLiteral("Dropbox's answer holds no access token."));
    m_accessToken = token;
    // Without a lifetime the token is taken as short-lived as Dropbox's are (four hours).
    const qint64 lifetime = answer.value(QLatin1String("expires_in")).toInteger(14400);
    // Renewed a margin before it expires; a token that lives less than twice the margin is
    // renewed half-way, not at every call.
    const qint64 seconds = qMax<qint64>(0, lifetime);
    // Renewal time is now + lifetime − min(margin, lifetime / 2). A lifetime of 0, or a negative
    // one, gives the current time, so the next call refreshes.
    m_renewAt = QDateTime::currentDateTimeUtc().addSecs(seconds - qMin<qint64>(renewalMarginSeconds, seconds / 2));
    return result(Status::Ok);
}

bool MDDropboxAuth::isLinked() const
{
    // Reads only the keychain; it makes no request to Dropbox.
    return !appKey().isEmpty() && !KTKeychain::passwordForLabel(keychainService(), keychainAccount(appKey())).isEmpty();
}

void MDDropboxAuth::forget()
{
    m_refreshToken.clear();
    m_accessToken.clear();
    m_renewAt = QDateTime();
    KTKeychain::deleteKeychainPasswordForLabel(keychainService(), keychainAccount(appKey()));
    Settings::remove(accountNameSetting());
    Settings::sync();
}

MDDropboxAuth::Result MDDropboxAuth::ensureAccessToken()
{
    const Result configured = checkConfiguration();
    if (!configured.ok())
        return configured;
    // Read on every call, so linking or unlinking done elsewhere is noticed.
    const QString stored = KTKeychain::passwordForLabel(keychainService(), keychainAccount(appKey()));
    if (stored.isEmpty()) {
        // An empty value with a keychain error is a read failure, not an unlinked state, so
        // nothing in memory is cleared.
        const QString why = KTKeychain::lastError();
        if (!why.isEmpty())
            return result(Status::Failed, QStringLiteral("The Dropbox access could not be read from the keyring. %1").arg(why));
        m_refreshToken.clear();
        m_accessToken.clear();
        return result(Status::NotLinked, notLinkedMessage());
    }
    // A different refresh token means the cached access token belongs to the old link.
    if (stored != m_refreshToken) {
        // Linked again meanwhile (another account, perhaps): the old access token is not its.
        m_refreshToken = stored;
        m_accessToken.clear();
    }
    // The cached token is used only strictly before its renewal time.
    if (!m_accessToken.isEmpty() && QDateTime::currentDateTimeUtc() < m_renewAt)
        return result(Status::Ok);
    return refresh();
}

MDDropboxAuth::Result MDDropboxAuth::refresh()
{
    // Cleared first, so a failed refresh leaves no access token and the next call refreshes again.
    m_accessToken.clear();
    const MDDropboxApi::Reply reply = m_api.postForm(QStringLiteral("/oauth2/token"),
                                                     {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                                      {QStringLiteral("refresh_token"), m_refreshToken},
                                                      {QStringLiteral("client_id"), appKey()}});
    if (reply.canceled)
        return result(Status::Canceled, QStringLiteral("Sync cancelled."));
    if (reply.failed)
        return result(Status::Failed, unreachable(reply));
    if (reply.isSuccess())
        return storeAccessToken(reply.json());
    // invalid_grant means the refresh token is dead, so all local access is forgotten.
    if (reply.oauthError() == QLatin1String("invalid_grant")) {
        forget();
        return result(Status::NotLinked,
                      QStringLiteral("Dropbox no longer accepts Mardel's access (%1): it was withdrawn or has expired. Link Dropbox again in the preferences (General, Dropbox) or with 'mardel-cli dropbox link'.")
                          .arg(reply.describe()));
    }
    return result(Status::Failed, QStringLiteral("Dropbox did not renew the access (%1).").arg(reply.describe()));
}

MDDropboxApi::Reply MDDropboxAuth::authorized(const std::function<MDDropboxApi::Reply(const QString &)> &call,
                                              Result *outcome)
{
    // Returned with a failed outcome whenever no token could be had; callers must check the
    // outcome before the reply.
    MDDropboxApi::Reply none;
    none.failed = true;
    Result access = ensureAccessToken();
    if (!access.ok()) {
        *outcome = access;
        return none;
    }
    MDDropboxApi::Reply reply = call(m_accessToken);
    // Only a 401 naming an expired or invalid access token gets one refresh and one resend; any
    // other 401 is returned as it is.
    if (reply.status == 401 && (reply.isError(QStringLiteral("expired_access_token")) || reply.isError(QStringLiteral("invalid_access_token")))) {
        access = refresh();
        if (!access.ok()) {
            *outcome = access;
            return none;
        }
        reply = call(m_accessToken);
    }
    *outcome = result(Status::Ok);
    return reply;
}

MDDropboxAuth::Result MDDropboxAuth::currentAccount(QString *name)
{
    Result outcome;
    const MDDropboxApi::Reply reply = authorized(
        [this](const QString &bearer) { return m_api.rpc(QStringLiteral("/2/users/get_current_account"), {}, bearer, false); },
        &outcome);
    if (!outcome.ok())
        return outcome;
    if (reply.canceled)
        return result(Status::Canceled, QStringLiteral("Cancelled."));
    if (reply.failed)
        return result(Status::Failed, unreachable(reply));
    if (!reply.isSuccess())
        return result(Status::Failed, QStringLiteral("Dropbox did not name the account (%1).").arg(reply.describe()));
    const QJsonObject answer = reply.json();
    // Falls back to the e-mail address when Dropbox gives no display name.
    QString display = answer.value(QLatin1String("name")).toObject().value(QLatin1String("display_name")).toString().simplified();
    if (display.isEmpty())
        display = answer.value(QLatin1String("email")).toString().simplified();
    if (name)
        *name = display;
    // Stored even when empty, replacing any earlier name.
    Settings::setValue(accountNameSetting(), display);
    Settings::sync();
    return result(Status::Ok);
}

MDDropboxAuth::Result MDDropboxAuth::unlink()
{
    const Result configured = checkConfiguration();
    if (!configured.ok())
        return configured;
    // With no refresh token there is nothing to revoke; only the stored name is cleared.
    if (KTKeychain::passwordForLabel(keychainService(), keychainAccount(appKey())).isEmpty()) {
        const QString why = KTKeychain::lastError();
        if (!why.isEmpty())
            return result(Status::Failed, QStringLiteral("The Dropbox access could not be read from the keyring. %1").arg(why));
        Settings::remove(accountNameSetting());
        Settings::sync();
        return result(Status::Ok, QStringLiteral("Dropbox was not linked."));
    }
    const Result access = ensureAccessToken();
    // Refused with invalid_grant: withdrawn already, and forgotten by the refresh.
    if (access.status == Status::NotLinked)
        return result(Status::Ok, QStringLiteral("Unlinked: Dropbox had withdrawn Mardel's access already."));
    if (access.status == Status::Canceled)
        return access;
    // Any other failure still forgets the access on this machine, though Dropbox keeps it.
    if (!access.ok()) {
        forget();
        return result(Status::Failed, QStringLiteral("Mardel forgot its Dropbox access on this machine, but could not withdraw it at Dropbox (%1). Remove Mardel from the connected apps of your Dropbox account.")
                                          .arg(access.message));
    }
    // The revoke uses the current access token; forget() follows whatever the answer was.
    const MDDropboxApi::Reply reply = m_api.rpc(QStringLiteral("/2/auth/token/revoke"), {}, m_accessToken, false);
    forget();
    // 401: the token was no longer valid, which is what was asked for.
    if (reply.isSuccess() || reply.status == 401)
        return result(Status::Ok, QStringLiteral("Unlinked: Mardel's access to your Dropbox was withdrawn and forgotten."));
    return result(Status::Failed, QStringLiteral("Mardel forgot its Dropbox access on this machine, but could not withdraw it at Dropbox (%1). Remove Mardel from the connected apps of your Dropbox account.")
                                      .arg(reply.describe()));
}
