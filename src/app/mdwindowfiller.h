#pragma once

#include "data/mdqueries.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class MDMainWindow;
class MDMenuController;
class QThread;

// Fills the main window at start-up: the window is shown at once, empty, and filled right after
// its first paint. The summary line's totals and the dashboard's report read the whole sales
// table, so they are computed on a thread of their own while the window takes input, handed to
// the controllers, and the sidebar is then filled as on any refresh.
class MDWindowFiller : public QObject
{
    Q_OBJECT

public:
    // refresh fills the sidebar (and so the selected view) once the figures are in; the figures
    // are read through `queries`, which outlive the filler.
    MDWindowFiller(const MDQueries &queries, MDMainWindow *window, MDMenuController *menu, std::function<void()> refresh,
                   QObject *parent = nullptr);
    ~MDWindowFiller() override;

    // Shows the window and fills it once the window system has shown it (or after a short
    // while should it never say so).
    void showAndFill();
    // Quitting: the figures' statements are stopped and nothing is filled any more.
    void stop();
    bool isFilled() const { return m_filled; }

signals:
    // The window is up and filled: sidebar, summary line and the selected view's figures.
    void filled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();

    const MDQueries m_queries;
    MDMainWindow *m_window;
    MDMenuController *m_menu;
    std::function<void()> m_refresh;
    // Computes the start-up figures; main thread only.
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_canceled = std::make_shared<std::atomic<bool>>(false);
    bool m_filled = false;
    bool m_stopped = false;
};
