/*
 * Runs mardel-cli in isolated homes and judges what a killed run leaves behind. runKillTest
 * prepares a fresh home through the scenario, times one complete run as the reference, and then
 * repeatedly starts the CLI with fork and execve, sleeps for a seeded random time, and sends
 * SIGKILL if the CLI is still running. After each attempt, checkInterrupted requires an intact
 * file, only days whose row counts equal the reference's, and current summaries that agree with
 * the rows. A complete run must then bring the figures, digest included, to the reference. runCli
 * starts the CLI through QProcess with the same environment, for tests that need its output.
 */
#include "killdriver.h"

#include "storage/mdsummarytables.h"
#include "storage/sqlstatement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <random>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The pid stays -1 until fork sets it.
struct Child
{
    pid_t pid = -1;
};

// The environment of a mardel-cli run in home. Its temporary files go below home too: what a
// killed run leaves there goes with the home, and never fills the machine's /tmp.
QList<QByteArray> cliEnvironment(const QString &home)
{
    // Created here because TMPDIR below points into it.
    QDir().mkpath(home + QStringLiteral("/tmp"));
    QList<QByteArray> env;
    // Only these four variables pass from the test's own environment; everything else, the real
    // HOME included, is dropped.
    for (const char *keep : {"PATH", "LANG", "LC_ALL", "TZ"})
        if (const char *value = ::getenv(keep))
            env << QByteArray(keep) + '=' + value;
    const QByteArray h = QFile::encodeName(home);
    // Every XDG folder lies below home, so a run's data, settings, cache and runtime files never
    // touch the user's.
    env << "HOME=" + h << "XDG_DATA_HOME=" + h + "/data" << "XDG_CONFIG_HOME=" + h + "/config"
        << "XDG_CACHE_HOME=" + h + "/cache" << "XDG_RUNTIME_DIR=" + h + "/run" << "TMPDIR=" + h + "/tmp"
        << "DBUS_SESSION_BUS_ADDRESS=disabled:" << "QT_QPA_PLATFORM=offscreen"
        // The revenue of lines without a tier would fetch the exchange rates: nothing answers.
        << "MARDEL_RATES_URL=http://127.0.0.1:9/eurofxref-hist.zip";
    return env;
}

