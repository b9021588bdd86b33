/*
 * Prints views in three ways. A widget is recorded as a QPicture and played back scaled to the
 * page width, one horizontal slice per page. A text document is cloned with the title inserted at
 * its start and printed by Qt. An item view is redrawn row by row from its model, with the columns
 * and widths shown on screen. The widget and item-view paths call paintPageHeader at the top of
 * every page; it draws the heading, date range and a rule in printer units and returns the height
 * used, and the view is drawn scaled below it. Each path returns false on null input or when the
 * painter cannot begin.
 */
#include "mdprinter.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QPicture>
#include <QTextCursor>
#include <QTextDocument>
#include <QHeaderView>
#include <QIcon>
#include <QLayout>
#include <QPainter>
#include <QPrinter>
#include <QTableView>
#include <QTreeView>

#include <cmath>
#include <memory>

namespace {

// One printed row: the model index in column 0 and its nesting depth, which sets the indentation
// and text colour.
struct PrintRow {
    QModelIndex index;
    int depth = 0;
};

// Walks depth first: each row is followed by its children only when the tree shows it expanded, so
// the printed order matches the screen. Without a tree only top-level rows are taken.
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

// The columns of a table as shown: logical indices in visual order with their widths on screen.
struct PrintColumns {
    QList<int> columns;
    QList<qreal> widths;
    qreal totalWidth = 0;
};

PrintColumns printColumns(const QAbstractItemModel *model, const QHeaderView *header)
{
    PrintColumns shown;
    const int columnCount = model->columnCount();
    // Walks visual positions, so printed columns follow any reordering made on screen, and skips
    // hidden sections.
    for (int visual = 0; visual < columnCount; ++visual) {
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (logical < 0 || (header && header->isSectionHidden(logical)))
            continue;
        int width = header ? header->sectionSize(logical) : 0;
        // A column with no width gets its size hint, at least 60, or 100 without a header: three
        // columns with no header give a total width of 300.
        if (width <= 0)
            width = header ? qMax(header->sectionSizeHint(logical), 60) : 100;
        shown.columns << logical;
        shown.widths << width;
        shown.totalWidth += width;
    }
    return shown;
}

// How the rows are drawn, in the view's own pixels (the painter's scale maps them onto the page).
struct RowStyle {
    QFont font;
    QFont bold;
    qreal rowHeight = 0;
    qreal indentation = 0;
    int treeColumn = -1;
    QColor text{0, 0, 0};
    QColor secondary{110, 110, 110};
    QColor stripe{244, 245, 247};
    QColor rule{200, 200, 200};
};

RowStyle rowStyle(const QAbstractItemView *view, const QTreeView *tree)
{
    RowStyle style;
    style.font = view->font();
    // A font set in points is converted to pixels at 96 per inch: 9 pt becomes 12 px, and anything
    // under 8 px is raised to 8.
    const qreal pixelSize = style.font.pixelSize() > 0 ? style.font.pixelSize() : style.font.pointSizeF() * 96.0 / 72.0;
    style.font.setPixelSize(qMax(8, qRound(pixelSize)));
    style.bold = style.font;
    style.bold.setBold(true);
    // Rows are 1.6 line heights, rounded up: a 15-pixel line gives 24-pixel rows.
    style.rowHeight = std::ceil(QFontMetricsF(style.font).height() * 1.6);
    style.indentation = tree ? tree->indentation() : 0;
    // A tree's negative tree position counts as column 0; a table gets -1, which matches no
    // column, so nothing is indented.
    style.treeColumn = tree ? qMax(0, tree->treePosition()) : -1;
    return style;
}

void paintHeaderRow(QPainter &painter, const QAbstractItemModel *model, const PrintColumns &shown, const RowStyle &style,
                    qreal y)
{
    painter.setFont(style.bold);
    painter.setPen(style.text);
    qreal x = 0;
    for (int c = 0; c < shown.columns.size(); ++c) {
        // Each cell leaves 6 pixels on either side of its text.
        const QRectF cell(x + 6, y, shown.widths.at(c) - 12, style.rowHeight);
        const QVariant align = model->headerData(shown.columns.at(c), Qt::Horizontal, Qt::TextAlignmentRole);
        const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        painter.drawText(cell, flags, model->headerData(shown.columns.at(c), Qt::Horizontal).toString());
        x += shown.widths.at(c);
    }
    painter.setPen(QPen(style.rule, 1));
    painter.drawLine(QPointF(0, y + style.rowHeight), QPointF(shown.totalWidth, y + style.rowHeight));
}

void paintRow(QPainter &painter, const QAbstractItemModel *model, const PrintColumns &shown, const RowStyle &style,
              const PrintRow &row, qreal y)
{
    const qreal rowHeight = style.rowHeight;
    qreal x = 0;
    for (int c = 0; c < shown.columns.size(); ++c) {
        const int column = shown.columns.at(c);
        // PrintRow holds only column 0, so each shown column's index is rebuilt from the same row
        // and parent.
        const QModelIndex index = model->index(row.index.row(), column, row.index.parent());
        QRectF cell(x + 6, y, shown.widths.at(c) - 12, rowHeight);
        // Indentation grows with depth: at depth 2 with 20-pixel indentation the cell starts 40
        // pixels further right.
        if (column == style.treeColumn)
            cell.setLeft(cell.left() + row.depth * style.indentation);
        const QVariant decoration = model->data(index, Qt::DecorationRole);
        if (decoration.canConvert<QIcon>()) {
            const QIcon icon = decoration.value<QIcon>();
            if (!icon.isNull()) {
                // Icons are at most 16 pixels and shrink to the row height minus 4; the text then
                // starts 4 pixels past the icon.
                const qreal side = qMin<qreal>(16, rowHeight - 4);
                icon.paint(&painter, QRectF(cell.left(), y + (rowHeight - side) / 2, side, side).toRect());
                cell.setLeft(cell.left() + side + 4);
            }
        }
        const QVariant align = model->data(index, Qt::TextAlignmentRole);
        const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
        painter.setFont(style.font);
        // Child rows print in grey, top-level rows in black.
        painter.setPen(row.depth > 0 ? style.secondary : style.text);
        const QString value = model->data(index, Qt::DisplayRole).toString();
        // Text too long for its cell is cut with an ellipsis instead of spilling into the next
        // column.
        painter.drawText(cell, flags, QFontMetricsF(style.font).elidedText(value, Qt::ElideRight, cell.width()));
        x += shown.widths.at(c);
    }
}

} // namespace

