/*
 * Tests for MDFolderSync, which merges a local SQLite database with a shared copy,
 * Database.mardel, in a folder and writes the union back. Each test builds machine databases
 * through the SyncTest helpers, runs syncs through a Worker whose delegate is a PhaseRecorder, and
 * checks both the local rows and the shared file. Tests can hook the recorder's onPhase callback
 * to act at a given phase, for example to cancel or to swap the shared file mid-merge. SetUp takes
 * a snapshot of the temporary files and TearDown checks that each sync left none behind.
 */
#include "syncfixture.h"
#include "phaserecorder.h"

#include "sync/mdfoldersync.h"

#include <functional>

#include <sys/stat.h>

namespace {

// Adds nothing to MDWorker; the tests use only its delegate and its cancel flag.
class Worker : public MDWorker
{
};

} // namespace

// Fixture that owns the shared folder, the worker and the phase recorder used by every test below.
class FolderSyncTest : public SyncTest
{
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        // The shared folder must exist before any sync, or sync() would fail with the
        // missing-folder result.
        ASSERT_TRUE(QDir().mkpath(shared()));
        // Phases reported by the sync reach m_recorder, so a test's onPhase hook runs inside the
        // sync.
        m_worker.setDelegate(&m_recorder);
        // Files already in the temporary folder are not counted against the sync in TearDown.
        m_temporariesBefore = leftoverTemporaries();
    }
    void TearDown() override
    {
        EXPECT_EQ(leftoverTemporaries(), m_temporariesBefore);
        SyncTest::TearDown();
    }

    QString shared() const { return path(QStringLiteral("Shared")); }
    QString sharedFile() const { return QDir(shared()).filePath(QStringLiteral("Database.mardel")); }

    // Clears the cancel flag first so a cancel set by an earlier step does not stop this sync; a
    // new MDFolderSync is built on each call.
    MDSyncOutcome sync(sqlite3 *local)
    {
        m_worker.setIsCanceled(false);
        MDFolderSync folder(m_worker, local);
        return folder.sync(shared());
    }

    // Opens the shared file only for this query, so the shared copy is read as it is on disk after
    // the sync.
    qint64 sharedCount(const QString &sql)
    {
        sqlite3 *db = open(sharedFile());
        const qint64 n = count(db, sql);
        // The handle is dropped from the fixture's m_open list before it is closed here, so the
        // list holds no closed handle.
        m_open.erase(std::find(m_open.begin(), m_open.end(), db));
        sqlite3_close_v2(db);
        return n;
    }

    // Receives phase reports; tests set its onPhase to act while a sync runs.
    PhaseRecorder m_recorder;
    Worker m_worker;
    // Snapshot from SetUp that TearDown compares against.
    QStringList m_temporariesBefore;
};

TEST_F(FolderSyncTest, TwoMachinesEndWithTheUnion)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    sqlite3 *b = machine(QStringLiteral("b"));
    addSales(a, "100", 1, 10);
    addReview(a, "From A", "ann");
    addApp(a, 100, "App A", "iphone", "a@example.com");
    addSales(b, "200", 5, 15);
    addSales(b, "100", 11, 12);
    addRank(b, 6014, 3, day(1));

    MDSyncOutcome first = sync(a);
    ASSERT_EQ(first.status, MDSyncOutcome::Completed) << first.message.toStdString();
    EXPECT_EQ(sharedCount("SELECT COUNT(*) FROM sales"), 10);

    MDSyncOutcome second = sync(b);
    ASSERT_EQ(second.status, MDSyncOutcome::Completed) << second.message.toStdString();
    EXPECT_EQ(second.counts.salesRows, 10);
    // The third sync lets a pull in b's rows that the second sync wrote to the shared copy.
    MDSyncOutcome third = sync(a);
    ASSERT_EQ(third.status, MDSyncOutcome::Completed) << third.message.toStdString();

    // 23 is a's 10 rows plus b's 13 rows, so no row of a matched a row of b.
    EXPECT_EQ(count(a, "SELECT COUNT(*) FROM sales"), 23);
    EXPECT_EQ(contents(a), contents(b));
    EXPECT_EQ(sharedCount("SELECT COUNT(*) FROM sales"), 23);
    EXPECT_EQ(sharedCount("SELECT COUNT(*) FROM reviews"), 1);
    EXPECT_EQ(sharedCount("SELECT COUNT(*) FROM ranks"), 1);
    // Nothing but the shared file is left in the folder.
    EXPECT_EQ(QDir(shared()).entryList(QDir::Files | QDir::Hidden), QStringList({"Database.mardel"}));
}

