#include "testhome.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace {

// A test that crashes says where: the stack of the crashing thread goes to standard error (as
// "binary(+offset)" lines for addr2line), then the signal takes its usual course.
void printStackAndDie(int signal)
{
    const char *const head = "\n*** test process crashed; the crashing thread's stack:\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, head, std::strlen(head));
    void *frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void reportCrashes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers report a crash better themselves.
    return;
#endif
    // backtrace() loads its unwinder on first use, which must not happen inside the handler.
    void *warmUp[1];
    ::backtrace(warmUp, 1);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, printStackAndDie);
}

} // namespace

int main(int argc, char **argv)
{
    reportCrashes();
    // The private home must be in place before Qt or any store looks at the environment.
    TestHome::installProcessHome();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    // No test may reach the real hosts of the sales-report API or the exchange rates: unless a
    // test points them at a server of its own, they go to a closed local port.
    for (const char *variable : {"MARDEL_ASC_API_URL", "MARDEL_RATES_URL"})
        if (qgetenv(variable).isEmpty())
            qputenv(variable, "http://127.0.0.1:9");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
