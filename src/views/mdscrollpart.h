#pragma once

#include <QScrollArea>

// A view part that scrolls when the window is shorter than the part needs (a small screen, a
// large scale), instead of squeezing its rows on top of each other. Frameless, on the base
// colour like the other parts.
class MDScrollPart : public QScrollArea
{
    Q_OBJECT

public:
    // Takes part over.
    explicit MDScrollPart(QWidget *part, QWidget *parent = nullptr);

    QWidget *part() const { return widget(); }
    // The part inside, when widget is a scroll part; widget itself otherwise (what prints).
    static QWidget *contentOf(QWidget *widget);
};