TEST_F(FolderSyncTest, ConflictCopiesAreMergedThenRemoved)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    sqlite3 *b = machine(QStringLiteral("b"));
    sqlite3 *c = machine(QStringLiteral("c"));
    addSales(a, "100", 1, 2);
    addSales(b, "200", 1, 2);
    addSales(c, "300", 1, 2);
    // The shared copy starts as b's data, so a must take in b's rows as well as both conflict
    // copies.
    QFile::copy(copyOf(b, QStringLiteral("b.copy")), sharedFile());
    const QString dropboxStyle = QDir(shared()).filePath(QStringLiteral("Database (conflicted copy 2026-12-14).mardel"));
    const QString syncthingStyle = QDir(shared()).filePath(QStringLiteral("Database.sync-conflict-20261214-101500-ABCDEF.mardel"));
    const QString unreadable = QDir(shared()).filePath(QStringLiteral("Database (Ann's conflicted copy).mardel"));
    QFile::copy(copyOf(c, QStringLiteral("c.copy")), dropboxStyle);
    // The Syncthing-style copy holds c's rows plus the row for 400, so 400 can only come from that
    // copy.
    addSales(c, "400", 1, 1);
    QFile::copy(copyOf(c, QStringLiteral("c2.copy")), syncthingStyle);
    QFile bad(unreadable);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a database");
    bad.close();

    const MDSyncOutcome outcome = sync(a);
    ASSERT_EQ(outcome.status, MDSyncOutcome::Completed) << outcome.message.toStdString();
    // The copy that cannot be read is named in the message, kept on disk, and does not stop the
    // sync from completing.
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("Ann's conflicted copy"))) << outcome.message.toStdString();
    EXPECT_EQ(rows(a, "SELECT DISTINCT apple_id FROM sales ORDER BY 1"), QStringList({"100", "200", "300", "400"}));
    EXPECT_EQ(sharedCount("SELECT COUNT(DISTINCT apple_id) FROM sales"), 4);
    EXPECT_FALSE(QFile::exists(dropboxStyle));
    EXPECT_FALSE(QFile::exists(syncthingStyle));
    EXPECT_TRUE(QFile::exists(unreadable));
}

TEST_F(FolderSyncTest, ASharedCopyThatCannotBeMergedIsLeftAlone)
{
    // Each case puts an unusable file at the shared path and names text the failure message must
    // contain.
    struct Case { const char *name; std::function<void()> put; const char *says; };
    const Case cases[] = {
        {"not a database", [&] {
             QFile f(sharedFile());
             f.open(QIODevice::WriteOnly);
             f.write("<html>Quota exceeded</html>");
         }, "not a readable Mardel database"},
        {"written by a newer Mardel", [&] {
             sqlite3 *n = machine(QStringLiteral("newer"));
             addSales(n, "900", 1, 1);
             // A schema row with a later version marks the copy as written by a newer Mardel.
             exec(n, "INSERT INTO schema (id, version) VALUES (99, '9.9.9')");
             QFile::remove(sharedFile());
             QFile::copy(copyOf(n, QStringLiteral("newer.copy")), sharedFile());
         }, "Update Mardel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3 *a = machine(QStringLiteral("a"));
        addSales(a, "100", 1, 2);
        c.put();
        const QByteArray sharedBefore = fileBytes(sharedFile());
        const QStringList localBefore = contents(a);

        const MDSyncOutcome outcome = sync(a);
        EXPECT_EQ(outcome.status, MDSyncOutcome::Failed);
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.says))) << outcome.message.toStdString();
        // A failed sync must leave the shared file byte for byte as it was and the local rows
        // unchanged.
        EXPECT_EQ(fileBytes(sharedFile()), sharedBefore);
        EXPECT_EQ(contents(a), localBefore);
    }
}

TEST_F(FolderSyncTest, ASharedCopyChangedDuringTheMergeIsMergedAgain)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    sqlite3 *b = machine(QStringLiteral("b"));
    sqlite3 *c = machine(QStringLiteral("c"));
    addSales(a, "100", 1, 1);
    addSales(b, "200", 1, 1);
    addSales(c, "300", 1, 1);
    QFile::copy(copyOf(b, QStringLiteral("b.copy")), sharedFile());
    const QString fromC = copyOf(c, QStringLiteral("c.copy"));
    bool replaced = false;
    // Another machine's client puts its copy in place while this one merges.
    m_recorder.onPhase = [&](const QString &phase) {
        // The flag makes the swap happen once, so the merge run again after the swap can complete.
        if (!replaced && phase == QLatin1String("Writing the shared copy...")) {
            replaced = true;
            QFile::remove(sharedFile());
            QFile::copy(fromC, sharedFile());
        }
    };
    const MDSyncOutcome outcome = sync(a);
    ASSERT_EQ(outcome.status, MDSyncOutcome::Completed) << outcome.message.toStdString();
    // Proves the swap really happened mid-sync; the result then holds c's 300 along with 100 and
    // 200.
    EXPECT_TRUE(replaced);
    EXPECT_EQ(rows(a, "SELECT apple_id FROM sales ORDER BY 1"), QStringList({"100", "200", "300"}));
    EXPECT_EQ(sharedCount("SELECT COUNT(*) FROM sales"), 3);
}

