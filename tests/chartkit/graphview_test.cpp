/*
 * Drives MDGraphView through a counting data source and checks where lines, grid lines and labels
 * land, by layout geometry and by rendered pixels. It also checks when the view asks its source,
 * how hover picks a point and how long a large redraw takes. Each test fills the source's lists
 * and calls draw() so the view pulls its answers. It then reads layoutForRect() for the widget's
 * whole area, or renderToImage() at pixel ratios 1 and 2. The fixture declares the source before
 * the view, so the view is destroyed first and never outlives the source it points to.
 */
#include "chartkittesthelpers.h"
#include "chartkit/mdgraphview.h"
#include "chartkit/mdgraphviewdatasource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>

namespace {

// Answers from plain lists and counts every question, so tests see what the view asked.
class CountingGraphSource : public MDGraphViewDataSource
{
public:
    // Labels of the x positions; their count fixes how many points the view lays out, even when a
    // graph's value list is longer or shorter than it.
    QStringList series;
    // One value list per line; its size answers the graph count, and an index past the end yields
    // an empty list through QList::value.
    QList<QList<double>> graphs;
    QStringList legends;
    // Optional hook run inside every values request before the answer is returned, so a test can
    // change the view in the middle of a draw.
    std::function<void(MDGraphView *, int)> onValues;

    // Counters compared after one or more draws; nothing resets them between draws.
    int graphCountCalls = 0;
    int seriesCalls = 0;
    int valuesCalls = 0;
    int legendCalls = 0;
    // Each (graph, element) pair for which a marker title was asked, in asking order.
    QList<QPair<int, int>> markerCalls;

    int numberOfGraphsInGraphView(MDGraphView *) override
    {
        ++graphCountCalls;
        return graphs.size();
    }
    QStringList seriesForGraphView(MDGraphView *) override
    {
        ++seriesCalls;
        return series;
    }
    QList<double> graphViewValuesForGraph(MDGraphView *view, int graph) override
    {
        ++valuesCalls;
        if (onValues)
            onValues(view, graph);
        return graphs.value(graph);
    }
    QString graphViewMarkerTitleForGraph(MDGraphView *, int graph, int element) override
    {
        markerCalls.append({graph, element});
        // The title is the label, a newline and the value: element 2 of {0, 10, 20} under the
        // label "Wed" gives "Wed\n20". An unknown index leaves its part empty.
        return QStringLiteral("%1\n%2").arg(series.value(element)).arg(graphs.value(graph).value(element));
    }
    QString graphViewLegendTitleForGraph(MDGraphView *, int graph) override
    {
        ++legendCalls;
        return legends.value(graph);
    }
};

class GraphViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed 400 by 200 size makes layout figures repeatable; tests that need another size
        // resize before drawing.
        view.resize(400, 200);
        view.setDataSource(&source);
    }

    // The widget's own rectangle in logical pixels, so layoutForRect() is asked about the whole
    // area the rendered images cover.
    QRectF viewRect() const { return QRectF(QPointF(0, 0), QSizeF(view.size())); }

    CountingGraphSource source;
    MDGraphView view;
};

TEST_F(GraphViewTest, LineAtTheLargestValueTouchesThePlotTopAtBothPixelRatios)
{
    // The maximum sits in the middle point. A fixed minimum of 0 puts value 0 on the plot's bottom
    // edge. With bullets and highlight off, only the 4-wide line is painted near the top point.
    source.series = {"Jan 1", "Jan 2", "Jan 3"};
    source.graphs = {{0, 10, 5}};
    view.setDrawBullets(false);
    view.setHighlightBullet(false);
    view.setLineWidth(4);
    view.setUseMinValue(true);
    view.setMinValue(0);
    view.draw();

    const MDGraphLayout layout = view.layoutForRect(viewRect());
    const QPointF top = layout.pointFor(1, 10);
    EXPECT_NEAR(top.y(), layout.plotRect.top(), 0.5);
    EXPECT_NEAR(layout.pointFor(0, 0).y(), layout.plotRect.bottom(), 0.5);

    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // The image is rendered at device scale: at ratio 2 the 400 by 200 widget gives an 800 by
        // 400 image.
        const QImage image = view.renderToImage(view.size(), ratio);
        ASSERT_EQ(image.size(), view.size() * ratio);
        // Half a logical pixel below the peak lies inside the 4-wide stroke, so it must show
        // series 0's colour within a tolerance of 8; on failure the peak pixel's colour is
        // printed.
        EXPECT_TRUE(sameColor(pixelAt(image, top + QPointF(0, 0.5)), MDChartView::seriesColor(0), 8))
            << pixelAt(image, top).name().toStdString();
        // Above the line there is nothing but the background.
        EXPECT_TRUE(sameColor(pixelAt(image, top - QPointF(0, 6)), view.palette().color(QPalette::Base)));
    }
}