qreal MDPrinter::paintPageHeader(QPainter &painter, const QRectF &page, const MDViewTitle &title)
{
    const QString heading = title.heading();
    const QString range = title.rangeText();
    // Nothing is drawn and no height is taken when there is no heading and no range.
    if (heading.isEmpty() && range.isEmpty())
        return 0;
    painter.save();
    QFont font = QApplication::font();
    font.setPointSizeF(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Metrics taken on the painter's device measure in printer units, the units of page.
    const QFontMetricsF headingMetrics(font, painter.device());
    qreal y = page.top();
    painter.drawText(QRectF(page.left(), y, page.width(), headingMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     headingMetrics.elidedText(heading, Qt::ElideRight, page.width()));
    y += headingMetrics.height();
    if (!range.isEmpty()) {
        QFont small = QApplication::font();
        small.setPointSizeF(10);
        painter.setFont(small);
        painter.setPen(QColor(90, 90, 90));
        const QFontMetricsF rangeMetrics(small, painter.device());
        painter.drawText(QRectF(page.left(), y, page.width(), rangeMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, range);
        y += rangeMetrics.height();
    }
    // A thin rule, then a gap before the view.
    const qreal gap = headingMetrics.height() * 0.5;
    // The rule sits half a gap below the text, then a full gap follows: a 60-unit heading line
    // gives a gap of 30, so the rule is 15 below the text and the view starts 30 under it.
    y += gap / 2;
    painter.setPen(QPen(QColor(190, 190, 190), qMax<qreal>(1, headingMetrics.height() / 40)));
    painter.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
    y += gap;
    painter.restore();
    // The height used is returned so callers can start the view below the title.
    return y - page.top();
}

bool MDPrinter::printWidget(QWidget *widget, QPrinter *printer, const MDViewTitle &title)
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

    // Rendered straight onto a printer, Qt draws a widget into a bitmap first (megabytes per
    // page at printer resolution, and seconds). Recorded as a picture, every line and text stays
    // a shape, which the printer takes as it is.
    QPicture picture;
    {
        QPainter recorder(&picture);
        widget->render(&recorder);
    }
    // The picture's texts are sized for the screen's resolution and are played back for the
    // printer's: the two must be the same, or the texts come out many times too large.
    if (!printer->paintingActive() && printer->resolution() != picture.logicalDpiY())
        printer->setResolution(picture.logicalDpiY());

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRectF page(0, 0, printer->width(), printer->height());
    // One scale fits the widget's width to the page: 960 pixels on a 4800-unit-wide page gives 5.
    const qreal scale = page.width() / size.width();
    for (int top = 0; top < size.height();) {
        if (top > 0)
            printer->newPage();
        // Each page starts from no transform and no clip, because the previous page left the
        // painter scaled, shifted and clipped, and the title is drawn in printer units.
        painter.resetTransform();
        painter.setClipping(false);
        const qreal header = paintPageHeader(painter, page, title);
        // The slice is the page height left under the title, in widget pixels: a 6000-unit page
        // with a 300-unit title at scale 5 gives 1140. It is at least 1 so the loop always
        // advances.
        const int sliceHeight = qMax(1, int(std::floor((page.height() - header) / scale)));
        painter.translate(0, header);
        painter.scale(scale, scale);
        // The clip ends the slice at the widget's bottom: a 2000-pixel widget prints 1140 pixels,
        // then 860 on the second page.
        painter.setClipRect(QRectF(0, 0, size.width(), qMin(sliceHeight, size.height() - top)));
        // Shifting up by top brings the slice's first line to the top of the clip.
        painter.translate(0, -top);
        painter.drawPicture(0, 0, picture);
        top += sliceHeight;
    }
    return painter.end();
}

bool MDPrinter::printDocument(const QTextDocument *document, QPrinter *printer, const MDViewTitle &title)
{
    if (!document || !printer)
        return false;
    // The title goes into a copy, so that it flows with the text over the pages.
    std::unique_ptr<QTextDocument> copy(document->clone());
    const QString heading = title.heading();
    if (!heading.isEmpty()) {
        QTextCursor cursor(copy.get());
        cursor.movePosition(QTextCursor::Start);
        QString html = QStringLiteral("<h3>%1</h3>").arg(heading.toHtmlEscaped());
        if (title.hasRange())
            html += QStringLiteral("<p>%1</p>").arg(title.rangeText().toHtmlEscaped());
        // A horizontal rule separates the title from the document's own text.
        cursor.insertHtml(html + QStringLiteral("<hr/>"));
    }
    copy->print(printer);
    // QTextDocument::print reports no result, so this path returns true once printing was started.
    return true;
}

bool MDPrinter::printItemView(QAbstractItemView *view, QPrinter *printer, const MDViewTitle &title)
{
    if (!view || !printer || !view->model())
        return false;
    const QAbstractItemModel *model = view->model();
    auto *tree = qobject_cast<QTreeView *>(view);
    auto *table = qobject_cast<QTableView *>(view);
    // Only tree and table views give a header; for any other view each model column is printed 100
    // pixels wide.
    const QHeaderView *header = tree ? tree->header() : table ? table->horizontalHeader() : nullptr;
    const PrintColumns shown = printColumns(model, header);
    if (shown.columns.isEmpty() || shown.totalWidth <= 0)
        return false;

    QList<PrintRow> rows;
    collectRows(model, QModelIndex(), tree, 0, rows);

    QPainter painter;
    if (!painter.begin(printer))
        return false;
    // The columns' total width is fitted to the printer width, and the page height is expressed in
    // view pixels so rows can be measured against it.
    const qreal scale = printer->width() / shown.totalWidth;
    const qreal pageHeight = printer->height() / scale;
    const RowStyle style = rowStyle(view, tree);
    // Each page: the title in the printer's own units, then the heading row and the rows in
    // the view's, scaled.
    const auto startPage = [&]() {
        painter.resetTransform();
        const qreal header = paintPageHeader(painter, QRectF(0, 0, printer->width(), printer->height()), title);
        painter.scale(scale, scale);
        painter.setRenderHint(QPainter::Antialiasing);
        // The title's height is converted to view pixels so the heading row sits directly under
        // it.
        paintHeaderRow(painter, model, shown, style, header / scale);
        // The first data row starts 2 pixels below the heading row's rule.
        return header / scale + style.rowHeight + 2;
    };

    qreal y = startPage();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A row that would cross the page's bottom starts a new page with its own title and
        // heading row.
        if (y + style.rowHeight > pageHeight) {
            printer->newPage();
            y = startPage();
        }
        // Stripes alternate over the whole list rather than per page, so a page can start with a
        // striped row.
        if (i % 2 == 1)
            painter.fillRect(QRectF(0, y, shown.totalWidth, style.rowHeight), style.stripe);
        paintRow(painter, model, shown, style, rows.at(i), y);
        y += style.rowHeight;
    }
    return painter.end();
}
