// The page's first start on a phone, measured side by side with the bare page: Chromium with
// a phone's screen (915x412 at device pixel ratio 2.625, mobile, touch), its CPU slowed 4
// times and the network of "Fast 3G" (150 ms latency, 200,000 bytes a second down), each
// load in a fresh profile. Both pages are served the way a static host serves them: every
// file compressed (brotli when the browser asks for it, else gzip; the site's stored forms
// where it has them), the sample server behind for the game's documents.
//
//   splash        navigation to the splash's first paint (first-contentful-paint)
//   first frame   navigation to the game's first drawn frame, and the bare page's
//                 (?plan=Start-1), and their ratio
//   Terms         navigation to the Terms scene loading (its first frame follows in the same
//                 animation frame), on a first start and on a repeat start in the same
//                 profile (the page and its files from the worker's cache)
//   bytes         transferred (compressed) before Terms loaded; and on the first start, when
//                 the worker holds the whole build (offline "ready") and the bytes by then
//
// Prints one table and writes the figures as JSON to $LD_WEB_OUT/first-start.json.
//
// Environment: LD_NODE_MODULES, LD_PROMO_SERVER, LD_GAME_SITE, LD_BARE_SITE, LD_SOURCE_DIR,
// LD_CHROMIUM; LD_FIRST_START_LOADS (default 3); LD_FIRST_START_NETWORK=none for the CPU
// slowing alone.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { launch } from "../../tests/web/lib/chromium.mjs";
import { serveFolder } from "../../tests/web/lib/server.mjs";
import { FAST_3G, PHONE, gameStart, phonePage, staticHost } from "./phone_host.mjs";

const env = (name, fallback) => {
  const value = process.env[name] ?? fallback;
  if (value === undefined) throw new Error(`${name} is not set`);
  return value;
};
const gameSite = env("LD_GAME_SITE");
const bareSite = env("LD_BARE_SITE");
const loads = Number(env("LD_FIRST_START_LOADS", 3));
const throttled = env("LD_FIRST_START_NETWORK", "fast3g") !== "none";
const out = env("LD_WEB_OUT", join(gameSite, "..", "..", "results"));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const promo = await serveFolder(env("LD_PROMO_SERVER"), join(env("LD_SOURCE_DIR"), "promo-server", "public"));
const host = await staticHost({ "/game": gameSite, "/bare": bareSite }, promo.base);
const browser = await launch();
const figures = { first: [], repeat: [], bare: [] };
try {
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context, throttled);
    const first = await gameStart(page, `${host.base}/game/?seed=1`);
    await page.waitForFunction(() => globalThis.gameReport.offline === "ready", { timeout: 300_000, polling: 200 });
    first.offlineReadyMs = await page.evaluate(() => performance.now());
    first.bytes = await page.evaluate(() =>
      [performance.getEntriesByType("navigation")[0], ...performance.getEntriesByType("resource")].reduce(
        (sum, e) => sum + (e.transferSize || 0),
        0,
      ),
    );
    figures.first.push(first);
    await page.close();
    const again = await phonePage(context, throttled);
    figures.repeat.push(await gameStart(again, `${host.base}/game/?seed=1`));
    await context.close();

    const bareContext = await browser.createBrowserContext();
    const bare = await phonePage(bareContext, throttled);
    await bare.goto(`${host.base}/bare/bare_page.html?plan=Start-1`, { waitUntil: "load", timeout: 120_000 });
    await bare.waitForFunction(() => globalThis.bareReport?.["first-frame"] || globalThis.bareReport?.failure, {
      timeout: 180_000,
      polling: 50,
    });
    const b = await bare.evaluate(() => globalThis.bareReport);
    if (b.failure) throw new Error(`bare page: ${b.failure}`);
    figures.bare.push(b["first-frame"].firstFrameMs);
    await bareContext.close();
  }
} finally {
  await browser.close();
  await host.close();
  await promo.stop();
}

const pick = (list, key) => median(list.map((f) => f[key]));
const s = (ms) => (ms / 1000).toFixed(2);
const game = pick(figures.first, "firstFrameMs"), bare = median(figures.bare);
const summary = {
  profile: { ...PHONE, cpuSlowdown: 4, network: throttled ? FAST_3G : "unthrottled" },
  loads,
  splashMs: pick(figures.first, "splashMs"),
  firstFrameMs: game,
  bareFirstFrameMs: bare,
  firstFrameRatio: game / bare,
  termsMs: pick(figures.first, "termsMs"),
  repeatTermsMs: pick(figures.repeat, "termsMs"),
  bytesBeforeTerms: pick(figures.first, "bytesBeforeTerms"),
  bytes: pick(figures.first, "bytes"),
  offlineReadyMs: pick(figures.first, "offlineReadyMs"),
  repeatBytesBeforeTerms: pick(figures.repeat, "bytesBeforeTerms"),
  runs: figures,
};
mkdirSync(out, { recursive: true });
writeFileSync(join(out, "first-start.json"), JSON.stringify(summary, null, 1));
console.log(`| first start, phone profile, CPU 4x, ${throttled ? "Fast 3G" : "network unthrottled"} (median of ${loads}) | figure |`);
console.log("| --- | --- |");
console.log(`| navigation → splash painted | ${s(summary.splashMs)} s |`);
console.log(`| navigation → first frame: game / bare page | ${s(game)} s / ${s(bare)} s = ${summary.firstFrameRatio.toFixed(2)} |`);
console.log(`| navigation → Terms, first start | ${s(summary.termsMs)} s |`);
console.log(`| navigation → Terms, repeat start (worker's cache) | ${s(summary.repeatTermsMs)} s |`);
console.log(`| bytes before Terms (compressed) | ${(summary.bytesBeforeTerms / 1e6).toFixed(2)} MB |`);
console.log(`| bytes before Terms, repeat start | ${(summary.repeatBytesBeforeTerms / 1e6).toFixed(2)} MB |`);
console.log(`| the whole build held for playing offline: after / bytes | ${s(summary.offlineReadyMs)} s / ${(summary.bytes / 1e6).toFixed(2)} MB |`);
