// A start of a page on a mid-range phone, as a new user meets it: 915x412 at device pixel
// ratio 2.625, mobile, touch, the CPU slowed 4 times, and the network as given ("Fast 3G":
// 150 ms latency, 200,000 bytes a second down, 93,750 up; or unthrottled). From navigation,
// in the page's own clock (performance.now()):
//
//   firstFrameMs   the end of the animation frame that drew the program's first frame
//   splashMs       the first animation frame with the splash on screen: an element of the
//                  page's body other than the canvas, its scripts and its "ended" notice that
//                  is laid out and visible (null while the page has none)
//   termsMs        (the game) the first animation frame after the one that drew Terms
//   bytesBeforeTerms, bytes   what came over the network (resource timing's transferSize,
//                  headers included; 0 for what a cache or a worker answered) up to Terms, and
//                  in all once nothing more has arrived for `quietMs` (the connectivity
//                  probe, which asks every 1.5 s while the game runs, not counted as arriving)
//
// A first start is a fresh browser context; a repeat start loads the page again in the same
// context (its caches, its worker and its stored settings as the first start left them).

export const PHONE = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
export const FAST_3G = { offline: false, latency: 150, downloadThroughput: 200_000, uploadThroughput: 93_750 };
export const UNTHROTTLED = { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 };

/// Runs in the page before its own scripts: notes the splash's and Terms' first frames.
function watchStart() {
  const seen = (globalThis.startSeen = { splashMs: null, termsMs: null, framesAtTerms: null });
  performance.setResourceTimingBufferSize(10_000);
  const others = (e) => e.tagName !== "CANVAS" && e.tagName !== "SCRIPT" && e.id !== "ended";
  const visible = (e) => {
    if (e.hidden) return false;
    const box = e.getBoundingClientRect();
    const style = getComputedStyle(e);
    return box.width > 0 && box.height > 0 && style.visibility !== "hidden" && style.display !== "none" && style.opacity !== "0";
  };
  const look = () => {
    const now = performance.now();
    if (seen.splashMs === null && document.body && [...document.body.children].some((e) => others(e) && visible(e)))
      seen.splashMs = now;
    const report = globalThis.gameReport;
    if (report && seen.termsMs === null) {
      if (seen.framesAtTerms === null && report.scenes.includes("Terms")) seen.framesAtTerms = report.frames;
      else if (seen.framesAtTerms !== null && report.frames > seen.framesAtTerms) seen.termsMs = now;
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

/// The bytes that came over the network, in all and up to `untilMs`.
function bytesIn(untilMs) {
  const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
  const sum = (list) => list.reduce((n, e) => n + (e.transferSize || 0), 0);
  return { all: sum(entries), before: untilMs === null ? null : sum(entries.filter((e) => e.responseEnd <= untilMs)) };
}

/// Opens a page in `context` (its first start) on the phone profile with `network`.
export async function phonePage(context, network) {
  const page = await context.newPage();
  await page.setViewport(PHONE);
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", network);
  await page.evaluateOnNewDocument(watchStart);
  return page;
}

/// Loads `url` in `page` and waits for `ready` (a page function), then until nothing more
/// has arrived for `quietMs` (at most `settleMs`). Resolves with the figures above.
export async function measureStart(page, url, ready, { timeout = 240_000, quietMs = 3_000, settleMs = 60_000 } = {}) {
  await page.goto(url, { waitUntil: "load", timeout });
  await page.waitForFunction(ready, { timeout, polling: 50 });
  const started = Date.now();
  let last = -1;
  let lastChange = Date.now();
  while (Date.now() - lastChange < quietMs && Date.now() - started < settleMs) {
    await new Promise((r) => setTimeout(r, 250));
    // The connectivity probe asks every 1.5 s for as long as the game runs: not a download
    // of the start.
    const count = await page.evaluate(
      () => performance.getEntriesByType("resource").filter((e) => !/\/probe(\?|$)/.test(new URL(e.name).pathname)).length,
    );
    if (count !== last) {
      last = count;
      lastChange = Date.now();
    }
  }
  return page.evaluate((bytesInText) => {
    const bytesIn = new Function(`return (${bytesInText})`)();
    const seen = globalThis.startSeen;
    const game = globalThis.gameReport;
    const bare = globalThis.bareReport && globalThis.bareReport["first-frame"];
    const firstFrameMs = game ? game.firstFrameMs : bare ? bare.firstFrameMs : null;
    const bytes = bytesIn(seen.termsMs);
    const canvas = document.querySelector("canvas");
    return {
      firstFrameMs,
      splashMs: seen.splashMs,
      termsMs: seen.termsMs,
      bytesBeforeTerms: bytes.before,
      bytes: bytes.all,
      canvas: canvas ? [canvas.width, canvas.height] : null,
    };
  }, bytesIn.toString());
}
