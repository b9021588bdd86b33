#pragma once

#include <QObject>

#include <sqlite3.h>

class QTimer;

// Notices commits that other connections made to the database file (mardel-cli importing or
// downloading beside the window). SQLite's "PRAGMA data_version" on a connection changes only
// when another connection has committed, so reading it is a cheap, exact test; a light timer
// asks every few seconds.
class MDDataWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultIntervalMs = 2000;

    // The connection is borrowed, not owned. The current counter is the starting point.
    explicit MDDataWatcher(sqlite3 *db, QObject *parent = nullptr);

    void start(int intervalMs = defaultIntervalMs);
    void stop();
    bool isActive() const;
    // While a job runs the timer does not look (check() still does), and a change found is
    // held until the job has ended: what another process commits meanwhile is shown then, and
    // a look could wait for the lock a rewrite of the file holds.
    void setJobRunning(bool running);

    // Reads the counter; answers true when it moved since the last check, and emits changed()
    // (at once, or when the running job has ended).
    bool check();

signals:
    // Another connection has committed: reload and refresh what is shown.
    void changed();

private:
    qint64 readVersion() const;

    sqlite3 *m_db = nullptr;
    qint64 m_version = -1;
    QTimer *m_timer = nullptr;
    bool m_jobRunning = false;
    bool m_held = false;
};
