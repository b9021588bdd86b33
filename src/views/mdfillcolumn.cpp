/*
 * Sizes one column of a tree view to the viewport width the other visible columns leave, but never
 * below what its content or header hint needs (capped at m_cap). The constructor hooks viewport
 * resizes, other columns' resizes, expansion and model resets, layout changes and inserted rows.
 * Each leads to update(), which writes widthFor's answer into the header.
 */
#include "mdfillcolumn.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

MDFillColumn::MDFillColumn(QTreeView *view, int column, int cap)
    : QObject(view)
    , m_view(view)
    , m_column(column)
    , m_cap(cap)
{
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    // Fixed, so only update() sets this width and the user cannot drag it.
    header->setSectionResizeMode(column, QHeaderView::Fixed);
    view->viewport()->installEventFilter(this);
    // The other columns size themselves to their contents after the rows change.
    const auto later = [this] { QTimer::singleShot(0, this, &MDFillColumn::update); };
    connect(header, &QHeaderView::sectionResized, this, [this](int section) {
        // The column's own resizes are skipped, since update() causes them.
        if (section != m_column)
            update();
    });
    // Opening a group shows rows the width was not measured on.
    connect(view, &QTreeView::expanded, this, later);
    if (QAbstractItemModel *model = view->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::layoutChanged, this, later);
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
    }
}

int MDFillColumn::widthFor(int viewportWidth) const
{
    if (!m_view)
        return 0;
    const QHeaderView *header = m_view->header();
    int others = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (section != m_column && !header->isSectionHidden(section))
            others += header->sectionSize(section);
    }
    // With a content hint of 300 and a cap of 4096, needed is 300; in an 800-pixel viewport with
    // 600 taken by the others, the column gets 300, not 200, and the table scrolls.
    const int needed = qMin(m_cap, qMax(static_cast<const QAbstractItemView *>(m_view.data())->sizeHintForColumn(m_column),
                                            header->sectionSizeHint(m_column)));
    return qMax(qMax(needed, header->minimumSectionSize()), viewportWidth - others);
}

void MDFillColumn::update()
{
    if (!m_view || m_updating)
        return;
    // Keeps update() from running again while its own resize is still being handled.
    m_updating = true;
    m_view->header()->resizeSection(m_column, widthFor(m_view->viewport()->width()));
    m_updating = false;
}

bool MDFillColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_view && watched == m_view->viewport())
        update();
    return QObject::eventFilter(watched, event);
}
