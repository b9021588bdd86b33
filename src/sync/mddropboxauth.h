#pragma once

#include "mddropboxapi.h"
#include "mdpkce.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

// Mardel's access to the user's Dropbox: OAuth 2 authorization code with PKCE (S256) and
// token_access_type=offline, for a desktop program that holds no secret; the app key is
// configuration (MARDEL_DROPBOX_APP_KEY).
//
// Linking: beginLink() makes the address to open in the browser. With a redirect URI (the
// loopback listener of the window), Dropbox sends the browser back there with the code and the
// attempt's state; without one, Dropbox shows the code and the user pastes it (that address
// carries no state, so it can be shown). finishLink() exchanges the code (with the
// attempt's verifier, once) for a refresh token, stores it in the keyring and notes the account's
// name in the settings ("Dropbox Account").
//
// Tokens: the refresh token lives only in the keyring (service "Dropbox", one item per app key);
// the short-lived access token only in memory. It is renewed shortly before it expires, and
// when a call is answered 401 expired_access_token or invalid_access_token. A refresh refused
// with invalid_grant (access withdrawn) forgets both and says to link again.
class MDDropboxAuth
{
public:
    // One sign-in begun.
    class Attempt
    {
    public:
        bool isValid() const { return m_pkce.isValid() && !m_pkce.isUsed(); }
        const QUrl &url() const { return m_url; }
        const QString &state() const { return m_pkce.state(); }
        const QString &redirectUri() const { return m_redirectUri; }

    private:
        friend class MDDropboxAuth;
        MDPkce m_pkce;
        QString m_redirectUri;
        QUrl m_url;
    };

    enum class Status {
        Ok,
        NotConfigured, // no app key, or an address that may not carry tokens
        NotLinked,     // no refresh token, or Dropbox withdrew it (it is forgotten then)
        Failed,        // message says what went wrong
        Canceled,
    };
    struct Result
    {
        Status status = Status::Failed;
        QString message;
        bool ok() const { return status == Status::Ok; }
    };

    explicit MDDropboxAuth(MDDropboxApi &api);

    static QString keychainService() { return QStringLiteral("Dropbox"); }
    // A refresh token is good for the app that obtained it only: one keyring item per app key.
    static QString keychainAccount(const QString &appKey) { return QStringLiteral("Refresh %1").arg(appKey); }
    static QString accountNameSetting() { return QStringLiteral("Dropbox Account"); }
    static QString redirectPath() { return QStringLiteral("/mardel/dropbox"); }

    // The app key is set and every address may carry tokens; otherwise the message says why.
    static Result checkConfiguration();
    // Why a configured Dropbox address may not carry keys or tokens (not https, nor http to
    // this machine); empty when all may.
    static QString addressError();

    Attempt beginLink(const QString &redirectUri = QString()) const;
    // Exchanges the code of the attempt (the attempt is spent, whatever the outcome).
    Result finishLink(Attempt &attempt, const QString &code);
    // The same with the query the browser brought back: its code, or Dropbox's refusal.
    Result finishLink(Attempt &attempt, const QUrlQuery &redirect);
    // Withdraws the access at Dropbox (/2/auth/token/revoke) and forgets it here, also when
    // Dropbox cannot be reached (the message says so then).
    Result unlink();
    // Whether a refresh token is stored (a keyring read).
    bool isLinked() const;
    // The linked account's display name (/2/users/get_current_account); noted in the settings.
    Result currentAccount(QString *name);

    // An access token good for a while longer, renewed when needed.
    Result ensureAccessToken();
    // Runs a call with the access token; answered 401 for an expired or invalid token, renews it
    // once and runs the call again. When result is not Ok, the reply is no answer to go by.
    MDDropboxApi::Reply authorized(const std::function<MDDropboxApi::Reply(const QString &bearer)> &call,
                                   Result *result);

    // An access token is renewed when it has less than this left (or half its life, when
    // that is less).
    static constexpr int renewalMarginSeconds = 300;
    bool hasAccessToken() const { return !m_accessToken.isEmpty(); }

private:
    Result refresh();
    // Drops the tokens from memory and the keyring, and the account name from the settings.
    void forget();
    Result storeAccessToken(const QJsonObject &answer);

    MDDropboxApi &m_api;
    QString m_refreshToken;
    QString m_accessToken;
    QDateTime m_renewAt;
};
