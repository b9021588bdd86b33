#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include <QDateTime>

class MDAccountsController;
class MDAppsController;
class MDDropboxLinkBox;
class MDReferenceData;
class MDStoresController;
class MDTopsController;
class PrefsWindow;
class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QWidget;

// The preferences window controller. Creating it registers the setting defaults, before any
// other part of the application reads a setting, and builds the window: a toolbar of six panes
// ("General", "Accounts", "Reports", "Ranks", "Reviews", "Update") over the pane shown. Every
// control writes its setting at once.
class MDPrefsController : public QObject
{
    Q_OBJECT

public:
    // The toolbar's identifiers, in toolbar order ("TOOLBAR_GENERAL" ... "TOOLBAR_UPDATE").
    static QStringList paneIdentifiers();
    // The item's label ("Accounts" for "TOOLBAR_APPLEID"); empty for an unknown identifier.
    static QString labelForIdentifier(const QString &identifier);

    // The selection panes list the products, categories and storefronts of `references`, which
    // outlive the controller.
    explicit MDPrefsController(const MDReferenceData &references, QObject *parent = nullptr);
    ~MDPrefsController() override;

    PrefsWindow *window() const { return m_window.get(); }
    QToolBar *toolbar() const { return m_toolbar; }
    // The toolbar item of an identifier, or null.
    QAction *toolbarItem(const QString &identifier) const { return m_items.value(identifier); }
    MDAccountsController *accountsController() const { return m_accounts; }
    MDAppsController *appsController() const { return m_apps; }
    MDTopsController *topsController() const { return m_tops; }
    MDStoresController *storesController() const { return m_stores; }

    enum class StatusLine { ReportCheck, ReportStatus, RankUpdate, RankStatus, ReviewUpdate, ReviewStatus };
    // The text of a status line from its setting; dates of the year of now show no year.
    static QString statusText(StatusLine line, const QDateTime &now = QDateTime::currentDateTime());
    QLabel *statusLabel(StatusLine line) const { return m_status.value(int(line)); }

    // The period choices by item position (item 1 is a separator): the hours, or -1 for none.
    static int reportHoursForItem(int item);
    static int ranksHoursForItem(int item);
    // The item showing the hours, or -1 when no item does.
    static int itemForReportHours(int hours);
    static int itemForRanksHours(int hours);
    // "USD", "EUR", "GBP", "JPY", "AUD", "CAD": the position is the setting "Currency".
    static QStringList currencies();

    QCheckBox *onStartupSwitch() const { return m_onStartup; }
    QCheckBox *checkOnStartupSwitch() const { return m_checkOnStartup; }
    QComboBox *periodChoice() const { return m_period; }
    QComboBox *ranksPeriodChoice() const { return m_ranksPeriod; }
    QComboBox *folderChoice() const { return m_folder; }
    QComboBox *currencyChoice() const { return m_currency; }
    // "Store Service": item 0 "Current", item 1 "Legacy".
    QComboBox *storeServiceChoice() const { return m_storeService; }
    QLineEdit *syncFolderField() const { return m_syncFolder; }
    QPushButton *syncFolderClearButton() const { return m_syncClear; }
    // Dropbox: linked or not, Link…, Unlink, and the API the sync speaks.
    MDDropboxLinkBox *dropboxBox() const { return m_dropbox; }
    QCheckBox *scheduleSwitch() const { return m_schedule; }
    QLabel *scheduleNote() const { return m_scheduleNote; }

    void showWindow();
    // Shows the window afresh (refreshed), centred over the main window and kept above it.
    void showOver(QWidget *mainWindow);
    // Shows the current state of everything the window holds: the status lines, the currency,
    // the accounts, the three selections (read afresh) and the download timer.
    void refresh();

    void setOnStartup(bool on);
    void setCheckOnStartup(bool on);
    void changePeriod(int item);
    void changeRanksPeriod(int item);
    // Item 2 of the folder choice opens a folder chooser on the window; other items change nothing.
    void changePath(int item);
    // Stores "Download Path" and shows the folder in item 0.
    void setDownloadPath(const QString &path);
    void changeCurrency(int item);
    void changeStoreService(int item);
    // "Sync Folder": empty means Dropbox.
    void setSyncFolder(const QString &path);
    // Turns the download timer on or off; on failure the switch shows the timer's real state.
    void setScheduleEnabled(bool on);
    // The mardel-cli the timer starts (by default the one beside this program).
    void setScheduleCliPath(const QString &path) { m_scheduleCliPath = path; }
    // Centres the window on the screen of the given widget (or the primary screen).
    void centerWindow(QWidget *over = nullptr);

    // Shows the pane of the identifier and remembers it in "SelectedPrefView"; with no
    // identifier, shows the remembered pane. Unknown identifiers mean "TOOLBAR_GENERAL".
    void choosePane(const QString &identifier = QString());
    // Shows the pane of the identifier without remembering it.
    void selectPane(const QString &identifier);
    // The identifier of the pane shown.
    QString selectedIdentifier() const { return m_selected; }

    QWidget *pane(const QString &identifier) const;
    // Replaces the pane of an identifier (the controller's window takes it over).
    void setPane(const QString &identifier, QWidget *pane);

signals:
    // The display currency changed: figures shown should be computed again.
    void currencyChanged();
    // The schedule switch failed (the message is also shown in the pane).
    void scheduleFailed(const QString &message);

private:
    void buildWindow();
    QWidget *buildGeneralPane();
    QWidget *buildReportsPane();
    QWidget *buildRanksPane();
    QWidget *buildReviewsPane();
    QWidget *buildUpdatePane();
    QLabel *makeStatusLabel(StatusLine line, QWidget *parent);
    void showSettings();
    void showDownloadPath();
    void showSyncFolder();
    void refreshStatusLines();
    void refreshSchedule();
    void showPane(const QString &identifier);
    static QString validIdentifier(const QString &identifier);

    std::unique_ptr<PrefsWindow> m_window;
    QToolBar *m_toolbar = nullptr;
    QActionGroup *m_group = nullptr;
    QStackedWidget *m_stack = nullptr;
    QHash<QString, QAction *> m_items;
    QHash<QString, QWidget *> m_panes;
    const MDReferenceData &m_references;
    MDAccountsController *m_accounts = nullptr;
    MDAppsController *m_apps = nullptr;
    MDTopsController *m_tops = nullptr;
    MDStoresController *m_stores = nullptr;
    QString m_selected;

    QCheckBox *m_onStartup = nullptr;
    QCheckBox *m_checkOnStartup = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_ranksPeriod = nullptr;
    QComboBox *m_folder = nullptr;
    QComboBox *m_currency = nullptr;
    QComboBox *m_storeService = nullptr;
    QLineEdit *m_syncFolder = nullptr;
    QPushButton *m_syncClear = nullptr;
    MDDropboxLinkBox *m_dropbox = nullptr;
    QCheckBox *m_schedule = nullptr;
    QLabel *m_scheduleNote = nullptr;
    QHash<int, QLabel *> m_status;
    QString m_scheduleCliPath;
};
