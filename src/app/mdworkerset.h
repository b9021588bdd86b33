#pragma once

#include <QCoreApplication>

#include <memory>

#include <sqlite3.h>

class MDApiReportDownloader;
class MDDropboxSync;
class MDJobCatalogue;
class MDJobQueue;
class MDRankParser;
class MDReferenceData;
class MDStoreData;
class MDReportDownloader;
class MDReviewParser;

// The workers of the background jobs, made on the shared connection: the auto-ingestion and
// the API report downloaders (one reports job runs both), the review and rank parsers and the
// sync. Each reports its progress to the job queue and posts its notices through it; install()
// hands their runs, with what each run leaves for the message bar, to the job catalogue.
class MDWorkerSet
{
    Q_DECLARE_TR_FUNCTIONS(MDWorkerSet)

public:
    // The parsers read the products, storefronts and charts through `references` and count
    // unread reviews through `store`; both outlive the set.
    MDWorkerSet(sqlite3 *db, MDJobQueue *jobs, const MDReferenceData &references, const MDStoreData &store);
    ~MDWorkerSet();

    void install(MDJobCatalogue &catalogue);
    // Stops the worker that no catalogue slot holds (the API downloader); the catalogue
    // cancels the others.
    void cancel();

    MDReportDownloader *reportDownloader() const { return m_reportDownloader.get(); }
    MDApiReportDownloader *apiReportDownloader() const { return m_apiReportDownloader.get(); }
    MDReviewParser *reviewParser() const { return m_reviewParser.get(); }
    MDRankParser *rankParser() const { return m_rankParser.get(); }
    MDDropboxSync *dropboxSync() const { return m_dropboxSync.get(); }

private:
    void installReports(MDJobCatalogue &catalogue);
    void installReviews(MDJobCatalogue &catalogue);
    void installRanks(MDJobCatalogue &catalogue);
    void installSync(MDJobCatalogue &catalogue);

    MDJobQueue *m_jobs;
    const MDReferenceData &m_references;
    std::unique_ptr<MDReportDownloader> m_reportDownloader;
    std::unique_ptr<MDApiReportDownloader> m_apiReportDownloader;
    std::unique_ptr<MDReviewParser> m_reviewParser;
    std::unique_ptr<MDRankParser> m_rankParser;
    std::unique_ptr<MDDropboxSync> m_dropboxSync;
};
