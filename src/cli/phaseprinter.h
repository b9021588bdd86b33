#pragma once

#include "clicommand.h"

#include "platform/mdworker.h"

// The progress delegate of the download commands: prints each phase on a line of its own.
class PhasePrinter : public MDProgressDelegate
{
public:
    explicit PhasePrinter(bool quiet = false)
        : m_quiet(quiet)
    {
    }
    void beginProgress(const QString &, int, bool) override {}
    void endProgress() override {}
    void advanceProgress(double) override {}
    void setPhase(const QString &message) override
    {
        if (!m_quiet)
            CliCommand::print(message);
    }

private:
    bool m_quiet;
};
