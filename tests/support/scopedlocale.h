#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets the locale that labels and figures are written in (LC_ALL) for the life of the object:
// a test checks a rendering in a locale of its choice, whatever locale the run has. The week
// rules stay those the process started with.
class ScopedLocale
{
public:
    explicit ScopedLocale(const char *locale)
        : m_had(qEnvironmentVariableIsSet("LC_ALL"))
        , m_old(qgetenv("LC_ALL"))
    {
        qputenv("LC_ALL", locale);
    }
    ~ScopedLocale()
    {
        if (m_had)
            qputenv("LC_ALL", m_old);
        else
            qunsetenv("LC_ALL");
    }
    ScopedLocale(const ScopedLocale &) = delete;
    ScopedLocale &operator=(const ScopedLocale &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};
