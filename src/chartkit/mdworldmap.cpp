/*
 * Loads country outlines from a compiled-in binary resource into projected painter paths. shared()
 * registers the resource once, reads it and keeps the resulting map for the rest of the program;
 * load() checks the header, then decodes each country's two-byte code and delta-encoded rings
 * through VarintReader, projecting every point as it is read. Any failed read leaves the map empty
 * rather than partly filled.
 */
#include "mdworldmap.h"

#include <QFile>

#include <cmath>
#include <numbers>

// Outside any namespace, as the resource initialiser's name requires.
static void initChartkitResources()
{
    Q_INIT_RESOURCE(chartkit_worldmap);
}

namespace {

// Reads the zigzag varints of the resource, refusing to run past its end.
class VarintReader
{
public:
    // Holds a reference to data, so the array must outlive the reader; reading starts at offset.
    explicit VarintReader(const QByteArray &data, int offset)
        : m_data(data)
        , m_position(offset)
    {
    }

    bool ok() const { return m_ok; }

    quint8 byte()
    {
        // Reading past the end sets the failure flag, which stays set, so every later read also
        // fails and returns 0.
        if (m_position >= m_data.size()) {
            m_ok = false;
            return 0;
        }
        return static_cast<quint8>(m_data.at(m_position++));
    }

    qint64 signedValue()
    {
        quint64 raw = 0;
        // Seven bits per byte, least significant first, while the top bit says more follow; a
        // value needing more than ten bytes fails.
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            if (!m_ok)
                return 0;
            raw |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return (raw & 1) ? -qint64(raw >> 1) - 1 : qint64(raw >> 1);
        }
        m_ok = false;
        return 0;
    }

    // A count, bounded so damaged data cannot ask for huge allocations.
    int count(int maximum)
    {
        const qint64 v = signedValue();
        // Negative values fail as well as those above the maximum.
        if (v < 0 || v > maximum) {
            m_ok = false;
            return 0;
        }
        return int(v);
    }

private:
    const QByteArray &m_data;
    int m_position;
    bool m_ok = true;
};

} // namespace

void MDWorldMap::initResources()
{
    // A function-local static runs the registration at most once, and the language makes its
    // initialisation thread-safe.
    static const bool done = [] {
        initChartkitResources();
        return true;
    }();
    Q_UNUSED(done)
}

const MDWorldMap &MDWorldMap::shared()
{
    // Built on first use only; a missing resource or a failed load leaves it empty.
    static const MDWorldMap map = [] {
        initResources();
        MDWorldMap m;
        QFile file(QStringLiteral(":/mardel/chartkit/worldmap.bin"));
        if (file.open(QIODevice::ReadOnly))
            m.load(file.readAll());
        return m;
    }();
    return map;
}

QPointF MDWorldMap::project(double longitude, double latitude)
{
    // Natural Earth projection (Šavrič, Jenny, Patterson, Jenny 2011): a pleasant compromise
    // for world maps with no singular poles.
    const double lambda = longitude * std::numbers::pi / 180.0;
    const double phi = latitude * std::numbers::pi / 180.0;
    const double phi2 = phi * phi;
    const double phi4 = phi2 * phi2;
    // Polynomials in latitude; x grows linearly with longitude, so the map is symmetric about the
    // central meridian, and y is negated so north points up on screen.
    const double x = lambda * (0.8707 - 0.131979 * phi2 + phi4 * (-0.013791 + phi4 * (0.003971 * phi2 - 0.001529 * phi4)));
    const double y = phi * (1.007226 + phi2 * (0.015085 + phi4 * (-0.044475 + 0.028874 * phi2 - 0.005916 * phi4)));
    return QPointF(x, -y);
}

bool MDWorldMap::load(const QByteArray &data)
{
    m_countries.clear();
    m_bounds = QRectF();
    // The header is four magic bytes, a format byte that must be 1, and the coordinate steps per
    // degree.
    if (data.size() < 6 || !data.startsWith("MDWM") || data.at(4) != 1)
        return false;
    const int stepsPerDegree = static_cast<quint8>(data.at(5));
    if (stepsPerDegree == 0)
        return false;

    VarintReader reader(data, 6);
    const int countryCount = reader.count(1000);
    QList<Country> countries;
    for (int c = 0; c < countryCount && reader.ok(); ++c) {
        Country country;
        const char first = char(reader.byte());
        const char second = char(reader.byte());
        country.code = QString::fromLatin1(QByteArray() + first + second);
        const int rings = reader.count(100000);
        for (int r = 0; r < rings && reader.ok(); ++r) {
            const int points = reader.count(10000000);
            // Coordinates are deltas from the previous point of the same ring, starting at 0 for
            // each ring. Example: with 10 steps per degree, a running x of 105 is 10.5 degrees of
            // longitude.
            qint64 x = 0;
            qint64 y = 0;
            QPolygonF polygon;
            polygon.reserve(points + 1);
            for (int p = 0; p < points && reader.ok(); ++p) {
                x += reader.signedValue();
                y += reader.signedValue();
                polygon.append(project(double(x) / stepsPerDegree, double(y) / stepsPerDegree));
            }
            // Rings with fewer than three points are dropped; kept rings are closed by repeating
            // their first point.
            if (polygon.size() >= 3) {
                polygon.append(polygon.first());
                country.path.addPolygon(polygon);
            }
        }
        // Odd-even fill lets inner rings cut holes in a country.
        country.path.setFillRule(Qt::OddEvenFill);
        country.bounds = country.path.boundingRect();
        // A country whose rings were all dropped is left out.
        if (!country.path.isEmpty())
            countries.append(country);
    }
    // A failed read anywhere discards every country read so far.
    if (!reader.ok() || countries.isEmpty())
        return false;
    m_countries = countries;
    for (const Country &country : m_countries)
        m_bounds = m_bounds.isNull() ? country.bounds : m_bounds.united(country.bounds);
    return true;
}

int MDWorldMap::indexOf(const QString &code) const
{
    // Linear search; the first country with that code wins.
    for (int i = 0; i < m_countries.size(); ++i)
        if (m_countries.at(i).code == code)
            return i;
    return -1;
}
