/*
 * Fuzz targets that each take a raw byte buffer, pass it to one report, archive, store-answer,
 * CSV, key or token routine, and check properties of the result. When a property fails, broken()
 * prints it and aborts, and the fuzzer records that abort as a crash; otherwise every target
 * returns 0. targets() gives the table of names and functions that a driver chooses from.
 * reviewAnswer builds its in-memory database, data layer and review parser in statics on its first
 * call and reuses them for the rest of the process; the other targets keep nothing between calls.
 */
#include "fuzzentries.h"

#include "platform/mdes256signer.h"
#include "reports/mdapikeyaccounts.h"
#include "reports/mdgzip.h"
#include "reports/mdparsedreport.h"
#include "reports/mdzipreader.h"
#include "storage/mdapplication.h"
#include "storage/mdstore.h"
#include "storage/sqlstatement.h"
#include "store/mdrankparser.h"
#include "store/mdstoreanswers.h"
#include "data/mddatalayer.h"
#include "store/mdreviewparser.h"
#include "sync/mdoauthsigner.h"
#include "viewmodels/mdcsv.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// Copies the fuzzer's buffer into a QByteArray, with the size cast to qsizetype.
QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Aborting rather than returning makes a failed property a crash that the fuzzer saves with its
// input; the reason goes to stderr first.
[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

// Reads one CSV line the way a spreadsheet does (RFC 4180); nullopt when it is not well formed.
std::optional<QStringList> readCsvLine(const QString &line)
{
    QStringList fields;
    qsizetype i = 0;
    if (!line.endsWith(QLatin1Char('\n')))
        return std::nullopt;
    // end is the index of the closing newline, so the scan never treats it as field text.
    const qsizetype end = line.size() - 1;
    while (true) {
        if (i >= end || line[i] != QLatin1Char('"'))
            return std::nullopt;
        ++i;
        QString field;
        while (true) {
            if (i >= end)
                return std::nullopt;
            if (line[i] == QLatin1Char('"')) {
                // A quote that is followed by a second quote before end is an escaped quote; any
                // other quote closes the field.
                if (i + 1 < end && line[i + 1] == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            field += line[i++];
        }
        fields << field;
        // A field that closes right at the newline completes the line; anything else must be a
        // comma followed by another quoted field, so a trailing comma is refused.
        if (i == end)
            return fields;
        if (line[i] != QLatin1Char(','))
            return std::nullopt;
        ++i;
    }
}

} // namespace

namespace FuzzEntries {

int reportParser(const uint8_t *data, size_t size)
{
    // No property is checked; the parse must only finish without crashing.
    const MDParsedReport report = MDParsedReport::parse(bytes(data, size));
    (void)report;
    return 0;
}

int gzip(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    QByteArray out;
    // qint64(4) << 20 is a cap of 4194304 bytes; decompressed output larger than that is a
    // failure, and output within it goes on to the report parser.
    if (MDGzip::isGzip(input) && MDGzip::decompress(input, &out, qint64(4) << 20)) {
        if (out.size() > (qint64(4) << 20))
            broken("gzip output beyond its cap");
        // What comes out of a download goes on to the parser.
        (void)MDParsedReport::parse(out);
    }
    return 0;
}

int zipReader(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    QByteArray out;
    QString error;
    // The first extraction passes no entry name; it must stay within the cap, and a refusal must
    // come with an error text.
    const bool ok = MDZipReader::extract(input, QString(), &out, &error, qint64(4) << 20);
    if (ok && out.size() > (qint64(4) << 20))
        broken("zip output beyond its cap");
    if (!ok && error.isEmpty())
        broken("zip refused without a reason");
    out.clear();
    // The second extraction asks for a named entry, and its result is ignored.
    MDZipReader::extract(input, QStringLiteral("eurofxref-hist.csv"), &out, &error, qint64(4) << 20);
    return 0;
}

int reviewAnswer(const uint8_t *data, size_t size)
{
    // A database with the table the duplicate look-up reads, one stored review in it.
    static sqlite3 *db = [] {
        sqlite3 *handle = nullptr;
        sqlite3_open(":memory:", &handle);
        sqlExec(handle, "CREATE TABLE reviews (store_id INTEGER, application_id INTEGER, title TEXT, name TEXT);"
                        "INSERT INTO reviews VALUES (143441, 1, 'Great', 'Ann')");
        return handle;
    }();
    static const MDDataLayer layer(db);
    static std::unique_ptr<MDReviewParser> parser = MDReviewParser::initWithDatabase(db, layer.references(), layer.store());
    // A new application and store are made for every input, carrying the ids of the stored review.
    auto application = std::make_shared<MDApplication>();
    application->setIdentifier(1);
    auto store = std::make_shared<MDStore>();
    store->setIdentifier(143441);
    const std::optional<MDReviewParser::StoreAnswer> answer = parser->readAnswer(bytes(data, size), application, store);
    // Every kept title must already be its own cleanText result.
    if (answer) {
        for (const MDReview &review : answer->reviews)
            if (review.title() != MDReviewParser::cleanText(review.title()))
                broken("review title not cleaned");
    }
    return 0;
}

// Every reader of today's store services on the same bytes: what they keep must be usable.
int storeAnswers(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    // Each feed review must have an id and a rating of 1 to 5, and input not taken as a feed must
    // give no reviews and no skipped count.
    const MDStoreAnswers::FeedPage feed = MDStoreAnswers::readReviewFeed(input);
    for (const MDStoreAnswers::FeedReview &review : feed.reviews)
        if (review.id.isEmpty() || review.rating < 1 || review.rating > 5)
            broken("a feed review without an id or a rating of 1 to 5");
    if (!feed.isFeed && (!feed.reviews.isEmpty() || feed.skipped != 0))
        broken("reviews read from what is no feed");
    const MDStoreAnswers::ApiPage page = MDStoreAnswers::readCustomerReviews(input);
    for (const MDStoreAnswers::ApiReview &review : page.reviews)
        if (review.id.isEmpty() || review.rating < 1 || review.rating > 5 || (review.reply && review.reply->id.isEmpty()))
            broken("an API review without an id, a rating of 1 to 5, or with a reply without an id");
    // A lookup result has both count and average or neither, and its count is not negative.
    if (const auto results = MDStoreAnswers::readLookup(input))
        for (const MDStoreAnswers::LookupResult &result : *results)
            if (result.count.has_value() != result.average.has_value() || (result.count && *result.count < 0))
                broken("a lookup rating with a count but no average, or a negative count");
    // A chart reader may refuse the input, but it must not return an empty list.
    for (const auto &ids : {MDStoreAnswers::readChartIds(input), MDStoreAnswers::readChartFeed(input)})
        if (ids && ids->isEmpty())
            broken("an empty chart counted as usable");
    // A reply that is present must be marked as a reply and carry an id.
    const MDStoreAnswers::ReplyAnswer reply = MDStoreAnswers::readReply(input);
    if (reply.reply && (!reply.isReply || reply.reply->id.isEmpty()))
        broken("a reply without an id");
    (void)MDStoreAnswers::errorText(input);
    return 0;
}

int chartPage(const uint8_t *data, size_t size)
{
    // The first bytes pick the identifiers looked for; the rest is the page.
    const QList<qint64> applications{284882215, 310633997, size > 0 ? qint64(data[0]) : 7};
    const QString page = QString::fromUtf8(bytes(data, size));
    const QList<MDRankParser::Find> finds = MDRankParser::scanPage(page, applications);
    for (const MDRankParser::Find &find : finds)
        if (!applications.contains(find.application))
            broken("a chart find names an application not asked for");
    (void)MDRankParser::positionInPiece(page);
    (void)MDRankParser::flattenPiece(page);
    return 0;
}

int csvQuoting(const uint8_t *data, size_t size)
{
    // Fields separated by NUL bytes: every line must read back as exactly its fields.
    const QString text = QString::fromUtf8(bytes(data, size));
    // Splitting on NUL gives at least one field: "a", NUL, "b" gives a and b, and empty input
    // gives one empty field, which must come back as "" followed by a newline.
    const QStringList fields = text.split(QChar(0));
    const std::optional<QStringList> read = readCsvLine(MDCsv::line(fields));
    if (!read || *read != fields)
        broken("a CSV line does not read back as its fields");
    return 0;
}

int apiKey(const uint8_t *data, size_t size)
{
    const QByteArray input = bytes(data, size);
    MDEs256Signer signer;
    // An accepted key must sign into 64 bytes, the size of an ES256 signature, and must export
    // back as PEM; a refused key must give an error text.
    if (signer.setPrivateKey(input)) {
        const QByteArray signature = signer.sign("header.payload");
        if (signature.size() != 64)
            broken("an accepted key gives no 64-byte signature");
        if (signer.privateKeyPem().isEmpty())
            broken("an accepted key cannot be written back");
    } else if (signer.error().isEmpty()) {
        broken("a refused key without a reason");
    }
    (void)MDEs256Signer::verify(input, "header.payload", input.left(64));
    const QByteArray url = MDEs256Signer::base64Url(input);
    // base64url output may use only the URL-safe alphabet without padding.
    if (url.contains('=') || url.contains('+') || url.contains('/'))
        broken("base64url with padding or the standard alphabet");

    // The IDs of an account, split from the input at tabs.
    const QList<QByteArray> parts = input.split('\t');
    MDApiKeyAccount account;
    account.issuerId = QString::fromUtf8(parts.value(0));
    account.keyId = QString::fromUtf8(parts.value(1));
    account.vendor = QString::fromUtf8(parts.value(2));
    if (MDApiKeyAccounts::validate(account).isEmpty()) {
        for (const QString &id : {account.issuerId, account.keyId, account.vendor})
            for (QChar c : id)
                if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-'))
                    broken("an accepted ID holds a character unsafe in a query or file name");
    }
    return 0;
}

int oauthToken(const uint8_t *data, size_t size)
{
    // The body of a token answer from the sync service.
    const MDOAuthToken token = MDOAuthToken::fromResponseBody(bytes(data, size));
    // A refused token must keep neither its key nor its secret, and a valid one must read back
    // equal from its own answer body.
    if (!token.isValid()) {
        if (!token.key.isEmpty() || !token.secret.isEmpty())
            broken("a refused token keeps half its fields");
        return 0;
    }
    if (MDOAuthToken::fromResponseBody(token.toResponseBody()) != token)
        broken("a token does not read back from its own answer body");

    // Whatever the server sent, the header it ends up in is one line of printable ASCII, and
    // each value stays inside its quotes.
    MDOAuthSigner signer(MDOAuthToken{QStringLiteral("consumer"), QStringLiteral("secret")}, token);
    // A fixed timestamp and nonce make the header depend only on the two tokens.
    signer.setTimestampAndNonce(QStringLiteral("1"), QStringLiteral("n"));
    const QString header = signer.authorizationHeader();
    // Every header character must lie between 0x20 and 0x7e.
    for (QChar c : header)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            broken("a token puts a control or non-ASCII character into the header");
    for (const QString &field : {token.key, token.secret}) {
        // The encoding may keep only ASCII letters, digits, the unreserved "-._~" and "%", and
        // percent-decoding must give the original value back.
        const QString value = MDOAuthSigner::encode(field);
        for (QChar c : value)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringLiteral("-._~%").contains(c))
                broken("an encoded value holds a character that could end its quotes");
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(value.toLatin1())) != field)
            broken("percent-encoding does not give the value back");
    }
    return 0;
}

const Target *targets(size_t *count)
{
    // The count comes from the array size, so a new entry added here is counted with no other
    // change.
    static const Target list[] = {
        {"report-parser", reportParser}, {"gzip", gzip}, {"zip-reader", zipReader},
        {"review-answer", reviewAnswer}, {"store-answers", storeAnswers}, {"chart-page", chartPage}, {"csv-quoting", csvQuoting},
        {"api-key", apiKey}, {"oauth-token", oauthToken},
    };
    *count = sizeof list / sizeof list[0];
    return list;
}

} // namespace FuzzEntries
