#include "prefswindow.h"

#include "mdwindowgeometry.h"

#include "platform/settings.h"

#include <QAbstractItemView>
#include <QHideEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace {
const char *const kFrameName = "Preferences";
}

PrefsWindow::PrefsWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("PrefsWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Seen before any widget of the window, so that an open cell editor does not take Escape
    // to drop its edit.
    qApp->installEventFilter(this);
}

bool PrefsWindow::restoreFrame()
{
    const QByteArray frame = Settings::value(QString::fromLatin1(kFrameName)).toByteArray();
    return !frame.isEmpty() && restoreGeometry(frame);
}

void PrefsWindow::saveFrame() const
{
    Settings::setValue(QString::fromLatin1(kFrameName), saveGeometry());
}

void PrefsWindow::endEditing()
{
    // An open cell editor hands its value to the model, as when it loses the focus.
    for (QAbstractItemView *view : findChildren<QAbstractItemView *>()) {
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
        const auto editors = view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *editor : editors) {
            if (editor->isHidden() || !delegate)
                continue;
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

void PrefsWindow::closeByEscape()
{
    endEditing();
    close();
}

void PrefsWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownBefore) {
        m_shownBefore = true;
        // The decoration's size is known now.
        QTimer::singleShot(0, this, [this] { MDWindowGeometry::fitToScreens(this); });
    }
}

void PrefsWindow::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        saveFrame();
    QMainWindow::hideEvent(event);
}

bool PrefsWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::ShortcutOverride || type == QEvent::KeyPress) && isVisible()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && widget
            && widget->window() == this) {
            // The override is claimed so that no shortcut takes the key; the press closes.
            event->accept();
            if (type == QEvent::KeyPress)
                closeByEscape();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