// Starts mardel-cli with its own home: the data, settings and cache folders below it, and no
// address that leaves the machine.
Child startCli(const QString &cli, const QString &home, const QStringList &arguments)
{
    // argv[0] is the CLI path itself, the file execve runs.
    QList<QByteArray> args{QFile::encodeName(cli)};
    for (const QString &a : arguments)
        args << a.toUtf8();
    QList<QByteArray> env = cliEnvironment(home);
    // argv and envp point into the QByteArrays in args and env, which must stay alive until
    // execve; both outlive the fork, since the child execs before this function returns.
    std::vector<char *> argv, envp;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Child child;
    child.pid = ::fork();
    // In the child, standard output and error go to /dev/null so that a killed run's output never
    // mixes into the test log. _exit(127) ends a child whose execve failed without running the
    // parent's exit handlers, and the parent sees a nonzero status.
    if (child.pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return child;
}

// Exit status of a finished child, -1 when it died of a signal.
int waitFor(pid_t pid)
{
    int status = 0;
    // Retries a wait that was interrupted by a signal.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A run ended by the driver's SIGKILL, for example, reads as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool finished(pid_t pid, int *status)
{
    int raw = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so this answers false; once the
    // child has ended, it is reaped here.
    if (::waitpid(pid, &raw, WNOHANG) != pid)
        return false;
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

// Explains why a is not b, with b as the reference: first the first reference day whose count
// differs (a missing day reads as 0), then a difference in the number of days, and, when the
// counts all agree, a difference in the digest.
QString describe(const KillFigures &a, const KillFigures &b)
{
    if (a.rowsPerDay != b.rowsPerDay) {
        for (auto it = b.rowsPerDay.cbegin(); it != b.rowsPerDay.cend(); ++it)
            if (a.rowsPerDay.value(it.key()) != it.value())
                return QStringLiteral("day %1 has %2 rows instead of %3").arg(it.key()).arg(a.rowsPerDay.value(it.key())).arg(it.value());
        return QStringLiteral("%1 days instead of %2").arg(a.rowsPerDay.size()).arg(b.rowsPerDay.size());
    }
    return QStringLiteral("the same rows per day, but other figures");
}

} // namespace

int runCli(const QString &cliPath, const QString &home, const QStringList &arguments, QString *output, QString *errorOutput)
{
    QProcessEnvironment env;
    for (const QByteArray &entry : cliEnvironment(home))
        env.insert(QString::fromUtf8(entry.left(entry.indexOf('='))), QString::fromUtf8(entry.mid(entry.indexOf('=') + 1)));
    QProcess process;
    process.setProcessEnvironment(env);
    // Without an errorOutput pointer the channels are merged, and output holds both streams.
    process.setProcessChannelMode(errorOutput ? QProcess::SeparateChannels : QProcess::MergedChannels);
    process.start(cliPath, arguments);
    // After 300000 ms, five minutes, the process is killed; it then reports a crash exit, which
    // comes back as -1.
    if (!process.waitForFinished(300000))
        process.kill();
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    if (errorOutput)
        *errorOutput = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString KillScenario::databasePath(const QString &home)
{
    // Lies below the XDG_DATA_HOME that cliEnvironment sets.
    return home + QStringLiteral("/data/Mardel/Database.sqlite");
}

// Each row becomes its fields joined by '|', with NULL written as the text NULL: a row of a, NULL,
// 3 becomes "a|NULL|3".
QStringList KillScenario::rows(sqlite3 *db, const QString &sql, QString *error)
{
    QStringList result;
    SqlStatement query(db, sql);
    // A statement that did not prepare reads no columns.
    const int columns = query.isValid() ? sqlite3_column_count(query.handle()) : 0;
    while (query.next()) {
        QStringList fields;
        for (int c = 0; c < columns; ++c)
            fields << (query.columnIsNull(c) ? QStringLiteral("NULL") : query.columnText(c));
        result << fields.join(QLatin1Char('|'));
    }
    // A loop that stopped before the last row reports the statement and SQLite's message through
    // error.
    if (!query.isDone() && error)
        *error = QStringLiteral("%1: %2").arg(sql, query.errorMessage());
    return result;
}

namespace {

// Opened for writing, as the application would: a hot journal is rolled back first. Null, with
// the reason in `error`, when it cannot be.
sqlite3 *openAsTheApplication(const QString &path, QString *error)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE, a missing file is an error rather than a new, empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        return db;
    *error = QStringLiteral("cannot open: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    // sqlite3_open_v2 can give back a handle even when it fails, and closing it releases that
    // handle.
    sqlite3_close(db);
    return nullptr;
}

} // namespace

QString KillScenario::integrity(const QString &path)
{
    QString error;
    sqlite3 *db = openAsTheApplication(path, &error);
    if (!db)
        return error;
    const QStringList result = rows(db, QStringLiteral("PRAGMA integrity_check"), &error);
    sqlite3_close(db);
    if (!error.isEmpty())
        return error;
    return result.join(QLatin1String("; "));
}

QStringList KillScenario::digestQueries() const
{
    // Ordered by every column, so the digest depends only on the content and not on the order rows
    // are stored in.
    return {QStringLiteral("SELECT * FROM sales ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17"),
            QStringLiteral("SELECT * FROM applications ORDER BY 1, 2, 3, 4")};
}

QString KillScenario::rowsPerDayQuery(sqlite3 *) const
{
    return QStringLiteral("SELECT date, COUNT(*) FROM sales GROUP BY date");
}

KillFigures KillScenario::readFigures(const QString &home, bool withDigest, QString *error) const
{
    return readFiguresAt(databasePath(home), withDigest, error);
}

KillFigures KillScenario::readFiguresAt(const QString &path, bool withDigest, QString *error) const
{
    KillFigures figures;
    sqlite3 *db = nullptr;
    // Opens read-write without creating, as openAsTheApplication does, so a hot journal left by a
    // kill is rolled back before anything is read.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open the database: %1").arg(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return figures;
    }
    // An error from rows goes into error but reading goes on; the caller checks error afterwards.
    for (const QString &row : rows(db, rowsPerDayQuery(db), error))
        figures.rowsPerDay.insert(row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1).toLongLong());
    if (withDigest) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &query : digestQueries())
            for (const QString &row : rows(db, query, error))
                hash.addData((row + QLatin1Char('\n')).toUtf8());
        figures.digest = hash.result();
    }
    sqlite3_close(db);
    return figures;
}

KillFigures KillScenario::figures(const QString &home, QString *error) const
{
    // The full figures include the digest; checkInterrupted reads without it, because a partial
    // database need not match the reference digest.
    return readFigures(home, true, error);
}

QString KillScenario::checkInterrupted(const QString &home, const KillFigures &reference) const
{
    const QString path = databasePath(home);
    if (!QFileInfo::exists(path))
        return {}; // killed before the database was made: nothing to lose yet
    // Integrity comes first: counting rows in a damaged file would mean nothing.
    const QString check = integrity(path);
    if (check != QLatin1String("ok"))
        return QStringLiteral("integrity check: %1").arg(check);
    QString error;
    const KillFigures now = readFigures(home, false, &error);
    if (!error.isEmpty())
        return error;
    // Only days present now are checked: a missing day has not been reached yet, but a present day
    // must hold exactly the reference's count. A day absent from the reference gets -1 and so
    // always fails, and a day with 80 of its 120 reference rows fails as well.
    for (auto it = now.rowsPerDay.cbegin(); it != now.rowsPerDay.cend(); ++it) {
        const qint64 expected = reference.rowsPerDay.value(it.key(), -1);
        if (it.value() != expected)
            return QStringLiteral("day %1 holds %2 rows, the whole day has %3").arg(it.key()).arg(it.value()).arg(expected);
    }
    // Once the rows are sound, the summary tables must agree with them.
    return summariesAgree(path);
}

