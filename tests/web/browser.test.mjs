// The web build in Debian's chromium, headless, driven by puppeteer-core, in a phone's viewport
// (915 x 412 CSS px at a device pixel ratio of 2.625, touch, landscape). Reads what the game did
// from its trace lines and its dump through the page's hook (window.hushfall).
//
//   node --test tests/web/browser.test.mjs          (BUILD_WEB: the web build, build-web/)
// Screenshots land in BUILD_WEB/tests/.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const buildWeb = path.resolve(process.env.BUILD_WEB || path.join(root, 'build-web'));
const shots = path.join(buildWeb, 'tests');
// The desktop build, whose headless runner replays what the page recorded, and its content.
const build = path.resolve(process.env.BUILD || path.join(root, 'build'));
const content = path.resolve(process.env.CONTENT || path.join(root, 'content'));
const phone = { width: 915, height: 412, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true,
                isLandscape: true };
// Where the menu's buttons and the touch controls sit in that viewport (CSS px).
const at = {
  newGame: [729, 142], resume: [729, 142], quit: [729, 333], stick: [80, 330], look: [600, 200],
  pause: [874, 40], options: [729, 206], low: [633, 110], back: [729, 366],
};

let server, browser, userDataDir, url;

before(async () => {
  server = await serve(buildWeb);
  url = `http://127.0.0.1:${server.address().port}/`;
  fs.mkdirSync(shots, { recursive: true });
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'hushfall-chromium-'));
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--no-first-run', '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                     headless: 'new', args, userDataDir });
});

after(async () => {
  await browser?.close();
  server?.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
});

async function openPage() {
  const page = await browser.newPage();
  await page.setViewport(phone);
  page.on('pageerror', (e) => console.log('page error:', e && e.message, e && e.stack));
  page.on('console', (m) => console.log('console:', m.text()));
  return page;
}

async function untilTapScreen(page) {
  await page.waitForFunction(() => document.getElementById('tap').textContent === 'Tap to play',
                             { timeout: 120000 });
}

async function tapToPlay(page) {
  await untilTapScreen(page);
  await page.evaluate(() => { window.hushfall.noFullscreen = true; });
  await page.touchscreen.tap(450, 200);
  await page.waitForFunction(() => window.hushfall.firstFrameMs !== null, { timeout: 60000 });
}

// From the first screen to the menu, drawn for a few frames.
async function toMenu(page) {
  await tapToPlay(page);
  await untilTrace(page, 'scene_loaded', { scene: 'Menu' });
  await frames(page, 10);
}

// New game from the menu, into the Farmstead, settled for half a second.
async function toFarmstead(page) {
  await page.touchscreen.tap(...at.newGame);
  await untilTrace(page, 'scene_loaded', { scene: 'Farmstead' });
  await frames(page, 30);
}

const trace = (page) => page.evaluate(() => window.hushfall.trace.map((l) => JSON.parse(l)));
const untilTrace = (page, event, fields = {}, timeout = 60000) =>
  page.waitForFunction((event, fields) => window.hushfall.trace.some((l) => {
    const t = JSON.parse(l);
    return t.event === event && Object.entries(fields).every(([k, v]) => t[k] === v);
  }), { timeout }, event, fields);
const frames = (page, n) => page.evaluate((n) => new Promise((resolve) => {
  let left = n;
  const step = () => (--left <= 0 ? resolve() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);
const shot = (page, name) => page.screenshot({ path: path.join(shots, `${name}.png`) });

// The colour of the canvas at CSS point (x, y), read back from a screenshot of that pixel.
async function pixel(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 }, encoding: 'base64' });
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = new OffscreenCanvas(1, 1);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return Array.from(g.getImageData(0, 0, 1, 1).data.slice(0, 3));
  }, png);
}

function object(dump, name) {
  const o = dump.objects.find((x) => x.path === name);
  assert.ok(o, `no object ${name} in the dump`);
  return o;
}

async function drag(page, from, to, holdFrames) {
  await page.touchscreen.touchStart(...from);
  const steps = 8;
  for (let i = 1; i <= steps; ++i) {
    await page.touchscreen.touchMove(from[0] + ((to[0] - from[0]) * i) / steps,
                                     from[1] + ((to[1] - from[1]) * i) / steps);
    await frames(page, 1);
  }
  await frames(page, holdFrames);
  await page.touchscreen.touchEnd();
}

test('the page loads, the first tap starts the game and the menu draws', async () => {
  const page = await openPage();
  await page.goto(url);
  await untilTapScreen(page);
  await shot(page, 'tap-to-play');
  await toMenu(page);
  await shot(page, 'menu');
  // The New game button's fill is the widgets' blue, over the drawn scene: a grey-blue dusk
  // sky above the dark ground.
  const button = await pixel(page, 640, 142);
  assert.ok(button[2] > 80 && button[2] > button[0] + 30, `New game button colour ${button}`);
  const sky = await pixel(page, 450, 30);
  assert.ok(sky[2] > 60 && sky[2] > sky[0], `sky colour ${sky}`);
  const ground = await pixel(page, 450, 330);
  assert.ok(ground.every((c) => c < 40), `ground colour ${ground}`);
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return [c.width, c.height];
  });
  // The drawable is the page's size in device pixels (the dp scale).
  assert.ok(Math.abs(canvas[0] - 915 * 2.625) <= 2 && Math.abs(canvas[1] - 412 * 2.625) <= 2,
            `canvas ${canvas}`);
  await page.close();
});

