// Not a test: opens the page at a given size and saves a screenshot, for looking.
//   node web/look.mjs DIST OUT.png WIDTH HEIGHT [QUERY]
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';
const [dist, file, w, h, query] = process.argv.slice(2);
const { server, url } = await serve(dist, 0);
const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
const page = await browser.newPage();
await page.emulate({ userAgent: 'Mozilla/5.0 (Linux; Android 13) Mobile', viewport: { width: Number(w), height: Number(h), deviceScaleFactor: 2, isMobile: true, hasTouch: true } });
await page.goto(url + (query || ''));
await page.waitForFunction(() => window.crowdig && window.crowdig.started && window.crowdig.state().framesDrawn > 30, { timeout: 120000 });
await page.setViewport({ width: Number(h), height: Number(w), deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true });
await new Promise((r) => setTimeout(r, 1500));
await page.screenshot({ path: file });
console.log(JSON.stringify(await page.evaluate(() => ({ cw: document.getElementById('canvas').width, ch: document.getElementById('canvas').height }))));
await browser.close(); server.close();
