#include "mdapplicationbuilder.h"

#include "appdelegate.h"
#include "mdaccountscontroller.h"
#include "mddatawatcher.h"
#include "mdidlecompactor.h"
#include "mdmainwindow.h"
#include "mdmessagebar.h"
#include "mdprefscontroller.h"
#include "mdprogresspanel.h"
#include "mdwindowfiller.h"
#include "mdworkerset.h"

#include "storage/database.h"
#include "views/mdmenucontroller.h"

#include <QHBoxLayout>
#include <QStackedWidget>

bool MDApplicationBuilder::build(AppDelegate &app)
{
    // The database first: nothing is made over a file that cannot be used.
    if (!app.openDatabase())
        return false;
    const MDQueries queries = app.m_data.queries();

    // The main window: its commands go to the application object, its progress panel follows
    // the job queue, its message bar's buttons apply their fixes.
    app.m_mainWindow = std::make_unique<MDMainWindow>();
    MDMainWindow *window = app.m_mainWindow.get();
    window->restoreFrame();
    QObject::connect(window, &MDMainWindow::becameVisible, &app, &AppDelegate::clearBadge);
    QObject::connect(window, &MDMainWindow::filesDropped, &app, &AppDelegate::openFiles);
    QObject::connect(window->messageBar(), &MDMessageBar::fixRequested, &app, &AppDelegate::applyFix);
    app.connectCommands();
    window->progressView()->followQueue(app.m_jobs.get(), window->cancelItem());

    // The sidebar, the content views and the summary line, all reading through the queries.
    app.m_menuController = std::make_unique<MDMenuController>(queries);
    MDMenuController *menu = app.m_menuController.get();
    menu->setMainWindow(window);
    window->setSidebarView(menu->sidebarWidget());
    window->contentArea()->addWidget(menu->contentWidget());
    window->contentArea()->setCurrentWidget(menu->contentWidget());
    window->bottomBarLayout()->addWidget(menu->summaryButton(), 1);
    menu->setPrintAction(window->printItem());
    menu->setExportAction(window->exportItem());
    // The empty database leads to the two ways in: report files, or an account to download with.
    QObject::connect(menu, &MDMenuController::importReportsRequested, &app, &AppDelegate::importReports);
    QObject::connect(menu, &MDMenuController::addAccountRequested, &app, [&app] {
        app.openAccountsPane();
        app.m_preferencesController->accountsController()->addAccount();
    });
    app.setMenuHooks([menu] { menu->refresh(); }, [menu] { menu->refreshSelectedItem(); });

    // The window is shown at once and filled after its first paint, with the start-up figures
    // computed on a thread of their own.
    app.m_filler = std::make_unique<MDWindowFiller>(queries, window, menu, [&app] {
        if (app.m_menuRefresh)
            app.m_menuRefresh();
    });
    QObject::connect(app.m_filler.get(), &MDWindowFiller::filled, &app, [&app] {
        app.m_startUpComplete = true;
        emit app.startUpCompleted();
    });
    app.enableDownloadCommands();

    // The preferences (which register the setting defaults): a new display currency changes
    // every figure shown.
    app.m_preferencesController = std::make_unique<MDPrefsController>(app.m_data.references());
    QObject::connect(app.m_preferencesController.get(), &MDPrefsController::currencyChanged, &app,
                     [&app] { app.refreshMenu(); });

    // The workers on the shared connection, their runs installed in the job catalogue.
    app.m_workers = std::make_unique<MDWorkerSet>(Database::sharedDatabase(), app.m_jobs.get(),
                                                  app.m_data.references(), app.m_data.store());
    app.m_workers->install(app.m_catalogue);
    app.updateDownloadCommands(!app.m_jobs->isBusy());

    // Free pages go back while the user is idle, once the window is filled.
    app.m_compactor = std::make_unique<MDIdleCompactor>(app.m_jobs.get());
    QObject::connect(&app, &AppDelegate::startUpCompleted, app.m_compactor.get(), &MDIdleCompactor::start);

    // Commits of other programs (mardel-cli beside the window) reload and refresh the window.
    app.m_dataWatcher = std::make_unique<MDDataWatcher>(Database::sharedDatabase());
    QObject::connect(app.m_dataWatcher.get(), &MDDataWatcher::changed, &app, &AppDelegate::reloadAfterOutsideChange);
    return true;
}
