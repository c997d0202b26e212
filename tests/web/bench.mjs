// The web build's figures (never pass/fail): the time from navigation to the menu's first drawn
// frame, what a phone downloads (raw and gzip-compressed), and each shipped scene's frame time
// in headless chromium (SwiftShader's WebGL 2) at the phone viewport of the browser tests.
//   BUILD_WEB=build-web node bench.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const buildWeb = path.resolve(process.env.BUILD_WEB || 'build-web');
const scenes = (process.env.WEB_BENCH_SCENES || 'Menu,Cabin,TestLevel,EnemyLevel,Warehouse')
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

console.log(`web build: frame time per scene at ${viewport.width}x${viewport.height} CSS px ` +
            `x ${viewport.deviceScaleFactor} (median of 120 frames after 30)`);
for (const scene of scenes) {
  const { context, page } = await start(scene);
  await frames(page, 30);
  await page.evaluate(() => { window.hushfall.frameMs = []; });
  await frames(page, 120);
  const ms = (await page.evaluate(() => window.hushfall.frameMs)).sort((a, b) => a - b);
  const median = ms[Math.floor(ms.length / 2)];
  console.log(`  ${scene.padEnd(12)} ${median.toFixed(2).padStart(8)} ms  (${ms.length} frames)`);
  await context.close();
}
await browser.close();
server.close();
fs.rmSync(userDataDir, { recursive: true, force: true });
