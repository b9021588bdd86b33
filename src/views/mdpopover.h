#pragma once

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

// A popover: a frameless pop-up frame with an arrow pointing at the control that opened it.
// It closes on a click outside or Escape; a click on its own anchor only closes it, so the
// button that opened it toggles it.
class MDPopover : public QWidget
{
    Q_OBJECT

public:
    explicit MDPopover(QWidget *parent = nullptr);

    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }

    // Shows the popover below anchor (above when there is no room below), its arrow at the
    // middle of the anchor.
    void showAt(QWidget *anchor);
    QWidget *anchor() const { return m_anchor; }
    // The side of the popover the arrow is on: Qt::TopEdge (shown below) or Qt::BottomEdge.
    Qt::Edge arrowEdge() const { return m_arrowEdge; }

    static constexpr int kArrowHeight = 9;
    static constexpr int kArrowHalfWidth = 10;
    static constexpr int kRadius = 7;
    static constexpr int kMargin = 14;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateMargins();
    // The frame with its arrow, in widget coordinates.
    QPainterPath framePath() const;

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_anchor;
    Qt::Edge m_arrowEdge = Qt::TopEdge;
    qreal m_arrowX = 0;
};
