#include "mdprinter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QPrinter>
#include <QTableView>
#include <QTreeView>

#include <cmath>

namespace {

struct PrintRow {
    QModelIndex index;
    int depth = 0;
};

void collectRows(const QAbstractItemModel *model, const QModelIndex &parent, const QTreeView *tree, int depth,
                 QList<PrintRow> &rows)
{
    const int count = model->rowCount(parent);
    for (int r = 0; r < count; ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        rows << PrintRow{index, depth};
        if (tree && tree->isExpanded(index))
            collectRows(model, index, tree, depth + 1, rows);
    }
}

} // namespace

bool MDPrinter::printWidget(QWidget *widget, QPrinter *printer)
{
    if (!widget || !printer)
        return false;
    if (!widget->isVisible()) {
        // A part that was never shown has no size of its own yet: give it a screen-like one.
        widget->resize(widget->size().expandedTo(QSize(960, 640)));
        if (widget->layout())
            widget->layout()->activate();
    }
    const QSize size = widget->size();
    if (size.isEmpty())
        return false;

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const qreal pageWidth = printer->width();
    const qreal pageHeight = printer->height();
    const qreal scale = pageWidth / size.width();
    const int sliceHeight = qMax(1, int(std::floor(pageHeight / scale)));
    painter.scale(scale, scale);
    for (int top = 0; top < size.height(); top += sliceHeight) {
        if (top > 0)
            printer->newPage();
        widget->render(&painter, QPoint(0, 0), QRegion(0, top, size.width(), qMin(sliceHeight, size.height() - top)));
    }
    return painter.end();
}

bool MDPrinter::printItemView(QAbstractItemView *view, QPrinter *printer)
{
    if (!view || !printer || !view->model())
        return false;
    const QAbstractItemModel *model = view->model();
    auto *tree = qobject_cast<QTreeView *>(view);
    auto *table = qobject_cast<QTableView *>(view);
    const QHeaderView *header = tree ? tree->header() : table ? table->horizontalHeader() : nullptr;

    // Columns in their visual order with their widths on screen.
    QList<int> columns;
    QList<qreal> widths;
    const int columnCount = model->columnCount();
    for (int visual = 0; visual < columnCount; ++visual) {
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (logical < 0 || (header && header->isSectionHidden(logical)))
            continue;
        int width = header ? header->sectionSize(logical) : 0;
        if (width <= 0)
            width = header ? qMax(header->sectionSizeHint(logical), 60) : 100;
        columns << logical;
        widths << width;
    }
    qreal totalWidth = 0;
    for (qreal w : widths)
        totalWidth += w;
    if (columns.isEmpty() || totalWidth <= 0)
        return false;

    QList<PrintRow> rows;
    collectRows(model, QModelIndex(), tree, 0, rows);

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const qreal scale = printer->width() / totalWidth;
    const qreal pageHeight = printer->height() / scale;
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);

    // Sizes in the view's own pixels; the painter's scale maps them onto the page.
    QFont font = view->font();
    const qreal pixelSize = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    font.setPixelSize(qMax(8, qRound(pixelSize)));
    QFont bold = font;
    bold.setBold(true);
    const qreal rowHeight = std::ceil(QFontMetricsF(font).height() * 1.6);
    const qreal indentation = tree ? tree->indentation() : 0;
    const int treeColumn = tree ? qMax(0, tree->treePosition()) : -1;
    const QColor text(0, 0, 0), secondary(110, 110, 110), stripe(244, 245, 247), rule(200, 200, 200);

    auto drawHeader = [&](qreal y) {
        painter.setFont(bold);
        painter.setPen(text);
        qreal x = 0;
        for (int c = 0; c < columns.size(); ++c) {
            const QRectF cell(x + 6, y, widths.at(c) - 12, rowHeight);
            const QVariant align = model->headerData(columns.at(c), Qt::Horizontal, Qt::TextAlignmentRole);
            const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
            painter.drawText(cell, flags, model->headerData(columns.at(c), Qt::Horizontal).toString());
            x += widths.at(c);
        }
        painter.setPen(QPen(rule, 1));
        painter.drawLine(QPointF(0, y + rowHeight), QPointF(totalWidth, y + rowHeight));
    };

    qreal y = 0;
    drawHeader(y);
    y += rowHeight + 2;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (y + rowHeight > pageHeight) {
            printer->newPage();
            y = 0;
            drawHeader(y);
            y += rowHeight + 2;
        }
        if (i % 2 == 1)
            painter.fillRect(QRectF(0, y, totalWidth, rowHeight), stripe);
        const PrintRow &row = rows.at(i);
        qreal x = 0;
        for (int c = 0; c < columns.size(); ++c) {
            const int column = columns.at(c);
            const QModelIndex index = model->index(row.index.row(), column, row.index.parent());
            QRectF cell(x + 6, y, widths.at(c) - 12, rowHeight);
            if (column == treeColumn)
                cell.setLeft(cell.left() + row.depth * indentation);
            const QVariant decoration = model->data(index, Qt::DecorationRole);
            if (decoration.canConvert<QIcon>()) {
                const QIcon icon = decoration.value<QIcon>();
                if (!icon.isNull()) {
                    const qreal side = qMin<qreal>(16, rowHeight - 4);
                    icon.paint(&painter, QRectF(cell.left(), y + (rowHeight - side) / 2, side, side).toRect());
                    cell.setLeft(cell.left() + side + 4);
                }
            }
            const QVariant align = model->data(index, Qt::TextAlignmentRole);
            const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
            painter.setFont(font);
            painter.setPen(row.depth > 0 ? secondary : text);
            const QString value = model->data(index, Qt::DisplayRole).toString();
            painter.drawText(cell, flags, QFontMetricsF(font).elidedText(value, Qt::ElideRight, cell.width()));
            x += widths.at(c);
        }
        y += rowHeight;
    }
    return painter.end();
}
