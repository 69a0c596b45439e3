// The web build played in headless Chromium as a phone: one flow, strong
// checks. Loads the page and waits for a drawn main menu, taps Play with a
// touch, steers with a drag and sees the leader move, lets the bot win a
// level (?bot=1), reloads and finds the progress kept, hides the page and
// sees game time stop. Saves screenshots and the figures under OUT.
//
//   node web/test/browser.mjs DIST OUT
//
// Every wait is for a state of the game, with a generous limit for a loaded
// machine; no check depends on how fast the machine is.
import { mkdtempSync, rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const dist = process.argv[2] || 'build/web/dist';
const out = process.argv[3] || 'build/web';
mkdirSync(out, { recursive: true });
const chromium = process.env.CROWDIG_CHROMIUM || '/usr/bin/chromium';

let failures = 0, passes = 0;
const figures = {};
const glErrors = [];  // what the browser refused of the game's GL calls
function check(ok, what, detail = '') {
  if (ok) passes++; else failures++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ` (${detail})` : ''}`);
  return ok;
}

async function waitFor(page, what, fn, arg, timeoutMs) {
  try {
    await page.waitForFunction(fn, { timeout: timeoutMs, polling: 100 }, arg);
    return true;
  } catch (e) {
    console.log(`     gave up waiting for ${what} after ${timeoutMs / 1000} s`);
    return false;
  }
}
const state = (page) => page.evaluate(() => window.crowdig && window.crowdig.state());
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Colours of a screenshot, decoded by the browser itself: how many distinct
// (coarse) colours, and how much of it is the most common one.
async function pictureFacts(page, file) {
  const png = await page.screenshot({ encoding: 'base64' });
  writeFileSync(join(out, file), Buffer.from(png, 'base64'));
  return page.evaluate(async (b64) => {
    const blob = await (await fetch('data:image/png;base64,' + b64)).blob();
    const bmp = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bmp.width, bmp.height);
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    const px = g.getImageData(0, 0, bmp.width, bmp.height).data;
    const counts = new Map();
    for (let i = 0; i < px.length; i += 16) {
      const key = (px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4);
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    const top = Math.max(...counts.values());
    return { width: bmp.width, height: bmp.height, colours: counts.size, topShare: top / (px.length / 16) };
  }, png);
}

async function openGame(browser, query, beforeLoad) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  await page.emulate({
    userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
    viewport: { width: 540, height: 960, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false },
  });
  page.on('console', (m) => {
    if (m.type() !== 'error' && m.type() !== 'warn') return;
    console.log(`     page: ${m.text()}`);
    // A refused GL call draws something else than meant (a lost buffer, a blank wall) without stopping the game.
    if (/WebGL: INVALID_|GL_INVALID_/.test(m.text())) glErrors.push(m.text());
  });
  page.on('pageerror', (e) => console.log(`     page error: ${e.message}`));
  await page.goto(server.url + (query || ''), { waitUntil: 'load' });
  // Started, and past the boot scene: the level manager answers.
  await waitFor(page, 'the game to start', () => {
    const c = window.crowdig;
    if (!c || c.error) return true;
    const st = c.state();
    return st && typeof st.currentLevel === 'number';
  }, null, 120000);
  return page;
}

const { server, url, sent } = await serve(dist, 0);
server.url = url;
const profile = mkdtempSync(join(tmpdir(), 'crowdig-chromium-'));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  userDataDir: profile,  // IndexedDB lives here across reloads
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--disable-dev-shm-usage', '--no-first-run', '--disable-background-timer-throttling',
         '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'],
});

try {
  // 1. Load to a drawn main menu.
  let page = await openGame(browser, '');
  const started = await page.evaluate(() => window.crowdig.started);
  const error = await page.evaluate(() => window.crowdig.error);
  if (!check(started && !error, 'the page starts the game', error || '')) throw new Error('no game');
  await waitFor(page, 'menu frames', () => window.crowdig.state().framesDrawn > 20, null, 60000);
  const loadMs = await page.evaluate(() => window.crowdig.startedAt);
  figures.loadToMenuMs = Math.round(loadMs);
  figures.downloadedGzipBytes = sent();
  const menu = await pictureFacts(page, 'web-menu.png');
  check(menu.colours >= 12 && menu.topShare < 0.9, 'the main menu is drawn', `${menu.colours} colours, top ${(menu.topShare * 100).toFixed(0)} %`);
  let s = await state(page);
  check(s.gameState === 'NotInGame', 'the menu waits for Play', s.gameState);
  const level0 = s.currentLevel, coins0 = s.coins;

  // 2. Tap Play with a touch where the button is drawn.
  const play = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._crowdig_menu_button())));
  check(play.path && /play/i.test(play.path), 'the menu offers Play', play.path || 'none');
  await page.touchscreen.tap(play.x, play.y);
  check(await waitFor(page, 'play', () => window.crowdig.state().gameState === 'InGame', null, 30000), 'a touch on Play starts the level');

  // 3. Steer right with one finger and watch the leader.
  await sleep(500);
  s = await state(page);
  const x0 = s.leader[0];
  await page.touchscreen.touchStart(270, 760);
  for (let i = 1; i <= 12; i++) {
    await page.touchscreen.touchMove(270 + i * 12, 760);
    await sleep(60);
  }
  await sleep(600);
  s = await state(page);
  const x1 = s.leader[0];
  await pictureFacts(page, 'web-play.png');
  await page.touchscreen.touchEnd();
  check(x1 - x0 > 0.3, 'a drag to the right moves the leader right', `x ${x0} -> ${x1}`);

  // Frame rate of play, and the game's own cost per frame.
  const a = await state(page), t0 = Date.now();
  await sleep(3000);
  const b = await state(page), wall = (Date.now() - t0) / 1000;
  figures.playFps = Number(((b.framesDrawn - a.framesDrawn) / wall).toFixed(1));
  figures.frameMsMean = Number(b.frameMsMean.toFixed(2));
  check(figures.playFps > 0, 'play frames are drawn', `${figures.playFps} fps, ${figures.frameMsMean} ms of game per frame`);

  // 4. Hidden, the game stands still; shown again, it goes on.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await sleep(400);
  const h0 = await state(page);
  await sleep(1500);
  const h1 = await state(page);
  check(h1.suspended && h1.unscaledTime === h0.unscaledTime, 'a hidden page stops the game clock', `${h0.unscaledTime} -> ${h1.unscaledTime}`);
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const shownAt = h1.unscaledTime;
  check(await waitFor(page, 'the clock', (t) => window.crowdig.state().unscaledTime > t, shownAt, 10000), 'shown again, the game goes on');
  const back = await state(page);
  check(back.unscaledTime - shownAt < 0.5, 'no jump in game time after the pause', `${shownAt} -> ${back.unscaledTime}`);
  await page.close();

  // 5. The bot wins a level.
  page = await openGame(browser, '?bot=1');
  s = await state(page);
  const levelBefore = s.currentLevel;
  const won = await waitFor(page, 'a won level', (l) => { const st = window.crowdig.state(); return st.currentLevel > l && st.gameState === 'NotInGame'; },
                            levelBefore, 420000);
  s = await state(page);
  check(won, 'the bot wins a level', `level ${levelBefore} -> ${s.currentLevel}, coins ${s.coins}`);
  const kept = { level: s.currentLevel, coins: s.coins };
  await page.close();

  // 6. Reloaded, the progress is there.
  page = await openGame(browser, '');
  s = await state(page);
  check(s.currentLevel === kept.level && s.coins === kept.coins, 'a reload keeps the level and the coins',
        `level ${s.currentLevel}, coins ${s.coins}; before ${kept.level}, ${kept.coins}; first start ${level0}, ${coins0}`);
  check(!s.storageBroken, 'the browser storage worked');
  await page.close();

  // 7. A browser that refuses storage (a private window, a full quota): the
  // game says so and plays on.
  page = await openGame(browser, '', () => {
    Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => ({
      open() { throw new DOMException('storage refused', 'QuotaExceededError'); } }) });
  });
  s = await state(page);
  const notice = await page.evaluate(() => {
    const n = document.getElementById('notice');
    return n.style.display !== 'none' ? n.textContent : '';
  });
  check(s && s.storageBroken && /cannot be saved/.test(notice), 'refused storage is told to the player', notice || 'no notice');
  const menuButton = await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._crowdig_menu_button())));
  await page.touchscreen.tap(menuButton.x, menuButton.y);
  check(await waitFor(page, 'play', () => window.crowdig.state().gameState === 'InGame', null, 30000), 'and the game plays on without it');
  await page.close();
  check(glErrors.length === 0, 'the browser refused no GL call', glErrors[0] || '');
} catch (e) {
  check(false, 'the flow ran to its end', e.message);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

writeFileSync(join(out, 'web-test.json'), JSON.stringify(figures, null, 2) + '\n');
console.log(`figures: ${JSON.stringify(figures)}`);
console.log(`screenshots: ${join(out, 'web-menu.png')} ${join(out, 'web-play.png')}`);
console.log(`web: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
