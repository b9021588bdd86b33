/*
 * Checks MDOAuthSigner and MDOAuthToken against fixed values. A signer built from consumer and
 * token credentials must give an exact Authorization header. headerFromParameters must
 * percent-encode values and keep the given order, and plaintextSignature must join the two encoded
 * secrets with '&'. fromResponseBody must yield a token only when the body carries both a
 * non-empty token and a non-empty secret, and it must round-trip with toResponseBody.
 */
#include "sync/mdoauthsigner.h"

#include <gtest/gtest.h>

// The examples of RFC 5849: the token request of section 2.3 (PLAINTEXT, with realm and
// verifier), the header of section 3.5.1, and the token response bodies.
TEST(OAuthSigner, TokenRequestOfTheRfcExample)
{
    // The first pair is the consumer key and secret, the second the token key and secret.
    MDOAuthSigner signer({QStringLiteral("jd83jd92dhsh93js"), QStringLiteral("ja893SD9")},
                         {QStringLiteral("hdk48Djdsa"), QStringLiteral("xyz4992k83j47x0b")});
    signer.setRealm(QStringLiteral("Example"));
    signer.setExtraParameters({{QStringLiteral("oauth_verifier"), QStringLiteral("473f82d3")}});
    // Empty timestamp and nonce make the expected header fixed: it carries no timestamp, nonce or
    // version field.
    signer.setTimestampAndNonce(QString(), QString());
    // The PLAINTEXT signature 'ja893SD9&xyz4992k83j47x0b' is encoded once more for the header, so
    // its ampersand appears as %26. The extra verifier parameter comes after the signature method
    // and before the signature.
    EXPECT_EQ(signer.authorizationHeader().toStdString(),
              "OAuth realm=\"Example\", oauth_consumer_key=\"jd83jd92dhsh93js\", "
              "oauth_token=\"hdk48Djdsa\", oauth_signature_method=\"PLAINTEXT\", "
              "oauth_verifier=\"473f82d3\", oauth_signature=\"ja893SD9%26xyz4992k83j47x0b\"");
}

TEST(OAuthSigner, HeaderOfTheRfcExample)
{
    // Parameters come out in the order given, not sorted, each value quoted and percent-encoded.
    const QString header = MDOAuthSigner::headerFromParameters({
        {QStringLiteral("realm"), QStringLiteral("Example")},
        {QStringLiteral("oauth_consumer_key"), QStringLiteral("0685bd9184jfhq22")},
        {QStringLiteral("oauth_token"), QStringLiteral("ad170jxx390ykmm1")},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("oauth_signature"), QStringLiteral("wOJIO9A2W5mFwDgiDvZbTSMK/PY=")},
        {QStringLiteral("oauth_timestamp"), QStringLiteral("137131200")},
        {QStringLiteral("oauth_nonce"), QStringLiteral("4572616e48616d6d65724c61686176")},
        {QStringLiteral("oauth_version"), QStringLiteral("1.0")},
    });
    // The base64 signature's '/' and '=' become %2F and %3D, while the other values contain only
    // unreserved characters and stay as they are.
    EXPECT_EQ(header.toStdString(),
              "OAuth realm=\"Example\", oauth_consumer_key=\"0685bd9184jfhq22\", "
              "oauth_token=\"ad170jxx390ykmm1\", oauth_signature_method=\"HMAC-SHA1\", "
              "oauth_signature=\"wOJIO9A2W5mFwDgiDvZbTSMK%2FPY%3D\", oauth_timestamp=\"137131200\", "
              "oauth_nonce=\"4572616e48616d6d65724c61686176\", oauth_version=\"1.0\"");
}

TEST(OAuthSigner, PlaintextSignatureEncodesEachSecret)
{
    struct Case { const char *consumer; const char *token; const char *signature; };
    // Each secret is percent-encoded on its own and the two are joined by a literal '&', so an
    // empty token secret still leaves a trailing '&'. The two-byte UTF-8 sequence is encoded byte
    // by byte as %C3%A9.
    const Case cases[] = {
        {"kd94hf93k423kf44", "", "kd94hf93k423kf44&"},             // no token yet
        {"kd94hf93k423kf44", "pfkkdhi9sl3r4s00", "kd94hf93k423kf44&pfkkdhi9sl3r4s00"},
        {"a&b=c", "d e+f", "a%26b%3Dc&d%20e%2Bf"},                  // reserved characters
        {"-._~", "\xc3\xa9", "-._~&%C3%A9"},                        // unreserved kept, UTF-8
    };
    for (const Case &c : cases)
        EXPECT_EQ(MDOAuthSigner::plaintextSignature(QString::fromUtf8(c.consumer), QString::fromUtf8(c.token)).toStdString(),
                  c.signature) << c.consumer;
}

TEST(OAuthSigner, FreshRequestsCarryTimestampNonceAndNoTokenWhenNoneIsGiven)
{
    // Only consumer credentials, so oauth_token must be absent and the signature is 'secret&'
    // encoded for the header.
    MDOAuthSigner signer({QStringLiteral("key"), QStringLiteral("secret")});
    const QString first = signer.authorizationHeader();
    EXPECT_FALSE(first.contains(QStringLiteral("oauth_token=")));
    EXPECT_TRUE(first.contains(QStringLiteral("oauth_signature=\"secret%26\"")));
    EXPECT_TRUE(first.contains(QStringLiteral("oauth_timestamp=\"")));
    EXPECT_TRUE(first.contains(QStringLiteral("oauth_version=\"1.0\"")));
    // Cuts out the oauth_nonce field up to its closing quote; 13 is the length of 'oauth_nonce="',
    // so the quote search starts past the opening quote.
    const auto nonce = [](const QString &header) {
        const qsizetype at = header.indexOf(QStringLiteral("oauth_nonce=\""));
        return header.mid(at, header.indexOf(QLatin1Char('"'), at + 13) - at);
    };
    // Two headers from one signer must differ in nonce, so each call draws a fresh one.
    EXPECT_NE(nonce(first), nonce(signer.authorizationHeader()));
}

TEST(OAuthSigner, TokenFromResponseBodyNeedsBothFields)
{
    struct Case { const char *body; const char *key; const char *secret; };
    // Field order and unrelated fields such as uid do not matter, and values are percent-decoded:
    // 's%2Bx%20y' becomes 's+x y'. A missing or empty field, or an HTML page, gives an empty key
    // and secret.
    const Case cases[] = {
        {"oauth_token=j49ddk933skd9dks&oauth_token_secret=ll779rv20jlqbwvj", "j49ddk933skd9dks", "ll779rv20jlqbwvj"},
        {"oauth_token_secret=s%2Bx%20y&uid=7&oauth_token=k", "k", "s+x y"},
        {"oauth_token=only", "", ""},
        {"oauth_token_secret=only", "", ""},
        {"oauth_token=&oauth_token_secret=s", "", ""},
        {"<html>error</html>", "", ""},
    };
    for (const Case &c : cases) {
        const MDOAuthToken token = MDOAuthToken::fromResponseBody(c.body);
        EXPECT_EQ(token.key.toStdString(), c.key) << c.body;
        EXPECT_EQ(token.secret.toStdString(), c.secret) << c.body;
    }
    // A space and an ampersand must survive toResponseBody followed by fromResponseBody unchanged.
    const MDOAuthToken token{QStringLiteral("a b"), QStringLiteral("c&d")};
    EXPECT_EQ(MDOAuthToken::fromResponseBody(token.toResponseBody()), token);
}