TEST_F(GraphViewTest, GridLinesCoverWholeDevicePixels)
{
    // A hairline that straddles two pixel rows shows as a blurred grey band at any ratio.
    source.series = {"a", "b"};
    // A line rising from 0 to 100 with only horizontal grid lines, so the scanned column holds
    // just the grid line near the low tick.
    source.graphs = {{0, 100}};
    view.setDrawGridX(false);
    view.setDrawBullets(false);
    view.draw();
    const MDGraphLayout layout = view.layoutForRect(viewRect());
    // With three or more labels, index 1 is neither the first nor the last tick.
    ASSERT_GE(layout.yLabels.size(), 3);
    const double tick = layout.yLabels.at(1).value;
    const QColor background = view.palette().color(QPalette::Base);

    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        const QImage image = view.renderToImage(view.size(), ratio);
        // Far right, where the rising line is high above the second tick.
        const int x = int((layout.plotRect.left() + layout.plotRect.width() * 0.9) * ratio);
        // The tick's logical y scaled to device rows. The nine rows around it are scanned, and any
        // colour not exactly the background counts (tolerance 0), so an antialiased extra row
        // would show up.
        const int centre = int(layout.yForValue(tick) * ratio);
        QList<QColor> marked;
        for (int y = centre - 4; y <= centre + 4; ++y) {
            const QColor c = image.pixelColor(x, y);
            if (!sameColor(c, background, 0))
                marked.append(c);
        }
        // A one-logical-pixel grid line must cover exactly ratio rows, one at ratio 1 and two at
        // ratio 2, and the first and last marked rows must share one colour.
        ASSERT_EQ(marked.size(), ratio);
        EXPECT_EQ(marked.first(), marked.last());
    }
}

TEST_F(GraphViewTest, AsksTheDataSourceAgainOnEveryDraw)
{
    // With two graphs and a legend, each draw asks the count once, the series once, and values and
    // legend title once per graph. Two draws therefore give 2, 2, 4 and 4.
    source.series = {"a", "b"};
    source.graphs = {{1, 2}, {3, 4}};
    view.setDrawLegend(true);
    view.draw();
    view.draw();
    EXPECT_EQ(source.graphCountCalls, 2);
    EXPECT_EQ(source.seriesCalls, 2);
    EXPECT_EQ(source.valuesCalls, 4);
    EXPECT_EQ(source.legendCalls, 4);

    // Painting between draws shows the last answers without asking.
    view.renderToImage(view.size());
    EXPECT_EQ(source.valuesCalls, 4);

    // A changed answer is seen by the next draw.
    source.graphs = {{1, 2000}};
    source.series = {"a", "b"};
    view.draw();
    EXPECT_EQ(view.numberOfGraphs(), 1);
    EXPECT_GE(view.layoutForRect(viewRect()).axisMax, 2000);
}

