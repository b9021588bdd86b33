/*
 * Resolves service addresses, keys and the redirect port: an environment variable, when set, wins
 * over the build default. The value is then trimmed, and addresses lose any trailing slashes.
 */
#include "config.h"

#include <QByteArray>

namespace {

QString configured(const char *variable, const char *buildDefault, bool isAddress = true)
{
    // A variable that is set but empty still wins, giving an empty value rather than the build
    // default.
    QString value = qEnvironmentVariableIsSet(variable) ? qEnvironmentVariable(variable)
                                                        : QString::fromUtf8(buildDefault);
    value = value.trimmed();
    if (isAddress)
        while (value.endsWith(QLatin1Char('/')))
            value.chop(1);
    return value;
}

} // namespace

namespace Config {

QString autoIngestionUrl() { return configured("MARDEL_AUTOINGESTION_URL", MARDEL_DEFAULT_AUTOINGESTION_URL); }
QString reviewsUrl() { return configured("MARDEL_REVIEWS_URL", MARDEL_DEFAULT_REVIEWS_URL); }
QString chartsUrl() { return configured("MARDEL_CHARTS_URL", MARDEL_DEFAULT_CHARTS_URL); }
QString dropboxApiUrl() { return configured("MARDEL_DROPBOX_API_URL", MARDEL_DEFAULT_DROPBOX_API_URL); }
QString dropboxWebUrl() { return configured("MARDEL_DROPBOX_WEB_URL", MARDEL_DEFAULT_DROPBOX_WEB_URL); }
QString dropboxContentUrl() { return configured("MARDEL_DROPBOX_CONTENT_URL", MARDEL_DEFAULT_DROPBOX_CONTENT_URL); }
QString ascApiUrl() { return configured("MARDEL_ASC_API_URL", MARDEL_DEFAULT_ASC_API_URL); }
QString itunesUrl() { return configured("MARDEL_ITUNES_URL", MARDEL_DEFAULT_ITUNES_URL); }
// Keeps a trailing slash, since this is the full address of a file rather than a base.
QString ratesUrl() { return configured("MARDEL_RATES_URL", MARDEL_DEFAULT_RATES_URL, false); }
QString websiteUrl() { return configured("MARDEL_WEBSITE_URL", MARDEL_DEFAULT_WEBSITE_URL); }
QString dropboxKey() { return configured("MARDEL_DROPBOX_KEY", MARDEL_DEFAULT_DROPBOX_KEY, false); }
QString dropboxSecret() { return configured("MARDEL_DROPBOX_SECRET", MARDEL_DEFAULT_DROPBOX_SECRET, false); }
QString dropboxAppKey() { return configured("MARDEL_DROPBOX_APP_KEY", MARDEL_DEFAULT_DROPBOX_APP_KEY, false); }

int dropboxRedirectPort()
{
    bool ok = false;
    const int port = configured("MARDEL_DROPBOX_REDIRECT_PORT", MARDEL_DEFAULT_DROPBOX_REDIRECT_PORT, false).toInt(&ok);
    // A value that is not a number or lies out of range gives -1: "70000" and "" both fail, while
    // " 8080 " gives 8080 after trimming.
    return ok && port >= 0 && port <= 65535 ? port : -1;
}

QString applicationVersion() { return QStringLiteral(MARDEL_VERSION); }

} // namespace Config
