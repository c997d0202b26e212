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

test('the web build reads WAV and Ogg Vorbis clips and glTF models as the desktop does', () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'hushfall-decode-'));
  try {
    const out = JSON.parse(execFileSync(process.execPath,
      [path.join(buildWeb, 'hf_decode_check.js'), testData, scratch],
      { encoding: 'utf8' }));
    for (const [name, got] of Object.entries(out)) assert.equal(got.read, true, `${name}: ${got.error}`);
    assert.deepEqual([out.wav.length, out.wav.sampleRate, out.wav.channels, out.wav.frames],
                     [1, 44100, 2, 44100]);
    assert.ok(Math.abs(out.wav.peak - 0.5) < 0.001, `wav peak ${out.wav.peak}`);
    assert.deepEqual([out.ogg.length, out.ogg.sampleRate, out.ogg.channels, out.ogg.frames],
                     [0.25, 24000, 1, 6000]);
    assert.ok(Math.abs(out.ogg.peak - 0.5) < 0.05, `ogg peak ${out.ogg.peak}`);
    for (const m of [out.gltf, out.glb]) assert.deepEqual([m.triangles, m.minX], [1, -1]);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});