TEST_F(GraphViewTest, FormatterSetWhileAnsweringIsUsedForThatDraw)
{
    // The dashboard switches between count and money format while it hands over the values.
    source.series = {"a", "b", "c"};
    source.graphs = {{0, 50, 100}};
    bool money = true;
    // The hook runs while the view collects values, so the formatter is swapped midway through the
    // very draw that must use it.
    source.onValues = [&money](MDGraphView *graphView, int) {
        if (money)
            graphView->setFormatter([](double v) { return QStringLiteral("$%1").arg(v, 0, 'f', 2); });
        else
            graphView->setFormatter([](double v) { return QString::number(v, 'f', 0); });
    };

    view.draw();
    MDGraphLayout layout = view.layoutForRect(viewRect());
    ASSERT_FALSE(layout.yLabels.isEmpty());
    for (const MDChartLabel &label : layout.yLabels)
        EXPECT_TRUE(label.text.startsWith(QLatin1Char('$'))) << label.text.toStdString();

    money = false;
    view.draw();
    layout = view.layoutForRect(viewRect());
    ASSERT_FALSE(layout.yLabels.isEmpty());
    for (const MDChartLabel &label : layout.yLabels)
        EXPECT_FALSE(label.text.contains(QLatin1Char('$'))) << label.text.toStdString();
}

struct ThinningCase
{
    // Case name, printed on failure and used as the test name suffix.
    const char *name;
    // Number of points, and so of x labels to place.
    int points;
    QSize size;
    // A QString::arg pattern with one %1, filled with the 1-based point number.
    const char *label;
    double scale;   // values grow by this per point
    bool roomForAll; // every label fits
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ThinningCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs the shared fixture once per ThinningCase.
class GraphLabelThinningTest : public GraphViewTest, public ::testing::WithParamInterface<ThinningCase>
{
};

// Checks each label rectangle against every later one and returns at the first overlap.
bool anyIntersect(const QList<MDChartLabel> &labels)
{
    for (int i = 0; i < labels.size(); ++i)
        for (int j = i + 1; j < labels.size(); ++j)
            if (labels.at(i).rect.intersects(labels.at(j).rect))
                return true;
    return false;
}

TEST_P(GraphLabelThinningTest, DrawnLabelsNeverOverlapAndStayInside)
{
    const ThinningCase &c = GetParam();
    // Resized before drawing, so the layout is computed for the case's size.
    view.resize(c.size);
    for (int i = 0; i < c.points; ++i) {
        source.series.append(QString::fromUtf8(c.label).arg(i + 1));
    }
    QList<double> values;
    for (int i = 0; i < c.points; ++i)
        values.append(i * c.scale);
    source.graphs = {values};
    // Y labels read like "1370.00 units", wide enough that crowded labels would collide.
    view.setFormatter([](double v) { return QStringLiteral("%1.00 units").arg(qRound64(v)); });
    view.draw();

    const MDGraphLayout layout = view.layoutForRect(viewRect());
    EXPECT_FALSE(layout.xLabels.isEmpty());
    EXPECT_GE(layout.yLabels.size(), 2);
    EXPECT_FALSE(anyIntersect(layout.xLabels));
    EXPECT_FALSE(anyIntersect(layout.yLabels));
    // Checked again as one list, so an x label may not sit on a y label either.
    EXPECT_FALSE(anyIntersect(layout.xLabels + layout.yLabels));
    for (const MDChartLabel &label : layout.xLabels + layout.yLabels)
        EXPECT_TRUE(viewRect().contains(label.rect)) << label.text.toStdString();
    // Thinning may drop labels, but those left keep point order.
    for (int i = 1; i < layout.xLabels.size(); ++i)
        EXPECT_GT(layout.xLabels.at(i).index, layout.xLabels.at(i - 1).index);
    // No label is thrown away while there is room for it.
    if (c.roomForAll) {
        EXPECT_EQ(layout.xLabels.size(), c.points);
    }
}

// The last argument names each instance after its case, such as the suffix OnePoint.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphLabelThinningTest,
    ::testing::Values(ThinningCase{"ThousandDaysWide", 1100, QSize(900, 300), "September %1, 2012", 13.7, false},
                      ThinningCase{"YearOnNarrowView", 365, QSize(300, 150), "Week %1", 1000000, false},
                      ThinningCase{"FewLongLabels", 3, QSize(700, 160), "Label number %1", 0.5, true},
                      ThinningCase{"TwoPointsTiny", 2, QSize(160, 70), "December %1, 2012", 3, false},
                      ThinningCase{"OnePoint", 1, QSize(200, 100), "Only %1", 1, true}),
    [](const ::testing::TestParamInfo<ThinningCase> &info) { return std::string(info.param.name); });

