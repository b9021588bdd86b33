/*
 * Updates the reviews and ratings of the chosen applications by one of two paths, picked in
 * parse() from the store service setting. The legacy path asks the old review page for each
 * application and storefront, reads reviews and star counts from its JSON, and replaces each
 * application's rows per storefront in one transaction. The current path reads each application's
 * reviews from App Store Connect with an API key (paging, then refreshing pending replies) or from
 * the public review feed, saving through MDStoredReviews, and then reads ratings from the lookup
 * service in batches per storefront. Both paths count requests and failures into a status setting,
 * and m_addedReviews and m_lastRunLegacy feed newReviewCount.
 */
#include "mdreviewparser.h"

#include "mdreviewsource.h"
#include "mdstoredreviews.h"
#include "mdstorefronts.h"
#include "mdstoreservice.h"

#include "data/mdreferencedata.h"
#include "data/mdstoredata.h"
#include "platform/config.h"
#include "platform/settings.h"
#include "storage/database.h"
#include "storage/mddate.h"
#include "storage/mdwritetransaction.h"
#include "storage/sqlstatement.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The status setting both paths write: "Unknown" at the start, then a result or a failure text.
const QString kStatusKey = QStringLiteral("Last Reviews Update Status");
// The duplicate look-up: a review is known when its storefront and application hold one of the
// same title and reviewer name.
const char *const kStoredReviewSql =
    "SELECT COUNT(*) FROM reviews WHERE store_id = ? AND application_id = ? AND title = ? AND name = ?";

// User-Agent sent to the old review page.
const char *const kUserAgent = "iTunes/11.0 (Macintosh; OS X 10.7.4) AppleWebKit/534.56.5";

// The store writes French and Italian month names; they become the English short names,
// row after row, exact and case-sensitive. August is written both ways by the store.
const char16_t *const kMonthNames[][2] = {
    {u"janv.", u"Jan"}, {u"févr.", u"Feb"}, {u"mars", u"Mar"}, {u"avr.", u"Apr"},
    {u"mai", u"May"},   {u"juin", u"Jun"},  {u"juil.", u"Jul"}, {u"aoút", u"Aug"},
    {u"août", u"Aug"},  {u"sept.", u"Sep"}, {u"oct.", u"Oct"},  {u"nov.", u"Nov"},
    {u"déc.", u"Dec"},  {u"gen", u"Jan"},   {u"feb", u"Feb"},   {u"mar", u"Mar"},
    {u"apr", u"Apr"},   {u"mag", u"May"},   {u"giu", u"Jun"},   {u"lug", u"Jul"},
    {u"ago", u"Aug"},   {u"set", u"Sep"},   {u"ott", u"Oct"},   {u"nov", u"Nov"},
    {u"dic", u"Dec"},
};

// The store's layouts, in the order tried. The formatter reads "dd" before a month name only
// with two digits, while the store writes "5 mars 2012": the last layout reads those.
const char *const kDatePatterns[] = {"dd.MM.yyyy", "d-MMM-yyyy", "dd-MMM-yyyy", "MMM d, yyyy", "dd MMM yyyy", "d MMM yyyy"};

// The characters cleanText collapses: space, tab, line feed, carriage return, next line, form feed
// and the Unicode line and paragraph separators; other white space, such as a no-break space, is
// kept.
bool isCollapsedSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x0085 || c == 0x000C || c == 0x2028
        || c == 0x2029;
}

// The five counts of a "ratingCountList": whole, non-negative numbers that fit a row's column.
bool readStarCounts(const QJsonValue &value, int counts[5])
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    if (list.size() != 5)
        return false;
    for (int i = 0; i < 5; ++i) {
        if (!list.at(i).isDouble())
            return false;
        const double count = list.at(i).toDouble();
        // !(count >= 0) also rejects NaN, and the floor test rejects fractions, so e.g. 3.5 or -1
        // makes the whole list unreadable.
        if (!(count >= 0) || count > double(std::numeric_limits<int>::max()) || std::floor(count) != count)
            return false;
        counts[i] = int(count);
    }
    return true;
}

} // namespace

MDReviewParser::MDReviewParser(sqlite3 *db, const MDReferenceData &references, const MDStoreData &store)
    : MDStoreWorker(db)
    , m_references(references)
    , m_store(store)
{
}

MDReviewParser::~MDReviewParser() = default;

std::unique_ptr<MDReviewParser> MDReviewParser::initWithDatabase(sqlite3 *db, const MDReferenceData &references,
                                                                 const MDStoreData &store)
{
    return std::make_unique<MDReviewParser>(db, references, store);
}

// A count of zero or below reads as no new reviews; 1 has its own singular text.
QString MDReviewParser::completionText(int newReviews)
{
    // The window shows it in its language; mardel-cli, with no translation loaded, in English.
    if (newReviews == 1)
        return QCoreApplication::translate("MDReviewParser", "You have new review");
    if (newReviews > 1)
        return QCoreApplication::translate("MDReviewParser", "You have %1 new reviews").arg(newReviews);
    return QCoreApplication::translate("MDReviewParser", "No new reviews");
}

// The application identifier is the only varying part; the storefront goes in a header instead.
QString MDReviewParser::requestAddress(qint64 application)
{
    return Config::reviewsUrl()
        + QStringLiteral("/WebObjects/MZStore.woa/wa/customerReviews?update=1&id=%1&displayable-kind=11")
              .arg(application);
}

