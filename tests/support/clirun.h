#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// One run of a command-line program as a child process (by default with this process's
// environment, and so its private home): exit status and what it printed.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;

    static CliRun of(const QString &program, const QStringList &arguments,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                     const QByteArray &input = QByteArray(), int timeoutMs = 120000)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        process.write(input);
        return finish(process, timeoutMs);
    }

    // Ends the input of a started process and waits for it.
    static CliRun finish(QProcess &process, int timeoutMs = 120000)
    {
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(timeoutMs));
        CliRun run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
};