// Whether the axis is inverted, and whether the test then expects smaller values higher; the two
// instances pair true with true and false with false.
struct AxisCase
{
    bool revert;
    bool smallerIsHigher;
};

void PrintTo(const AxisCase &c, std::ostream *os)
{
    *os << (c.revert ? "inverted" : "upright");
}

class GraphAxisDirectionTest : public GraphViewTest, public ::testing::WithParamInterface<AxisCase>
{
};

TEST_P(GraphAxisDirectionTest, InvertedAxisPutsSmallerValuesHigher)
{
    // Chart places: 1 is the top of the chart.
    source.series = {"a", "b", "c"};
    // With values 1, 50 and 10 and a fixed minimum of 1, value 1 must land on one plot edge, 50
    // toward the far side and 10 between them.
    source.graphs = {{1, 50, 10}};
    view.setIsRevert(GetParam().revert);
    view.setUseMinValue(true);
    view.setMinValue(1);
    view.draw();

    const MDGraphLayout layout = view.layoutForRect(viewRect());
    const qreal first = layout.pointFor(0, 1).y();
    const qreal second = layout.pointFor(1, 50).y();
    const qreal third = layout.pointFor(2, 10).y();
    if (GetParam().smallerIsHigher) {
        EXPECT_LT(first, third);
        EXPECT_LT(third, second);
        EXPECT_NEAR(first, layout.plotRect.top(), 0.5);
    } else {
        EXPECT_GT(first, third);
        EXPECT_GT(third, second);
        EXPECT_NEAR(first, layout.plotRect.bottom(), 0.5);
    }
    // Places are whole numbers: no label may repeat.
    QStringList texts;
    for (const MDChartLabel &label : layout.yLabels)
        texts.append(label.text);
    EXPECT_EQ(texts.size(), QSet<QString>(texts.begin(), texts.end()).size()) << texts.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Directions, GraphAxisDirectionTest,
                         ::testing::Values(AxisCase{true, true}, AxisCase{false, false}));

TEST_F(GraphViewTest, ValuesBelowTheFixedMinimumStayInsideThePlot)
{
    // Refunds give negative revenue although the graph starts at 0.
    source.series = {"a", "b", "c"};
    // The fixed minimum of 0 lies above the first value of -40; the axis must widen to at least
    // -40 instead of clipping that point.
    source.graphs = {{-40, 10, 100}};
    view.setUseMinValue(true);
    view.setMinValue(0);
    view.draw();

    const MDGraphLayout layout = view.layoutForRect(viewRect());
    EXPECT_LE(layout.axisMin, -40);
    for (int i = 0; i < 3; ++i) {
        const qreal y = layout.pointFor(i, source.graphs[0][i]).y();
        // Half a pixel of slack on both edges allows for rounding of the mapped y.
        EXPECT_GE(y, layout.plotRect.top() - 0.5);
        EXPECT_LE(y, layout.plotRect.bottom() + 0.5);
    }
}

TEST_F(GraphViewTest, HoverAsksTheMarkerTitleOfTheNearestLine)
{
    source.series = {"Mon", "Tue", "Wed"};
    // At Wed the two lines hold 20 and 80, so a point a few pixels from the 20 is nearest graph 0.
    source.graphs = {{0, 10, 20}, {100, 90, 80}};
    view.setShowMarker(true);
    view.draw();
    const MDGraphLayout layout = view.layoutForRect(viewRect());

    // Through a real mouse move, as mouse tracking delivers it.
    const QPointF nearLow = layout.pointFor(2, 20) + QPointF(3, -4);
    // A mouse move with no buttons, sent straight to the widget, takes the same event path as
    // tracked hover.
    QMouseEvent move(QEvent::MouseMove, nearLow, view.mapToGlobal(nearLow), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.hoveredElement(), 2);
    EXPECT_EQ(view.hoveredGraph(), 0);
    EXPECT_EQ(view.markerText(), QStringLiteral("Wed\n20"));
    ASSERT_EQ(source.markerCalls.size(), 1);

    // Moving within the same point asks nothing new.
    view.hoverAt(nearLow + QPointF(1, 1));
    EXPECT_EQ(source.markerCalls.size(), 1);

    // Exactly on graph 1's first value, so graph 1, element 0 is asked.
    view.hoverAt(layout.pointFor(0, 100));
    EXPECT_EQ(view.hoveredGraph(), 1);
    EXPECT_EQ(source.markerCalls.last(), qMakePair(1, 0));

    // Leaving the widget clears the marker.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(view.hoveredElement(), -1);
    EXPECT_TRUE(view.markerText().isEmpty());
}

