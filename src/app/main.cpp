#include "appdelegate.h"

#include "platform/settings.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    // Only async-signal-safe work here: wake the event loop, which quits cleanly.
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

} // namespace

int main(int argc, char **argv)
{
    QApplication::setOrganizationName(QStringLiteral("Mardel"));
    QApplication::setApplicationName(QStringLiteral("Mardel"));
    QApplication::setDesktopFileName(QStringLiteral("mardel"));
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    installQuitSignals(app);

    AppDelegate delegate;
    // The end of the desktop session, a signal, the Quit command and the last window closing
    // all end here, so the database is always re-indexed, compacted and closed.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationShouldTerminate);

    delegate.awakeFromNib();
    delegate.applicationDidFinishLaunching();
    const int status = app.exec();
    delegate.applicationShouldTerminate();
    Settings::sync();
    return status;
}
