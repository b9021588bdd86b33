#pragma once

#include "mdchartview.h"
#include "mdgraphlayout.h"

#include <QFontMetricsF>
#include <QList>
#include <QStringList>

class MDGraphViewDataSource;

// Lines over labelled points. Each draw asks the data source for the labels and every line's
// values; the marker title is asked when the pointer comes to a point.
class MDGraphView : public MDChartView
{
    Q_OBJECT

public:
    explicit MDGraphView(QWidget *parent = nullptr);

    MDGraphViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(MDGraphViewDataSource *dataSource);

    bool showMarker() const { return m_showMarker; }
    void setShowMarker(bool show);
    // The marker points at the hovered point instead of following the pointer.
    bool showMarkerNearPoint() const { return m_showMarkerNearPoint; }
    void setShowMarkerNearPoint(bool nearPoint);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    bool drawBullets() const { return m_drawBullets; }
    void setDrawBullets(bool draw);
    bool highlightBullet() const { return m_highlightBullet; }
    void setHighlightBullet(bool highlight);
    // The hovered point's label in a box on the bottom axis.
    bool drawBottomMarker() const { return m_drawBottomMarker; }
    void setDrawBottomMarker(bool draw);
    bool drawAxesX() const { return m_drawAxesX; }
    void setDrawAxesX(bool draw);
    bool drawAxesY() const { return m_drawAxesY; }
    void setDrawAxesY(bool draw);
    bool drawGridX() const { return m_drawGridX; }
    void setDrawGridX(bool draw);
    bool drawGridY() const { return m_drawGridY; }
    void setDrawGridY(bool draw);
    bool drawInfo() const { return m_drawInfo; }
    void setDrawInfo(bool draw);
    QString info() const { return m_info; }
    void setInfo(const QString &info);
    bool fillGraph() const { return m_fillGraph; }
    void setFillGraph(bool fill);
    bool useMinValue() const { return m_useMinValue; }
    void setUseMinValue(bool use);
    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    // Smaller values higher up, as for chart places where 1 is the top.
    bool isRevert() const { return m_isRevert; }
    void setIsRevert(bool revert);
    bool drawLegend() const { return m_drawLegend; }
    void setDrawLegend(bool draw);

    // Where everything goes in rect, from the answers of the last draw.
    MDGraphLayout layoutForRect(const QRectF &rect) const;

    // The point and line under the pointer (-1 when none) and the marker title asked for them.
    int hoveredElement() const { return m_hoverElement; }
    int hoveredGraph() const { return m_hoverGraph; }
    QString markerText() const { return m_markerText; }
    // Hovers the point nearest to pos (widget coordinates), as a mouse move does.
    void hoverAt(const QPointF &pos);

    // The answers of the last draw.
    QStringList series() const { return m_series; }
    int numberOfGraphs() const { return m_values.size(); }
    QList<double> valuesOfGraph(int graph) const { return m_values.value(graph); }

protected:
    void reloadData() override;
    void paintChart(QPainter &painter, const QRectF &rect) override;
    void clearHover() override;
    void formatterChanged() override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MDGraphLayout computeLayout(const QRectF &rect, QPaintDevice *device) const;
    void layOutLegend(MDGraphLayout &layout, QRectF &area, const QFontMetricsF &metrics, qreal lineHeight) const;
    double chooseAxis(MDGraphLayout &layout, const QRectF &area, qreal lineHeight) const;
    void layOutValueLabels(MDGraphLayout &layout, QRectF area, const QFontMetricsF &metrics, qreal lineHeight,
                           double step) const;
    void layOutPointLabels(MDGraphLayout &layout, const QFontMetricsF &metrics, qreal lineHeight) const;
    const MDGraphLayout &cachedLayout(const QRectF &rect, QPaintDevice *device) const;
    void settingsChanged();
    bool markerEnabled() const { return m_showMarker || m_showMarkerNearPoint; }
    void askMarkerTitle();
    void paintLines(QPainter &painter, const MDGraphLayout &layout) const;
    void paintAxes(QPainter &painter, const MDGraphLayout &layout) const;
    void paintHover(QPainter &painter, const MDGraphLayout &layout, const QRectF &rect) const;
    qreal bulletRadius() const;

    MDGraphViewDataSource *m_dataSource = nullptr;

    bool m_showMarker = true;
    bool m_showMarkerNearPoint = false;
    qreal m_lineWidth = 1.5;
    bool m_drawBullets = true;
    bool m_highlightBullet = true;
    bool m_drawBottomMarker = true;
    bool m_drawAxesX = true;
    bool m_drawAxesY = true;
    bool m_drawGridX = true;
    bool m_drawGridY = true;
    bool m_drawInfo = false;
    QString m_info;
    bool m_fillGraph = false;
    bool m_useMinValue = false;
    double m_minValue = 0;
    bool m_isRevert = false;
    bool m_drawLegend = false;

    // Answers of the last draw.
    QStringList m_series;
    QList<QList<double>> m_values;
    QStringList m_legendTitles;
    int m_pointCount = 0;

    int m_hoverElement = -1;
    int m_hoverGraph = -1;
    QPointF m_hoverPos; // relative to the widget's size, so an image of another size agrees
    QString m_markerText;

    // The layout depends only on the answers, the settings, the rectangle and the font, so it
    // is kept until one of those changes: hovering then costs no label measuring.
    mutable MDGraphLayout m_layoutCache;
    mutable QRectF m_layoutCacheRect;
    mutable qreal m_layoutCacheDpi = -1;
    mutable quint64 m_layoutCacheGeneration = 0;
    quint64 m_generation = 1;
};