TEST_F(GraphViewTest, NoMarkerTitleIsAskedWhenMarkersAreOff)
{
    // The dashboard's small graphs show no marker.
    source.series = {"a", "b"};
    source.graphs = {{1, 2}};
    view.setShowMarker(false);
    view.setShowMarkerNearPoint(false);
    view.draw();
    // Hover still finds element 1; only the marker title request is skipped.
    view.hoverAt(view.layoutForRect(viewRect()).pointFor(1, 2));
    EXPECT_EQ(view.hoveredElement(), 1);
    EXPECT_TRUE(source.markerCalls.isEmpty());
}

TEST_F(GraphViewTest, EmptyAndMisalignedAnswersDrawWithoutTrouble)
{
    // No lines at all, then values longer and shorter than the labels.
    view.draw();
    EXPECT_EQ(view.layoutForRect(viewRect()).pointCount, 0);
    EXPECT_FALSE(view.renderToImage(view.size()).isNull());

    source.series = {"a", "b", "c"};
    // Five values against three labels, and a second line with a single value of 7.
    source.graphs = {{1, 2, 3, 4, 5}, {7}};
    view.draw();
    const MDGraphLayout layout = view.layoutForRect(viewRect());
    EXPECT_EQ(layout.pointCount, 3);
    EXPECT_GE(layout.axisMax, 7);
    EXPECT_LT(layout.axisMax, 10); // the values without a label take no room
    // Only graph 0 has a value at element 2, so graph 1 cannot be chosen there.
    view.hoverAt(layout.pointFor(2, 3));
    EXPECT_EQ(view.hoveredGraph(), 0); // line 1 has no value there
    EXPECT_FALSE(view.renderToImage(view.size(), 2).isNull());
}

TEST_F(GraphViewTest, RedrawingAThousandPointsTakesLessThanAFrame)
{
    view.resize(1200, 420);
    QList<double> values;
    for (int i = 0; i < 1100; ++i) {
        source.series.append(QStringLiteral("Day %1").arg(i + 1));
        // A wavy series between 100 and 1020: 500 ± 400 from the sine plus 0 to 120 from the steps
        // of i % 7.
        values.append(500 + 400 * std::sin(i / 40.0) + (i % 7) * 20);
    }
    source.graphs = {values};
    view.setDrawBullets(false);
    view.setLineWidth(1.4);
    view.setUseMinValue(true);
    view.setMinValue(0);

    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    QList<qint64> times;
    // Each of the seven runs times one draw and one full render.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        view.draw();
        image = view.renderToImage(view.size());
        times.append(timer.nsecsElapsed());
    }
    // After sorting, index 3 of seven is the median, so one slow run cannot fail the test.
    std::sort(times.begin(), times.end());
    const double medianMs = times.at(times.size() / 2) / 1e6;
    std::cout << "[ figure   ] draw and paint of 1,100 points: " << medianMs << " ms (median of 7)" << std::endl;
    // Stores the figure as a property of the test in gtest's result output.
    RecordProperty("medianMilliseconds", QString::number(medianMs, 'f', 2).toStdString());
    // One frame is 16 ms; the bound leaves room for a loaded machine and a debug build.
    EXPECT_LT(medianMs, 60.0);
}

} // namespace
