// The web build's figures (never pass/fail): the time from navigation to the menu's first drawn
// frame, what a phone downloads (raw and gzip-compressed), each shipped scene's frame time in
// headless chromium (SwiftShader's WebGL 2) at the phone viewport of the browser tests beside the
// desktop window's at the same size on Mesa's software GL (llvmpipe, a private Xvfb), and the
// arena's frame time compiled to WebAssembly (under node) beside the desktop's.
//   BUILD_WEB=build-web BUILD=build node bench.mjs
// Without BUILD (the desktop build's folder) the desktop's columns are left out.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const buildWeb = path.resolve(process.env.BUILD_WEB || 'build-web');
const buildDesktop = process.env.BUILD ? path.resolve(process.env.BUILD) : null;
const desktopTool = (name) => {
  const file = buildDesktop && path.join(buildDesktop, 'bench', name);
  return file && fs.existsSync(file) ? file : null;
};
const scenes = (process.env.WEB_BENCH_SCENES || 'Menu,Farmstead,Cabin,TestLevel,EnemyLevel,Warehouse,Credits,GameOver')
  .split(',');
const viewport = { width: 915, height: 412, deviceScaleFactor: 2.625, hasTouch: true,
                   isMobile: true, isLandscape: true };

console.log('web build: what a phone downloads');
let raw = 0, packed = 0;
for (const f of ['index.html', 'hushfall.js', 'hushfall.wasm', 'hushfall.data']) {
  const data = fs.readFileSync(path.join(buildWeb, f));
  const gz = zlib.gzipSync(data, { level: 9 }).length;
  raw += data.length;
  packed += gz;
  console.log(`  ${f.padEnd(16)} ${(data.length / 1024).toFixed(0).padStart(7)} KiB` +
              `   gzip ${(gz / 1024).toFixed(0).padStart(7)} KiB`);
}
console.log(`  ${'total'.padEnd(16)} ${(raw / 1024).toFixed(0).padStart(7)} KiB` +
            `   gzip ${(packed / 1024).toFixed(0).padStart(7)} KiB`);

const server = await serve(buildWeb);
const url = `http://127.0.0.1:${server.address().port}/`;
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'hushfall-bench-'));
const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
              '--no-first-run', '--disable-background-networking', '--disable-component-update',
              '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                         headless: 'new', args, userDataDir });

