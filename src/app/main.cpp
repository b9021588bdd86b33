#include "appdelegate.h"
#include "mdapplicationbuilder.h"
#include "mdsingleinstance.h"
#include "mdtranslations.h"

#include "platform/config.h"
#include "platform/mdlocaltime.h"
#include "platform/settings.h"
#include "storage/database.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: stop the statements running (the event loop may be held
    // by one) and wake the event loop, which quits cleanly.
    Database::interruptAllForQuit();
    [[maybe_unused]] ssize_t written = ::write(s_signalPipe[0], &byte, 1);
}

void installQuitSignals(QApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char byte;
        [[maybe_unused]] ssize_t got = ::read(s_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Paths as the running instance must see them: it has its own working folder.
QStringList absolutePaths(const QStringList &arguments)
{
    QStringList paths;
    for (const QString &argument : arguments) {
        if (!argument.isEmpty())
            paths.append(QFileInfo(argument).absoluteFilePath());
    }
    return paths;
}

// The window speaks the desktop's language where a translation exists; every text is made after
// this point. Without a desktop that names an icon theme, the common one still gives themed icons.
void setUpLookAndLanguage()
{
    MDTranslations::install();
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

// The report files named on the command line, as absolute paths; --help and --version end here.
QStringList filesFromCommandLine(const QApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("main", "Sales, reviews and ranks of App Store products."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QCoreApplication::translate("main", "Daily sales report files (.txt) to import."),
                                 QStringLiteral("[files...]"));
    parser.process(app);
    return absolutePaths(parser.positionalArguments());
}

} // namespace

int main(int argc, char **argv)
{
    MDLocalTime::pinZone();
    QApplication::setOrganizationName(QStringLiteral("Mardel"));
    QApplication::setApplicationName(QStringLiteral("Mardel"));
    QApplication::setApplicationVersion(Config::applicationVersion());
    QApplication::setDesktopFileName(QStringLiteral("mardel"));
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    installQuitSignals(app);
    setUpLookAndLanguage();
    const QStringList files = filesFromCommandLine(app);

    // One instance per user: a later start hands its files over and ends.
    MDSingleInstance instance(MDSingleInstance::defaultServerName());
    switch (instance.start(files)) {
    case MDSingleInstance::Role::HandedOver:
        return EXIT_SUCCESS;
    case MDSingleInstance::Role::Failed:
        std::fprintf(stderr, "mardel: %s\n", qPrintable(instance.errorString()));
        return EXIT_FAILURE;
    case MDSingleInstance::Role::Primary:
        break;
    }

    // The application object and what the builder makes and connects to it: first stage
    // (database, window, workers), second stage (window shown, start-up downloads, timers), later
    // starts, and shutdown. The end of the desktop session, a signal, the Quit command and the
    // last window closing all end in shutDown, so the database is always closed cleanly (at
    // once: nothing is compacted).
    AppDelegate delegate;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::shutDown);
    if (!MDApplicationBuilder::build(delegate)) {
        // The message has been shown; the file is left as it was.
        delegate.shutDown();
        return EXIT_FAILURE;
    }
    delegate.start();
    QObject::connect(&instance, &MDSingleInstance::activationRequested, &delegate, &AppDelegate::activate);
    delegate.openFiles(files);

    const int status = app.exec();
    delegate.shutDown();
    Settings::sync();
    if (delegate.hasRunningJobs()) {
        // A job that would not stop must not run into the teardown of what it uses.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
