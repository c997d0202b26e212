// The web build's sound and model readers, run by node on the tests' fixtures
// (build-web/hf_decode_check.js, app/web/DecodeCheck.cpp): a WAV and an Ogg Vorbis clip give
// their length and samples, and a .gltf and a .glb give their triangle in the game's axes, as
// the desktop build's ClipSamplesTest and MeshDataTest read them.
//
//   node --test tests/web/decode.test.mjs   (BUILD_WEB: the web build, build-web/; TEST_DATA: the
//                                            fixtures, tests/data beside this folder)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const buildWeb = path.resolve(process.env.BUILD_WEB || path.join(root, 'build-web'));
// scripts/web-test runs a copy of this file from inside the build folder, and names the source's.
const testData = path.resolve(process.env.TEST_DATA || path.join(root, 'tests/data'));

// The Ogg pages' checksum (CRC-32, polynomial 0x04c11db7, unreflected, with its own field zero).
function oggCrc(page) {
  let crc = 0;
  for (const byte of page) {
    crc ^= byte << 24;
    for (let k = 0; k < 8; ++k) crc = crc & 0x80000000 ? (crc << 1) ^ 0x04c11db7 : crc << 1;
  }
  return crc >>> 0;
}

// The fixture with its last page claiming 2^32 - 256 samples (a broken or hostile file, its
// checksum right): the stream still decodes to the samples it holds, and the page's claim is
// the clip's length, as a header-only read can only trust it.
function overstatedOgg(dir) {
  const bytes = fs.readFileSync(path.join(testData, 'audio/tone-375hz.ogg'));
  const page = bytes.subarray(bytes.lastIndexOf('OggS'));
  page.writeBigUInt64LE(0xFFFFFF00n, 6);
  page.writeUInt32LE(0, 22);
  page.writeUInt32LE(oggCrc(page), 22);
  const file = path.join(dir, 'overstated.ogg');
  fs.writeFileSync(file, bytes);
  return file;
}

test('the web build reads WAV and Ogg Vorbis clips and glTF models as the desktop does', () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'hushfall-decode-'));
  try {
    const out = JSON.parse(execFileSync(process.execPath,
      [path.join(buildWeb, 'hf_decode_check.js'), testData, scratch, overstatedOgg(scratch)],
      { encoding: 'utf8' }));
    for (const name of ['wav', 'ogg', 'gltf', 'glb'])
      assert.equal(out[name].read, true, `${name}: ${out[name].error}`);
    assert.deepEqual([out.wav.length, out.wav.sampleRate, out.wav.channels, out.wav.frames],
                     [1, 44100, 2, 44100]);
    assert.ok(Math.abs(out.wav.peak - 0.5) < 0.001, `wav peak ${out.wav.peak}`);
    assert.deepEqual([out.ogg.length, out.ogg.sampleRate, out.ogg.channels, out.ogg.frames],
                     [0.25, 24000, 1, 6000]);
    assert.ok(Math.abs(out.ogg.peak - 0.5) < 0.05, `ogg peak ${out.ogg.peak}`);
    for (const m of [out.gltf, out.glb]) assert.deepEqual([m.triangles, m.minX], [1, -1]);
    const [overstated] = out.clips;
    assert.equal(overstated.read, true, overstated.error);
    assert.ok(Math.abs(overstated.length - 0xFFFFFF00 / 24000) < 0.1, `${overstated.length} s`);
    assert.ok(overstated.frames >= 6000 && overstated.frames < 8000, `${overstated.frames} frames`);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});
