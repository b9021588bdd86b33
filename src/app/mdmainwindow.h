#pragma once

#include <QList>
#include <QMainWindow>

class MDMessageBar;
class MDProgressPanel;
class QAction;
class QHBoxLayout;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The main window: a message bar under the toolbar (hidden until a job fails), the sidebar with
// the progress panel under it on the left, the chosen view on the right, and a bottom bar 35
// pixels high with the import and download buttons. Menus,
// toolbar and buttons are here; what they do is connected by the application object.
// Its frame is saved under "Main".
class MDMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MDMainWindow(QWidget *parent = nullptr);

    // The sidebar's column: the sidebar view on top, the progress panel below it.
    QWidget *sidebarColumn() const { return m_sidebarColumn; }
    QVBoxLayout *sidebarLayout() const { return m_sidebarLayout; }
    // Puts the sidebar view in place of the empty placeholder, above the progress panel.
    void setSidebarView(QWidget *view);
    QWidget *sidebarView() const { return m_sidebarView; }
    QStackedWidget *contentArea() const { return m_content; }
    QWidget *bottomBar() const { return m_bottomBar; }
    // The bottom bar's layout: the two buttons, then room for the summary (index 2 on).
    QHBoxLayout *bottomBarLayout() const { return m_bottomLayout; }
    MDProgressPanel *progressView() const { return m_progressView; }
    // The band under the toolbar for failures and what they need from the user.
    MDMessageBar *messageBar() const { return m_messageBar; }
    QToolBar *toolBar() const { return m_toolBar; }

    // The six command items that start jobs, and the two buttons.
    QAction *importReportItem() const { return m_importReportItem; }
    QAction *downloadReportItem() const { return m_downloadReportItem; }
    QAction *downloadReviewItem() const { return m_downloadReviewItem; }
    QAction *downloadRatingItem() const { return m_downloadRatingItem; }
    QAction *downloadRanksItem() const { return m_downloadRanksItem; }
    QAction *syncDropboxItem() const { return m_syncDropboxItem; }
    QToolButton *importButton() const { return m_importButton; }
    QToolButton *downloadButton() const { return m_downloadButton; }
    // The eight download commands, always enabled and disabled together.
    QList<QObject *> downloadControls() const;

    QAction *cancelItem() const { return m_cancelItem; }
    // Print and export act on the shown view; they stay disabled until a view connects them.
    QAction *printItem() const { return m_printItem; }
    QAction *exportItem() const { return m_exportItem; }
    QAction *quitItem() const { return m_quitItem; }
    QAction *preferencesItem() const { return m_preferencesItem; }
    QAction *visitWebSiteItem() const { return m_visitWebSiteItem; }
    QAction *aboutItem() const { return m_aboutItem; }

    // Whether the user can see the window: shown and not minimised.
    bool isWindowVisible() const;
    // The count of new units also stands in the title while the window is out of sight;
    // 0 removes it.
    void setBadgeCount(qint64 count);

    // Restores the frame saved under "Main", or centres the window when none is saved.
    void restoreFrame();
    void saveFrame() const;

signals:
    // The window came into sight again: shown, or restored from being minimised.
    void becameVisible();
    // Local files or folders were dropped on the window, to be imported.
    void filesDropped(const QStringList &paths);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QAction *addItem(QMenu *menu, const QString &name, const QString &text, const QIcon &icon,
                     const QKeySequence &shortcut);
    void createSidebarColumn(QWidget *parent);
    void createContentArea(QWidget *parent);
    void createBottomBar(QWidget *parent);
    void buildMenus();
    void buildToolBar();
    QToolButton *makeBarButton(const QString &name, const QIcon &icon, const QString &tip);

    QWidget *m_sidebarColumn = nullptr;
    QVBoxLayout *m_sidebarLayout = nullptr;
    QWidget *m_sidebarView = nullptr;
    QStackedWidget *m_content = nullptr;
    QWidget *m_bottomBar = nullptr;
    QHBoxLayout *m_bottomLayout = nullptr;
    MDProgressPanel *m_progressView = nullptr;
    MDMessageBar *m_messageBar = nullptr;
    QToolBar *m_toolBar = nullptr;

    QAction *m_importReportItem = nullptr;
    QAction *m_downloadReportItem = nullptr;
    QAction *m_downloadReviewItem = nullptr;
    QAction *m_downloadRatingItem = nullptr;
    QAction *m_downloadRanksItem = nullptr;
    QAction *m_syncDropboxItem = nullptr;
    QToolButton *m_importButton = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QAction *m_cancelItem = nullptr;
    QAction *m_printItem = nullptr;
    QAction *m_exportItem = nullptr;
    QAction *m_quitItem = nullptr;
    QAction *m_preferencesItem = nullptr;
    QAction *m_visitWebSiteItem = nullptr;
    QAction *m_aboutItem = nullptr;
    qint64 m_badgeCount = 0;
    bool m_shownBefore = false;
};