TEST_F(FolderSyncTest, MissingFolderAndCancelWriteNothing)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    // Calls folder.sync directly, so the cancel flag set below is not cleared the way the sync()
    // helper clears it.
    MDFolderSync folder(m_worker, a);
    const MDSyncOutcome missing = folder.sync(path(QStringLiteral("nowhere")));
    EXPECT_EQ(missing.status, MDSyncOutcome::Failed);
    EXPECT_TRUE(missing.message.contains(QStringLiteral("does not exist")));

    // Cancels at the first phase reported, so the sync stops before any shared copy exists.
    m_recorder.onPhase = [&](const QString &) { m_worker.setIsCanceled(true); };
    const MDSyncOutcome canceled = folder.sync(shared());
    EXPECT_EQ(canceled.status, MDSyncOutcome::Canceled);
    EXPECT_FALSE(QFile::exists(sharedFile()));
}

// A shared "copy" that is a pipe or a folder is not read (a pipe would block the sync for ever)
// and not written over: the sync stops and says so.
TEST_F(FolderSyncTest, ASharedCopyThatIsNoFileStopsTheSync)
{
    sqlite3 *a = machine(QStringLiteral("a"));
    addSales(a, "100", 1, 2);
    const QStringList before = rows(a, "SELECT apple_id, date, units FROM sales ORDER BY 1, 2");
    for (const char *kind : {"pipe", "folder"}) {
        // Clears whatever the previous kind left at the shared path, whether a file or a folder.
        QFile::remove(sharedFile());
        QDir(sharedFile()).removeRecursively();
        if (QLatin1String(kind) == QLatin1String("pipe")) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(sharedFile()).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QDir().mkpath(sharedFile()));
        }
        const MDSyncOutcome outcome = sync(a);
        EXPECT_EQ(outcome.status, MDSyncOutcome::Failed) << kind;
        EXPECT_TRUE(outcome.message.contains(QStringLiteral("could not be read"))) << outcome.message.toStdString();
        // The pipe or folder is still in place: the sync did not write a file over it.
        EXPECT_FALSE(QFileInfo(sharedFile()).isFile()) << kind;
        EXPECT_EQ(rows(a, "SELECT apple_id, date, units FROM sales ORDER BY 1, 2"), before) << kind;
    }
    // The pipe or folder is removed so later tests start with an empty shared path.
    QFile::remove(sharedFile());
    QDir(sharedFile()).removeRecursively();
}

TEST_F(FolderSyncTest, PrivateCopiesAKilledSyncLeftAreRemovedNextTime)
{
    // A sync killed mid-way leaves its private copies in the temporary folder. The next sync
    // removes the day-old ones; a file another sync is using now, and other files, stay.
    const QDir temp(QDir::tempPath());
    const QDateTime twoDaysAgo = QDateTime::currentDateTimeUtc().addDays(-2);
    struct Case
    {
        const char *name;
        bool old;
        bool removed;
    } cases[] = {
        {"mardel-sync-Ab12Cd.sqlite", true, true},
        {"mardel-sync-Ab12Cd.sqlite-journal", true, true},
        {"mardel-sync-Ef34Gh.sqlite", false, false},
        {"mardel-sync-notes.txt", true, false},
        {"other.sqlite", true, false},
    };
    for (const Case &c : cases) {
        QFile f(temp.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("copy");
        // Flushing before setting the time keeps a later buffered write from moving the
        // modification time back to now.
        f.flush();
        if (c.old) {
            ASSERT_TRUE(f.setFileTime(twoDaysAgo, QFileDevice::FileModificationTime));
        }
    }

    sqlite3 *a = machine(QStringLiteral("a"));
    addSales(a, "100", 1, 2);
    const MDSyncOutcome outcome = sync(a);
    ASSERT_EQ(outcome.status, MDSyncOutcome::Completed) << outcome.message.toStdString();

    for (const Case &c : cases) {
        const QString file = temp.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(QFile::exists(file), !c.removed) << c.name;
        // Every case file is removed so TearDown's temporary-file check matches the snapshot taken
        // in SetUp.
        QFile::remove(file);
    }
}
