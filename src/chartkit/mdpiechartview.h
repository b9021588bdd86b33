#pragma once

#include "mdchartview.h"

#include <QList>
#include <QStringList>

class MDPieChartViewDataSource;

// Slices of a whole with a legend. Each draw asks the number of slices, their values, titles
// and legend titles; the marker title is asked for the slice under the pointer.
class MDPieChartView : public MDChartView
{
    Q_OBJECT

public:
    struct LegendRow
    {
        QRectF swatch;
        QRectF titleRect;
        QRectF detailRect;
        // The texts as drawn: cut with an ellipsis only when even two lines are too narrow.
        QString title;
        QString detail;
        int slice = -1;
    };

    struct Layout
    {
        QRectF pieRect;
        QList<LegendRow> legendRows;
    };

    explicit MDPieChartView(QWidget *parent = nullptr);

    MDPieChartViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(MDPieChartViewDataSource *dataSource);

    bool drawLegend() const { return m_drawLegend; }
    void setDrawLegend(bool draw);
    bool showMarker() const { return m_showMarker; }
    void setShowMarker(bool show);

    // The answers of the last draw.
    int numberOfSlices() const { return m_values.size(); }
    double valueOfSlice(int slice) const { return m_values.value(slice); }
    // The share handed to the legend and marker questions: value / sum of all values * 100,
    // and 0 when the values add up to nothing.
    double percentageOfSlice(int slice) const { return m_percentages.value(slice); }
    QString legendTitleOfSlice(int slice) const { return m_legendTitles.value(slice); }

    Layout layoutForRect(const QRectF &rect) const;
    // Where slice k runs, in degrees clockwise from twelve o'clock; empty slices have span 0.
    qreal startAngleOfSlice(int slice) const;
    qreal spanOfSlice(int slice) const;

    int hoveredSlice() const { return m_hoverSlice; }
    QString markerText() const { return m_markerText; }
    // Hovers the slice under pos (widget coordinates), as a mouse move does.
    void hoverAt(const QPointF &pos);

    // The percentage of each value in values, as handed to the data source.
    static QList<double> percentagesOf(const QList<double> &values);

protected:
    void reloadData() override;
    void paintChart(QPainter &painter, const QRectF &rect) override;
    void clearHover() override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Layout computeLayout(const QRectF &rect, QPaintDevice *device) const;
    int sliceAt(const QPointF &pos, const QRectF &pieRect) const;
    void askMarkerTitle();

    MDPieChartViewDataSource *m_dataSource = nullptr;
    bool m_drawLegend = true;
    bool m_showMarker = true;

    QList<double> m_values;
    QList<double> m_percentages;
    QStringList m_titles;
    QStringList m_legendTitles;
    double m_drawnTotal = 0; // sum of the positive values, which alone take room in the pie

    int m_hoverSlice = -1;
    QPointF m_hoverPos; // relative to the widget's size
    QString m_markerText;
};
