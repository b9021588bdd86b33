#pragma once

#include "store/mdreviewreply.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QThread;

// Runs one reply request (send, change or delete) on a thread of its own, so that the window
// stays responsive while App Store Connect answers, and reports the outcome on the thread that
// started it.
class MDReplyTask : public QObject
{
    Q_OBJECT

public:
    explicit MDReplyTask(QObject *parent = nullptr);
    // Cancels a request under way and waits for its thread.
    ~MDReplyTask() override;

    // False when a request runs already.
    bool start(qint64 reviewRow, MDReviewReply::Action action, const QString &text = QString());
    bool isRunning() const { return m_thread != nullptr; }
    void cancel();

    // For tests: the pacing of the worker.
    MDReviewReply *worker() const { return m_worker.get(); }

signals:
    // The service's own words when it refused; what was stored when it took the request.
    void finished(bool ok, const QString &message);

private:
    std::unique_ptr<MDReviewReply> m_worker;
    QThread *m_thread = nullptr;
    bool m_ok = false;
};
