/*
 * Checks MDMapView and the world map data it draws. It covers the shared map's country table, its
 * refusal of damaged bytes, how often the view asks its source for values, how each country is
 * shaded by its share of the largest value, and when hovering shows a marker. The fixture sets the
 * view's colours and gives the source three countries. It finds a point inside a country from the
 * view's own path for it, so pixel checks sample that country whatever the projection.
 */
#include "chartkittesthelpers.h"
#include "chartkit/mdmapview.h"
#include "chartkit/mdmapviewdatasource.h"
#include "chartkit/mdworldmap.h"

#include <QFile>
#include <QHash>

#include <ostream>

#include <gtest/gtest.h>

namespace {

class CountingMapSource : public MDMapViewDataSource
{
public:
    // Values by two-letter code; any code not present, DE included, answers 0.
    QHash<QString, double> values;
    int valueCalls = 0;
    // Codes whose marker title was asked, in order.
    QStringList markerCalls;

    double mapViewValueForCountry(MDMapView *, const QString &code) override
    {
        ++valueCalls;
        return values.value(code, 0);
    }
    QString mapViewMarkerTitleForCountry(MDMapView *, const QString &code) override
    {
        markerCalls.append(code);
        // The title is the code, a newline and the value, so a marker text starts with its code.
        return QStringLiteral("%1\n%2").arg(code).arg(values.value(code, 0));
    }
};

class MapViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(800, 420);
        view.setDataSource(&source);
        // The settings the geography view makes.
        view.setBackgroundColor(Qt::white);
        view.setMaxColor(QColor::fromRgbF(0.0863f, 0.4f, 0.5882f));
        view.setZeroColor(QColor::fromRgbF(0.9373f, 0.9373f, 0.9373f));
        view.setHighlightColor(QColor::fromRgbF(0.9843f, 0.8471f, 0.2627f));
        // US holds the largest value, BR a quarter of it, and FR an explicit zero.
        source.values = {{"US", 200}, {"BR", 50}, {"FR", 0}};
    }

    QRectF viewRect() const { return QRectF(QPointF(0, 0), QSizeF(view.size())); }

    QPointF inside(const QString &code)
    {
        // A point inside the country's outline in view coordinates. If none is found, the failure
        // is recorded and the origin is returned so the test still runs.
        const auto point = interiorPoint(view.countryPath(code, viewRect()));
        EXPECT_TRUE(point.has_value()) << code.toStdString();
        return point.value_or(QPointF());
    }

    CountingMapSource source;
    MDMapView view;
};

TEST(WorldMapTest, ResourceHoldsTheCountriesByTwoLetterCode)
{
    // Shared map loaded from the bundled resource.
    const MDWorldMap &map = MDWorldMap::shared();
    EXPECT_GT(map.countries().size(), 200);
    for (const char *code : {"US", "DE", "JP", "GB", "BR", "AU", "CN", "RU", "SG", "XK", "FJ"})
        EXPECT_GE(map.indexOf(QString::fromLatin1(code)), 0) << code;
    // AQ has no entry, so indexOf answers -1.
    EXPECT_EQ(map.indexOf(QStringLiteral("AQ")), -1);
    // Projected west to east and north to south.
    const QRectF us = map.countries().at(map.indexOf("US")).bounds;
    const QRectF au = map.countries().at(map.indexOf("AU")).bounds;
    // x grows eastward and y southward, so US lies left of and above AU.
    EXPECT_LT(us.center().x(), au.center().x());
    EXPECT_LT(us.center().y(), au.center().y());
}

