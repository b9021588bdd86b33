/*
 * Sets up a tree view as the sidebar outline, with MDSidebarDelegate and a palette tinted toward
 * the accent colour. Keyboard moves skip heading rows. Clicks on a heading expand or collapse it
 * instead of selecting it. drawRow builds the delegate's option state itself across the whole
 * viewport width. The tint is rebuilt from the application palette whenever that palette changes.
 */
#include "mdsidebarview.h"

#include "mdoutlinemodel.h"
#include "mdsidebardelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

MDSidebarView::MDSidebarView(QWidget *parent)
    : QTreeView(parent)
{
    setObjectName(QStringLiteral("Sidebar"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // No indentation or root decoration: the delegate places its own indents, and drawBranches
    // draws nothing.
    setIndentation(0);
    setUniformRowHeights(false);
    setItemsExpandable(true);
    // Double clicks on headings are handled in mouseDoubleClickEvent.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(18, 18));
    // Mouse tracking delivers moves without a pressed button, so hover bands follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setItemDelegate(new MDSidebarDelegate(this));
    applyPalette();
}

void MDSidebarView::applyPalette()
{
    // A faint tint of the accent colour sets the sidebar apart from the content.
    QPalette pal = palette();
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor window = QApplication::palette().color(QPalette::Window);
    const QColor accent = QApplication::palette().color(QPalette::Highlight);
    auto mix = [](const QColor &a, const QColor &b, qreal t) {
        return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                                a.blueF() * (1 - t) + b.blueF() * t);
    };
    // First goes 60% of the way from base to window, then 5% toward the accent. White base and 0.9
    // grey window give 0.94 grey before the accent shift.
    const QColor tint = mix(mix(base, window, 0.6), accent, 0.05);
    pal.setColor(QPalette::Base, tint);
    pal.setColor(QPalette::Window, tint);
    setPalette(pal);
}

void MDSidebarView::changeEvent(QEvent *event)
{
    // The colours come from the application palette, not the widget's own, so reapplying does not
    // compound the tint.
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyPalette();
    QTreeView::changeEvent(event);
}

bool MDSidebarView::isHeading(const QModelIndex &index) const
{
    return index.isValid() && index.data(MDOutlineModel::IsGroupRole).toBool();
}

QModelIndex MDSidebarView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Left and Right would open, close or jump to a heading; the rows stay where they are.
    if (cursorAction == MoveLeft || cursorAction == MoveRight)
        return currentIndex();
    QModelIndex index = QTreeView::moveCursor(cursorAction, modifiers);
    // Step over headings in the direction of travel; Home and PageUp travel down from a heading
    // at the top, End and PageDown up from one at the bottom.
    const bool down = cursorAction == MoveDown || cursorAction == MoveNext || cursorAction == MoveHome
                      || cursorAction == MovePageDown;
    // The guard caps the walk at 1000 steps.
    for (int guard = 0; isHeading(index) && guard < 1000; ++guard) {
        const QModelIndex next = down ? indexBelow(index) : indexAbove(index);
        if (!next.isValid()) {
            // When the walk runs off the end, one row the other way is tried; a heading there
            // means there is nowhere to go.
            const QModelIndex back = down ? indexAbove(index) : indexBelow(index);
            // Nothing selectable that way: stay.
            if (!back.isValid() || isHeading(back))
                return currentIndex();
            return back;
        }
        index = next;
    }
    // If the guard ran out while still on a heading, the cursor stays where it was.
    return isHeading(index) ? currentIndex() : index;
}

bool MDSidebarView::toggleHeadingAt(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!isHeading(index))
        return false;
    // Other buttons on a heading are consumed without toggling, so they never select it.
    if (event->button() == Qt::LeftButton)
        setExpanded(index, !isExpanded(index));
    event->accept();
    return true;
}

void MDSidebarView::mousePressEvent(QMouseEvent *event)
{
    if (!toggleHeadingAt(event))
        QTreeView::mousePressEvent(event);
}

void MDSidebarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is two clicks on a heading: the second toggles back.
    if (!toggleHeadingAt(event))
        QTreeView::mouseDoubleClickEvent(event);
}

void MDSidebarView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    // The rect spans the viewport from x = 0, so bands and chevrons are placed against the
    // sidebar's edges whatever the column geometry.
    opt.rect = QRect(0, option.rect.y(), viewport()->width(), option.rect.height());
    // The incoming bits are cleared and rebuilt from the view's own selection, expansion, pointer
    // and focus.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Open);
    if (selectionModel() && selectionModel()->isSelected(index))
        opt.state |= QStyle::State_Selected;
    if (isExpanded(index))
        opt.state |= QStyle::State_Open;
    // Hover is read from the actual cursor position, so it is correct even when no move event has
    // arrived.
    const QPoint cursor = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(cursor) && indexAt(cursor) == index)
        opt.state |= QStyle::State_MouseOver;
    // Without focus, State_Active is cleared as well as State_HasFocus.
    if (hasFocus())
        opt.state |= QStyle::State_HasFocus;
    else
        opt.state &= ~QStyle::State_Active;
    itemDelegateForIndex(index)->paint(painter, opt, index);
}
