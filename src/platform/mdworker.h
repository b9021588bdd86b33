#pragma once

#include <QString>

#include <atomic>

// What a background worker reports while it runs. The job queue implements it and
// applies each call on the main thread; the command-line tool prints; tests record.
class MDProgressDelegate
{
public:
    virtual ~MDProgressDelegate() = default;
    virtual void beginProgress(const QString &title, int maximum, bool indeterminate) = 0;
    virtual void endProgress() = 0;
    virtual void advanceProgress(double amount) = 0;
    virtual void setPhase(const QString &message) = 0;
};

// Base of the worker objects: a non-owning delegate and the cancel flag the job clears before
// it calls the worker and the cancel command sets.
class MDWorker
{
public:
    virtual ~MDWorker() = default;

    MDProgressDelegate *delegate() const { return m_delegate; }
    void setDelegate(MDProgressDelegate *delegate) { m_delegate = delegate; }
    bool isCanceled() const { return m_isCanceled.load(); }
    void setIsCanceled(bool canceled) { m_isCanceled.store(canceled); }
    // For transfers that abort when the job is cancelled.
    const std::atomic<bool> *cancelFlag() const { return &m_isCanceled; }

    // Pass-throughs that do nothing without a delegate.
    void beginProgress(const QString &title, int maximum, bool indeterminate)
    {
        if (m_delegate)
            m_delegate->beginProgress(title, maximum, indeterminate);
    }
    void endProgress()
    {
        if (m_delegate)
            m_delegate->endProgress();
    }
    void advanceProgress(double amount)
    {
        if (m_delegate)
            m_delegate->advanceProgress(amount);
    }
    void setPhase(const QString &message)
    {
        if (m_delegate)
            m_delegate->setPhase(message);
    }

private:
    MDProgressDelegate *m_delegate = nullptr;
    std::atomic<bool> m_isCanceled{false};
};
