#!/usr/bin/env node
// Converts the Natural Earth country shapes shipped by world-atlas (TopoJSON, keyed by ISO
// numeric code) into the compact polygon file the map view loads (keyed by ISO alpha-2 code).
// Run by hand after `npm install`; see README.md. The output is committed, not built.
'use strict';

const fs = require('fs');
const path = require('path');

const args = process.argv.slice(2);
const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};

const resolution = option('--resolution', '50m');
const output = option('--output', path.join(__dirname, '..', '..', 'src', 'chartkit', 'worldmap.bin'));
const isoFile = option('--iso', '/usr/share/iso-codes/json/iso_3166-1.json');
// Grid steps per degree; 20 keeps a border within 0.05 degrees, far below a pixel on screen.
const stepsPerDegree = Number(option('--steps', '20'));
// Douglas-Peucker tolerance in degrees, applied per arc so shared borders stay shared.
const tolerance = Number(option('--tolerance', '0.02'));

const topology = JSON.parse(fs.readFileSync(
    require.resolve(`world-atlas/countries-${resolution}.json`), 'utf8'));
const iso = JSON.parse(fs.readFileSync(isoFile, 'utf8'))['3166-1'];
const alpha2ByNumeric = new Map(iso.map(c => [c.numeric, c.alpha_2]));

// Shapes without an ISO numeric id in Natural Earth. Kosovo has the user-assigned code XK, which
// storefronts use; the two breakaway areas are drawn as part of the ISO country around them.
const alpha2ByName = new Map([
    ['Kosovo', 'XK'],
    ['Somaliland', 'SO'],
    ['N. Cyprus', 'CY'],
]);
// Antarctica has no storefront and would take a fifth of the map's height.
const skipped = new Set(['AQ']);

// --- TopoJSON arcs: delta-decoded, then in degrees ---
const [sx, sy] = topology.transform.scale;
const [tx, ty] = topology.transform.translate;
const arcs = topology.arcs.map(arc => {
    let x = 0, y = 0;
    return arc.map(([dx, dy]) => {
        x += dx;
        y += dy;
        return [x * sx + tx, y * sy + ty];
    });
});

function simplify(points, eps) {
    if (points.length <= 2)
        return points.slice();
    const keep = new Uint8Array(points.length);
    keep[0] = keep[points.length - 1] = 1;
    const stack = [[0, points.length - 1]];
    while (stack.length) {
        const [a, b] = stack.pop();
        const [ax, ay] = points[a], [bx, by] = points[b];
        const dx = bx - ax, dy = by - ay;
        const len = Math.hypot(dx, dy);
        let best = -1, bestDist = 0;
        for (let i = a + 1; i < b; ++i) {
            const [px, py] = points[i];
            const d = len > 0 ? Math.abs(dy * (px - ax) - dx * (py - ay)) / len
                              : Math.hypot(px - ax, py - ay);
            if (d > bestDist) {
                bestDist = d;
                best = i;
            }
        }
        if (best >= 0 && bestDist > eps) {
            keep[best] = 1;
            stack.push([a, best], [best, b]);
        }
    }
    return points.filter((_, i) => keep[i]);
}

const simplified = arcs.map(a => simplify(a, tolerance));

function arcPoints(index) {
    return index >= 0 ? simplified[index] : simplified[~index].slice().reverse();
}

function ring(arcIndexes) {
    const points = [];
    for (const index of arcIndexes) {
        const pts = arcPoints(index);
        // Consecutive arcs share their joining point.
        points.push(...(points.length ? pts.slice(1) : pts));
    }
    return points;
}

// Rings that cross the antimeridian jump from +180 to -180 and would draw a band round the
// world: unwrap them into one continuous run, then cut that into the parts on either side.
function unwrap(points) {
    const out = [];
    for (const [lon, lat] of points) {
        let l = lon;
        if (out.length) {
            const previous = out[out.length - 1][0];
            while (l - previous > 180) l -= 360;
            while (l - previous < -180) l += 360;
        }
        out.push([l, lat]);
    }
    return out;
}

function clipHalfPlane(points, inside, cross) {
    const out = [];
    for (let i = 0; i < points.length; ++i) {
        const current = points[i];
        const previous = points[(i + points.length - 1) % points.length];
        const currentIn = inside(current), previousIn = inside(previous);
        if (currentIn !== previousIn)
            out.push(cross(previous, current));
        if (currentIn)
            out.push(current);
    }
    return out;
}

