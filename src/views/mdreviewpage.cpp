/*
 * Sets up a QTextBrowser as a read-only review page. Links neither open nor navigate, every
 * resource request gets an empty value, and the context menu is the standard one with any "Reload"
 * entry removed.
 */
#include "mdreviewpage.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

MDReviewPage::MDReviewPage(QWidget *parent)
    : QTextBrowser(parent)
{
    // With both flags off, a click on a link loads nothing and opens nothing.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The page is always black on white, as its style says, whatever the desktop theme.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
}

QVariant MDReviewPage::loadResource(int, const QUrl &)
{
    // An empty QVariant for every resource type and URL, so images and style sheets named in the
    // HTML never load.
    return QVariant();
}

QMenu *MDReviewPage::createPageMenu(const QPoint &position)
{
    QMenu *menu = createStandardContextMenu(position);
    removeReloadActions(menu);
    return menu;
}

void MDReviewPage::removeReloadActions(QMenu *menu)
{
    if (!menu)
        return;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        QString title = action->text();
        // Mnemonic ampersands are stripped before comparing, so "&Reload" matches too; only the
        // exact English title is removed.
        title.remove(QLatin1Char('&'));
        if (title == QLatin1String("Reload"))
            menu->removeAction(action);
    }
}

void MDReviewPage::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createPageMenu(event->pos());
    // popup returns at once, so the menu deletes itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
