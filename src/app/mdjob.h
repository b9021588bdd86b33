#pragma once

#include <QList>
#include <QString>

#include <functional>

class MDJobQueue;
class MDWorker;

// A notification a job posts when it has done its work: a title and a text, under the name
// "New event".
struct MDJobNotice
{
    QString title;
    QString text;
};

// What a job that failed, or that needs the user, leaves for the window's message bar (the
// desktop notification goes out as before): the notification's title and text, as mardel-cli
// prints them, and the buttons that put it right.
struct MDJobProblem
{
    enum class Fix { TryAgain, OpenAccounts, ChooseApplications, ChooseCharts, SetUpSync, CopyAddress };

    QString title;
    QString text;
    QList<Fix> fixes;
    // The job needs the user rather than having failed (approve in the browser, for instance).
    bool needsAction = false;

    bool isSet() const { return !text.isEmpty(); }
};

// What a job's body reports back to the queue.
struct MDJobResult
{
    // The data changed: the queue reloads what the job's description asks for and refreshes the
    // sidebar and the current view.
    bool changedData = false;
    // Posted after the refresh, unless the job was cancelled.
    QList<MDJobNotice> notices;
};

// One background job, described: the queue runs every job in the same frame (panel opened,
// progress started, body on the job's own thread, reload and refresh when the data changed,
// notifications, progress stopped, panel closed, pending requests handed over).
struct MDJob
{
    // What is reloaded before the sidebar and the current view refresh.
    enum class Reload { None, References, Data };
    // A pending request that the job clears when it starts.
    enum class Clears { None, Reports, Ranks };
    // Which pending requests the job hands over when it has closed its panel. Reports before
    // ranks: when both are pending, ranks waits for the reports job to end.
    enum class HandOver { None, Reports, Ranks, ReportsThenRanks };

    // Short name used in signals and logs: "reports", "reviews", "ratings", "ranks", "import", "sync".
    QString name;
    // The panel's title while the job runs.
    QString title;
    // Cleared before the body runs; the cancel command sets it; read afterwards to decide whether
    // the job reloads and notifies.
    MDWorker *worker = nullptr;
    // The bar's range at the start, worked out on the job's thread; none or 0: indeterminate.
    std::function<int()> maximum;
    // The work itself, on the job's thread; it may pause, report progress and run things on the
    // main thread through the queue.
    std::function<MDJobResult(MDJobQueue &)> body;
    Reload reload = Reload::None;
    Clears clears = Clears::None;
    HandOver handOver = HandOver::ReportsThenRanks;
    // Files opened from outside: starts at once, beside a running job.
    bool exclusive = true;
    // A reports run that added units before it was stopped still shows them.
    bool reloadEvenIfCanceled = false;
};
