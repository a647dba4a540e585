// The page's first start on a phone, measured side by side with the bare page: Chromium with
// a phone's screen (915x412 at device pixel ratio 2.625, mobile, touch), its CPU slowed 4
// times and the network of "Fast 3G" (150 ms latency, 200,000 bytes a second down), each
// load in a fresh profile. Both pages are served the way a static host serves them: every
// file compressed (brotli when the browser asks for it, else gzip), the sample server behind
// for the game's documents.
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
import { createServer, request as forward } from "node:http";
import { mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { extname, join, normalize } from "node:path";
import { brotliCompressSync, gzipSync, constants as zlib } from "node:zlib";

import { launch } from "../../tests/web/lib/chromium.mjs";
import { serveFolder } from "../../tests/web/lib/server.mjs";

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
const PHONE = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const FAST_3G = { offline: false, latency: 150, downloadThroughput: 200_000, uploadThroughput: 93_750 };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml",
  ".png": "image/png", ".data": "application/octet-stream",
};

/// A static host for `mounts` ({"/game": folder}) that compresses every file (kept
/// compressed in memory) and hands every other path to the sample server at `behind`.
/// deployment.json's {{BASE}} becomes this host's own address.
function staticHost(mounts, behind) {
  const packed = new Map();
  let base = "";
  const server = createServer((req, res) => {
    const url = new URL(req.url, "http://host");
    const mount = Object.keys(mounts).find((m) => url.pathname.startsWith(`${m}/`));
    if (!mount) {
      const b = new URL(behind);
      const proxied = forward({ host: b.hostname, port: b.port, path: req.url, method: req.method, headers: req.headers }, (r) => {
        res.writeHead(r.statusCode, r.headers);
        r.pipe(res);
      });
      proxied.on("error", () => res.writeHead(502).end());
      req.pipe(proxied);
      return;
    }
    let rest = url.pathname.slice(mount.length + 1) || "index.html";
    const file = normalize(join(mounts[mount], rest));
    if (!file.startsWith(mounts[mount])) return res.writeHead(400).end();
    let body;
    try {
      if (!statSync(file).isFile()) throw new Error("not a file");
      body = readFileSync(file);
    } catch {
      return res.writeHead(404).end();
    }
    if (rest === "deployment.json") body = Buffer.from(body.toString("utf8").replaceAll("{{BASE}}", base));
    const accepts = req.headers["accept-encoding"] || "";
    const encoding = /\bbr\b/.test(accepts) ? "br" : "gzip";
    const key = `${file} ${encoding}`;
    if (!packed.has(key))
      packed.set(
        key,
        encoding === "br"
          ? brotliCompressSync(body, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: body.length } })
          : gzipSync(body, { level: 9 }),
      );
    res.writeHead(200, {
      "Content-Type": TYPES[extname(file)] || "application/octet-stream",
      "Content-Encoding": encoding,
      Vary: "Accept-Encoding",
      "Cache-Control": "no-cache",
    });
    res.end(packed.get(key));
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => {
      base = `http://127.0.0.1:${server.address().port}`;
      resolve({ base, close: () => new Promise((r) => server.close(r)) });
    }),
  );
}

async function phonePage(context) {
  const page = await context.newPage();
  await page.setViewport(PHONE);
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await cdp.send("Network.enable");
  if (throttled) await cdp.send("Network.emulateNetworkConditions", FAST_3G);
  return page;
}

/// The figures of one start of the game's page that has gone on to Terms.
async function gameStart(page, url) {
  await page.goto(url, { waitUntil: "load", timeout: 120_000 });
  await page.waitForFunction(() => globalThis.gameReport?.scenes.includes("Terms") || globalThis.gameReport?.ended, {
    timeout: 180_000,
    polling: 50,
  });
  return page.evaluate(() => {
    const r = globalThis.gameReport;
    if (r.ended) throw new Error(`the game ended: ${r.ended}`);
    const termsMs = r.sceneMs[r.scenes.indexOf("Terms")];
    const paint = performance.getEntriesByName("first-contentful-paint")[0];
    const resources = performance.getEntriesByType("resource");
    const navigation = performance.getEntriesByType("navigation")[0];
    const sent = (entries) => entries.reduce((sum, e) => sum + (e.transferSize || 0), 0);
    return {
      splashMs: paint ? paint.startTime : null,
      firstFrameMs: r.firstFrameMs,
      termsMs,
      bytesBeforeTerms: navigation.transferSize + sent(resources.filter((e) => e.responseEnd <= termsMs)),
    };
  });
}

const promo = await serveFolder(env("LD_PROMO_SERVER"), join(env("LD_SOURCE_DIR"), "promo-server", "public"));
const host = await staticHost({ "/game": gameSite, "/bare": bareSite }, promo.base);
const browser = await launch();
const figures = { first: [], repeat: [], bare: [] };
try {
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await phonePage(context);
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
    const again = await phonePage(context);
    figures.repeat.push(await gameStart(again, `${host.base}/game/?seed=1`));
    await context.close();

    const bareContext = await browser.createBrowserContext();
    const bare = await phonePage(bareContext);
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