// The storefront identifier is sent with a fixed suffix in X-Apple-Store-Front; the other headers
// are constant.
HttpClient::Headers MDReviewParser::requestHeaders(qint64 store)
{
    return {
        {QStringLiteral("User-Agent"), QString::fromLatin1(kUserAgent)},
        {QStringLiteral("X-Apple-Store-Front"), QStringLiteral("%1,17").arg(store)},
        {QStringLiteral("X-Apple-Partner"), QStringLiteral("origin.0")},
        {QStringLiteral("X-Apple-Connection-Type"), QStringLiteral("WiFi")},
        {QStringLiteral("X-Apple-Tz"), QStringLiteral("14400")},
    };
}

// Collapses each run of isCollapsedSpace characters to one space and drops such runs at both ends:
// a leading run is ignored while cleaned is empty, and a trailing one only sets pendingSpace. E.g.
// "  Great\n\n app  " becomes "Great app".
QString MDReviewParser::cleanText(const QString &text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (isCollapsedSpace(c.unicode())) {
            pendingSpace = !cleaned.isEmpty();
            continue;
        }
        if (pendingSpace)
            cleaned.append(QLatin1Char(' '));
        pendingSpace = false;
        cleaned.append(c);
    }
    return cleaned;
}

QDateTime MDReviewParser::dateFromString(const QString &text, const QDateTime &fallback)
{
    // Month names are rewritten row by row, and the row order matters: "5 mars 2012" meets the row
    // "mars" first and becomes "5 Mar 2012"; if "mar" were replaced first it would become "5 Mars
    // 2012", which no layout reads.
    QString english = text;
    for (const auto &row : kMonthNames)
        english.replace(QString::fromUtf16(row[0]), QString::fromUtf16(row[1]));

    // ICU formatters are costly to build and not safe to share between threads: each thread
    // keeps its own, built on first use.
    struct Readers
    {
        std::vector<std::unique_ptr<icu::SimpleDateFormat>> formats;
        std::unique_ptr<icu::GregorianCalendar> calendar;
    };
    // The formatters are built once per thread; a pattern ICU rejects is left out, and every
    // formatter reads in UTC and strictly (not leniently).
    thread_local const Readers readers = [] {
        Readers made;
        const icu::Locale locale("en_US");
        for (const char *pattern : kDatePatterns) {
            UErrorCode status = U_ZERO_ERROR;
            auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), locale, status);
            if (U_FAILURE(status))
                continue;
            format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
            format->setLenient(false);
            made.formats.push_back(std::move(format));
        }
        UErrorCode status = U_ZERO_ERROR;
        made.calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")), status);
        if (U_FAILURE(status))
            made.calendar.reset();
        return made;
    }();
    // Without a calendar no parsed date can be split into fields, so every text gets the fallback.
    if (!readers.calendar)
        return fallback;

    const icu::UnicodeString source(reinterpret_cast<const UChar *>(english.utf16()), int32_t(english.size()));
    for (const auto &format : readers.formats) {
        icu::ParsePosition position(0);
        const UDate parsed = format->parse(source, position);
        // A layout counts only when it read the whole text with no error; e.g. "Mar 5, 2012 extra"
        // fails every layout.
        if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
            continue;
        // The day the text names, whatever the user's time zone: the fields are read in UTC,
        // where the text was read, and the local midnight of that day is stored.
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar &calendar = *readers.calendar;
        calendar.setTime(parsed, status);
        const int year = calendar.get(UCAL_YEAR, status);
        const int month = calendar.get(UCAL_MONTH, status) + 1;
        const int day = calendar.get(UCAL_DATE, status);
        // Only dates in era 1, the Gregorian AD era, are taken; any other era or a field error
        // moves on to the next layout.
        if (U_FAILURE(status) || calendar.get(UCAL_ERA, status) != 1)
            continue;
        return MDDate::localMidnight(year, month, day);
    }
    return fallback;
}

// Reads one storefront's JSON answer into a StoreAnswer; std::nullopt when the body is not a JSON
// object, which the caller counts as a failed request. Reviews are read only when
// totalNumberOfReviews is above 0, and each is marked new unless the storefront already stores one
// for the application with the same title and name. A rating is set only when ratingCountList
// holds five valid counts.
std::optional<MDReviewParser::StoreAnswer> MDReviewParser::readAnswer(const QByteArray &body,
                                                                      const std::shared_ptr<MDApplication> &application,
                                                                      const std::shared_ptr<MDStore> &store) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // One moment serves as the fallback date of every review and as the rating's date, so all rows
    // of one answer agree.
    const QDateTime moment = now();

    StoreAnswer answer;
    answer.storeId = store->identifier();
    if (object.value(QStringLiteral("totalNumberOfReviews")).toDouble() > 0) {
        // One look-up statement for the whole answer.
        SqlStatement stored(m_db, kStoredReviewSql);
        const QJsonArray list = object.value(QStringLiteral("userReviewList")).toArray();
        for (const QJsonValue &entry : list) {
            // Entries of userReviewList that are not objects are skipped; a missing list reads as
            // empty.
            if (!entry.isObject())
                continue;
            const QJsonObject item = entry.toObject();
            MDReview review;
            review.setDb(m_db);
            review.setTitle(cleanText(item.value(QStringLiteral("title")).toString()));
            review.setText(cleanText(item.value(QStringLiteral("body")).toString()));
            review.setName(cleanText(item.value(QStringLiteral("name")).toString()));
            const double stars = item.value(QStringLiteral("rating")).toDouble();
            // A non-finite rating, or one of magnitude 1e9 or more, becomes 0 so the int
            // conversion stays defined; others are truncated, e.g. 4.7 becomes 4.
            review.setRating(std::isfinite(stars) && std::fabs(stars) < 1e9 ? int(stars) : 0);
            review.setVersion(QString());
            review.setStore(store);
            review.setApplication(application);
            review.setDate(dateFromString(item.value(QStringLiteral("date")).toString(), moment));

            stored.reset();
            stored.bind(1, store->identifier());
            stored.bind(2, application->identifier());
            stored.bind(3, review.title());
            stored.bind(4, review.name());
            // The duplicate check compares the cleaned title and name, the same text later
            // inserted; a failed look-up counts as not known, so the review is marked new.
            const bool known = stored.next() && stored.columnInt64(0) > 0;
            review.setIsNew(!known);
            answer.reviews.append(review);
        }
    }

    int counts[5];
    if (readStarCounts(object.value(QStringLiteral("ratingCountList")), counts)) {
        MDRating rating;
        rating.setDb(m_db);
        rating.setStars1(counts[0]);
        rating.setStars2(counts[1]);
        rating.setStars3(counts[2]);
        rating.setStars4(counts[3]);
        rating.setStars5(counts[4]);
        // The average is rounded to float precision before it is stored; a missing ratingAverage
        // reads as 0.
        rating.setAverage(double(float(object.value(QStringLiteral("ratingAverage")).toDouble())));
        rating.setStore(store);
        rating.setApplication(application);
        rating.setDate(moment);
        answer.rating = rating;
    }
    return answer;
}

