// mardel-bench-large: what a large seller's history costs beyond the speed of the figures:
// quitting the window (with and without commits of another process), the resident memory of
// the window and the peak memory of each mardel-cli export and report, and the maintenance
// (compaction, index rebuild), on a database of ten million sales rows (LargeDataSet, made
// once in the cache folder; the run says where).
//
//   mardel-bench-large [--rows N] [--benchmark_filter=...] [--benchmark_format=json]
//
// --rows 1000000 gives the 1 M-row set. The window and the commands run as child processes in
// a private home whose database is the cached set; their peak resident memory is the kernel's
// (rusage maxrss), the window's also read from /proc 20 seconds after its start.

#include "benchsupport.h"
#include "largedataset.h"

#include "appdelegate.h"
#include "mdapplicationbuilder.h"

#include "platform/mdlocaltime.h"
#include "data/mddatalayer.h"
#include "data/mdsalesfigures.h"
#include "storage/database.h"
#include "storage/mdproducttypes.h"
#include "storage/mddate.h"
#include "storage/sqlstatement.h"
#include "viewmodels/mdcomparereport.h"
#include "viewmodels/mddashboardreport.h"
#include "viewmodels/mdgeographyreport.h"
#include "viewmodels/mdmoneyreport.h"
#include "viewmodels/mdperiodgrouping.h"
#include "viewmodels/mdsummaryinfo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using BenchSupport::note;
using BenchSupport::spinUntil;

// How long the window runs before its memory is read: as a user would look at it.
constexpr int kWindowSettleSeconds = 20;
// The window's first figures over ten million rows take minutes in a Debug build on a busy
// machine.
constexpr int kFiguresTimeoutMs = 15 * 60 * 1000;
// The size of another process's commit: a scratch table filled and dropped, which leaves this
// many megabytes of free pages behind as an import that replaced days does.
constexpr int kOutsideMegabytes = 40;

struct Home
{
    QTemporaryDir dir;
    QString path(const QString &relative) const { return dir.filePath(relative); }
};

Home *s_home = nullptr;
LargeDataSet *s_set = nullptr;

// Resident memory now and at its peak, in megabytes, of a process (0 where /proc is missing).
struct Resident
{
    double rssMb = 0;
    double hwmMb = 0;
};

Resident residentOf(pid_t pid)
{
    Resident resident;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return resident;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const double mb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        if (line.startsWith("VmRSS:"))
            resident.rssMb = mb;
        else if (line.startsWith("VmHWM:"))
            resident.hwmMb = mb;
    }
    return resident;
}

// Another process's commit, as mardel-cli importing beside the window makes one.
bool commitFromOutside()
{
    sqlite3 *db = Database::openPrivate(Database::defaultPath());
    if (!db)
        return false;
    const QString sql = QStringLiteral(
                            "BEGIN IMMEDIATE; CREATE TABLE bench_outside (x TEXT); "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO bench_outside SELECT printf('%0999d', i) FROM n; "
                            "DROP TABLE bench_outside; COMMIT")
                            .arg(kOutsideMegabytes * 1024);
    const bool ok = sqlExec(db, sql);
    sqlite3_close_v2(db);
    return ok;
}

// A child process: its exit, wall time and peak resident memory.
struct ChildRun
{
    int exitCode = -1;
    double wallMs = 0;
    double maxRssMb = 0;
};

