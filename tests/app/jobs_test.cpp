// The rules shared by every background job: one at a time, pending requests handed over in
// order after the panel has closed, cancel, reload and notifications, the badge.
#include "apptestfixture.h"

#include "mdaccountscontroller.h"
#include "mdmessagebar.h"
#include "prefswindow.h"

#include "platform/mddownloadlock.h"
#include "storage/sqlstatement.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

namespace {

// Keeps only the job-lifecycle entries of the log (start:, run:, finish: and "panel closed"), so
// order checks ignore notify:, import:, pause: and refresh entries. For example, {"start:ranks",
// "notify:Ranks:…", "run:ranks", "panel closed", "finish:ranks"} becomes the same list without the
// notify: entry.
QStringList jobEvents(const QStringList &events)
{
    QStringList kept;
    for (const QString &event : events) {
        if (event.startsWith(QLatin1String("start:")) || event.startsWith(QLatin1String("run:"))
            || event.startsWith(QLatin1String("finish:")) || event == QLatin1String("panel closed"))
            kept.append(event);
    }
    return kept;
}

// Keeps only the "notify:<title>:<text>" entries, in log order, so tests can compare the
// user-visible notices exactly.
QStringList notifications(const QStringList &events)
{
    QStringList kept;
    for (const QString &event : events) {
        if (event.startsWith(QLatin1String("notify:")))
            kept.append(event);
    }
    return kept;
}

// The lifecycle a non-import job is expected to log. "panel closed" comes before "finish:", which
// is the rule that a pending request is handed over only after the panel has closed. Imports have
// no run: step, so they are built separately further down.
QStringList cycle(const QString &job)
{
    return {QStringLiteral("start:") + job, QStringLiteral("run:") + job, QStringLiteral("panel closed"),
            QStringLiteral("finish:") + job};
}

// Reads the "enabled" property through QObject, so one helper serves both QAction and QWidget
// entries of downloadControls().
bool isEnabled(QObject *control)
{
    return control->property("enabled").toBool();
}

// Inserts one sales row with the given units on a fixed date. Worker bodies use it to make new
// units for the badge, and the quit test uses it to prove a late write reaches the file.
void addUnits(int units)
{
    SqlStatement insert(Database::sharedDatabase(), "INSERT INTO sales (units, date) VALUES (?, '2024-01-02')");
    insert.bind(1, units);
    insert.exec();
}

// Adds `count` review rows flagged is_new = 1; with count 0 nothing is inserted.
void addNewReviews(int count)
{
    for (int i = 0; i < count; ++i)
        sqlExec(Database::sharedDatabase(), "INSERT INTO reviews (store_id, application_id, is_new) VALUES (1, 1, 1)");
}

} // namespace

using JobRules = AppTest;

