#include "mdwindowfiller.h"

#include "mdmainwindow.h"
#include "mdstartupfigures.h"

#include "storage/database.h"
#include "views/mddashboardcontroller.h"
#include "views/mdmenucontroller.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace {

// How long the start waits for the window system to show the window before filling it.
constexpr int kExposeWaitMs = 500;

} // namespace

MDWindowFiller::MDWindowFiller(const MDQueries &queries, MDMainWindow *window, MDMenuController *menu,
                               std::function<void()> refresh, QObject *parent)
    : QObject(parent)
    , m_queries(queries)
    , m_window(window)
    , m_menu(menu)
    , m_refresh(std::move(refresh))
{
}

MDWindowFiller::~MDWindowFiller()
{
    stop();
}

void MDWindowFiller::showAndFill()
{
    // The window first, the sidebar and the figures right after its first paint: on a large
    // database they take a moment, and an empty window at once is better than none.
    m_window->show();
    QWindow *handle = m_window->windowHandle();
    if (!handle || handle->isExposed()) {
        QTimer::singleShot(0, this, &MDWindowFiller::fill);
    } else {
        // Filled once the window is on screen and has painted (the expose comes first), or
        // after a short while should the window system never say so.
        handle->installEventFilter(this);
        QTimer::singleShot(kExposeWaitMs, this, &MDWindowFiller::fill);
    }
}

bool MDWindowFiller::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched == m_window->windowHandle() && m_window->windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // After the paint that this expose brings.
        QTimer::singleShot(0, this, &MDWindowFiller::fill);
    }
    return QObject::eventFilter(watched, event);
}

void MDWindowFiller::fill()
{
    if (m_filled || m_thread || m_stopped)
        return;
    if (QWindow *handle = m_window->windowHandle())
        handle->removeEventFilter(this);
    m_window->repaint();
    QApplication::setOverrideCursor(Qt::BusyCursor);

    auto figures = std::make_shared<MDStartUpFigures>();
    const MDSummaryInfo::Form form = m_menu ? m_menu->infoType() : MDSummaryInfo::Short;
    m_thread = QThread::create([figures, form, canceled = m_canceled, queries = m_queries] {
        const Database::InterruptScope interrupt(canceled.get());
        *figures = MDStartUpFigures::compute(queries, form);
    });
    m_thread->setObjectName(QStringLiteral("Mardel start-up figures"));
    connect(m_thread, &QThread::finished, this, [this, figures] {
        QThread *thread = std::exchange(m_thread, nullptr);
        thread->wait();
        thread->deleteLater();
        QApplication::restoreOverrideCursor();
        if (m_stopped)
            return;
        MDDashboardController *dashboard = m_menu ? m_menu->dashboardController() : nullptr;
        if (m_menu && figures->computed) {
            m_menu->setPrecomputedSummaryInfo(figures->summaryForm, figures->summaryInfo);
            dashboard->setPrecomputedReport(figures->from, figures->to, figures->groupBy, std::move(figures->report));
        }
        if (m_refresh)
            m_refresh();
        // Another view was selected: the report would only grow stale.
        if (dashboard)
            dashboard->discardPrecomputedReport();
        m_filled = true;
        emit filled();
    });
    m_thread->start();
}

void MDWindowFiller::stop()
{
    m_stopped = true;
    if (!m_thread)
        return;
    QThread *thread = std::exchange(m_thread, nullptr);
    // Quitting: the window is not filled any more, and on a large database the figures would
    // take seconds yet.
    thread->disconnect(this);
    m_canceled->store(true);
    thread->wait();
    delete thread;
    QApplication::restoreOverrideCursor();
}
