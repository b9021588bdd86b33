#pragma once

#include "mdjob.h"

#include "data/mdqueries.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class MDWorker;

// The descriptions of the background jobs: reports download, reviews, ratings, ranks, report
// import and sync. Each job drives one worker through its run; the queue (MDJobQueue) applies
// the one-job-at-a-time and hand-over rules to all of them. A job whose worker is missing cannot
// be described (its command stays disabled).
class MDJobCatalogue
{
    Q_DECLARE_TR_FUNCTIONS(MDJobCatalogue)

public:
    // A worker's run (download, parse, sync).
    using Run = std::function<void()>;
    // Imports one report file; answers an error sentence, or an empty text on success.
    using ImportFile = std::function<QString(const QString &path)>;
    // What keeps a worker's run from doing anything (nothing chosen to download), asked before
    // its job starts; none set when the run can go ahead.
    using Precheck = std::function<MDJobProblem()>;

    // The jobs count units, unread reviews and chosen charts through `queries`, which outlive
    // the catalogue and its jobs.
    explicit MDJobCatalogue(const MDQueries &queries);

    struct WorkerSlot
    {
        MDWorker *worker = nullptr;
        Run run;
        ImportFile importFile;
        Precheck precheck;
        bool isSet() const { return worker != nullptr && bool(run); }
    };

    void setReportWorker(MDWorker *worker, Run download, ImportFile importFile);
    // Another review worker has no ratings-only run (ratings come with its reviews) and counts
    // no reviews of its own until setRatingsRun says otherwise.
    void setReviewWorker(MDWorker *worker, Run parse, Precheck precheck = {});
    void setRatingsRun(Run ratingsOnly, std::function<int()> newReviewCount);
    void setRankWorker(MDWorker *worker, Run parse, Precheck precheck = {});
    void setSyncWorker(MDWorker *worker, Run startSync);
    // Called on the main thread with the units a reports run added.
    void setUnitsAddedHandler(std::function<void(qint64 units)> handler) { m_unitsAdded = std::move(handler); }

    const WorkerSlot &reports() const { return m_reports; }
    const WorkerSlot &reviews() const { return m_reviews; }
    const WorkerSlot &ranks() const { return m_ranks; }
    const WorkerSlot &sync() const { return m_sync; }
    bool canImport() const { return m_reports.worker && m_reports.importFile; }
    bool hasRatingsRun() const { return bool(m_ratingsRun); }
    // Sets the cancel flag of every worker.
    void cancelWorkers() const;

    // Why the reports cannot be downloaded with the accounts as they are (every account, of
    // either kind, must be able to sign in); none when they can.
    static MDJobProblem accountsProblem();

    MDJob reportsJob() const;
    MDJob reviewsJob() const;
    MDJob ratingsJob() const;
    MDJob ranksJob() const;
    MDJob importJob(const QStringList &paths) const;
    MDJob syncJob() const;
    // Sums the days of the summary tables that a schema step made over existing rows, that were
    // found missing or different, or that another program marked; the figures read the rows
    // until it is done.
    MDJob summariesJob() const;

private:
    static MDJob describedJob(const QString &name, const QString &title, MDWorker *worker);
    // The reviews and the ratings jobs: one run of the review worker, then its completion notice.
    MDJob storeDataJob(const QString &name, const QString &title, const QString &noticeTitle, bool ratingsOnly,
                       const Run &run, const std::function<QString()> &completion) const;

    const MDQueries m_queries;
    WorkerSlot m_reports;
    WorkerSlot m_reviews;
    WorkerSlot m_ranks;
    WorkerSlot m_sync;
    // The review worker's ratings-only run, and the number its completion notice gives.
    Run m_ratingsRun;
    std::function<int()> m_reviewCount;
    std::function<void(qint64)> m_unitsAdded;
};
