#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class MDAccountsController;
class PrefsWindow;
class QAction;
class QActionGroup;
class QStackedWidget;
class QToolBar;
class QWidget;

// The preferences window controller. Creating it registers the setting defaults, before any
// other part of the application reads a setting, and builds the window: a toolbar of six panes
// ("General", "Accounts", "Reports", "Ranks", "Reviews", "Update") over the pane shown. The
// Accounts pane holds the accounts table; the other panes are filled in through setPane().
class MDPrefsController : public QObject
{
    Q_OBJECT

public:
    // The toolbar's identifiers, in toolbar order ("TOOLBAR_GENERAL" ... "TOOLBAR_UPDATE").
    static QStringList toolbarAllowedItemIdentifiers();
    static QStringList toolbarDefaultItemIdentifiers() { return toolbarAllowedItemIdentifiers(); }
    static QStringList toolbarSelectableItemIdentifiers() { return toolbarAllowedItemIdentifiers(); }
    // The item's label ("Accounts" for "TOOLBAR_APPLEID"); empty for an unknown identifier.
    static QString labelForIdentifier(const QString &identifier);

    explicit MDPrefsController(QObject *parent = nullptr);
    ~MDPrefsController() override;

    PrefsWindow *window() const { return m_window.get(); }
    QToolBar *toolbar() const { return m_toolbar; }
    // The toolbar item of an identifier, or null.
    QAction *toolbarItem(const QString &identifier) const { return m_items.value(identifier); }
    MDAccountsController *accountsController() const { return m_accounts; }

    void showWindow();
    // Shows the current state of everything the window holds (the accounts, for now).
    void refresh();
    // Centres the window on the screen of the given widget (or the primary screen).
    void centerWindow(QWidget *over = nullptr);

    // Shows the pane of the identifier and remembers it in "SelectedPrefView"; with no
    // identifier, shows the remembered pane. Unknown identifiers mean "TOOLBAR_GENERAL".
    void setPrefView(const QString &identifier = QString());
    // Shows the pane of the identifier without remembering it.
    void selectTabWithIndetifier(const QString &identifier);
    // The identifier of the pane shown.
    QString selectedIdentifier() const { return m_selected; }

    QWidget *pane(const QString &identifier) const;
    // Replaces the pane of an identifier (the controller's window takes it over).
    void setPane(const QString &identifier, QWidget *pane);

private:
    void buildWindow();
    void showPane(const QString &identifier);
    static QString validIdentifier(const QString &identifier);

    std::unique_ptr<PrefsWindow> m_window;
    QToolBar *m_toolbar = nullptr;
    QActionGroup *m_group = nullptr;
    QStackedWidget *m_stack = nullptr;
    QHash<QString, QAction *> m_items;
    QHash<QString, QWidget *> m_panes;
    MDAccountsController *m_accounts = nullptr;
    QString m_selected;
};
