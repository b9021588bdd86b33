#pragma once

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class MDMainWindow;
class MDPrefsController;
class QTimer;

// The application object: start-up in two stages, the repeating download timers, reopen, files
// opened with the application, and shutdown.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // First stage: database, schema update, data layer, main window, defaults, workers.
    void awakeFromNib();
    // Second stage: sidebar, start-up downloads, timers.
    void applicationDidFinishLaunching();
    // Shows the main window when none is visible; answers whether it did.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // Imports files opened with the application.
    void openFiles(const QStringList &paths);
    // Re-indexes, compacts and closes the database.
    void applicationShouldTerminate();

    MDMainWindow *mainWindow() const { return m_mainWindow.get(); }
    MDPrefsController *preferencesController() const { return m_preferencesController.get(); }

private:
    std::unique_ptr<MDMainWindow> m_mainWindow;
    std::unique_ptr<MDPrefsController> m_preferencesController;
    QTimer *m_timer = nullptr;
    std::atomic<bool> m_isNeedDownloadReports{false};
    std::atomic<bool> m_isNeedUpdateRanks{false};
    std::atomic<bool> m_isDownloading{false};
    bool m_terminated = false;
};