// Writes all answers of one application in one transaction; when no answer carries a review or a
// rating, nothing is opened and true is returned. error may be null.
bool MDReviewParser::importAnswers(qint64 application, const QList<StoreAnswer> &answers, QString *error)
{
    bool anything = false;
    for (const StoreAnswer &answer : answers)
        anything = anything || !answer.reviews.isEmpty() || answer.rating.has_value();
    if (!anything)
        return true;

    MDWriteTransaction transaction(m_db);
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    // The statements are prepared once and reset per row; if any of them is invalid, no row is
    // written.
    SqlStatement deleteReviews(m_db, "DELETE FROM reviews WHERE application_id = ? AND store_id = ?");
    SqlStatement deleteRatings(m_db, "DELETE FROM ratings WHERE application_id = ? AND store_id = ?");
    SqlStatement insertReview(m_db,
                              "INSERT INTO reviews (store_id, application_id, title, name, text, version, rating, date, is_new) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    SqlStatement insertRating(m_db,
                              "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, average, date) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    bool ok = deleteReviews.isValid() && deleteRatings.isValid() && insertReview.isValid() && insertRating.isValid();

    for (const StoreAnswer &answer : answers) {
        if (!ok)
            break;
        // A storefront's stored reviews are replaced only when its answer carries reviews; an
        // empty answer leaves them as they were.
        if (!answer.reviews.isEmpty()) {
            deleteReviews.reset();
            deleteReviews.bind(1, application);
            deleteReviews.bind(2, answer.storeId);
            ok = deleteReviews.exec();
            for (const MDReview &review : answer.reviews) {
                if (!ok)
                    break;
                insertReview.reset();
                insertReview.bind(1, answer.storeId);
                insertReview.bind(2, application);
                insertReview.bind(3, review.title());
                insertReview.bind(4, review.name());
                insertReview.bind(5, review.text());
                insertReview.bind(6, review.version());
                insertReview.bind(7, review.rating());
                insertReview.bind(8, MDDate::dbDateRepresentation(review.date()));
                insertReview.bind(9, review.isNew() ? 1 : 0);
                ok = insertReview.exec();
            }
        }
        // The rating row is replaced only when the answer had valid star counts, and the insert
        // runs only if the delete succeeded.
        if (ok && answer.rating) {
            const MDRating &rating = *answer.rating;
            deleteRatings.reset();
            deleteRatings.bind(1, application);
            deleteRatings.bind(2, answer.storeId);
            ok = deleteRatings.exec();
            insertRating.reset();
            insertRating.bind(1, answer.storeId);
            insertRating.bind(2, application);
            insertRating.bind(3, rating.stars5());
            insertRating.bind(4, rating.stars4());
            insertRating.bind(5, rating.stars3());
            insertRating.bind(6, rating.stars2());
            insertRating.bind(7, rating.stars1());
            insertRating.bind(8, rating.average());
            insertRating.bind(9, MDDate::dbDateRepresentation(rating.date()));
            ok = ok && insertRating.exec();
        }
    }
    if (!ok) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false; // the guard rolls back: the application keeps what it had
    }
    if (!transaction.commit()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    return true;
}

// Records which path ran and resets the added count before running it, so newReviewCount reports
// this run.
bool MDReviewParser::parse()
{
    m_lastRunLegacy = MDStoreService::current() == MDStoreService::Kind::Legacy;
    m_addedReviews = 0;
    if (m_lastRunLegacy)
        return parseLegacy();
    return parseCurrent();
}

int MDReviewParser::newReviewCount() const
{
    // The legacy path's count comes from the store data object; the current path's is the rows
    // MDStoredReviews reported as added.
    return m_lastRunLegacy ? m_store.newReviewsCount() : m_addedReviews;
}

// The progress total a run advances to. Legacy: one step per selected application and store, e.g.
// 3 and 10 give 30. Current: (applications + 1) × storefronts with a country code, e.g. 3 and 10
// give 40, and ratingsOnly gives 10.
int MDReviewParser::progressMaximum(const MDReferenceData &references, bool ratingsOnly)
{
    const QVariantMap selected = Settings::mapValue(QStringLiteral("Selected Apps"));
    if (MDStoreService::current() == MDStoreService::Kind::Legacy)
        return int(selected.size() * references.stores().size());
    // One step per application and storefront (an application read through the API advances
    // as many at once), and one per storefront for the ratings.
    const int served = int(MDStorefronts::load(Database::sharedDatabase()).withCountryCode().size());
    const int applications = ratingsOnly ? 0 : int(selected.size());
    return (applications + 1) * served;
}

bool MDReviewParser::parseLegacy()
{
    // The update time and an "Unknown" status are written before any request.
    Settings::setValue(QStringLiteral("Last Reviews Update"), now());
    Settings::setValue(kStatusKey, QStringLiteral("Unknown"));
    // The duplicate look-up of every answer needs its index.
    Database::ensureStoreIndexes(m_db);

    const QVariantMap selected = Settings::mapValue(QStringLiteral("Selected Apps"));
    QList<MDApplication> applications;
    for (const MDApplication &application : m_references.applications()) {
        if (selected.value(QString::number(application.identifier())).toBool())
            applications.append(application);
    }
    const QList<MDStore> stores = m_references.stores();

    // requests counts answered requests and failures those among them that gave nothing usable;
    // lastFailure keeps only the latest reason.
    int requests = 0;
    int failures = 0;
    QString lastFailure;
    // Ends the run as failed: ends the progress, notifies under "Reviews", stores the message as
    // status and cancels the worker before returning false.
    const auto failRun = [&](const QString &message) {
        endProgress();
        notify(QStringLiteral("Reviews"), message);
        Settings::setValue(kStatusKey, message);
        setIsCanceled(true);
        Settings::sync();
        return false;
    };

    for (const MDApplication &each : applications) {
        if (isCanceled()) {
            Settings::setValue(kStatusKey, QStringLiteral("Canceled"));
            break;
        }
        // Shared copies of the application and store are handed to each review and rating read
        // from the answers.
        const auto application = std::make_shared<MDApplication>(each);
        QList<StoreAnswer> answers;
        bool interrupted = false;
        for (const MDStore &eachStore : stores) {
            if (isCanceled()) {
                Settings::setValue(kStatusKey, QStringLiteral("Canceled"));
                interrupted = true;
                break;
            }
            const auto store = std::make_shared<MDStore>(eachStore);
            setPhase(QStringLiteral("%1 - %2").arg(application->name(), store->name()));
            const HttpClient::Response response =
                http().get(requestAddress(application->identifier()), requestHeaders(store->identifier()));
            // A request cut off by a cancel is not counted and does not advance the progress.
            if (response.canceled) {
                setIsCanceled(true);
                Settings::setValue(kStatusKey, QStringLiteral("Canceled"));
                interrupted = true;
                break;
            }
            ++requests;
            if (response.failed && !response.tooLarge)
                return failRun(response.errorDescription);

            if (response.tooLarge) {
                ++failures;
                lastFailure = QStringLiteral("%1: %2").arg(store->name(), response.errorDescription);
            } else if (response.status < 200 || response.status > 299) {
                ++failures;
                lastFailure = QStringLiteral("%1: HTTP status %2").arg(store->name()).arg(response.status);
            } else if (std::optional<StoreAnswer> answer = readAnswer(response.body, application, store)) {
                answers.append(std::move(*answer));
            } else {
                ++failures;
                lastFailure = QStringLiteral("%1: the answer is not a JSON object").arg(store->name());
            }
            // Progress advances once per storefront asked, whatever the answer.
            advanceProgress(1);
        }
        if (interrupted)
            break; // the interrupted application keeps what it had
        QString error;
        // Answers are imported only after all storefronts of the application were asked, so a
        // storage failure loses that application's answers and ends the run.
        if (!importAnswers(application->identifier(), answers, &error))
            return failRun(QStringLiteral("The reviews of %1 could not be stored: %2").arg(application->name(), error));
    }

    if (!isCanceled()) {
        // E.g. 6 of 6 requests failing fails the run; 2 of 6 leaves "Reviews updated with 2 of 6
        // requests failing (...)"; a run with no requests counts as success.
        if (requests > 0 && failures == requests)
            return failRun(QStringLiteral("Reviews not updated: every request failed (%1)").arg(lastFailure));
        if (failures > 0)
            Settings::setValue(kStatusKey, QStringLiteral("Reviews updated with %1 of %2 requests failing (%3)")
                                               .arg(failures)
                                               .arg(requests)
                                               .arg(lastFailure));
        else
            Settings::setValue(kStatusKey, QStringLiteral("Reviews updated successfully"));
    }
    Settings::sync();
    return true;
}

// --- The current service ---------------------------------------------------------------------

namespace {

const QString kRatingsStatusDone = QStringLiteral("Ratings updated successfully");

// Identifiers in addresses are the decimal numbers of the data layer; country codes two letters
// of the storefront table. Neither can change what the address names.
QString lowerCountry(const QString &countryCode)
{
    return countryCode.toLower();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// The next page of a list is asked for only at the API it came from: the signed token must
// never go to another host.
bool isSameService(const QString &address, const QString &base)
{
    const QUrl url(address);
    const QUrl service(base);
    return url.isValid() && !url.host().isEmpty() && url.scheme() == service.scheme() && url.host() == service.host()
        && url.port(url.scheme() == QLatin1String("https") ? 443 : 80)
               == service.port(service.scheme() == QLatin1String("https") ? 443 : 80)
        && url.userInfo().isEmpty();
}

} // namespace

// Feed pages are numbered from 1 and sorted newest first.
QString MDReviewParser::feedAddress(const QString &countryCode, int page, qint64 application)
{
    return Config::itunesUrl()
        + QStringLiteral("/%1/rss/customerreviews/page=%2/id=%3/sortby=mostrecent/json")
              .arg(lowerCountry(countryCode))
              .arg(page)
              .arg(application);
}

QString MDReviewParser::customerReviewsAddress(qint64 application)
{
    // The replies come in the same answer ("include=response").
    return Config::ascApiUrl()
        + QStringLiteral("/v1/apps/%1/customerReviews?sort=-createdDate&limit=200&include=response").arg(application);
}

// The review id is percent-encoded, so no character of it can add a path segment or a query to the
// address.
QString MDReviewParser::replyAddress(const QString &reviewId)
{
    return Config::ascApiUrl() + QStringLiteral("/v1/customerReviews/%1/response")
                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(reviewId)));
}

