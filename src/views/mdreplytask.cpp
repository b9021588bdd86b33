/*
 * Runs one MDReviewReply request per start call on a fresh QThread. When the thread ends, it
 * reports ok and the worker's message, passed through MDStatusText::shown, by the finished signal
 * on the owner's thread.
 */
#include "mdreplytask.h"

#include "storage/database.h"
#include "platform/mdstatustext.h"

#include <QThread>

MDReplyTask::MDReplyTask(QObject *parent)
    : QObject(parent)
    , m_worker(std::make_unique<MDReviewReply>(Database::sharedDatabase()))
{
}

MDReplyTask::~MDReplyTask()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

bool MDReplyTask::start(qint64 reviewRow, MDReviewReply::Action action, const QString &text)
{
    if (m_thread)
        return false;
    m_worker->setIsCanceled(false);
    m_worker->setRequest(reviewRow, action, text);
    // m_ok is written on the worker thread and read only in the finished handler, after that
    // thread has ended.
    m_thread = QThread::create([this] { m_ok = m_worker->parse(); });
    connect(m_thread, &QThread::finished, this, [this] {
        // m_thread is reset before the emit, so a slot of finished may call start again and be
        // accepted.
        m_thread->deleteLater();
        m_thread = nullptr;
        emit finished(m_ok, MDStatusText::shown(m_worker->message()));
    });
    m_thread->start();
    return true;
}

void MDReplyTask::cancel()
{
    m_worker->setIsCanceled(true);
}