// Each case starts from a fresh fixture and asserts that the command only explains itself and
// opens the accounts pane, with no job, panel or worker run.
TEST_F(JobRules, ReportsCommandWithoutUsableAccountsOpensAccountsPaneAndStartsNothing)
{
    struct Case
    {
        const char *what;
        QVariantList accounts;
        QString said; // what the message bar says first
    };
    // The process id is part of the Apple ID, so this account is not the one
    // addAccountWithPassword stores and has no password of its own.
    const QString nopassword = QStringLiteral("nopassword-%1@example.com").arg(::getpid());
    // The third case's expected text depends on whether a keyring service is reachable, since
    // without one no password lookup can even be tried.
    const QList<Case> cases = {
        {"no accounts", {}, QStringLiteral("Reports: No accounts. Add your Apple ID and vendor number, or an App Store "
                                           "Connect API key, to download your reports.")},
        {"empty Apple ID", {QVariantMap{{"id", ""}, {"vendor", "1"}}}, QStringLiteral("Reports: An account has no Apple ID.")},
        {"no stored password", {QVariantMap{{"id", nopassword}, {"vendor", "1"}}},
         keyringAvailable() ? QStringLiteral("Reports: No password stored for %1.").arg(nopassword)
                            : QStringLiteral("Reports: No keyring service answers, so the accounts' passwords cannot be read.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The first iteration tears down the fixture gtest already set up; each later case gets
        // clean settings, log and delegate.
        TearDown();
        SetUp();
        if (!c.accounts.isEmpty())
            Settings::setValue(QStringLiteral("Accounts"), c.accounts);
        makeDelegate();
        delegate->start();

        delegate->downloadReports();

        // The window says why before the pane opens.
        MDMessageBar *bar = delegate->mainWindow()->messageBar();
        EXPECT_EQ(bar->text(), c.said);
        ASSERT_EQ(bar->actionButtons().size(), 1);
        EXPECT_EQ(bar->actionButtons().first()->text(), QStringLiteral("Open Accounts…"));
        MDPrefsController *prefs = delegate->preferencesController();
        EXPECT_TRUE(prefs->window()->isVisible());
        EXPECT_EQ(prefs->selectedIdentifier(), QStringLiteral("TOOLBAR_APPLEID"));
        // Opening the pane for the command is not the user's choice of pane.
        EXPECT_FALSE(Settings::contains(QStringLiteral("SelectedPrefView")));
        // Lets any queued job start run, so the checks below would catch a job that started late.
        QCoreApplication::processEvents();
        EXPECT_FALSE(delegate->isDownloading());
        EXPECT_FALSE(delegate->hasRunningJobs());
        EXPECT_FALSE(panel()->isOpen());
        EXPECT_EQ(reports.runs.load(), 0);
        EXPECT_TRUE(jobEvents(log.events()).isEmpty()) << log.events().join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(JobRules, OneJobAtATimeWithCommandsDisabledTogether)
{
    makeDelegate();
    // The gate holds the ranks worker inside its run, keeping exactly one job busy while the other
    // commands are tried.
    Gate gate;
    ranks.body = [&gate](TestWorker &) { gate.wait(); };

    for (QObject *control : delegate->mainWindow()->downloadControls())
        EXPECT_TRUE(isEnabled(control)) << control->objectName().toStdString();

    delegate->updateRanks();
    // The job counts as running from its start, before its thread has shown anything.
    EXPECT_TRUE(delegate->isDownloading());
    ASSERT_TRUE(waitUntil([this] { return ranks.runs.load() == 1; }));
    EXPECT_TRUE(panel()->isOpen());
    EXPECT_TRUE(panel()->cancelButton()->isEnabled());
    for (QObject *control : delegate->mainWindow()->downloadControls())
        EXPECT_FALSE(isEnabled(control)) << control->objectName().toStdString();

    // Every command issued during the running job must start nothing. importReports must not even
    // open its file dialog; a repeated updateRanks only leaves a ranks request pending.
    delegate->downloadReviews();
    delegate->downloadRatings();
    delegate->syncDropbox();
    delegate->importReports();
    delegate->updateRanks();
    QCoreApplication::processEvents();
    EXPECT_EQ(reviews.runs.load(), 0);
    EXPECT_EQ(sync.runs.load(), 0);
    EXPECT_EQ(ranks.runs.load(), 1);
    EXPECT_EQ(delegate->mainWindow()->findChild<QFileDialog *>(), nullptr);
    EXPECT_TRUE(delegate->isRanksUpdatePending());

    // Releasing the gate lets the ranks run end; after it the panel closes and all download
    // controls come back together.
    gate.open();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(panel()->isOpen());
    EXPECT_FALSE(panel()->cancelButton()->isEnabled());
    for (QObject *control : delegate->mainWindow()->downloadControls())
        EXPECT_TRUE(isEnabled(control)) << control->objectName().toStdString();
    // The ranks job hands over only a reports request; the ranks request stays pending.
    EXPECT_EQ(ranks.runs.load(), 1);
    EXPECT_TRUE(delegate->isRanksUpdatePending());
    // Exactly one completion notice and one refresh pair: the blocked requests added no runs.
    EXPECT_EQ(notifications(log.events()), QStringList{QStringLiteral("notify:Ranks:Ranks checked successfully")});
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 1);
    EXPECT_EQ(log.count(QStringLiteral("refreshSelectedItem")), 1);
}

TEST_F(JobRules, PendingRequestsAreHandedOverInOrderAfterThePanelCloses)
{
    // Reports jobs need a stored password, so without a keyring service the test cannot start
    // them.
    if (!keyringAvailable())
        GTEST_SKIP() << "no Secret Service on the session bus: reports jobs need a stored password";

    struct Case
    {
        const char *running;
        QStringList requests;
        QStringList expectedJobs;
    };
    // Each case names the job left running, the requests made while it runs, and the job order the
    // log must show at the end.
    const QList<Case> cases = {
        // Both pending when the reviews job ends: reports first, ranks when reports has ended.
        {"reviews", {"reports", "ranks"}, {"reviews", "reports", "ranks"}},
        {"reviews", {"ranks", "reports"}, {"reviews", "reports", "ranks"}},
        {"ranks", {"reports"}, {"ranks", "reports"}},
        {"reports", {"ranks"}, {"reports", "ranks"}},
        // A timer's request during an import is carried out after it, not lost.
        {"import", {"reports", "ranks"}, {"import", "reports", "ranks"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.running) + " running, requests " + c.requests.join(QLatin1Char(',')).toStdString());
        TearDown();
        SetUp();
        addAccountWithPassword();
        makeDelegate();

        Gate gate;
        // Picks the worker that must block. The import case falls through to the reports worker,
        // but it is blocked by importFile instead.
        TestWorker *blocked = QLatin1String(c.running) == QLatin1String("reviews") ? &reviews
                              : QLatin1String(c.running) == QLatin1String("ranks") ? &ranks
                                                                                  : &reports;
        // Only the worker's first run waits at the gate. A later run of the same worker, for
        // example a handed-over request, passes straight through.
        std::atomic<bool> first{true};
        blocked->body = [&gate, &first](TestWorker &) {
            if (first.exchange(false))
                gate.wait();
        };
        if (QLatin1String(c.running) == QLatin1String("import"))
            importFile = [&gate](const QString &) { gate.wait(); return QString(); };

        const QString running = QString::fromLatin1(c.running);
        if (running == QLatin1String("reviews"))
            delegate->downloadReviews();
        else if (running == QLatin1String("ranks"))
            delegate->updateRanks();
        else if (running == QLatin1String("reports"))
            delegate->downloadReports();
        else
            delegate->openFiles({QStringLiteral("/tmp/report.txt")});
        // Waits until the running job has logged more than its start, so the requests below arrive
        // while it is really running.
        ASSERT_TRUE(waitUntil([this] { return log.events().size() > 1; }));

        for (const QString &request : c.requests) {
            if (request == QLatin1String("reports"))
                delegate->downloadReports();
            else
                delegate->updateRanks();
        }
        // Only the running job has started: start and run for a worker job, but only start for an
        // import, which logs no run: entry.
        EXPECT_EQ(jobEvents(log.events()).count(QStringLiteral("start:") + running), 1);
        EXPECT_EQ(jobEvents(log.events()).size(), running == QLatin1String("import") ? 1 : 2);

        gate.open();
        // Waits for the last expected job to finish with nothing left running, so the whole
        // handover chain is complete before the order is compared.
        ASSERT_TRUE(waitUntil([&] {
            return jobEvents(log.events()).count(QStringLiteral("finish:") + c.expectedJobs.last()) == 1
                   && !delegate->hasRunningJobs();
        }));
        // Builds the full expected sequence. An import contributes start, panel closed and finish;
        // every other job contributes its cycle().
        QStringList expected;
        for (const QString &job : c.expectedJobs)
            expected += job == QLatin1String("import")
                            ? QStringList{QStringLiteral("start:import"), QStringLiteral("panel closed"),
                                          QStringLiteral("finish:import")}
                            : cycle(job);
        EXPECT_EQ(jobEvents(log.events()), expected) << log.events().join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(delegate->isReportsDownloadPending());
        EXPECT_FALSE(delegate->isRanksUpdatePending());
        // importFile captures this iteration's gate by reference. Clearing it keeps the next case
        // from calling into a Gate that no longer exists.
        importFile = nullptr;
    }
}

TEST_F(JobRules, CancelAfterTheSecondOfFiveFilesStopsTheImport)
{
    makeDelegate();
    std::atomic<bool> secondReached{false};
    // While the second file is imported, the hook polls the reports worker's cancel flag for up to
    // ten seconds. The job stays inside file 2 until cancelDownloads takes effect.
    importFile = [&](const QString &path) {
        if (path.endsWith(QLatin1String("2.txt"))) {
            secondReached = true;
            // The user cancels while the second file is being imported.
            const QDeadlineTimer deadline(10000);
            while (!reports.isCanceled() && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return QString();
    };
    QStringList files;
    for (int i = 1; i <= 5; ++i)
        files.append(QStringLiteral("/reports/%1.txt").arg(i));

    delegate->openFiles(files);
    // Cancels only once file 2 is being imported, so files 1 and 2 are reached and 3 to 5 must
    // never be.
    ASSERT_TRUE(waitUntil([&] { return secondReached.load(); }));
    delegate->cancelDownloads();
    // The cancel button goes disabled at once, before the job has actually stopped.
    EXPECT_FALSE(panel()->cancelButton()->isEnabled());
    ASSERT_TRUE(waitIdle());

    // Strips the seven-character "import:" prefix to recover the imported paths in order.
    QStringList imported;
    for (const QString &event : log.events()) {
        if (event.startsWith(QLatin1String("import:")))
            imported.append(event.mid(7));
    }
    // Files 1 and 2 are both logged as imported; a cancelled import shows no notice and does no
    // refresh.
    EXPECT_EQ(imported, files.mid(0, 2));
    EXPECT_TRUE(notifications(log.events()).isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("refresh")), 0);
    // Only the pause after the last file; none before a reload.
    EXPECT_EQ(log.count(QStringLiteral("pause:1")), 1);
    EXPECT_FALSE(panel()->isOpen());
    EXPECT_EQ(log.count(QStringLiteral("panel closed")), 1);
    // The panel keeps its last state: five files planned, progress 2.0 for the two files reached.
    EXPECT_EQ(panel()->maximum(), 5);
    EXPECT_DOUBLE_EQ(panel()->progress(), 2.0);
}

TEST_F(JobRules, CompletedImportReloadsRefreshesAndTellsWhichFilesFailed)
{
    struct Case
    {
        const char *what;
        QString failing;
        QStringList expectedNotifications;
    };
    const QList<Case> cases = {
        {"all imported", QString(), {QStringLiteral("notify:Import:Import completed")}},
        {"one unreadable",
         QStringLiteral("b.txt"),
         {QStringLiteral("notify:Import:Import completed"),
          QStringLiteral("notify:Import:b.txt was not imported: The file cannot be read.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        makeDelegate();
        const QString failing = c.failing;
        // The fake importer returns an error text for the failing file and an empty string for
        // success. With an empty `failing`, every file succeeds.
        importFile = [failing](const QString &path) {
            return !failing.isEmpty() && path.endsWith(failing) ? QStringLiteral("The file cannot be read.")
                                                                 : QString();
        };
        delegate->openFiles({QStringLiteral("/r/a.txt"), QStringLiteral("/r/b.txt"), QStringLiteral("/r/c.txt")});
        ASSERT_TRUE(waitIdle());

        const QStringList events = log.events();
        EXPECT_EQ(notifications(events), c.expectedNotifications);
        // Three files give two "pause:1" entries here.
        EXPECT_EQ(events.count(QStringLiteral("pause:1")), 2);
        // The refresh must be followed directly by refreshSelectedItem, and both must come before
        // the first notification.
        const qsizetype refresh = events.indexOf(QStringLiteral("refresh"));
        ASSERT_GE(refresh, 0);
        EXPECT_EQ(events.indexOf(QStringLiteral("refreshSelectedItem")), refresh + 1);
        EXPECT_LT(refresh, events.indexOf(c.expectedNotifications.first()));
        // After a completed import the panel still shows its title and the last step, "Reloading
        // data...".
        EXPECT_EQ(panel()->title(), QStringLiteral("Importing reports..."));
        EXPECT_EQ(panel()->details(), QStringLiteral("Reloading data..."));
        importFile = nullptr;
    }
}

TEST_F(JobRules, FilesOpenedWhileAJobRunsAreImportedAtOnce)
{
    makeDelegate();
    Gate gate;
    ranks.body = [&gate](TestWorker &) { gate.wait(); };
    delegate->updateRanks();
    ASSERT_TRUE(waitUntil([this] { return ranks.runs.load() == 1; }));

    // With the window hidden, opening a file must show it again and import at once, even though
    // the ranks job is blocked.
    delegate->mainWindow()->hide();
    delegate->activate({QStringLiteral("/r/opened.txt")});
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
    ASSERT_TRUE(waitUntil([this] { return log.count(QStringLiteral("finish:import")) == 1; }));
    EXPECT_EQ(log.count(QStringLiteral("import:/r/opened.txt")), 1);
    // The ranks job still runs: its panel stays open and the commands stay disabled.
    EXPECT_TRUE(delegate->isDownloading());
    EXPECT_TRUE(panel()->isOpen());
    EXPECT_EQ(panel()->title(), QStringLiteral("Updating ranks..."));
    EXPECT_FALSE(isEnabled(delegate->mainWindow()->downloadReportItem()));

    // The download commands come back only after the ranks job, not after the import.
    gate.open();
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(panel()->isOpen());
    EXPECT_TRUE(isEnabled(delegate->mainWindow()->downloadReportItem()));
}

// Files and folders dropped on the window are imported like opened ones: a folder stands for the
// reports inside it; a drag of anything but local files is refused.
TEST_F(JobRules, DroppedFilesAndFoldersAreImported)
{
    makeDelegate();
    QTemporaryDir dropped;
    ASSERT_TRUE(dropped.isValid());
    const QDir dir(dropped.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("year")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("nothing")));
    // "year" holds two report files and one non-report; "nothing" stays empty; single.txt sits at
    // the top level.
    for (const char *name : {"year/S_D_1_20260102.txt.gz", "year/S_D_1_20260101.txt", "year/readme.md", "single.txt"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MDMainWindow *window = delegate->mainWindow();
    // Sends a drag-enter and then a drop, as a real drag would. Returns false as soon as the
    // window refuses the enter, so a refused drag never reaches the drop.
    const auto drop = [window](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropEvent);
        return dropEvent.isAccepted();
    };

    // A remote URL and an empty URL list are both refused at drag-enter.
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/S_D_1_20260101.txt"))}));
    EXPECT_FALSE(drop({}));

    ASSERT_TRUE(drop({QUrl::fromLocalFile(dir.filePath(QStringLiteral("single.txt"))),
                      QUrl::fromLocalFile(dir.filePath(QStringLiteral("year")))}));
    ASSERT_TRUE(waitUntil([this] { return log.count(QStringLiteral("finish:import")) == 1; }));
    QStringList imported;
    for (const QString &event : log.events()) {
        if (event.startsWith(QLatin1String("import:")))
            imported.append(event.mid(7));
    }
    // The loose file comes first, then the folder's report files in name order; readme.md is
    // skipped.
    EXPECT_EQ(imported, QStringList({dir.filePath(QStringLiteral("single.txt")), dir.filePath(QStringLiteral("year/S_D_1_20260101.txt")),
                                     dir.filePath(QStringLiteral("year/S_D_1_20260102.txt.gz"))}));

    // A folder without reports starts nothing and says so.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(dir.filePath(QStringLiteral("nothing")))}));
    ASSERT_TRUE(waitIdle());
    // The empty folder started no second import and left exactly one "No report files" notice.
    EXPECT_EQ(log.count(QStringLiteral("finish:import")), 1);
    EXPECT_EQ(notifications(log.events()).filter(QStringLiteral("No report files")).size(), 1);
}

TEST_F(JobRules, ImportCommandAsksForReportFiles)
{
    makeDelegate();
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("S_D_1.txt"));
    // An empty file is enough, since importFile is the test's own hook.
    QFile(first).open(QIODevice::WriteOnly);

    // Cancelled in the dialog: no job.
    delegate->importReports();
    // The dialog is found by its object name, and it must offer only existing sales-report files.
    auto *dialog = delegate->mainWindow()->findChild<QFileDialog *>(QStringLiteral("importDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Sales reports (*.txt *.txt.gz)")});
    dialog->reject();
    // Deletes the rejected dialog if it was scheduled for deletion, so the later findChild cannot
    // return the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delegate->hasRunningJobs());
    EXPECT_TRUE(jobEvents(log.events()).isEmpty());

    delegate->importReports();
    // The new dialog may appear after an event-loop turn, so the test waits until it is visible.
    ASSERT_TRUE(waitUntil([&] {
        dialog = delegate->mainWindow()->findChild<QFileDialog *>(QStringLiteral("importDialog"));
        return dialog && dialog->isVisible();
    }));
    dialog->setDirectory(folder.path());
    dialog->selectFile(first);
    static_cast<QDialog *>(dialog)->accept();
    ASSERT_TRUE(waitUntil([this] { return log.count(QStringLiteral("finish:import")) == 1; }));
    // Accepting the dialog imports exactly the chosen file.
    EXPECT_EQ(log.count(QStringLiteral("import:") + first), 1);
}

TEST_F(JobRules, ReviewsJobNotifiesTheNewReviews)
{
    struct Case
    {
        int newReviews;
        bool failed;
        QStringList expected;
        int refreshes;
    };
    // One new review gives the singular wording without a number; three give the count.
    const QList<Case> cases = {
        // Without new reviews the views reload too: the run replaced the rows.
        {0, false, {QStringLiteral("notify:Reviews:No new reviews")}, 1},
        {1, false, {QStringLiteral("notify:Reviews:You have new review")}, 1},
        {3, false, {QStringLiteral("notify:Reviews:You have 3 new reviews")}, 1},
        // A failing worker cancels itself: no reload, no completion notice.
        {3, true, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.newReviews);
        TearDown();
        SetUp();
        makeDelegate();
        // The case is captured by value, because the body runs on the worker's thread.
        reviews.body = [c](TestWorker &worker) {
            addNewReviews(c.newReviews);
            if (c.failed) {
                // Ending progress and cancelling itself marks the run as failed: no reload and no
                // completion notice follow.
                worker.endProgress();
                worker.setIsCanceled(true);
            }
        };
        delegate->downloadReviews();
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(notifications(log.events()), c.expected);
        EXPECT_EQ(log.count(QStringLiteral("refresh")), c.refreshes);
    }
}

TEST_F(JobRules, ReportsJobBadgesNewUnitsOnlyWhileTheWindowIsOutOfSight)
{
    if (!keyringAvailable())
        GTEST_SKIP() << "no Secret Service on the session bus: reports jobs need a stored password";

    struct Case
    {
        const char *what;
        bool windowShown;
        QList<int> unitsPerRun;
        qint64 expectedBadge;
        int expectedRefreshes;
    };
    const QList<Case> cases = {
        {"window shown", true, {250}, 0, 1},
        {"window closed", false, {250}, 250, 1},
        {"nothing new", false, {0}, 0, 0},
        // Two runs while the user is away: the badge counts everything new since they looked.
        {"two runs away", false, {250, 50}, 300, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        addAccountWithPassword();
        makeDelegate();
        delegate->start();
        // A minimized window counts as out of sight, so new units go to the badge.
        if (!c.windowShown)
            delegate->mainWindow()->showMinimized();

        for (int units : c.unitsPerRun) {
            // Each run adds its own units. For "two runs away", 250 and 50 add up to a badge of
            // 300.
            reports.body = [units](TestWorker &) { addUnits(units); };
            // The finish count is taken before starting, so the wait covers this run and not an
            // earlier one.
            const int finished = log.count(QStringLiteral("finish:reports"));
            delegate->downloadReports();
            ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("finish:reports")) == finished + 1; }));
            ASSERT_TRUE(waitIdle());
        }
        EXPECT_EQ(delegate->badgeCount(), c.expectedBadge);
        // start() fills the views once, which adds one refresh on top of those from the runs.
        EXPECT_EQ(log.count(QStringLiteral("refresh")), c.expectedRefreshes + 1); // + the start-up fill
        EXPECT_EQ(log.count(QStringLiteral("pause:1")), c.expectedRefreshes);
        // The title shows the badge number only when the badge is above zero.
        EXPECT_EQ(delegate->mainWindow()->windowTitle().contains(QString::number(c.expectedBadge)),
                  c.expectedBadge > 0);
        EXPECT_TRUE(notifications(log.events()).isEmpty());

        // A second start without files is a reopen: the window comes back, the badge goes.
        delegate->activate({});
        EXPECT_TRUE(delegate->mainWindow()->isWindowVisible());
        EXPECT_EQ(delegate->badgeCount(), 0);
        EXPECT_EQ(delegate->mainWindow()->windowTitle(), QStringLiteral("Mardel"));
    }
}

TEST_F(JobRules, ReopenOnlyActsWithoutAVisibleWindow)
{
    makeDelegate();
    delegate->start();
    // reopen does nothing while the window is visible; once it is hidden, reopen shows it and
    // returns true.
    EXPECT_FALSE(delegate->reopen(true));
    delegate->mainWindow()->hide();
    EXPECT_TRUE(delegate->reopen(false));
    EXPECT_TRUE(delegate->mainWindow()->isVisible());
}

TEST_F(JobRules, QuittingCancelsARunningJobAndClosesTheDatabaseAfterIt)
{
    makeDelegate();
    std::atomic<bool> sawCancel{false};
    // The worker loops until it is cancelled or twenty seconds pass, then still writes one unit.
    // This checks that shutDown waits for that write.
    ranks.body = [&sawCancel](TestWorker &worker) {
        const QDeadlineTimer deadline(20000);
        while (!worker.isCanceled() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        sawCancel = worker.isCanceled();
        // A worker still writes at its last loop point.
        addUnits(1);
    };
    delegate->updateRanks();
    ASSERT_TRUE(waitUntil([this] { return ranks.runs.load() == 1; }));

    // shutDown cancels the job and returns only after it has ended; the asserts below rely on that
    // order.
    delegate->shutDown();
    EXPECT_TRUE(sawCancel.load());
    EXPECT_FALSE(delegate->hasRunningJobs());
    // The unit written before the job ended is in the closed file.
    sqlite3 *db = nullptr;
    // A separate read-only connection after shutdown: a total of 1 proves the late write was
    // committed before the database closed.
    ASSERT_EQ(sqlite3_open_v2(Database::defaultPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    {
        SqlStatement total(db, "SELECT TOTAL(units) FROM sales");
        ASSERT_TRUE(total.next());
        EXPECT_EQ(total.columnInt(0), 1);
    }
    sqlite3_close(db);
    EXPECT_TRUE(notifications(log.events()).isEmpty());
}

// Another process downloading holds the lock: the reports job says so and runs nothing.
TEST_F(JobRules, ReportsJobWaitsForNoOtherDownload)
{
    if (!keyringAvailable())
        GTEST_SKIP() << "no Secret Service";
    makeDelegate();
    addAccountWithPassword();
    // A second lock object stands for the other process; while it holds the lock, the reports
    // worker must not run.
    MDDownloadLock other;
    ASSERT_TRUE(other.tryLock());
    delegate->downloadReports();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(reports.runs.load(), 0);
    EXPECT_TRUE(log.events().contains(QStringLiteral("notify:Reports:Another download is running")))
        << log.events().join(u'|').toStdString();

    // Once the lock is free, the same command runs the worker exactly once.
    other.unlock();
    delegate->downloadReports();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(reports.runs.load(), 1);
}