// All ids of one batch go comma-separated into one lookup address, with the lower-cased country
// code.
QString MDReviewParser::lookupAddress(const QList<qint64> &applications, const QString &countryCode)
{
    QStringList ids;
    for (qint64 application : applications)
        ids.append(QString::number(application));
    return Config::itunesUrl()
        + QStringLiteral("/lookup?id=%1&country=%2").arg(ids.join(QLatin1Char(',')), lowerCountry(countryCode));
}

// Counts one failure, and one throttled answer when asked; only the last reason is kept for the
// status.
void MDReviewParser::Tally::fail(const QString &what, bool tooManyRequests)
{
    ++failures;
    if (tooManyRequests)
        ++throttled;
    lastFailure = what;
}

// Keeps the reference data's order; only applications flagged true in "Selected Apps" are chosen.
QList<MDApplication> MDReviewParser::chosenApplications() const
{
    const QVariantMap selected = Settings::mapValue(QStringLiteral("Selected Apps"));
    QList<MDApplication> applications;
    for (const MDApplication &application : m_references.applications()) {
        if (selected.value(QString::number(application.identifier())).toBool())
            applications.append(application);
    }
    return applications;
}

// The current path's failure end; the notification title follows m_ratingsOnly, and the worker is
// cancelled after the status is written.
bool MDReviewParser::failRun(const QString &message)
{
    endProgress();
    notify(m_ratingsOnly ? QStringLiteral("Ratings") : QStringLiteral("Reviews"), message);
    Settings::setValue(kStatusKey, message);
    setIsCanceled(true);
    Settings::sync();
    return false;
}

