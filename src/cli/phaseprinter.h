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
    void startProgressAnimationWithTitle(const QString &, int, bool) override {}
    void stopProgressAnimation() override {}
    void incrementProgressIndicatorBy(double) override {}
    void changePhaseWithMessage(const QString &message) override
    {
        if (!m_quiet)
            CliCommand::print(message);
    }

private:
    bool m_quiet;
};
