#pragma once

#include "mdchartformatter.h"
#include "mdmarker.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

// What the graph, map and pie-chart views share: the marker, the number format, drawing into an
// image, and the colours and pixel snapping that keep them crisp at any device pixel ratio.
class MDChartView : public QWidget
{
    Q_OBJECT

public:
    explicit MDChartView(QWidget *parent = nullptr);

    MDMarker *marker() { return &m_marker; }
    const MDMarker *marker() const { return &m_marker; }

    MDChartFormatter formatter() const { return m_formatter; }
    // May be called while the view asks its data source (the dashboard switches formats there).
    void setFormatter(MDChartFormatter formatter);
    QString formatValue(double value) const;

    // Asks the data source again for everything shown and repaints.
    void draw();

    // The chart as it would be painted at size (in logical pixels), for printing and tests.
    QImage renderToImage(const QSize &size, qreal devicePixelRatio = 1.0);

    // A colour per line or slice, distinct and readable on light and dark backgrounds.
    static QColor seriesColor(int index);

protected:
    // Re-asks the data source; the answers hold until the next draw.
    virtual void reloadData() = 0;
    // Paints everything into rect (the widget's or an image's logical rectangle).
    virtual void paintChart(QPainter &painter, const QRectF &rect) = 0;
    virtual void clearHover() {}
    virtual void formatterChanged() {}

    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;

    // Colours of the application's style, so charts fit a light or a dark desktop.
    QColor backgroundColorFromPalette() const;
    QColor textColorFromPalette() const;
    QColor secondaryTextColorFromPalette() const;
    QColor gridColorFromPalette() const;
    QFont labelFont() const;

    // Puts a line's centre where a pen of penWidth logical pixels covers whole device pixels.
    static qreal crisp(qreal coordinate, qreal penWidth, qreal devicePixelRatio);
    // Axis-parallel lines of whole device pixels centred on y (or x). Filled rectangles rather
    // than pen strokes: the raster engine blends translucent pens pixel by pixel, far slower.
    static void drawHorizontalLine(QPainter &painter, qreal y, qreal left, qreal right, qreal width,
                                   const QColor &color);
    static void drawVerticalLine(QPainter &painter, qreal x, qreal top, qreal bottom, qreal width,
                                 const QColor &color);

private:
    MDMarker m_marker;
    MDChartFormatter m_formatter;
};
