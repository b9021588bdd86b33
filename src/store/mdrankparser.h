#pragma once

#include "mdstorefronts.h"
#include "mdstoreworker.h"

#include "platform/httpclient.h"
#include "storage/mdtop.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <sqlite3.h>

class MDReferenceData;

// Fetches the chosen charts ("Selected Tops" in the storefronts of "Selected Stores") in every
// chart kind, finds the user's applications on each and records their positions. A run broken
// off by a network failure leaves the name of its last finished chart in "Last Ranks Update
// Key", and a run started within the update period resumes from there. Runs on the calling
// job's thread, one request at a time.
//
// The setting "Store Service" chooses where charts come from. The current service is the chart
// service of MARDEL_ITUNES_URL (the ordered ids of a chart; the place is the index + 1), or,
// where it answers nothing usable, the older feed of the same chart. App Store charts are asked
// for iPhone (iPhone and universal applications) and for iPad (iPad applications), Mac App
// Store charts for Mac applications; a chart none of the applications can be in is not asked
// for. The legacy service is the store's old chart page (MARDEL_CHARTS_URL).
class MDRankParser : public MDStoreWorker
{
public:
    // One application found on a page.
    struct Find
    {
        qint64 application = -1;
        int place = 0;
    };

    // The charts, storefronts and products come from `references`, which outlive the parser.
    MDRankParser(sqlite3 *db, const MDReferenceData &references);
    ~MDRankParser() override;
    static std::unique_ptr<MDRankParser> initWithDatabase(sqlite3 *db, const MDReferenceData &references);

    // The whole run. Answers false when it failed: a transport error (the resume key stays),
    // or every chart request answered with an error. The status setting and a notification
    // say which, and the worker is then cancelled so its job skips its completion notice. A
    // cancelled run answers true.
    bool parse() override;

    // The text of the notice that ends a run that was not cancelled: the status the run left,
    // "Ranks checked successfully" or how many of its requests failed.
    static QString completionText();

    // The chosen charts, one per chosen category and storefront, sorted by name.
    static QList<MDTop> chartEntries(const MDReferenceData &references);
    // "App Store - Games - ..." style name of an entry: store kind, category, storefront.
    static QString entryName(const MDCategory &category, const MDStore &store);

    static QString requestAddress(const MDTop &top);
    static HttpClient::Headers requestHeaders(const MDTop &top);

    // The current service's charts by platform: the chart service's name of a chart kind
    // (27 free, 30 paid, 38 grossing) and the older feed's; empty for other kinds.
    enum class Platform { IPhone = 0, IPad = 1, Mac = 2 };
    static Platform platformOf(const QString &applicationType);
    static QString chartName(qint64 pop, Platform platform);
    static QString feedName(qint64 pop, Platform platform);
    static QString chartAddress(const QString &countryCode, int genre, const QString &chart);
    static QString chartFeedAddress(const QString &countryCode, const QString &feed, int genre);

    // The applications found on a chart page, in page order and then in the order of the
    // identifiers given; an application found in several items is found once per item.
    static QList<Find> scanPage(const QString &page, const QList<qint64> &applications);
    // A piece of the page with its lines trimmed, inner white space collapsed, empty lines
    // dropped, and the lines joined without a separator.
    static QString flattenPiece(QStringView piece);
    // Capture group 1 of the first match of  <span class="index">.*?([0-9]+).*</span>  in the
    // piece, found in one pass over it (a backtracking matcher needs quadratic time on long
    // pieces); null when there is no match.
    static QString positionInPiece(QStringView piece);
    // The identifiers named by the piece's adam-id="..." attributes, as written.
    static QSet<QString> adamIds(QStringView piece);

private:
    const MDReferenceData &m_references;

    // What a run knows and counted.
    struct Run
    {
        bool legacy = false;
        QList<std::shared_ptr<MDPop>> pops;
        QList<qint64> applications;
        QHash<qint64, Platform> platforms;
        MDStorefronts storefronts;
        int requests = 0;
        int failures = 0;
        int throttled = 0;
        QString lastFailure;
    };
    // How one chart entry ended: done, cancelled, or the run fails with the message.
    struct EntryResult
    {
        enum class Kind { Done, Canceled, Failed };
        Kind kind = Kind::Done;
        QString message;
    };
    EntryResult fetchLegacyEntry(MDTop &entry, Run &run);
    EntryResult fetchCurrentEntry(MDTop &entry, Run &run);

    // Stores the finds of one page in one transaction; false with SQLite's message in error
    // when that failed.
    bool saveFinds(const MDTop &top, const QList<Find> &finds, QString *error);
};
