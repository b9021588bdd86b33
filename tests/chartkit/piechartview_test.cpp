/*
 * Checks MDPieChartView against a recording data source: the percentages it hands the legend, the
 * questions it asks on each draw, where slices fall by angle in rendered images, what hover picks,
 * and where legend rows go at several sizes. pointAtAngle turns a clock angle into a point inside
 * the laid-out pie, so pixel and hover checks sample a known slice whatever the layout.
 */
#include "chartkittesthelpers.h"
#include "chartkit/mdpiechartview.h"
#include "chartkit/mdpiechartviewdatasource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

namespace {

// Arguments of one legend or marker title request, kept to compare with the expected shares.
struct SliceQuestion
{
    int slice;
    double value;
    double percentage;
};

class RecordingPieSource : public MDPieChartViewDataSource
{
public:
    QList<double> values;
    // Slice titles are this prefix and the slice index; a long prefix leaves the legend no room
    // beside the title.
    QString titlePrefix = QStringLiteral("Series");
    int countCalls = 0;
    int valueCalls = 0;
    int titleCalls = 0;
    QList<SliceQuestion> legendCalls;
    QList<SliceQuestion> markerCalls;

    int numberOfCharts(MDPieChartView *) override
    {
        ++countCalls;
        return values.size();
    }
    double chartViewValueForSlice(MDPieChartView *, int slice) override
    {
        ++valueCalls;
        return values.value(slice);
    }
    QString chartViewTitleForSlice(MDPieChartView *, int slice) override
    {
        ++titleCalls;
        return QStringLiteral("%1 %2").arg(titlePrefix).arg(slice);
    }
    QString chartViewLegendTitleForSlice(MDPieChartView *, int slice, double value, double percentage) override
    {
        legendCalls.append({slice, value, percentage});
        // Legend text is the value and the percentage to two places: 3 and 75 give "3 (75.00%)".
        return QString::asprintf("%g (%.2f%%)", value, percentage);
    }
    QString chartViewMarkerTitleForSlice(MDPieChartView *, int slice, double value, double percentage) override
    {
        markerCalls.append({slice, value, percentage});
        // Marker text puts the percentage on a second line: 10 and 25 give "10\n25.00%".
        return QString::asprintf("%g\n%.2f%%", value, percentage);
    }
};

class PieChartViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(480, 260);
        view.setDataSource(&source);
    }

    QRectF viewRect() const { return QRectF(QPointF(0, 0), QSizeF(view.size())); }

    // A point inside the pie at the given clock angle (degrees clockwise from twelve).
    QPointF pointAtAngle(qreal degrees, qreal radiusShare = 0.6) const
    {
        const QRectF pie = view.layoutForRect(viewRect()).pieRect;
        // The radius is half the pie rect's width, shortened by radiusShare so the point stays
        // well inside the edge.
        const qreal r = pie.width() / 2 * radiusShare;
        const qreal a = degrees * std::numbers::pi / 180.0;
        // Sine gives the rightward part and minus cosine the upward part, as screen y grows
        // downward: 0 degrees points straight up, 90 to the right.
        return pie.center() + QPointF(std::sin(a) * r, -std::cos(a) * r);
    }

    RecordingPieSource source;
    MDPieChartView view;
};

struct PercentCase
{
    // Slice values, and the percentage each legend request must carry, in slice order.
    QList<double> values;
    QList<double> percentages;
};

void PrintTo(const PercentCase &c, std::ostream *os)
{
    for (double v : c.values)
        *os << v << " ";
}

class PiePercentageTest : public PieChartViewTest, public ::testing::WithParamInterface<PercentCase>
{
};

TEST_P(PiePercentageTest, LegendIsHandedEachSlicesShareOfTheSum)
{
    source.values = GetParam().values;
    view.draw();
    const QList<double> &expected = GetParam().percentages;
    // One legend request per slice; an empty value list means no request at all.
    ASSERT_EQ(source.legendCalls.size(), expected.size());
    for (int k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(source.legendCalls.at(k).slice, k);
        EXPECT_DOUBLE_EQ(source.legendCalls.at(k).value, source.values.at(k));
        // The 1e-9 tolerance covers the rounding of thirds such as 100/3.
        EXPECT_NEAR(source.legendCalls.at(k).percentage, expected.at(k), 1e-9);
        EXPECT_FALSE(std::isnan(source.legendCalls.at(k).percentage));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Slices, PiePercentageTest,
    ::testing::Values(PercentCase{{30, 10}, {75, 25}}, PercentCase{{1, 1, 2}, {25, 25, 50}}, PercentCase{{5}, {100}},
                      PercentCase{{1, 2}, {100.0 / 3, 200.0 / 3}},
                      // Nothing sold at all: no division by zero, every share is 0.
                      PercentCase{{0, 0}, {0, 0}}, PercentCase{{}, {}}));

TEST_F(PieChartViewTest, AsksTheDataSourceAgainOnEveryDraw)
{
    // Each draw asks the count once, and one value, one title and one legend per slice, so two
    // draws of two slices give 2, 4, 4 and 4.
    source.values = {3, 1};
    view.draw();
    view.draw();
    EXPECT_EQ(source.countCalls, 2);
    EXPECT_EQ(source.valueCalls, 4);
    EXPECT_EQ(source.titleCalls, 4);
    EXPECT_EQ(source.legendCalls.size(), 4);

    // Swapped values are seen at once: slice 0 now holds 1 of 4, which is 25 percent.
    source.values = {1, 3};
    view.draw();
    EXPECT_DOUBLE_EQ(view.percentageOfSlice(0), 25);
    EXPECT_EQ(view.legendTitleOfSlice(1), QStringLiteral("3 (75.00%)"));
}

TEST_F(PieChartViewTest, SingleSliceFillsThePieAtBothPixelRatios)
{
    source.values = {7};
    view.draw();
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage image = view.renderToImage(view.size(), ratio);
        // Four angles around the circle all fall in the one slice.
        for (const qreal angle : {0.0, 100.0, 200.0, 300.0})
            EXPECT_TRUE(sameColor(pixelAt(image, pointAtAngle(angle)), MDChartView::seriesColor(0)));
    }
}

