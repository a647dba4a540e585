// The phone's first start as the browser benchmarks load it: a static host that serves a
// site the way a host of precompressed files does, and a page with a mid-range phone's
// profile (915x412 at device pixel ratio 2.625, mobile, touch; the CPU slowed 4 times; "Fast
// 3G": 150 ms latency, 200,000 bytes a second down). Used by first_start.mjs and
// start_profile.mjs.
import { createServer, request as forward } from "node:http";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { extname, join, normalize } from "node:path";
import { brotliCompressSync, gzipSync, constants as zlib } from "node:zlib";

export const PHONE = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
export const FAST_3G = { offline: false, latency: 150, downloadThroughput: 200_000, uploadThroughput: 93_750 };

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".json": "application/json", ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml",
  ".png": "image/png", ".data": "application/octet-stream",
};

/// Every file under `folder` (its stored .br and .gz forms aside), as paths relative to it.
function siteFiles(folder, below = "") {
  const names = [];
  for (const entry of readdirSync(join(folder, below), { withFileTypes: true })) {
    const name = below ? `${below}/${entry.name}` : entry.name;
    if (entry.isDirectory()) names.push(...siteFiles(folder, name));
    else if (!/\.(br|gz)$/.test(name)) names.push(name);
  }
  return names;
}

const compress = (body, encoding) =>
  encoding === "br"
    ? brotliCompressSync(body, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11, [zlib.BROTLI_PARAM_SIZE_HINT]: body.length } })
    : gzipSync(body, { level: 9 });

/// A static host for `mounts` ({"/game": folder}) that sends every file compressed, as a
/// host serving precompressed files does: the form the site stores beside a file
/// (scripts/precompress) when there is one, else one made here before the host listens (a
/// brotli of the 3 MB wasm at quality 11 takes seconds: made on the first request, it would
/// be counted into that load's start). Every other path goes to the sample server at
/// `behind`; deployment.json's {{BASE}} becomes this host's own address.
export function staticHost(mounts, behind) {
  const packed = new Map();
  for (const [mount, folder] of Object.entries(mounts)) {
    for (const name of siteFiles(folder)) {
      if (name === "deployment.json") continue;
      const file = join(folder, name);
      const body = readFileSync(file);
      for (const encoding of ["br", "gzip"]) {
        const stored = `${file}.${encoding === "br" ? "br" : "gz"}`;
        packed.set(`${mount}/${name} ${encoding}`, existsSync(stored) ? readFileSync(stored) : compress(body, encoding));
      }
    }
  }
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
    const rest = url.pathname.slice(mount.length + 1) || "index.html";
    const file = normalize(join(mounts[mount], rest));
    if (!file.startsWith(mounts[mount])) return res.writeHead(400).end();
    const accepts = req.headers["accept-encoding"] || "";
    const encoding = /\bbr\b/.test(accepts) ? "br" : "gzip";
    let body = packed.get(`${mount}/${rest} ${encoding}`);
    if (!body && rest === "deployment.json" && existsSync(file))
      body = compress(Buffer.from(readFileSync(file, "utf8").replaceAll("{{BASE}}", base)), encoding);
    if (!body) return res.writeHead(404).end();
    res.writeHead(200, {
      "Content-Type": TYPES[extname(file)] || "application/octet-stream",
      "Content-Encoding": encoding,
      Vary: "Accept-Encoding",
      "Cache-Control": "no-cache",
    });
    res.end(body);
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => {
      base = `http://127.0.0.1:${server.address().port}`;
      resolve({ base, close: () => new Promise((r) => server.close(r)) });
    }),
  );
}

export async function phonePage(context, throttled = true) {
  const page = await context.newPage();
  await page.setViewport(PHONE);
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await cdp.send("Network.enable");
  if (throttled) await cdp.send("Network.emulateNetworkConditions", FAST_3G);
  return page;
}

/// The figures of one start of the game's page that has gone on to Terms.
export async function gameStart(page, url) {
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
