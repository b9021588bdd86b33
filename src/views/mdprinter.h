#pragma once

class QAbstractItemView;
class QPrinter;
class QWidget;

// Printing of what a view shows, scaled to the width of the page and cut into pages downwards.
class MDPrinter
{
public:
    // Renders the widget as it looks on screen.
    static bool printWidget(QWidget *widget, QPrinter *printer);
    // Prints every row of a table or outline (the open rows of an outline), not only those
    // scrolled into view, with the header repeated on every page.
    static bool printItemView(QAbstractItemView *view, QPrinter *printer);

private:
    MDPrinter() = delete;
};