TEST_F(PieChartViewTest, SlicesRunClockwiseFromTwelveOClock)
{
    // Two equal slices: slice 0 covers the right half from twelve to six, slice 1 the left half.
    source.values = {1, 1};
    view.draw();
    const QImage image = view.renderToImage(view.size());
    EXPECT_TRUE(sameColor(pixelAt(image, pointAtAngle(90)), MDChartView::seriesColor(0)));
    EXPECT_TRUE(sameColor(pixelAt(image, pointAtAngle(270)), MDChartView::seriesColor(1)));
}

TEST_F(PieChartViewTest, HoverAsksTheMarkerTitleWithValueAndPercentage)
{
    source.values = {30, 10};
    view.setShowMarker(true);
    view.draw();
    // Slice 1 takes the last quarter, from nine to twelve o'clock.
    view.hoverAt(pointAtAngle(315));
    EXPECT_EQ(view.hoveredSlice(), 1);
    ASSERT_EQ(source.markerCalls.size(), 1);
    // The marker is handed the slice's raw value and its share, 10 of 40.
    EXPECT_DOUBLE_EQ(source.markerCalls.at(0).value, 10);
    EXPECT_DOUBLE_EQ(source.markerCalls.at(0).percentage, 25);
    EXPECT_EQ(view.markerText(), QStringLiteral("10\n25.00%"));

    // Outside the pie nothing is hovered.
    view.hoverAt(QPointF(1, 1));
    EXPECT_EQ(view.hoveredSlice(), -1);
    EXPECT_TRUE(view.markerText().isEmpty());
}

TEST_F(PieChartViewTest, NegativeAndEmptySlicesTakeNoRoom)
{
    // A refund-heavy series can total below zero; it cannot be drawn as a share.
    source.values = {-10, 0, 30};
    view.draw();
    EXPECT_EQ(view.spanOfSlice(0), 0);
    EXPECT_EQ(view.spanOfSlice(1), 0);
    EXPECT_DOUBLE_EQ(view.spanOfSlice(2), 360);
    view.hoverAt(pointAtAngle(45));
    EXPECT_EQ(view.hoveredSlice(), 2);
}

TEST_F(PieChartViewTest, LegendRowsStayInsideTheView)
{
    source.values = {5, 4, 3, 2, 1};
    // A wide, a tall and a small view, each drawn and laid out afresh.
    for (const QSize size : {QSize(480, 260), QSize(220, 400), QSize(200, 120)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        view.draw();
        const MDPieChartView::Layout layout = view.layoutForRect(viewRect());
        EXPECT_FALSE(layout.pieRect.isEmpty());
        for (const MDPieChartView::LegendRow &row : layout.legendRows) {
            EXPECT_TRUE(viewRect().contains(row.titleRect));
            EXPECT_FALSE(row.titleRect.intersects(layout.pieRect));
        }
    }
}

// Long product names leave no room beside them: the figures go on a line of their own rather
// than losing the percentage.
TEST_F(PieChartViewTest, LegendFiguresAreNeverCutForLongTitles)
{
    source.values = {1569, 6545, 574, 711.2, 4413};
    source.titlePrefix = QStringLiteral("Deck Planner Themes - Revenue");
    for (const QSize size : {QSize(480, 260), QSize(620, 300), QSize(300, 520)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        view.draw();
        const MDPieChartView::Layout layout = view.layoutForRect(viewRect());
        ASSERT_FALSE(layout.legendRows.isEmpty());
        for (const MDPieChartView::LegendRow &row : layout.legendRows) {
            // The detail text is the legend title the source gave for that slice.
            EXPECT_EQ(row.detail, view.legendTitleOfSlice(row.slice));
            EXPECT_TRUE(viewRect().contains(row.detailRect));
            EXPECT_FALSE(row.detailRect.intersects(layout.pieRect));
            EXPECT_FALSE(row.detailRect.intersects(row.titleRect));
        }
    }
    // Short titles keep their figures beside them.
    source.titlePrefix = QStringLiteral("S");
    view.resize(480, 260);
    view.draw();
    const MDPieChartView::Layout layout = view.layoutForRect(viewRect());
    ASSERT_FALSE(layout.legendRows.isEmpty());
    // Equal tops mean the figures and the title share one line.
    EXPECT_EQ(layout.legendRows.first().detailRect.top(), layout.legendRows.first().titleRect.top());
}

} // namespace
