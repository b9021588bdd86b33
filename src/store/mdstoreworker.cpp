#include "mdstoreworker.h"

#include "platform/notifications.h"

MDStoreWorker::MDStoreWorker(sqlite3 *db)
    : m_db(db)
{
}

MDStoreWorker::~MDStoreWorker() = default;

QDateTime MDStoreWorker::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void MDStoreWorker::notify(const QString &title, const QString &text) const
{
    const QString name = QStringLiteral("New event");
    if (m_poster)
        m_poster(title, text, name);
    else
        Notifications::post(title, text, name);
}

HttpClient &MDStoreWorker::http()
{
    if (!m_http) {
        m_http = std::make_unique<HttpClient>();
        m_http->setTimeout(60);
        m_http->setMaxBodySize(kMaxAnswerBytes);
        m_http->setCancelFlag(cancelFlag());
    }
    return *m_http;
}
