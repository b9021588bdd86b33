#include "passwordinput.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace PasswordInput {

namespace {

struct termios s_saved;
volatile sig_atomic_t s_echoOff = 0;

// A signal while the echo is off must not leave the user's terminal without echo.
void restoreAndReraise(int signal)
{
    if (s_echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &s_saved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Turns the terminal's echo off for its lifetime.
class EchoOff
{
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &s_saved) != 0)
            return;
        struct termios quiet = s_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        m_previousInt = std::signal(SIGINT, restoreAndReraise);
        m_previousTerm = std::signal(SIGTERM, restoreAndReraise);
        m_previousHup = std::signal(SIGHUP, restoreAndReraise);
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0)
            s_echoOff = 1;
    }
    ~EchoOff()
    {
        if (s_echoOff) {
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &s_saved);
            s_echoOff = 0;
        }
        if (m_previousInt != SIG_ERR) {
            std::signal(SIGINT, m_previousInt);
            std::signal(SIGTERM, m_previousTerm);
            std::signal(SIGHUP, m_previousHup);
        }
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    void (*m_previousInt)(int) = SIG_ERR;
    void (*m_previousTerm)(int) = SIG_ERR;
    void (*m_previousHup)(int) = SIG_ERR;
};

// One line without its line end; false at the end of the input with nothing read.
bool readLine(QByteArray *line)
{
    line->clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line->append(char(c));
    }
    if (line->endsWith('\r'))
        line->chop(1);
    return any;
}

} // namespace

bool read(const QString &prompt, QString *password)
{
    QByteArray line;
    bool got = false;
    if (isatty(STDIN_FILENO)) {
        const QByteArray text = prompt.toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::fflush(stderr);
        EchoOff quiet;
        got = readLine(&line);
    } else {
        got = readLine(&line);
    }
    *password = QString::fromUtf8(line);
    // Leave no copy of the secret in the buffer we own.
    std::memset(line.data(), 0, size_t(line.size()));
    return got;
}

} // namespace PasswordInput
