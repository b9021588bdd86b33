/*
 * Runs the database compaction from the command line, printing the file's size, progress in tenths
 * and the outcome. While it runs, an InterruptSignals object routes SIGINT, SIGTERM and SIGHUP
 * into a shared atomic flag, which Database::InterruptScope hands to the database. A signal
 * therefore ends the compaction with the Interrupted status instead of ending the process. The
 * previous handlers come back when run returns.
 */
#include "compactcommand.h"

#include "clioptions.h"

#include "storage/database.h"

#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <csignal>

namespace {

// Written by the signal handler and read through the InterruptScope; std::atomic is what lets the
// handler store to it while the compaction reads it.
std::atomic<bool> s_interrupted{false};

void onInterrupt(int signal)
{
    s_interrupted.store(true);
    // A second signal ends the process at once; SQLite's journal still keeps the file whole.
    std::signal(signal, SIG_DFL);
}

// Catches Ctrl+C, SIGTERM and SIGHUP while it lives, so that SQLite can stop cleanly.
class InterruptSignals
{
public:
    InterruptSignals()
    {
        // Reset on each construction, so a flag left over from an earlier interrupted run does not
        // stop this one at once.
        s_interrupted = false;
        for (int i = 0; i < 3; ++i)
            m_previous[i] = std::signal(kSignals[i], onInterrupt);
    }
    ~InterruptSignals()
    {
        for (int i = 0; i < 3; ++i)
            std::signal(kSignals[i], m_previous[i]);
    }

private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    // The handlers found at construction, restored by the destructor in the same order as
    // kSignals.
    void (*m_previous[3])(int);
};

QString megabytes(qint64 bytes)
{
    // Binary megabytes with one decimal in the user's locale: 5,767,168 bytes gives "5.5 MB" in an
    // English locale.
    return QLocale().toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

QString CompactCommand::summary() const
{
    return QStringLiteral("Compact the database file now (Ctrl+C stops it safely)");
}

QString CompactCommand::help() const
{
    return QStringLiteral(
        "Usage: mardel-cli compact\n"
        "\n"
        "Rewrites the database file without its free pages and with its indexes rebuilt, and\n"
        "converts a file of a release before 1.6.4 to incremental compaction. The application\n"
        "does both on its own while it is idle; this runs the whole of it now. It needs free\n"
        "disk space for a temporary copy of the database, and other programs wait for the\n"
        "database meanwhile. Progress is printed in tenths.\n"
        "\n"
        "Ctrl+C stops it within a moment and leaves the database exactly as it was; exit\n"
        "status 1 then, as when it fails.\n"
        "\n"
        "Options:\n"
        "  -h, --help    Show this help");
}

int CompactCommand::run(const QStringList &arguments)
{
    // No value options and no flags, so any dash argument other than a lone "-" or "--" is an
    // unknown-option usage error.
    CliOptions options{QStringList()};
    if (!options.parse(arguments))
        return usageError(options.error());
    if (!options.positional().isEmpty())
        return usageError(QStringLiteral("unexpected argument %1").arg(options.positional().first()));

    print(QStringLiteral("Compacting %1 (%2)...").arg(Database::path(), megabytes(QFileInfo(Database::path()).size())));
    // Declared just before the call and destroyed after it, so the handlers and the interrupt flag
    // cover the whole compaction.
    const InterruptSignals stopOnSignals;
    const Database::InterruptScope interrupt(&s_interrupted);
    int tenths = 0;
    // Printed from within SQLite's progress calls: nothing here waits for anything.
    const Database::MaintenanceResult result = Database::compact([&tenths](double fraction) {
        // The loop prints every tenth passed since the previous call, so 0.15 then 0.42 prints
        // 10%, then 20%, 30% and 40%. The cap of 10 stops anything past 100%.
        const int reached = int(fraction * 10.0);
        for (; tenths < reached && tenths < 10; ++tenths)
            print(QStringLiteral("%1%").arg((tenths + 1) * 10));
    });

    switch (result.status) {
    case Database::MaintenanceResult::Status::Done:
        print(QStringLiteral("Compacted: %1 before, %2 now.").arg(megabytes(result.bytesBefore), megabytes(result.bytesAfter)));
        return Success;
    case Database::MaintenanceResult::Status::Interrupted:
        printError(QStringLiteral("mardel-cli: compaction stopped; the database is as it was."));
        return Failure;
    case Database::MaintenanceResult::Status::Failed:
        // Failed leaves the switch for the message below, as would any status not listed.
        break;
    }
    printError(QStringLiteral("mardel-cli: the database could not be compacted: %1. It is as it was.").arg(result.error));
    return Failure;
}
