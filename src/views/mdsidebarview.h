#pragma once

#include <QTreeView>

// The sidebar's outline: group headings that open and close with a click, rows with icons,
// and arrow keys that step over the headings (they cannot be selected).
class MDSidebarView : public QTreeView
{
    Q_OBJECT

public:
    explicit MDSidebarView(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(220, 400); }

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override {}
    void changeEvent(QEvent *event) override;

private:
    bool isHeading(const QModelIndex &index) const;
    // A left click on a heading opens or closes it; answers whether the event was a heading's.
    bool toggleHeadingAt(QMouseEvent *event);
    void applyPalette();
};
