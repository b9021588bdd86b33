#pragma once

#include "mdstoreworker.h"

#include "platform/httpclient.h"
#include "storage/mdtop.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <sqlite3.h>

// Fetches the chosen charts ("Selected Tops" in the storefronts of "Selected Stores") in every
// chart kind, finds the user's applications on each page and records their positions. A run
// broken off by a network failure leaves the name of its last finished chart in
// "Last Ranks Update Key", and a run started within the update period resumes from there.
// Runs on the calling job's thread, one request at a time.
class MDRankParser : public MDStoreWorker
{
public:
    // One application found on a page.
    struct Find
    {
        qint64 application = -1;
        int place = 0;
    };

    explicit MDRankParser(sqlite3 *db);
    ~MDRankParser() override;
    static std::unique_ptr<MDRankParser> initWithDatabase(sqlite3 *db);

    // The whole run. Answers false when it failed: a transport error (the resume key stays),
    // or every chart request answered with an error. The status setting and a notification
    // say which, and the worker is then cancelled so its job skips its completion notice. A
    // cancelled run answers true.
    bool parse() override;

    // The text of the notice that ends a run that was not cancelled: the status the run left,
    // "Ranks checked successfully" or how many of its requests failed.
    static QString completionText();

    // The chosen charts, one per chosen category and storefront, sorted by name.
    static QList<MDTop> chartEntries();
    // "App Store - Games - ..." style name of an entry: store kind, category, storefront.
    static QString entryName(const MDCategory &category, const MDStore &store);

    static QString requestAddress(const MDTop &top);
    static HttpClient::Headers requestHeaders(const MDTop &top);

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
    // Stores the finds of one page in one transaction; false with SQLite's message in error
    // when that failed.
    bool saveFinds(const MDTop &top, const QList<Find> &finds, QString *error);
};