const frames = (page, n) => page.evaluate((n) => new Promise((resolve) => {
  let left = n;
  const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);

async function start(scene) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(viewport);
  await page.goto(url + (scene ? `?scene=${scene}` : ''));
  await page.waitForFunction(() => document.getElementById('tap').textContent === 'Tap to play',
                             { timeout: 120000 });
  await page.evaluate(() => { window.hushfall.noFullscreen = true; });
  await page.touchscreen.tap(450, 200);
  await page.waitForFunction(() => window.hushfall.firstFrameMs !== null, { timeout: 120000 });
  return { context, page };
}

{
  const { context, page } = await start('');
  const t = await page.evaluate(() => window.hushfall);
  console.log('web build: navigation to the menu (headless chromium, loopback)');
  console.log(`  page ready for the first tap    ${t.readyMs.toFixed(0).padStart(6)} ms`);
  console.log(`  first tap to the first frame    ${(t.firstFrameMs - t.tapMs).toFixed(0).padStart(6)} ms`);
  console.log(`  navigation to the first frame,  ${(t.readyMs + t.firstFrameMs - t.tapMs).toFixed(0).padStart(6)} ms` +
              ' (without the wait for the tap)');
  await context.close();
}

// The desktop window's frames at the canvas's size in device pixels, with the widgets at the
// same scale: the engine's frame, the renderer and the widgets, then the same with the swap.
const deviceWidth = Math.floor(viewport.width * viewport.deviceScaleFactor);
const deviceHeight = Math.floor(viewport.height * viewport.deviceScaleFactor);
const desktop = new Map();
const windowFrames = desktopTool('hf_window_frames');
if (windowFrames) {
  let out = '';
  try {
    out = execFileSync(windowFrames, [String(deviceWidth), String(deviceHeight),
                                      String(viewport.deviceScaleFactor), '120', ...scenes],
                       { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  } catch (e) {
    // The scenes that ran still count; the tool said on stderr what failed.
    out = e.stdout || '';
  }
  for (const line of out.trim().split('\n').filter(Boolean)) {
    const [scene, work, whole] = line.split(' ');
    desktop.set(scene, { work: Number(work), whole: Number(whole) });
  }
}

console.log(`web build: frame time per scene at ${viewport.width}x${viewport.height} CSS px ` +
            `x ${viewport.deviceScaleFactor} = ${deviceWidth}x${deviceHeight} (medians of 120 frames after 30)`);
console.log('  work: the engine\'s frame, the renderer and the widgets; interval: from one drawn');
console.log('  frame to the next (the browser\'s GPU process draws in SwiftShader outside the work);');
console.log('  desktop: the window at the same size on llvmpipe, work and work with the swap');
console.log(`  ${'scene'.padEnd(12)} ${'web work'.padStart(10)} ${'interval'.padStart(10)}` +
            ` ${'desk work'.padStart(10)} ${'+swap'.padStart(10)} ${'work x'.padStart(8)}` +
            ` ${'interval x'.padStart(11)}`);
const fmt = (v, w, digits = 2) => (v === undefined || v === null ? '-' : v.toFixed(digits)).padStart(w);
for (const scene of scenes) {
  const { context, page } = await start(scene);
  await frames(page, 30);
  await page.evaluate(() => { window.hushfall.frameMs = []; });
  const stamps = await page.evaluate((n) => new Promise((resolve) => {
    const t = [];
    const step = (now) => { t.push(now); if (t.length > n) resolve(t); else requestAnimationFrame(step); };
    requestAnimationFrame(step);
  }), 120);
  const ms = (await page.evaluate(() => window.hushfall.frameMs)).sort((a, b) => a - b);
  const median = ms[Math.floor(ms.length / 2)];
  const gaps = stamps.slice(1).map((t, i) => t - stamps[i]).sort((a, b) => a - b);
  const interval = gaps[Math.floor(gaps.length / 2)];
  const d = desktop.get(scene);
  console.log(`  ${scene.padEnd(12)} ${fmt(median, 10)} ${fmt(interval, 10)} ${fmt(d?.work, 10)}` +
              ` ${fmt(d?.whole, 10)} ${fmt(d && median / d.work, 8)} ${fmt(d && interval / d.whole, 11)}`);
  await context.close();
}
await browser.close();
server.close();
fs.rmSync(userDataDir, { recursive: true, force: true });

// The arena (bench/arena) as WebAssembly under node beside the desktop's, one size at a time:
// the frame's mean and median and the ratios.
const arenaWasm = path.join(buildWeb, 'hf_arena.js');
const arenaDesktop = desktopTool('hf_arena');
const arenaSizes = (process.env.WEB_BENCH_ARENA || '25x75,100x300,400x1200,1600x4800').split(',');
if (fs.existsSync(arenaWasm)) {
  const line = (cmd, args) => {
    const out = execFileSync(cmd, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const m = /mean_ms=([0-9.]+) median_ms=([0-9.]+)/.exec(out);
    return m ? { mean: Number(m[1]), median: Number(m[2]) } : null;
  };
  console.log('arena: frame ms, WebAssembly (node) beside the desktop build');
  console.log(`  ${'size'.padEnd(12)} ${'wasm mean'.padStart(10)} ${'median'.padStart(10)}` +
              ` ${'desk mean'.padStart(10)} ${'median'.padStart(10)} ${'mean x'.padStart(8)}` +
              ` ${'median x'.padStart(9)}`);
  for (const size of arenaSizes) {
    const [n, m] = size.split('x');
    const w = line(process.execPath, [arenaWasm, n, m]);
    const d = arenaDesktop ? line(arenaDesktop, [n, m]) : null;
    console.log(`  ${`N=${n} M=${m}`.padEnd(12)} ${fmt(w?.mean, 10, 4)} ${fmt(w?.median, 10, 4)}` +
                ` ${fmt(d?.mean, 10, 4)} ${fmt(d?.median, 10, 4)} ${fmt(w && d && w.mean / d.mean, 8)}` +
                ` ${fmt(w && d && w.median / d.median, 9)}`);
  }
}
