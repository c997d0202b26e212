// Draws the web app's icons (the home screen's and the manifest's) as PNG files: a dark field
// with a pale crescent and a faint red eye, at the sizes given. No image tools are needed.
//   node make-icons.mjs OUT_DIR 192 512
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

function crc32(buf) {
  let c, crc = 0xffffffff;
  for (let n = 0; n < buf.length; n++) {
    c = (crc ^ buf[n]) & 0xff;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crc = (crc >>> 8) ^ c;
  }
  return (crc ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}

function png(size, colourAt) {
  const rows = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let x = 0; x < size; x++) {
      const [r, g, b, a] = colourAt((x + 0.5) / size, (y + 0.5) / size);
      row.set([r, g, b, a], 1 + x * 4);
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8-bit RGBA
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
                        chunk('IEND', Buffer.alloc(0))]);
}

// Full-bleed, so a launcher's round or square mask crops nothing that matters.
function icon(u, v) {
  const mix = (a, b, t) => a + (b - a) * Math.min(1, Math.max(0, t));
  let r = mix(18, 6, v), g = mix(22, 8, v), b = mix(36, 12, v);
  const moon = Math.hypot(u - 0.5, v - 0.42) - 0.26;
  const bite = Math.hypot(u - 0.61, v - 0.36) - 0.22;
  const crescent = Math.max(moon, -bite);
  const edge = 1 / 200;
  const lit = Math.min(1, Math.max(0, 0.5 - crescent / edge));
  r = mix(r, 214, lit); g = mix(g, 220, lit); b = mix(b, 228, lit);
  const eye = Math.hypot((u - 0.5) / 1.8, v - 0.78) - 0.035;
  const red = Math.min(1, Math.max(0, 0.5 - eye / edge));
  r = mix(r, 200, red); g = mix(g, 24, red); b = mix(b, 24, red);
  return [Math.round(r), Math.round(g), Math.round(b), 255];
}

const [out, ...sizes] = process.argv.slice(2);
fs.mkdirSync(out, { recursive: true });
for (const s of sizes) fs.writeFileSync(path.join(out, `icon-${s}.png`), png(Number(s), icon));
