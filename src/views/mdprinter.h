#pragma once

#include "mdviewtitle.h"

class QAbstractItemView;
class QPainter;
class QPrinter;
class QRectF;
class QTextDocument;
class QWidget;

// Printing of what a view shows, scaled to the width of the page and cut into pages downwards,
// each page headed by the view's title and dates. Everything is drawn as shapes and text, so a
// printout or PDF stays sharp and small.
class MDPrinter
{
public:
    // Draws the widget as it looks on screen.
    static bool printWidget(QWidget *widget, QPrinter *printer, const MDViewTitle &title = {});
    // Prints every row of a table or outline (the open rows of an outline), not only those
    // scrolled into view, with the header repeated on every page.
    static bool printItemView(QAbstractItemView *view, QPrinter *printer, const MDViewTitle &title = {});
    // A text page, laid out for the paper, under the title.
    static bool printDocument(const QTextDocument *document, QPrinter *printer, const MDViewTitle &title = {});

    // Draws the title and dates at the top of the page in the painter's own (device)
    // coordinates; answers the height taken, 0 without a title.
    static qreal paintPageHeader(QPainter &painter, const QRectF &page, const MDViewTitle &title);

private:
    MDPrinter() = delete;
};
