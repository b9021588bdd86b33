#pragma once

#include "platform/mdworker.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <functional>

// A worker's progress delegate that keeps what it was told (from any thread); a hook may act on
// a phase (cancel the run, for example).
class PhaseRecorder : public MDProgressDelegate
{
public:
    void beginProgress(const QString &, int, bool) override {}
    void endProgress() override { ++stops; }
    void advanceProgress(double amount) override { steps += amount; }
    void setPhase(const QString &message) override
    {
        {
            QMutexLocker lock(&mutex);
            phases.append(message);
        }
        if (onPhase)
            onPhase(message);
    }

    QMutex mutex;
    QStringList phases;
    double steps = 0;
    int stops = 0;
    std::function<void(const QString &)> onPhase;
};