// Reads the reviews of each chosen application unless m_ratingsOnly is set, then the ratings of
// all chosen applications, and turns the Tally into the status. A Failed step ends the run through
// failRun; a cancel leaves "Canceled" and returns true.
bool MDReviewParser::parseCurrent()
{
    Settings::setValue(QStringLiteral("Last Reviews Update"), now());
    Settings::setValue(kStatusKey, QStringLiteral("Unknown"));
    Database::ensureStoreIndexes(m_db);

    const QList<MDApplication> applications = chosenApplications();
    const MDStorefronts storefronts = MDStorefronts::load(m_db);
    // API accounts are read only when there is an application to match them against.
    const QList<MDApiKeyAccount> accounts = applications.isEmpty() ? QList<MDApiKeyAccount>() : MDApiKeyAccounts::accounts();
    Tally tally;
    Step step;

    if (!m_ratingsOnly) {
        for (const MDApplication &application : applications) {
            if (isCanceled()) {
                step.kind = Step::Kind::Canceled;
                break;
            }
            const MDReviewSource::Choice source = MDReviewSource::forApplication(application, accounts);
            // Applications for which MDReviewSource picks the public feed skip the API; the API
            // read may also turn useFeed on when the key cannot read the application.
            bool useFeed = source.kind == MDReviewSource::Kind::PublicFeed;
            if (!useFeed) {
                step = readApiReviews(application, source.account, storefronts, tally, &useFeed);
                // An API read that ran to its end advances one step per served storefront,
                // matching the per-application steps progressMaximum counts; the feed path
                // advances its own steps.
                if (step.kind == Step::Kind::Go && !useFeed)
                    advanceProgress(double(storefronts.withCountryCode().size()));
            }
            if (step.kind == Step::Kind::Go && useFeed)
                step = readFeedReviews(application, storefronts, tally);
            if (step.kind != Step::Kind::Go)
                break;
        }
    }
    // Ratings are read only when the reviews ended normally; a cancel seen here skips them too.
    if (step.kind == Step::Kind::Go && !isCanceled())
        step = readRatings(applications, storefronts, tally);

    if (step.kind == Step::Kind::Failed)
        return failRun(step.message);
    if (step.kind == Step::Kind::Canceled || isCanceled()) {
        Settings::setValue(kStatusKey, QStringLiteral("Canceled"));
        Settings::sync();
        return true;
    }
    const QString what = m_ratingsOnly ? QStringLiteral("Ratings") : QStringLiteral("Reviews");
    // E.g. 5 of 5 requests failing fails the run; 2 of 5 with 1 throttled leaves "Reviews updated
    // with 2 of 5 requests failing, 1 of them with "too many requests" (...)".
    if (tally.requests > 0 && tally.failures == tally.requests)
        return failRun(QStringLiteral("%1 not updated: every request failed (%2)").arg(what, tally.lastFailure));
    if (tally.failures > 0) {
        QString counted = QStringLiteral("%1 of %2 requests failing").arg(tally.failures).arg(tally.requests);
        if (tally.throttled > 0)
            counted += QStringLiteral(", %1 of them with \"too many requests\"").arg(tally.throttled);
        Settings::setValue(kStatusKey, QStringLiteral("%1 updated with %2 (%3)").arg(what, counted, tally.lastFailure));
    } else {
        Settings::setValue(kStatusKey, m_ratingsOnly ? kRatingsStatusDone : QStringLiteral("Reviews updated successfully"));
    }
    Settings::sync();
    return true;
}

