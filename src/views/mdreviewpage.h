#pragma once

#include <QTextBrowser>

class QMenu;

// The page that shows one review. It loads nothing from outside (no images, style sheets or
// links, local or remote), follows no link, runs no script, and its context menu has no
// "Reload". It prints through its document.
class MDReviewPage : public QTextBrowser
{
    Q_OBJECT

public:
    explicit MDReviewPage(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
    // The page's context menu: the browser's own items without any titled "Reload".
    QMenu *createPageMenu(const QPoint &position);
    static void removeReloadActions(QMenu *menu);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
};
