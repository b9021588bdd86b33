#!/usr/bin/env node
// Converts the country flags of flag-icons (SVG, 4:3) into the one binary file of small PNGs
// that the country table loads. Run by hand after `npm ci`; see README.md. The output is
// committed, not built.
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const args = process.argv.slice(2);
const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};

const output = option('--output', path.join(__dirname, '..', '..', 'src', 'views', 'flags', 'flags.bin'));
// Width of the 1x image; the 2x image is twice as wide. Heights keep the flags' 4:3.
const width = Number(option('--width', '20'));
const flagDir = path.join(path.dirname(require.resolve('flag-icons/package.json')), 'flags', '4x3');

function varint(value) {
    const bytes = [];
    do {
        let b = value & 0x7f;
        value = Math.floor(value / 128);
        if (value > 0)
            b |= 0x80;
        bytes.push(b);
    } while (value > 0);
    return Buffer.from(bytes);
}

function rasterize(file, w, h) {
    return execFileSync('rsvg-convert', ['--width', String(w), '--height', String(h), '--format', 'png', file],
                        { maxBuffer: 1 << 24 });
}

// Country flags only: two-letter names (the package also has regions such as gb-eng and eu).
const codes = fs.readdirSync(flagDir)
    .filter(name => /^[a-z]{2}\.svg$/.test(name))
    .map(name => name.slice(0, 2))
    .sort();

const parts = [Buffer.from('MDFL'), Buffer.from([1]), varint(codes.length)];
const scales = [1, 2];
for (const code of codes) {
    parts.push(Buffer.from(code, 'ascii'));
    parts.push(varint(scales.length));
    for (const scale of scales) {
        const w = width * scale;
        const h = Math.round(width * 3 / 4) * scale;
        const png = rasterize(path.join(flagDir, `${code}.svg`), w, h);
        parts.push(varint(scale), varint(png.length), png);
    }
}
const data = Buffer.concat(parts);
fs.mkdirSync(path.dirname(output), { recursive: true });
fs.writeFileSync(output, data);
console.log(`${codes.length} flags, ${data.length} bytes -> ${output}`);
