#include "appdelegate.h"

#include "mdmainwindow.h"
#include "mdprefscontroller.h"

#include "storage/database.h"
#include "storage/mdupdater.h"

#include <QTimer>

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::awakeFromNib()
{
    {
        MDUpdater updater = MDUpdater::initWithDatabase(Database::sharedDatabase());
        updater.update();
    }

    m_mainWindow = std::make_unique<MDMainWindow>();
    m_mainWindow->restoreFrame();
    m_isDownloading = false;

    m_preferencesController = std::make_unique<MDPrefsController>();
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_isNeedUpdateRanks = false;
    m_isNeedDownloadReports = false;
    m_mainWindow->show();
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows)
{
    if (hasVisibleWindows)
        return false;
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    return true;
}

void AppDelegate::openFiles(const QStringList &paths)
{
    Q_UNUSED(paths);
}

void AppDelegate::applicationShouldTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_mainWindow)
        m_mainWindow->saveFrame();
    Database::reindex();
    Database::close();
}
