#include "mdpopover.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

MDPopover::MDPopover(QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    // Sized at each showAt: as the content asks, but no taller than the screen has room for.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    updateMargins();
}

void MDPopover::setContentWidget(QWidget *content)
{
    if (m_content == content)
        return;
    if (m_content)
        layout()->removeWidget(m_content);
    m_content = content;
    if (content) {
        content->setParent(this);
        layout()->addWidget(content);
    }
}

void MDPopover::updateMargins()
{
    const int top = kMargin + (m_arrowEdge == Qt::TopEdge ? kArrowHeight : 0);
    const int bottom = kMargin + (m_arrowEdge == Qt::BottomEdge ? kArrowHeight : 0);
    layout()->setContentsMargins(kMargin, top, kMargin, bottom);
}

void MDPopover::showAt(QWidget *anchor)
{
    m_anchor = anchor;
    if (!anchor) {
        show();
        return;
    }
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);

    // Measure with the arrow on top first; the height does not depend on the arrow's side.
    m_arrowEdge = Qt::TopEdge;
    updateMargins();
    layout()->activate();
    QSize size = sizeHint();

    // Below the anchor, or above it when only there it fits; on a small screen (or at a large
    // scale) neither may, and it takes the larger room and scrolls or squeezes its list.
    const int below = available.bottom() - anchorRect.bottom();
    const int above = anchorRect.top() - available.top();
    if (size.height() > below && (size.height() <= above || above > below))
        m_arrowEdge = Qt::BottomEdge;
    updateMargins();
    layout()->activate();
    const int room = m_arrowEdge == Qt::TopEdge ? below : above;
    size.setHeight(qMax(qMin(size.height(), room), minimumSizeHint().height()));

    const int anchorX = anchorRect.center().x();
    int x = anchorX - size.width() / 2;
    x = qBound(available.left(), x, qMax(available.left(), available.right() - size.width()));
    const int y = m_arrowEdge == Qt::TopEdge ? anchorRect.bottom() + 1 : anchorRect.top() - size.height();
    m_arrowX = qBound<qreal>(kRadius + kArrowHalfWidth, anchorX - x, size.width() - kRadius - kArrowHalfWidth);
    move(x, y);
    resize(size);
    // An X11 desktop without a compositing manager shows the transparent corners black: clip
    // the window to its frame there (Wayland always composites).
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        setMask(QRegion(framePath().toFillPolygon().toPolygon()));
    show();
    update();
}

QPainterPath MDPopover::framePath() const
{
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QRectF body = all;
    if (m_arrowEdge == Qt::TopEdge)
        body.setTop(body.top() + kArrowHeight);
    else
        body.setBottom(body.bottom() - kArrowHeight);

    QPainterPath path;
    path.addRoundedRect(body, kRadius, kRadius);
    QPainterPath arrow;
    if (m_arrowEdge == Qt::TopEdge) {
        arrow.moveTo(m_arrowX - kArrowHalfWidth, body.top() + 1);
        arrow.lineTo(m_arrowX, all.top());
        arrow.lineTo(m_arrowX + kArrowHalfWidth, body.top() + 1);
    } else {
        arrow.moveTo(m_arrowX - kArrowHalfWidth, body.bottom() - 1);
        arrow.lineTo(m_arrowX, all.bottom());
        arrow.lineTo(m_arrowX + kArrowHalfWidth, body.bottom() - 1);
    }
    arrow.closeSubpath();
    return path.united(arrow).simplified();
}

void MDPopover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = framePath();

    // White at 0.8 on a light desktop; a dark desktop keeps its own window colour so the
    // controls stay readable.
    QColor background = palette().color(QPalette::Window);
    if (background.lightness() > 128)
        background = Qt::white;
    // Translucency needs a compositor; X11 may have none, so the frame is opaque there.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        background.setAlphaF(0.8f);
    painter.fillPath(path, background);
    painter.setPen(QPen(QColor(140, 140, 140), 1));
    painter.drawPath(path);
}

void MDPopover::mousePressEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint())) {
        // A press on the anchor closes the popover and goes no further: the anchor would
        // otherwise receive it and open the popover again.
        const QPoint global = event->globalPosition().toPoint();
        if (m_anchor && QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size()).contains(global))
            setAttribute(Qt::WA_NoMouseReplay);
        else
            setAttribute(Qt::WA_NoMouseReplay, false);
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MDPopover::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
