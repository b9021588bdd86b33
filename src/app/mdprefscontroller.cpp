#include "mdprefscontroller.h"

#include "mdaccountscontroller.h"
#include "mdicons.h"
#include "prefswindow.h"

#include "platform/settings.h"
#include "platform/settingsdefaults.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

struct PaneItem
{
    const char *identifier;
    const char *label;
    MDIcons::Kind icon;
};

const PaneItem kPanes[] = {
    {"TOOLBAR_GENERAL", "General", MDIcons::PaneGeneral},
    {"TOOLBAR_APPLEID", "Accounts", MDIcons::PaneAccounts},
    {"TOOLBAR_REPORTS", "Reports", MDIcons::PaneReports},
    {"TOOLBAR_TOPS", "Ranks", MDIcons::PaneRanks},
    {"TOOLBAR_APPS", "Reviews", MDIcons::PaneReviews},
    {"TOOLBAR_UPDATE", "Update", MDIcons::PaneUpdate},
};

const QString kGeneral = QStringLiteral("TOOLBAR_GENERAL");
const QString kAccounts = QStringLiteral("TOOLBAR_APPLEID");
const QString kSelectedPrefView = QStringLiteral("SelectedPrefView");

QWidget *emptyPane(const QString &label)
{
    auto *pane = new QWidget;
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *text = new QLabel(QObject::tr("The %1 settings are not available in this version.").arg(label), pane);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setEnabled(false);
    layout->addWidget(text);
    pane->setMinimumSize(520, 200);
    return pane;
}

} // namespace

QStringList MDPrefsController::toolbarAllowedItemIdentifiers()
{
    QStringList identifiers;
    for (const PaneItem &item : kPanes)
        identifiers.append(QString::fromLatin1(item.identifier));
    return identifiers;
}

QString MDPrefsController::labelForIdentifier(const QString &identifier)
{
    for (const PaneItem &item : kPanes) {
        if (identifier == QLatin1String(item.identifier))
            return tr(item.label);
    }
    return QString();
}

MDPrefsController::MDPrefsController(QObject *parent)
    : QObject(parent)
{
    SettingsDefaults::registerDefaults();
    buildWindow();
}

MDPrefsController::~MDPrefsController() = default;

QString MDPrefsController::validIdentifier(const QString &identifier)
{
    return toolbarAllowedItemIdentifiers().contains(identifier) ? identifier : kGeneral;
}

void MDPrefsController::buildWindow()
{
    m_window = std::make_unique<PrefsWindow>();
    m_window->setWindowIcon(MDIcons::applicationIcon());

    m_toolbar = new QToolBar(m_window.get());
    m_toolbar->setObjectName(QStringLiteral("Preferences Toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    m_window->addToolBar(Qt::TopToolBarArea, m_toolbar);
    m_window->setUnifiedTitleAndToolBarOnMac(true);

    m_group = new QActionGroup(m_window.get());
    m_group->setExclusive(true);
    m_stack = new QStackedWidget(m_window.get());
    m_window->setCentralWidget(m_stack);

    m_accounts = new MDAccountsController(this);
    m_accounts->initialization();

    for (const PaneItem &item : kPanes) {
        const QString identifier = QString::fromLatin1(item.identifier);
        QAction *action = m_toolbar->addAction(MDIcons::icon(item.icon), tr(item.label));
        action->setObjectName(identifier);
        action->setCheckable(true);
        m_group->addAction(action);
        m_items.insert(identifier, action);
        connect(action, &QAction::triggered, this, [this, identifier] { setPrefView(identifier); });

        QWidget *pane = identifier == kAccounts ? m_accounts->view() : emptyPane(tr(item.label));
        m_panes.insert(identifier, pane);
        m_stack->addWidget(pane);
    }

    if (!m_window->restoreFrame()) {
        m_window->resize(560, 380);
        centerWindow();
    }
    setPrefView();
}

void MDPrefsController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MDPrefsController::refresh()
{
    m_accounts->refresh();
}

void MDPrefsController::centerWindow(QWidget *over)
{
    const QScreen *screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = m_window->frameGeometry();
    frame.moveCenter(area.center());
    m_window->move(frame.topLeft());
}

void MDPrefsController::setPrefView(const QString &identifier)
{
    QString chosen = identifier;
    if (chosen.isEmpty())
        chosen = Settings::stringValue(kSelectedPrefView);
    else
        Settings::setValue(kSelectedPrefView, validIdentifier(chosen));
    showPane(validIdentifier(chosen));
}

void MDPrefsController::selectTabWithIndetifier(const QString &identifier)
{
    showPane(validIdentifier(identifier));
}

QWidget *MDPrefsController::pane(const QString &identifier) const
{
    return m_panes.value(identifier);
}

void MDPrefsController::setPane(const QString &identifier, QWidget *pane)
{
    if (!pane || !m_panes.contains(identifier))
        return;
    QWidget *old = m_panes.value(identifier);
    if (old == pane)
        return;
    const int index = m_stack->indexOf(old);
    m_stack->insertWidget(index, pane);
    m_stack->removeWidget(old);
    m_panes.insert(identifier, pane);
    if (old != m_accounts->view())
        old->deleteLater();
    if (m_selected == identifier) {
        m_selected.clear();
        showPane(identifier);
    }
}

void MDPrefsController::showPane(const QString &identifier)
{
    if (QAction *item = m_items.value(identifier))
        item->setChecked(true);
    if (m_selected == identifier)
        return;
    m_selected = identifier;
    QWidget *pane = m_panes.value(identifier);

    // Only the shown pane counts for the window's size, so each pane gets the room it needs.
    for (QWidget *other : std::as_const(m_panes))
        other->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pane->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_stack->setCurrentWidget(pane);
    pane->adjustSize();

    // The top edge stays where it is; only the height follows the pane.
    const QSize needed = pane->sizeHint().expandedTo(pane->minimumSizeHint());
    const int height = m_toolbar->sizeHint().height() + needed.height();
    m_window->resize(qMax(m_window->width(), needed.width()), height);
    m_window->setWindowTitle(labelForIdentifier(identifier));
}