// Picks out the answers that end the step: a cancel (not counted) and a transport failure that is
// not an oversized answer (ends the run). Every other answer, throttled and non-2xx ones included,
// is counted as a request and left to the caller.
std::optional<MDReviewParser::Step> MDReviewParser::endedStep(const Fetch &fetched, Tally &tally)
{
    if (fetched.outcome == Fetch::Outcome::Canceled)
        return Step{Step::Kind::Canceled, {}};
    // An answer too large is an answer: counted as a failed request, the run goes on.
    if (fetched.outcome == Fetch::Outcome::Failed && !fetched.response.tooLarge)
        return Step{Step::Kind::Failed, fetched.response.errorDescription};
    ++tally.requests;
    return std::nullopt;
}

// True when the storefront's answer cannot be used, after counting it as a failure with its
// reason: throttled, too large or a non-2xx status.
bool MDReviewParser::refusedForStorefront(const Fetch &fetched, const QString &storefront, Tally &tally)
{
    if (fetched.outcome == Fetch::Outcome::Throttled) {
        tally.fail(QStringLiteral("%1: too many requests (HTTP %2)").arg(storefront).arg(fetched.response.status), true);
        return true;
    }
    if (fetched.isSuccess())
        return false;
    tally.fail(fetched.response.tooLarge ? QStringLiteral("%1: %2").arg(storefront, fetched.response.errorDescription)
                                         : QStringLiteral("%1: HTTP status %2").arg(storefront).arg(fetched.response.status));
    return true;
}

// Reads up to kFeedPages pages per storefront with a country code and saves each page. added is
// summed over all storefronts, so once kMaxNewReviews reviews were added, no further page is asked
// for this application. A refused answer ends the storefront, not the run.
MDReviewParser::Step MDReviewParser::readFeedReviews(const MDApplication &application, const MDStorefronts &storefronts,
                                                     Tally &tally)
{
    // One MDStoredReviews for the application serves every storefront and page, all with the same
    // moment.
    MDStoredReviews stored(m_db, application.identifier(), now());
    int added = 0;
    for (const MDStorefronts::Storefront &storefront : storefronts.withCountryCode()) {
        if (isCanceled())
            return Step{Step::Kind::Canceled, {}};
        setPhase(QStringLiteral("%1 - %2").arg(application.name(), storefront.name));
        for (int page = 1; page <= kFeedPages && added < kMaxNewReviews; ++page) {
            const Fetch fetched = fetch(HttpClient::Method::Get, feedAddress(storefront.countryCode, page, application.identifier()));
            if (const std::optional<Step> ended = endedStep(fetched, tally))
                return *ended;
            if (refusedForStorefront(fetched, storefront.name, tally))
                break;
            // Past the last page the feed answers an empty feed or plain text: the end.
            const MDStoreAnswers::FeedPage answer = MDStoreAnswers::readReviewFeed(fetched.response.body);
            if (!answer.isFeed || answer.reviews.isEmpty())
                break;
            QList<MDStoredReviews::Incoming> incoming;
            for (const MDStoreAnswers::FeedReview &review : answer.reviews) {
                MDStoredReviews::Incoming item;
                item.reviewId = review.id;
                item.source = MDReview::Source::PublicFeed;
                item.store = storefront.identifier;
                item.rating = review.rating;
                item.title = review.title;
                item.text = review.text;
                item.name = review.name;
                item.version = review.version;
                item.date = review.updated;
                incoming.append(item);
            }
            MDStoredReviews::Saved saved;
            QString error;
            if (!stored.save(incoming, &saved, &error))
                return Step{Step::Kind::Failed,
                            QStringLiteral("The reviews of %1 could not be stored: %2").arg(application.name(), error)};
            added += saved.added;
            m_addedReviews += saved.added;
            // A page of nothing new: the rest of the feed is older still.
            if (saved.added == 0)
                break;
        }
        // Progress moves one step per storefront, however many pages it took.
        advanceProgress(1);
    }
    return Step();
}