function clipLongitude(points, min, max) {
    const at = x => (a, b) => [x, a[1] + (b[1] - a[1]) * (x - a[0]) / (b[0] - a[0])];
    const left = clipHalfPlane(points, p => p[0] >= min, at(min));
    return clipHalfPlane(left, p => p[0] <= max, at(max));
}

function splitAtAntimeridian(points) {
    const ring = unwrap(points);
    const lons = ring.map(p => p[0]);
    if (Math.min(...lons) >= -180 && Math.max(...lons) <= 180)
        return [points];
    const parts = [];
    for (const shift of [-360, 0, 360]) {
        const piece = clipLongitude(ring.map(([lon, lat]) => [lon + shift, lat]), -180, 180);
        if (piece.length >= 3)
            parts.push(piece);
    }
    return parts;
}

function quantise(points) {
    const out = [];
    for (const [lon, lat] of points) {
        const q = [Math.round(lon * stepsPerDegree), Math.round(lat * stepsPerDegree)];
        const last = out[out.length - 1];
        if (!last || last[0] !== q[0] || last[1] !== q[1])
            out.push(q);
    }
    if (out.length > 1) {
        const [f, l] = [out[0], out[out.length - 1]];
        if (f[0] === l[0] && f[1] === l[1])
            out.pop(); // rings are closed implicitly
    }
    return out;
}

// --- Collect rings per alpha-2 code ---
const countries = new Map();
const unmapped = [];
for (const geometry of topology.objects.countries.geometries) {
    const name = geometry.properties && geometry.properties.name;
    const code = geometry.id !== undefined ? alpha2ByNumeric.get(geometry.id) : alpha2ByName.get(name);
    if (!code) {
        unmapped.push(`${geometry.id} ${name}`);
        continue;
    }
    if (skipped.has(code))
        continue;
    const polygons = geometry.type === 'Polygon' ? [geometry.arcs]
                   : geometry.type === 'MultiPolygon' ? geometry.arcs : [];
    const rings = countries.get(code) || [];
    let sumLon = 0, sumLat = 0, count = 0;
    for (const polygon of polygons)
        for (const r of polygon) {
            const points = ring(r);
            for (const [lon, lat] of points) {
                sumLon += lon;
                sumLat += lat;
                ++count;
            }
            for (const part of splitAtAntimeridian(points)) {
                const q = quantise(part);
                if (q.length >= 3)
                    rings.push(q);
            }
        }
    // A micro-state smaller than the grid still gets a small diamond, so it can be shaded and
    // hovered like any other country.
    if (!rings.length && count) {
        const cx = Math.round(sumLon / count * stepsPerDegree);
        const cy = Math.round(sumLat / count * stepsPerDegree);
        rings.push([[cx, cy + 1], [cx + 1, cy], [cx, cy - 1], [cx - 1, cy]]);
    }
    if (rings.length)
        countries.set(code, rings);
}

// --- Binary writer: zigzag varints, first point absolute, then deltas ---
const bytes = [];
const u8 = v => bytes.push(v & 0xff);
const varint = v => {
    let z = v < 0 ? -2 * v - 1 : 2 * v;
    while (z >= 0x80) {
        bytes.push((z & 0x7f) | 0x80);
        z = Math.floor(z / 128);
    }
    bytes.push(z);
};

for (const ch of 'MDWM')
    u8(ch.charCodeAt(0));
u8(1); // format version
u8(stepsPerDegree);
varint(countries.size);
let pointCount = 0;
for (const code of [...countries.keys()].sort()) {
    const rings = countries.get(code);
    u8(code.charCodeAt(0));
    u8(code.charCodeAt(1));
    varint(rings.length);
    for (const r of rings) {
        varint(r.length);
        let px = 0, py = 0;
        for (const [x, y] of r) {
            varint(x - px);
            varint(y - py);
            px = x;
            py = y;
        }
        pointCount += r.length;
    }
}

fs.writeFileSync(output, Buffer.from(bytes));
console.log(`${countries.size} countries, ${pointCount} points, ${bytes.length} bytes -> ${output}`);
if (unmapped.length)
    console.log(`not mapped to an ISO code: ${unmapped.join(', ')}`);