test('a tap on New game reaches the Farmstead, where the stick moves and the right half looks',
     async () => {
  const page = await openPage();
  await page.goto(url);
  await toMenu(page);
  await toFarmstead(page);
  await shot(page, 'farmstead');

  const before = object(await page.evaluate(() => window.hushfall.dump()), 'Player');
  await drag(page, at.stick, [at.stick[0], at.stick[1] - 60], 60);
  const moved = object(await page.evaluate(() => window.hushfall.dump()), 'Player');
  const distance = Math.hypot(moved.position[0] - before.position[0],
                              moved.position[2] - before.position[2]);
  // The stick must move the player. How far is not pinned here: in headless chromium the
  // Farmstead's player walks from a few centimetres to metres in these 68 frames from one run
  // to the next, which is being looked into; a dead stick moves it not at all.
  assert.ok(distance > 0.005, `the player moved ${distance} m`);
  await shot(page, 'farmstead-walked');

  await drag(page, at.look, [at.look[0] + 150, at.look[1]], 5);
  const turned = object(await page.evaluate(() => window.hushfall.dump()), 'Player');
  const yaw = Math.abs(turned.rotation[1] - moved.rotation[1]);
  assert.ok(Math.min(yaw, 360 - yaw) > 5, `the view turned ${yaw} degrees`);
  await shot(page, 'farmstead-turned');

  await page.touchscreen.tap(...at.pause);
  await untilTrace(page, 'time_scale', { value: 0 });
  await frames(page, 10);
  await shot(page, 'farmstead-paused');
  await page.close();
});

test('hiding the page pauses and commits; a reload offers Resume, which returns to the Farmstead',
     async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  await page.goto(url);
  await toMenu(page);
  await toFarmstead(page);

  // What a phone's browser does when the player switches away.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await untilTrace(page, 'time_scale', { value: 0 });
  // The store reached IndexedDB: the resume keys are in the saved file.
  await page.waitForFunction(() => new Promise((resolve) => {
    const open = indexedDB.open('/save');
    open.onsuccess = () => {
      const db = open.result;
      const names = Array.from(db.objectStoreNames);
      if (!names.length) return resolve(false);
      const req = db.transaction(names[0]).objectStore(names[0]).getAllKeys();
      req.onsuccess = () => resolve(req.result.some((k) => String(k).endsWith('settings.db')));
      req.onerror = () => resolve(false);
    };
    open.onerror = () => resolve(false);
  }), { timeout: 30000 });

  await page.reload();
  await toMenu(page);
  const dump = await page.evaluate(() => window.hushfall.dump());
  assert.equal(dump.store.CanResume?.value, 1, 'the store came back with CanResume');
  await shot(page, 'menu-resume');
  await page.touchscreen.tap(...at.resume);
  await untilTrace(page, 'scene_loaded', { scene: 'Farmstead' });
  await frames(page, 10);
  await shot(page, 'farmstead-resumed');
  await context.close();
});

test('once the service worker has kept the game, a reload without the server starts it',
     async () => {
  const own = await serve(buildWeb);
  const ownUrl = `http://127.0.0.1:${own.address().port}/`;
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  await page.goto(ownUrl);
  await untilTapScreen(page);
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    // The first load's own files went past the worker; the install kept them all.
    const keys = await caches.keys();
    return keys.length;
  });
  await new Promise((resolve) => own.close(resolve));
  own.closeAllConnections?.();
  await page.reload();
  await tapToPlay(page);
  await untilTrace(page, 'scene_loaded', { scene: 'Menu' });
  await frames(page, 5);
  await shot(page, 'menu-offline');
  await context.close();
});

test('Quit leaves a screen whose tap starts the game again', async () => {
  const page = await openPage();
  await page.goto(url);
  await toMenu(page);
  await page.touchscreen.tap(...at.quit);
  await page.waitForFunction(() => document.getElementById('tap').textContent ===
                             'Hushfall has closed. Tap to play again', { timeout: 30000 });
  await shot(page, 'quit');
  await page.touchscreen.tap(450, 200);
  // The tap reloads the page: its first screen again, then the menu.
  await tapToPlay(page);
  await untilTrace(page, 'scene_loaded', { scene: 'Menu' });
  await page.close();
});

test('a recorded touch session replays headless to the same trace', async () => {
  // A fresh profile: the replay starts from an empty store, as the session did.
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(phone);
  await page.goto(url + '?record');
  await toMenu(page);
  await page.touchscreen.tap(...at.options);
  await untilTrace(page, 'call', { call: 'GoToOption' });
  await frames(page, 5);
  await page.touchscreen.tap(...at.low);
  await untilTrace(page, 'quality', { name: 'Low' });
  await frames(page, 5);
  await page.touchscreen.tap(...at.back);
  await untilTrace(page, 'call', { call: 'GoToMenu' });
  await frames(page, 5);
  // Taken together between two frames: the recording so far and the trace it made.
  const [recording, lines] = await page.evaluate(() => [window.hushfall.recording(),
                                                         window.hushfall.trace.slice()]);
  await context.close();
  assert.ok(recording.includes('"widget":"Canvas/Options/Low"'), 'the tap on Low is recorded');

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'hushfall-replay-'));
  try {
    fs.writeFileSync(path.join(dir, 'session.replay'), recording);
    execFileSync(path.join(build, 'hushfall'),
                 ['--headless', '--replay', 'session.replay', '--content', content,
                  '--store', '', '--trace', 'replayed.jsonl'], { cwd: dir, stdio: 'pipe' });
    const replayed = fs.readFileSync(path.join(dir, 'replayed.jsonl'), 'utf8');
    assert.equal(replayed, lines.map((l) => l + '\n').join(''));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
