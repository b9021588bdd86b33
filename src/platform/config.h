#pragma once

#include <QString>

// Service addresses and keys: a build default, overridden by an environment variable.
// Addresses are base URLs (scheme, host, optional port) without a trailing slash.
namespace Config {

QString autoIngestionUrl();   // MARDEL_AUTOINGESTION_URL
QString reviewsUrl();         // MARDEL_REVIEWS_URL
QString chartsUrl();          // MARDEL_CHARTS_URL
QString dropboxApiUrl();      // MARDEL_DROPBOX_API_URL
QString dropboxWebUrl();      // MARDEL_DROPBOX_WEB_URL
QString dropboxContentUrl();  // MARDEL_DROPBOX_CONTENT_URL
QString ascApiUrl();          // MARDEL_ASC_API_URL: the App Store Connect API (sales reports, reviews, replies)
QString itunesUrl();          // MARDEL_ITUNES_URL: the public reviews feed, lookup and chart services
QString ratesUrl();           // MARDEL_RATES_URL: the full address of the euro reference-rate file
QString websiteUrl();         // MARDEL_WEBSITE_URL
QString dropboxKey();         // MARDEL_DROPBOX_KEY; empty when not configured
QString dropboxSecret();      // MARDEL_DROPBOX_SECRET; empty when not configured
QString dropboxAppKey();      // MARDEL_DROPBOX_APP_KEY: the OAuth 2 app key; empty when not configured
// MARDEL_DROPBOX_REDIRECT_PORT: the loopback port the browser returns to after the Dropbox
// sign-in (registered with the app key); 0 for any free port; -1 when the value is no port.
int dropboxRedirectPort();

// The application's version, "1.6.4" for this release.
QString applicationVersion();

} // namespace Config