QString KillScenario::summariesAgree(const QString &path)
{
    QString problem;
    sqlite3 *db = openAsTheApplication(path, &problem);
    if (!db)
        return problem;
    // Summaries not yet current are not read; current ones must be those of the rows left.
    if (MDSummaryTables::state(db) == MDSummaryTables::State::Current) {
        const MDSummaryTables::Differences differences = MDSummaryTables::check(db);
        if (!differences.ok())
            problem = QStringLiteral("summaries cannot be compared: %1").arg(differences.error);
        else if (differences.total() > 0)
            problem = QStringLiteral("summaries differ from the rows: %1").arg(differences.text());
    }
    sqlite3_close(db);
    return problem;
}

KillRunResult runKillTest(KillScenario &scenario, const KillRunOptions &options)
{
    KillRunResult result;
    const auto log = [&options](const QString &line) {
        if (options.log)
            options.log(line);
    };
    const auto fail = [&](const QString &line) {
        result.failures << QStringLiteral("%1 (seed %2): %3").arg(scenario.name()).arg(options.seed).arg(line);
        log(result.failures.last());
    };
    const QString home = QDir(options.workFolder).filePath(scenario.name());
    // Each attempt starts from nothing: the old home is removed, the folders are made again, the
    // run folder is set to owner-only access as a runtime folder expects, and the scenario puts
    // its starting data in place.
    const auto freshHome = [&]() -> bool {
        QDir(home).removeRecursively();
        for (const char *sub : {"data", "config", "cache", "run"})
            QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
        QFile::setPermissions(home + QStringLiteral("/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QString error = scenario.prepare(home);
        if (!error.isEmpty())
            fail(QStringLiteral("cannot prepare: %1").arg(error));
        return error.isEmpty();
    };
    const auto completeRun = [&]() -> bool {
        const int status = waitFor(startCli(options.cliPath, home, scenario.arguments(home)).pid);
        if (status != 0)
            fail(QStringLiteral("the uninterrupted run exited with %1").arg(status));
        return status == 0;
    };

    // The reference: one run from start to end, timed.
    if (!freshHome())
        return result;
    QElapsedTimer timer;
    timer.start();
    if (!completeRun())
        return result;
    // At least 1 ms, so the range of kill moments never collapses to zero.
    result.referenceMs = std::max<qint64>(timer.elapsed(), 1);
    QString error;
    const KillFigures reference = scenario.figures(home, &error);
    if (!error.isEmpty()) {
        fail(error);
        return result;
    }
    log(QStringLiteral("%1: uninterrupted run %2 ms, %3 days").arg(scenario.name()).arg(result.referenceMs).arg(reference.rowsPerDay.size()));

    // A seeded mt19937 gives the same kill moments for the same seed.
    std::mt19937 random(options.seed);
    // Moments over the whole run, a little past its end to cover the last commit.
    std::uniform_int_distribution<qint64> moment(0, result.referenceMs * 1100);
    // Runs that end before their moment do not count: go on until enough were killed.
    for (int attempt = 0; result.kills < options.kills && attempt < options.kills * 4; ++attempt) {
        const qint64 killAtUs = moment(random);
        if (!freshHome())
            return result;
        const Child child = startCli(options.cliPath, home, scenario.arguments(home));
        ::usleep(useconds_t(killAtUs));
        int status = 0;
        // A run that ended before its moment is counted as finished early, and its result is still
        // checked like a killed one.
        if (finished(child.pid, &status)) {
            ++result.finishedEarly;
        } else {
            ::kill(child.pid, SIGKILL);
            // Reaps the killed child, so that its files are closed before the check reads the
            // database.
            waitFor(child.pid);
            ++result.kills;
        }
        const QString where = QStringLiteral("run %1, kill at %2 ms").arg(attempt + 1).arg(killAtUs / 1000.0, 0, 'f', 1);
        const QString check = scenario.checkInterrupted(home, reference);
        if (!check.isEmpty()) {
            fail(QStringLiteral("%1: %2").arg(where, check));
            // A failed check skips the second run; the next attempt starts again from a fresh
            // home.
            continue;
        }
        // The run after a kill has to finish cleanly and reach exactly the reference figures,
        // digest included.
        if (!completeRun())
            continue;
        const KillFigures after = scenario.figures(home, &error);
        if (!error.isEmpty())
            fail(QStringLiteral("%1: %2").arg(where, error));
        else if (!(after == reference))
            fail(QStringLiteral("%1: the second run differs from the uninterrupted one: %2").arg(where, describe(after, reference)));
        else
            log(QStringLiteral("%1: %2: sound").arg(scenario.name(), where));
    }
    // Removes the last attempt's home once the loop is over.
    QDir(home).removeRecursively();
    return result;
}