TEST(WorldMapTest, DamagedDataIsRefused)
{
    QFile file(QStringLiteral(":/mardel/chartkit/worldmap.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();

    // Empty data, a four-byte start alone, a different six-byte start before intact data, only the
    // first half, and the first six bytes followed by sixteen 0xff bytes.
    const QList<QByteArray> damaged = {
        QByteArray(),
        QByteArray("MDWM"),
        QByteArray("XXXX\x01\x14", 6) + good.mid(6),
        good.left(good.size() / 2), // cut short
        good.left(6) + QByteArray(16, '\xff'), // endless varint
    };
    for (const QByteArray &data : damaged) {
        // A fresh map for each try, so a failed load must leave its own country list empty.
        MDWorldMap map;
        EXPECT_FALSE(map.load(data)) << data.size();
        EXPECT_TRUE(map.countries().isEmpty());
    }
    MDWorldMap map;
    EXPECT_TRUE(map.load(good));
}

TEST_F(MapViewTest, AsksEveryCountryOnEveryDraw)
{
    view.draw();
    // One value request per known country per draw.
    const int countries = view.countryCodes().size();
    EXPECT_EQ(source.valueCalls, countries);
    EXPECT_EQ(view.maxValue(), 200);

    // FR becomes the largest, so the next draw must raise maxValue to 300.
    source.values.insert("FR", 300);
    view.draw();
    EXPECT_EQ(source.valueCalls, 2 * countries);
    EXPECT_EQ(view.maxValue(), 300);
    EXPECT_EQ(view.valueForCountry("FR"), 300);
}

struct ShadeCase
{
    const char *code;
    const char *expected; // "max", "zero", "between"
};

void PrintTo(const ShadeCase &c, std::ostream *os)
{
    *os << c.code << " " << c.expected;
}

// Each country case is combined with a pixel ratio of 1 or 2.
class MapShadeTest : public MapViewTest, public ::testing::WithParamInterface<std::tuple<ShadeCase, qreal>>
{
};

TEST_P(MapShadeTest, CountryIsShadedByItsShareOfTheLargestValue)
{
    const auto [c, ratio] = GetParam();
    const QString code = QString::fromLatin1(c.code);
    view.draw();
    const QPointF point = inside(code);
    const QImage image = view.renderToImage(view.size(), ratio);
    const QColor drawn = pixelAt(image, point);

    const QString expected = QString::fromLatin1(c.expected);
    if (expected == "max") {
        EXPECT_TRUE(sameColor(drawn, view.maxColor())) << drawn.name().toStdString();
    } else if (expected == "zero") {
        EXPECT_TRUE(sameColor(drawn, view.zeroColor())) << drawn.name().toStdString();
    } else {
        // BR's 50 is a quarter of 200, so its shade must be more than 10 away from both end
        // colours and match what colorForValue gives for 50.
        EXPECT_FALSE(sameColor(drawn, view.maxColor(), 10));
        EXPECT_FALSE(sameColor(drawn, view.zeroColor(), 10));
        EXPECT_TRUE(sameColor(drawn, view.colorForValue(source.values.value(code))));
    }
}

// Four countries by two ratios give eight instances; DE has no value at all yet must shade like
// FR's zero.
INSTANTIATE_TEST_SUITE_P(Countries, MapShadeTest,
                         ::testing::Combine(::testing::Values(ShadeCase{"US", "max"}, ShadeCase{"BR", "between"},
                                                              ShadeCase{"FR", "zero"}, ShadeCase{"DE", "zero"}),
                                            ::testing::Values(1.0, 2.0)));

TEST_F(MapViewTest, HoveredCountryTakesTheHighlightColour)
{
    view.draw();
    const QPointF point = inside("BR");
    // Hovering alone must repaint BR in the highlight colour instead of its shade.
    view.hoverAt(point);
    EXPECT_EQ(view.hoveredCountry(), QStringLiteral("BR"));
    const QImage image = view.renderToImage(view.size());
    EXPECT_TRUE(sameColor(pixelAt(image, point), view.highlightColor()));
}

TEST_F(MapViewTest, AllZeroValuesShadeEverythingWithTheZeroColour)
{
    // With no values every country answers 0, so the largest value is 0 and there is no share to
    // take.
    source.values.clear();
    view.draw();
    EXPECT_EQ(view.maxValue(), 0);
    EXPECT_EQ(view.colorForValue(0), view.zeroColor());
    const QImage image = view.renderToImage(view.size());
    EXPECT_TRUE(sameColor(pixelAt(image, inside("US")), view.zeroColor()));
}

struct MarkerCase
{
    const char *code;
    bool showForZero;
    bool expectMarker;
};

void PrintTo(const MarkerCase &c, std::ostream *os)
{
    *os << c.code << (c.showForZero ? " showing zero" : " hiding zero");
}

class MapMarkerTest : public MapViewTest, public ::testing::WithParamInterface<MarkerCase>
{
};

TEST_P(MapMarkerTest, ZeroValueCountryShowsAMarkerOnlyWhenAskedTo)
{
    const MarkerCase &c = GetParam();
    view.setShowMarker(true);
    view.setShowMarkerForZeroValue(c.showForZero);
    view.draw();
    view.hoverAt(inside(c.code));
    ASSERT_EQ(view.hoveredCountry(), QString::fromLatin1(c.code));
    EXPECT_EQ(view.isMarkerShown(), c.expectMarker);
    // The marker title is asked exactly once when a marker shows, and never otherwise.
    EXPECT_EQ(source.markerCalls, c.expectMarker ? QStringList{c.code} : QStringList{});
    if (c.expectMarker) {
        EXPECT_TRUE(view.markerText().startsWith(c.code));
    }
}

// FR's zero value needs showForZero; US's 200 shows a marker either way.
INSTANTIATE_TEST_SUITE_P(Cases, MapMarkerTest,
                         ::testing::Values(MarkerCase{"FR", false, false}, MarkerCase{"FR", true, true},
                                           MarkerCase{"US", false, true}, MarkerCase{"US", true, true}));

TEST_F(MapViewTest, NoMarkerWhenMarkersAreOff)
{
    view.setShowMarker(false);
    // Showing zero values does not override markers being off.
    view.setShowMarkerForZeroValue(true);
    view.draw();
    view.hoverAt(inside("US"));
    EXPECT_FALSE(view.isMarkerShown());
    EXPECT_TRUE(source.markerCalls.isEmpty());
}

} // namespace