bool writeAll(int fd, const void *data, size_t size)
{
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

bool readAll(int fd, void *data, size_t size)
{
    char *bytes = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n <= 0)
            return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// Starts the children. The kernel's peak of a child (rusage maxrss) counts the memory of the
// process that started it up to the child's exec: started from here, after the benchmarks
// that run in this process, every child would show this process's hundreds of megabytes. So a
// small process, forked before anything large is loaded, starts them and reports back.
class Launcher
{
public:
    // Before the application object and the data set: the fork copies this process as it is.
    bool start()
    {
        int sockets[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
            return false;
        m_pid = ::fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            ::close(sockets[0]);
            serve(sockets[1]);
            ::_exit(0);
        }
        ::close(sockets[1]);
        m_socket = sockets[0];
        return true;
    }

    ~Launcher()
    {
        if (m_socket >= 0) {
            // The launcher ends when it reads the end of its requests.
            ::close(m_socket);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // Starts program with arguments, its output thrown away; answers its process id, -1 when
    // it could not be started.
    pid_t spawn(const QString &program, const QStringList &arguments)
    {
        QByteArray request = QFile::encodeName(program) + '\0';
        for (const QString &argument : arguments)
            request += argument.toUtf8() + '\0';
        const quint32 size = quint32(request.size());
        qint32 pid = -1;
        if (m_socket < 0 || !writeAll(m_socket, &size, sizeof size) || !writeAll(m_socket, request.constData(), size)
            || !readAll(m_socket, &pid, sizeof pid))
            return -1;
        return pid;
    }

    // Waits for the child spawn() started to end: its exit code (-1 when a signal ended it) and
    // peak resident memory.
    bool wait(ChildRun *run)
    {
        qint32 code = -1;
        qint64 maxRssKb = 0;
        if (!readAll(m_socket, &code, sizeof code) || !readAll(m_socket, &maxRssKb, sizeof maxRssKb))
            return false;
        run->exitCode = code;
        run->maxRssMb = double(maxRssKb) / 1024.0;
        return true;
    }

private:
    // The launcher's loop: plain system calls only, no Qt.
    static void serve(int socket)
    {
        for (;;) {
            quint32 size = 0;
            if (!readAll(socket, &size, sizeof size))
                return;
            std::vector<char> request(size);
            if (!readAll(socket, request.data(), size))
                return;
            std::vector<char *> argv;
            for (size_t at = 0; at < request.size(); at += std::strlen(request.data() + at) + 1)
                argv.push_back(request.data() + at);
            argv.push_back(nullptr);

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
            pid_t pid = 0;
            const bool spawned = posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ) == 0;
            posix_spawn_file_actions_destroy(&actions);
            const qint32 reply = spawned ? qint32(pid) : -1;
            if (!writeAll(socket, &reply, sizeof reply))
                return;
            if (!spawned)
                continue;
            int status = 0;
            rusage usage = {};
            const bool waited = ::wait4(pid, &status, 0, &usage) == pid;
            const qint32 code = waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            const qint64 maxRssKb = waited ? qint64(usage.ru_maxrss) : 0;
            if (!writeAll(socket, &code, sizeof code) || !writeAll(socket, &maxRssKb, sizeof maxRssKb))
                return;
        }
    }

    int m_socket = -1;
    pid_t m_pid = -1;
};

Launcher *s_launcher = nullptr;

// Runs program with arguments, its output thrown away. whileRunning, when given, is called with
// the child's process id and answers the moment from which the wall time counts (the default:
// the start).
ChildRun runChild(const QString &program, const QStringList &arguments,
                  const std::function<QElapsedTimer(pid_t)> &whileRunning = {})
{
    ChildRun run;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = s_launcher->spawn(program, arguments);
    if (pid <= 0)
        return run;
    if (whileRunning)
        clock = whileRunning(pid);
    if (!s_launcher->wait(&run))
        return ChildRun();
    run.wallMs = double(clock.nsecsElapsed()) / 1e6;
    return run;
}

// --- The window ---------------------------------------------------------------------------------

// Quitting the window in this process, after it has filled itself: the figures, the watcher, the
// idle compactor with free pages pending. Argument 1: another connection committed first (and
// the window reloaded what it saw), which used to start a whole compaction at quit.
void BM_Quit(benchmark::State &state)
{
    const bool outside = state.range(0) != 0;
    qint64 pendingPages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database::close();
        auto delegate = std::make_unique<AppDelegate>();
        MDApplicationBuilder::build(*delegate);
        delegate->start();
        if (!spinUntil([&delegate] { return delegate->isStartUpComplete(); }, nullptr, kFiguresTimeoutMs)) {
            state.SkipWithError("the figures did not come");
            break;
        }
        if (outside) {
            if (!commitFromOutside() || !delegate->checkForOutsideChanges()) {
                state.SkipWithError("the outside commit was not seen");
                break;
            }
            // What the reload left queued runs before the quit, as it would in the window.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 200)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        pendingPages = Database::freePageCount(Database::sharedDatabase());
        state.ResumeTiming();
        delegate->shutDown();
        delegate.reset();
    }
    state.counters["free_pages_left"] = double(pendingPages);
}

// The application as a user runs it, as a child process on the set: its resident memory 20 s
// after the start, its peak, and the time from SIGTERM to the end of the process. Argument 1:
// another process commits once the window is up.
void BM_Window(benchmark::State &state)
{
    const bool outside = state.range(0) != 0;
    Resident resident;
    bool ready = true;
    ChildRun run;
    for (auto _ : state) {
        const QString socket = s_home->path(QStringLiteral("runtime/mardel-%1").arg(::getuid()));
        run = runChild(QStringLiteral(MARDEL_APP_BINARY), {}, [&](pid_t pid) {
            QElapsedTimer waited;
            waited.start();
            while (!QFileInfo::exists(socket) && waited.elapsed() < 60000)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ready = QFileInfo::exists(socket);
            std::this_thread::sleep_for(std::chrono::seconds(kWindowSettleSeconds));
            resident = residentOf(pid);
            if (outside) {
                commitFromOutside();
                // The watcher looks every two seconds, then the window reloads.
                std::this_thread::sleep_for(std::chrono::seconds(10));
                resident.hwmMb = residentOf(pid).hwmMb;
            }
            QElapsedTimer quit;
            quit.start();
            ::kill(pid, SIGTERM);
            return quit;
        });
    }
    if (!ready || run.exitCode != 0)
        state.SkipWithError("the window did not start or did not end cleanly");
    state.counters["rss_20s_mb"] = resident.rssMb;
    state.counters["peak_mb"] = qMax(resident.hwmMb, run.maxRssMb);
    state.counters["quit_ms"] = run.wallMs;
}

// --- mardel-cli -----------------------------------------------------------------------------------

// One command over the whole three years: its wall time, process start included, and its peak
// resident memory.
void BM_Cli(benchmark::State &state, QStringList arguments)
{
    ChildRun run;
    for (auto _ : state) {
        run = runChild(QStringLiteral(MARDEL_CLI_BINARY), arguments);
        if (run.exitCode != 0)
            state.SkipWithError("the command failed");
    }
    state.counters["wall_ms"] = run.wallMs;
    state.counters["peak_mb"] = run.maxRssMb;
}

void registerCliBenchmarks()
{
    const QString from = LargeDataSet::firstDay().toString(Qt::ISODate);
    const QString to = LargeDataSet::lastDay().toString(Qt::ISODate);
    const QString out = s_home->path(QStringLiteral("export.csv"));
    const QList<qint64> products = s_set->products();
    const QString product = QString::number(products.first());
    QStringList series;
    for (int i = 0; i < 5; ++i)
        series << QStringLiteral("%1:0").arg(products.at(i)) << QStringLiteral("%1:4").arg(products.at(i));
    const QList<QPair<const char *, QStringList>> commands = {
        {"summary", {"summary"}},
        {"totals", {"totals", "--from", from, "--to", to}},
        {"money/month", {"money", "--from", from, "--to", to, "--by", "month"}},
        {"export_dashboard/day", {"export", "dashboard", "--from", from, "--to", to, "--by", "day", out}},
        {"export_dashboard/week", {"export", "dashboard", "--from", from, "--to", to, "--by", "week", out}},
        {"export_dashboard/month", {"export", "dashboard", "--from", from, "--to", to, "--by", "month", out}},
        {"export_geography", {"export", "geography", "--from", from, "--to", to, out}},
        {"export_product/details", {"export", "product", "--product", product, "--tab", "details", "--from", from, "--to", to, "--by", "day", out}},
        {"export_product/map", {"export", "product", "--product", product, "--tab", "map", "--from", from, "--to", to, out}},
        {"export_compare/day", {"export", "compare", "--series", series.join(QLatin1Char(',')), "--from", from, "--to", to, "--by", "day", out}},
    };
    for (const auto &command : commands) {
        benchmark::RegisterBenchmark((QStringLiteral("BM_Cli/") + QLatin1String(command.first)).toUtf8().constData(),
                                     BM_Cli, command.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
}

// --- The figures and the bare statements --------------------------------------------------------------------------

// The grouped SELECTs over the raw rows that answer what the views and the commands above show,
// on the set's three years: what the figures must beat by ten times. Each case is one question: the dashboard
// by day, Geography, Money's three segments, Compare's five products by day, the summary line.
void BM_Bare(benchmark::State &state, QStringList statements)
{
    sqlite3 *db = Database::sharedDatabase();
    const QString from = LargeDataSet::firstDay().toString(Qt::ISODate);
    const QString to = LargeDataSet::lastDay().toString(Qt::ISODate);
    const QList<qint64> products = s_set->products();
    qint64 rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString &sql : std::as_const(statements)) {
            // Compare reads each of its products with its own statement.
            const int runs = sql.contains(QLatin1String("apple_id = ?")) ? 5 : 1;
            SqlStatement s(db, sql);
            for (int run = 0; run < runs; ++run) {
                s.reset();
                const int count = sqlite3_bind_parameter_count(s.handle());
                if (count >= 2) {
                    s.bind(count - 1, from);
                    s.bind(count, to);
                }
                if (count == 3)
                    s.bind(1, QString::number(products.at(run)));
                while (s.next()) {
                    benchmark::DoNotOptimize(s.columnInt64(0));
                    ++rows;
                }
                if (s.hasFailed())
                    state.SkipWithError(s.errorMessage().toUtf8().constData());
            }
        }
    }
    state.counters["rows"] = double(rows);
}

// The same questions as the views answer them in the window, in this process: what the bare
// statements above are the measure of.
enum class Figures { Dashboard, Geography, Money, Compare, Summary };

void BM_Figures(benchmark::State &state, Figures figures)
{
    MDDataLayer layer;
    layer.references().reload();
    const MDQueries queries = layer.queries();
    const QDateTime from = LargeDataSet::from();
    const QDateTime to = LargeDataSet::to();
    QSet<QString> selection;
    for (int i = 0; i < 5; ++i) {
        selection.insert(MDCompareSeries::keyFor(s_set->products().at(i), 1));
        selection.insert(MDCompareSeries::keyFor(s_set->products().at(i), 4));
    }
    const QList<MDCompareSeries> series = MDCompareReport::selectedSeries(MDCompareReport::allSeries(layer.references()), selection);
    if (figures == Figures::Compare && series.size() != 10)
        state.SkipWithError("the set has fewer than five products");
    if (!layer.figures().readsSummaries())
        state.SkipWithError("the set's summaries are not current: open it in the window once, or run mardel-cli check --repair");
    for (auto _ : state) {
        switch (figures) {
        case Figures::Dashboard: {
            MDDashboardReport report;
            report.compute(queries, from, to, MDPeriodGrouping::Day, -1, true);
            benchmark::DoNotOptimize(report.rows().size());
            break;
        }
        case Figures::Geography: {
            MDGeographyReport report;
            report.compute(queries, from, to);
            QList<MDCountrySale> rows = report.rows();
            MDGeographyReport::sortByDefault(rows);
            benchmark::DoNotOptimize(rows.size());
            break;
        }
        case Figures::Money: {
            MDMoneyReport report;
            report.compute(queries, from, to, MDPeriodGrouping::Month);
            benchmark::DoNotOptimize(report.points().size());
            break;
        }
        case Figures::Compare: {
            MDCompareReport report;
            report.compute(queries, from, to, MDPeriodGrouping::Day, series);
            benchmark::DoNotOptimize(report.charts().size());
            break;
        }
        case Figures::Summary:
            benchmark::DoNotOptimize(MDSummaryInfo::summaryInfo(queries, MDSummaryInfo::Long).size());
            break;
        }
    }
}

void registerBareBenchmarks()
{
    const QString figures = MDSalesFigures::figureColumns();
    const QString revenue = MDProductTypes::sqlList(MDProductTypes::Group::Revenue);
    const QString range = QStringLiteral("date BETWEEN ? AND ?");
    const QString byDay = QStringLiteral("SELECT date, %1 FROM sales WHERE %2 GROUP BY date").arg(figures, range);
    const QList<QPair<const char *, QStringList>> cases = {
        {"dashboard/day", {byDay}},
        {"geography", {QStringLiteral("SELECT country_code, %1 FROM sales WHERE %2 GROUP BY country_code").arg(figures, range)}},
        {"money",
         {byDay,
          QStringLiteral("SELECT country_code, TOTAL(units * royalty_in_usd) FROM sales WHERE %1 AND type_id IN %2 GROUP BY country_code")
              .arg(range, revenue),
          QStringLiteral("SELECT date, currency_code, TOTAL(units * royalty) FROM sales WHERE %1 AND type_id IN %2 "
                         "GROUP BY date, currency_code")
              .arg(range, revenue)}},
        {"compare/day", {QStringLiteral("SELECT date, %1 FROM sales WHERE apple_id = ? AND %2 GROUP BY date").arg(figures, range)}},
        {"summary", {QStringLiteral("SELECT %1 FROM sales").arg(figures)}},
    };
    const QList<QPair<const char *, Figures>> views = {
        {"dashboard/day", Figures::Dashboard}, {"geography", Figures::Geography}, {"money", Figures::Money},
        {"compare/day", Figures::Compare},     {"summary", Figures::Summary},
    };
    for (const auto &view : std::as_const(views)) {
        benchmark::RegisterBenchmark((QStringLiteral("BM_Figures/") + QLatin1String(view.first)).toUtf8().constData(), BM_Figures,
                                     view.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2.0);
    }
    for (const auto &bare : cases) {
        benchmark::RegisterBenchmark((QStringLiteral("BM_Bare/") + QLatin1String(bare.first)).toUtf8().constData(), BM_Bare,
                                     bare.second)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
}

// --- Maintenance ----------------------------------------------------------------------------------

// The rebuild of every index, as the job runs it after imports once the window is idle.
void BM_Reindex(benchmark::State &state)
{
    for (auto _ : state) {
        if (!Database::reindex().ok())
            state.SkipWithError("the rebuild failed");
    }
}

// mardel-cli compact: the whole file rewritten, what quitting used to do after every import.
void BM_CliCompact(benchmark::State &state)
{
    BM_Cli(state, {QStringLiteral("compact")});
}

} // namespace

int main(int argc, char **argv)
{
    MDLocalTime::pinZone();
    qint64 rows = LargeDataSet::defaultRows;
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--rows" && i + 1 < argc)
            rows = QByteArray(argv[++i]).toLongLong();
        else if (argument.startsWith("--rows="))
            rows = argument.mid(7).toLongLong();
        else
            rest.push_back(argv[i]);
    }
    if (rows < 10000) {
        note(QStringLiteral("mardel-bench-large: --rows takes a number of rows, at least 10000"));
        return 2;
    }
    int restCount = int(rest.size());
    rest.push_back(nullptr);

    // The set lives in the user's own cache folder; everything else in a private home.
    LargeDataSet set(rows, LargeDataSet::userCacheFolder());
    auto home = std::make_unique<Home>();
    if (!home->dir.isValid()) {
        note(QStringLiteral("mardel-bench-large: no temporary folder"));
        return 1;
    }
    BenchSupport::usePrivateHome(home->dir.path());
    // The window's single-instance socket, apart from any Mardel the user runs.
    QDir(home->dir.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home->path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", home->path(QStringLiteral("runtime")).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // With the environment the children get, and while this process is still small.
    Launcher launcher;
    if (!launcher.start()) {
        note(QStringLiteral("mardel-bench-large: cannot start the launcher of the children"));
        return 1;
    }
    s_launcher = &launcher;
    QApplication app(restCount, rest.data());

    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 2;

    note(QStringLiteral("data set: %1").arg(set.path()));
    QString error;
    if (!set.ensure([](const QString &line) { note(line); }, &error)) {
        note(QStringLiteral("mardel-bench-large: %1").arg(error));
        return 1;
    }
    note(QStringLiteral("data set: %1 MB").arg(QFileInfo(set.path()).size() / (1024 * 1024)));
    // The private home's database is the set itself: a copy of two gigabytes per run would cost
    // more than the benchmarks. They change no figure in it.
    const QString database = Database::defaultPath();
    QDir().mkpath(QFileInfo(database).path());
    if (!QFile::link(set.path(), database)) {
        note(QStringLiteral("mardel-bench-large: cannot link %1").arg(database));
        return 1;
    }
    s_home = home.get();
    s_set = &set;

    benchmark::RegisterBenchmark("BM_Quit", BM_Quit)->ArgName("outside")->Arg(0)->Arg(1)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    benchmark::RegisterBenchmark("BM_Window", BM_Window)->ArgName("outside")->Arg(0)->Arg(1)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    registerCliBenchmarks();
    registerBareBenchmarks();
    benchmark::RegisterBenchmark("BM_Reindex", BM_Reindex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark("BM_CliCompact", BM_CliCompact)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::close();
    s_home = nullptr;
    s_set = nullptr;
    s_launcher = nullptr;
    return 0;
}
