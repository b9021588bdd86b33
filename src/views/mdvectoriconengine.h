#pragma once

#include <QIconEngine>
#include <QPainterPath>
#include <QString>

#include <functional>
#include <initializer_list>

class QRectF;

// An icon drawn by a function as vector shapes at whatever size and pixel ratio it is shown,
// so it stays crisp on any screen. The function gets the icon's name and the mode it is shown
// in (selected rows draw in the highlighted-text colour).
class MDVectorIconEngine : public QIconEngine
{
public:
    using Painter = std::function<void(QPainter &painter, const QString &name, const QRectF &rect, QIcon::Mode mode)>;

    MDVectorIconEngine(const QString &key, const QString &name, Painter painter);

    // Maps a square grid of the given units onto the largest square centred in rect, for shapes
    // drawn in grid units; false when rect is empty (nothing to draw).
    static bool mapGrid(QPainter &painter, const QRectF &rect, qreal grid);
    // Straight lines through the points; the polygon is closed.
    static QPainterPath polyline(std::initializer_list<QPointF> points);
    static QPainterPath polygon(std::initializer_list<QPointF> points);
    // A five-pointed star around centre, point up.
    static QPainterPath starPath(const QPointF &centre, qreal outer, qreal inner);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override;
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new MDVectorIconEngine(m_key, m_name, m_painter); }
    QString key() const override { return m_key; }
    QString iconName() override { return m_name; }
    bool isNull() override { return false; }

private:
    QString m_key;
    QString m_name;
    Painter m_painter;
};
