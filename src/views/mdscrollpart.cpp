/*
 * Wraps a part in a frameless, resizing scroll area on the base colour, and unwraps it for callers
 * holding either kind of widget.
 */
#include "mdscrollpart.h"

MDScrollPart::MDScrollPart(QWidget *part, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setWidget(part);
}

QWidget *MDScrollPart::contentOf(QWidget *widget)
{
    auto *scroll = qobject_cast<MDScrollPart *>(widget);
    return scroll ? scroll->part() : widget;
}