// Reads the application's reviews page by page until a page is empty, adds nothing new or has no
// next page, or until kMaxNewReviews were added, then refreshes the replies still waiting. Other
// errors are counted and end the read with a plain Step(); *useFeed is set only when no page had
// been answered, so the caller can fall back to the public feed.
MDReviewParser::Step MDReviewParser::readApiReviews(const MDApplication &application, const MDApiKeyAccount &account,
                                                    const MDStorefronts &storefronts, Tally &tally, bool *useFeed)
{
    setPhase(QStringLiteral("%1 - App Store Connect").arg(application.name()));
    MDStoredReviews stored(m_db, application.identifier(), now());
    QSet<QString> seen;
    int added = 0;
    bool answered = false;
    QString address = customerReviewsAddress(application.identifier());
    while (!address.isEmpty() && added < kMaxNewReviews) {
        QString error;
        // A token is made before every page; when none can be made, the failure is counted without
        // a request.
        const QString authorization = connectAuthorization(account, &error);
        if (authorization.isEmpty()) {
            tally.fail(QStringLiteral("%1: %2").arg(application.name(), error));
            *useFeed = !answered;
            return Step();
        }
        const Fetch fetched = fetch(HttpClient::Method::Get, address,
                                    {{QStringLiteral("Authorization"), authorization},
                                     {QStringLiteral("Accept"), QStringLiteral("application/json")}});
        if (const std::optional<Step> ended = endedStep(fetched, tally))
            return *ended;
        const HttpClient::Response &response = fetched.response;
        // A throttled answer ends the read without falling back to the feed and without refreshing
        // replies.
        if (fetched.outcome == Fetch::Outcome::Throttled) {
            tally.fail(QStringLiteral("%1: App Store Connect answered too many requests (HTTP %2)")
                           .arg(application.name())
                           .arg(response.status),
                       true);
            return Step();
        }
        if (response.tooLarge || !isSuccess(response.status)) {
            const QString detail = response.tooLarge ? response.errorDescription : MDStoreAnswers::errorText(response.body);
            tally.fail(QStringLiteral("%1: App Store Connect answered HTTP %2%3")
                           .arg(application.name())
                           .arg(response.status)
                           .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
            // A key that cannot read the application: its reviews come from the public feed.
            *useFeed = !answered && (response.status == 401 || response.status == 403 || response.status == 404);
            return Step();
        }
        const MDStoreAnswers::ApiPage page = MDStoreAnswers::readCustomerReviews(response.body);
        if (!page.isList) {
            // An unreadable answer ends the read without a fallback, even on the first page.
            tally.fail(QStringLiteral("%1: App Store Connect's answer is not a list of reviews").arg(application.name()));
            return Step();
        }
        answered = true;
        // An empty page still counts as answered and goes on to the reply refresh, so the feed is
        // not used.
        if (page.reviews.isEmpty())
            break;
        QList<MDStoredReviews::Incoming> incoming;
        for (const MDStoreAnswers::ApiReview &review : page.reviews) {
            MDStoredReviews::Incoming item;
            item.reviewId = review.id;
            item.source = MDReview::Source::ConnectApi;
            // A territory without a storefront of ours keeps the review, without a storefront.
            item.store = std::max<qint64>(0, storefronts.storeForTerritory(review.territory));
            item.rating = review.rating;
            item.title = review.title;
            item.text = review.text;
            item.name = review.name;
            // An invalid creation time is kept as a null date.
            item.date = review.created.isValid() ? review.created.toLocalTime() : QDateTime();
            item.reply = review.reply;
            incoming.append(item);
            // seen collects every review id on the pages read, so refreshPendingReplies does not
            // ask again for replies those pages already carried.
            seen.insert(review.id);
        }
        MDStoredReviews::Saved saved;
        if (!stored.save(incoming, &saved, &error))
            return Step{Step::Kind::Failed, QStringLiteral("The reviews of %1 could not be stored: %2").arg(application.name(), error)};
        added += saved.added;
        m_addedReviews += saved.added;
        if (saved.added == 0)
            break;
        address = page.next;
        // A next page on another host ends the read as a counted failure; the reviews saved so far
        // stay.
        if (!address.isEmpty() && !isSameService(address, Config::ascApiUrl())) {
            tally.fail(QStringLiteral("%1: App Store Connect named a next page at another address").arg(application.name()));
            break;
        }
    }
    return refreshPendingReplies(application, account, seen, tally);
}

// Asks for the reply state of up to kMaxPendingReplies reviews of this application whose reply
// waits to be published, newest reply first, skipping those on the pages just read. Each readable
// reply updates its review row. A missing token or a throttled answer stops the refresh; an
// unreadable state is counted and skipped.
MDReviewParser::Step MDReviewParser::refreshPendingReplies(const MDApplication &application, const MDApiKeyAccount &account,
                                                           const QSet<QString> &seen, Tally &tally)
{
    // Replies sent from here wait for the store's review; their reviews may be older than the
    // pages read, so their state is asked for one by one.
    QStringList pending;
    {
        // The select lives in its own block, so its statement is destroyed before any update runs
        // on the same connection.
        SqlStatement select(m_db, "SELECT review_id FROM reviews WHERE application_id = ? AND source = ? "
                                  "AND reply_state = 'PENDING_PUBLISH' AND review_id IS NOT NULL ORDER BY reply_date DESC LIMIT ?");
        select.bind(1, application.identifier());
        select.bind(2, int(MDReview::Source::ConnectApi));
        select.bind(3, kMaxPendingReplies);
        while (select.next())
            if (!seen.contains(select.columnText(0)))
                pending.append(select.columnText(0));
    }
    for (const QString &reviewId : std::as_const(pending)) {
        if (isCanceled())
            return Step{Step::Kind::Canceled, {}};
        QString error;
        const QString authorization = connectAuthorization(account, &error);
        if (authorization.isEmpty())
            return Step();
        const Fetch fetched = fetch(HttpClient::Method::Get, replyAddress(reviewId),
                                    {{QStringLiteral("Authorization"), authorization},
                                     {QStringLiteral("Accept"), QStringLiteral("application/json")}});
        if (const std::optional<Step> ended = endedStep(fetched, tally))
            return *ended;
        if (fetched.outcome == Fetch::Outcome::Throttled) {
            tally.fail(QStringLiteral("%1: App Store Connect answered too many requests (HTTP %2)")
                           .arg(application.name())
                           .arg(fetched.response.status),
                       true);
            return Step();
        }
        if (!fetched.isSuccess()) {
            tally.fail(QStringLiteral("%1: the state of a reply could not be read (HTTP %2)")
                           .arg(application.name())
                           .arg(fetched.response.status));
            continue;
        }
        const MDStoreAnswers::ReplyAnswer answer = MDStoreAnswers::readReply(fetched.response.body);
        if (!answer.isReply || !answer.reply)
            continue; // nothing certain to write
        SqlStatement update(m_db, "UPDATE reviews SET reply_id = ?, reply_text = ?, reply_date = ?, reply_state = ? "
                                  "WHERE application_id = ? AND review_id = ?");
        update.bind(1, answer.reply->id);
        update.bind(2, answer.reply->text);
        update.bind(3, MDReview::replyDateText(answer.reply->lastModified));
        update.bind(4, answer.reply->state);
        update.bind(5, application.identifier());
        update.bind(6, reviewId);
        // Each update commits on its own, so a later failure keeps the replies already written.
        if (!MDWriteTransaction::within(m_db, [&update] { return update.exec(); }))
            return Step{Step::Kind::Failed, QStringLiteral("The reply of a review of %1 could not be stored: %2")
                                                .arg(application.name(), QString::fromUtf8(sqlite3_errmsg(m_db)))};
    }
    return Step();
}

// Asks the lookup service for the ratings of every chosen application in each storefront with a
// country code, in batches of kLookupBatch ids, e.g. 5 ids in batches of 2 go as 2, 2 and 1. A
// refused or unreadable batch is counted and skipped; a storage failure ends the run.
MDReviewParser::Step MDReviewParser::readRatings(const QList<MDApplication> &applications, const MDStorefronts &storefronts,
                                                 Tally &tally)
{
    if (applications.isEmpty())
        return Step();
    QList<qint64> ids;
    for (const MDApplication &application : applications)
        ids.append(application.identifier());
    for (const MDStorefronts::Storefront &storefront : storefronts.withCountryCode()) {
        if (isCanceled())
            return Step{Step::Kind::Canceled, {}};
        setPhase(QStringLiteral("Ratings - %1").arg(storefront.name));
        for (qsizetype first = 0; first < ids.size(); first += kLookupBatch) {
            const QList<qint64> batch = ids.mid(first, kLookupBatch);
            const Fetch fetched = fetch(HttpClient::Method::Get, lookupAddress(batch, storefront.countryCode));
            if (const std::optional<Step> ended = endedStep(fetched, tally))
                return *ended;
            if (refusedForStorefront(fetched, storefront.name, tally))
                continue;
            const std::optional<QList<MDStoreAnswers::LookupResult>> results = MDStoreAnswers::readLookup(fetched.response.body);
            // The lookup answer must be readable as a whole; otherwise the batch counts as failed
            // and the next one is asked.
            if (!results) {
                tally.fail(QStringLiteral("%1: the lookup answer is not readable").arg(storefront.name));
                continue;
            }
            QString error;
            // The batch's own ids are passed, so results naming other applications are ignored.
            if (!saveRatings(storefront.identifier, *results, QSet<qint64>(batch.cbegin(), batch.cend()), &error))
                return Step{Step::Kind::Failed, QStringLiteral("The ratings could not be stored: %1").arg(error)};
        }
        // One progress step per storefront, matching the +1 in progressMaximum.
        advanceProgress(1);
    }
    return Step();
}

// Stores one storefront's lookup ratings in one transaction. Only results with a count and an
// average, for an id that was asked, are kept. The application's first ratings row for the
// storefront is updated, or a row is inserted when there is none, with the five star counts
// written as NULL. A row already holding the same average and count, NULL stars and today's date
// is left untouched, so a second run on one day writes nothing.
bool MDReviewParser::saveRatings(qint64 store, const QList<MDStoreAnswers::LookupResult> &results, const QSet<qint64> &asked,
                                 QString *error)
{
    QList<MDStoreAnswers::LookupResult> rated;
    for (const MDStoreAnswers::LookupResult &result : results)
        if (result.count && result.average && asked.contains(result.trackId))
            rated.append(result);
    if (rated.isEmpty())
        return true;
    MDWriteTransaction transaction(m_db);
    if (!transaction.isActive()) {
        *error = transaction.error();
        return false;
    }
    const QString day = MDDate::dbDateRepresentation(now());
    SqlStatement stored(m_db, "SELECT id, average, rating_count, stars_5 IS NULL, date FROM ratings "
                              "WHERE application_id = ? AND store_id = ? ORDER BY id LIMIT 1");
    // The lookup service gives no split by stars: the five counts are unknown.
    SqlStatement insert(m_db, "INSERT INTO ratings (store_id, application_id, stars_5, stars_4, stars_3, stars_2, stars_1, "
                              "average, date, rating_count) VALUES (?, ?, NULL, NULL, NULL, NULL, NULL, ?, ?, ?)");
    SqlStatement update(m_db, "UPDATE ratings SET stars_5 = NULL, stars_4 = NULL, stars_3 = NULL, stars_2 = NULL, "
                              "stars_1 = NULL, average = ?, date = ?, rating_count = ? WHERE id = ?");
    bool ok = stored.isValid() && insert.isValid() && update.isValid();
    for (const MDStoreAnswers::LookupResult &result : std::as_const(rated)) {
        if (!ok)
            break;
        stored.reset();
        stored.bind(1, result.trackId);
        stored.bind(2, store);
        if (stored.next()) {
            const qint64 row = stored.columnInt64(0);
            const bool same = stored.columnDouble(1) == *result.average && !stored.columnIsNull(2)
                && stored.columnInt64(2) == *result.count && stored.columnInt(3) != 0 && stored.columnText(4) == day;
            // The select is reset before writing, so the update runs while no read is in progress
            // on it.
            stored.reset();
            if (same)
                continue;
            update.reset();
            update.bind(1, *result.average);
            update.bind(2, day);
            update.bind(3, *result.count);
            update.bind(4, row);
            ok = update.exec();
        } else {
            // No row may also mean the select failed; that failure is kept as the error instead of
            // inserting.
            ok = !stored.hasFailed();
            insert.reset();
            insert.bind(1, store);
            insert.bind(2, result.trackId);
            insert.bind(3, *result.average);
            insert.bind(4, day);
            insert.bind(5, *result.count);
            ok = ok && insert.exec();
        }
    }
    if (!ok) {
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return false;
    }
    if (!transaction.commit()) {
        *error = transaction.error();
        return false;
    }
    return true;
}
