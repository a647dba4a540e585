// Where a phone's start spends its time: one start of the game's page on the phone profile
// (phone_host.mjs: CPU 4x, "Fast 3G" unless LD_FIRST_START_NETWORK=none), traced through the
// DevTools protocol (Tracing, with V8's sampling profiler), printed as a timeline:
//
//   - each file of the site: when it was asked for, its first byte, its last byte, its size
//     as sent;
//   - the program's milestones: instantiated (its wasm compiled and linked), Start loaded
//     (the program has run its main), the first frame, Terms loaded;
//   - between milestones, how busy the page's main thread was and its heaviest functions
//     (self time of the sampling profiler; a wasm function has its name only in a page linked
//     with --profiling-funcs).
//
// LD_PROFILE_START=repeat profiles a repeat start instead (a first start to Terms, its worker
// made ready, in the same profile first). Writes the whole trace to
// $LD_WEB_OUT/start-profile.json (open it in DevTools' Performance panel).
//
// Environment: LD_NODE_MODULES, LD_PROMO_SERVER, LD_GAME_SITE, LD_SOURCE_DIR, LD_CHROMIUM,
// LD_WEB_OUT; LD_PROFILE_START; LD_FIRST_START_NETWORK.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { launch } from "../../tests/web/lib/chromium.mjs";
import { serveFolder } from "../../tests/web/lib/server.mjs";
import { gameStart, phonePage, staticHost } from "./phone_host.mjs";

const env = (name, fallback) => {
  const value = process.env[name] ?? fallback;
  if (value === undefined) throw new Error(`${name} is not set`);
  return value;
};
const site = env("LD_GAME_SITE");
const repeat = env("LD_PROFILE_START", "first") === "repeat";
const throttled = env("LD_FIRST_START_NETWORK", "fast3g") !== "none";
const out = env("LD_WEB_OUT", join(site, "..", "..", "results"));

/// Before the page's scripts: the wasm's instantiation, timed.
function markInstantiation() {
  globalThis.startMarks = {};
  const instantiate = WebAssembly.instantiateStreaming;
  WebAssembly.instantiateStreaming = (response, imports) => {
    globalThis.startMarks.instantiating = performance.now();
    return instantiate(response, imports).then((result) => {
      globalThis.startMarks.instantiated = performance.now();
      return result;
    });
  };
}

/// The main thread's work in the trace: its top-level tasks and the profiler's samples, in
/// ms since navigation.
function mainThreadWork(events) {
  const threads = new Map();
  for (const e of events)
    if (e.ph === "M" && e.name === "thread_name" && e.args.name === "CrRendererMain") threads.set(`${e.pid}:${e.tid}`, 0);
  for (const e of events) {
    const key = `${e.pid}:${e.tid}`;
    if (threads.has(key)) threads.set(key, threads.get(key) + 1);
  }
  const [main] = [...threads.entries()].sort((a, b) => b[1] - a[1])[0][0].split(":").map(Number);
  const navigation = events.find((e) => e.name === "navigationStart" && e.pid === main && e.args?.data?.isLoadingMainFrame);
  const zero = navigation ? navigation.ts : Math.min(...events.filter((e) => e.pid === main && e.ts).map((e) => e.ts));
  const ms = (ts) => (ts - zero) / 1000;
  const tasks = events
    .filter((e) => e.pid === main && e.ph === "X" && e.name === "RunTask")
    .map((e) => ({ start: ms(e.ts), end: ms(e.ts + e.dur) }));
  const nodes = new Map();
  const samples = [];
  let clock = null;
  for (const e of events) {
    if (e.pid !== main) continue;
    if (e.name === "Profile") clock = e.args.data.startTime;
    if (e.name !== "ProfileChunk") continue;
    const data = e.args.data;
    for (const node of data.cpuProfile?.nodes ?? []) nodes.set(node.id, node.callFrame);
    const ids = data.cpuProfile?.samples ?? [];
    (data.timeDeltas ?? []).forEach((delta, i) => {
      clock += delta;
      samples.push({ at: ms(clock), id: ids[i] });
    });
  }
  return { tasks, samples, nodes };
}

function describeSpan(work, from, to) {
  const busy = work.tasks.reduce((sum, t) => sum + Math.max(0, Math.min(t.end, to) - Math.max(t.start, from)), 0);
  const inside = work.samples.filter((s) => s.at >= from && s.at < to);
  const counts = new Map();
  for (const s of inside) {
    const frame = work.nodes.get(s.id);
    const name = frame ? frame.functionName || `(${(frame.url || "").split("/").pop() || "anonymous"})` : "?";
    if (name === "(idle)") continue;
    counts.set(name, (counts.get(name) || 0) + 1);
  }
  const total = [...counts.values()].reduce((a, b) => a + b, 0) || 1;
  const heaviest = [...counts.entries()].sort((a, b) => b[1] - a[1]).slice(0, 8)
    .map(([name, n]) => `${name} ${Math.round((100 * n) / total)} %`);
  return { busyMs: Math.round(busy), heaviest };
}

const promo = await serveFolder(env("LD_PROMO_SERVER"), join(env("LD_SOURCE_DIR"), "promo-server", "public"));
const host = await staticHost({ "/game": site }, promo.base);
const browser = await launch();
let profile;
try {
  const context = await browser.createBrowserContext();
  let page = await phonePage(context, throttled);
  if (repeat) {
    await gameStart(page, `${host.base}/game/?seed=1`);
    await page.waitForFunction(() => globalThis.gameReport.offline === "ready", { timeout: 300_000, polling: 200 });
    await page.close();
    page = await phonePage(context, throttled);
  }
  await page.evaluateOnNewDocument(markInstantiation);
  const cdp = await page.createCDPSession();
  const events = [];
  cdp.on("Tracing.dataCollected", (d) => events.push(...d.value));
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", {
    transferMode: "ReportEvents",
    traceConfig: {
      includedCategories: ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8", "v8.wasm", "loading",
                           "blink.user_timing", "disabled-by-default-v8.cpu_profiler"],
    },
  });
  const figures = await gameStart(page, `${host.base}/game/?seed=1`);
  const seen = await page.evaluate(() => ({
    marks: globalThis.startMarks,
    report: globalThis.gameReport,
    files: performance.getEntriesByType("resource").map((e) => ({
      name: e.name.split("/").pop(), asked: e.startTime, firstByte: e.responseStart, done: e.responseEnd, sent: e.transferSize,
    })),
  }));
  await cdp.send("Tracing.end");
  await complete;
  mkdirSync(out, { recursive: true });
  writeFileSync(join(out, "start-profile.json"), JSON.stringify({ traceEvents: events }));
  profile = { figures, seen, work: mainThreadWork(events) };
} finally {
  await browser.close();
  await host.close();
  await promo.stop();
}

const { figures, seen, work } = profile;
const r = seen.report;
const s = (ms) => (ms === undefined || ms === null ? "—" : `${(ms / 1000).toFixed(2)} s`);
console.log(`${repeat ? "repeat" : "first"} start, phone profile, CPU 4x, ${throttled ? "Fast 3G" : "network unthrottled"}`);
console.log("\n| file | asked | first byte | last byte | sent |");
console.log("| --- | --- | --- | --- | --- |");
for (const f of seen.files)
  console.log(`| ${f.name} | ${s(f.asked)} | ${f.firstByte ? s(f.firstByte) : "(cache)"} | ${s(f.done)} | ${(f.sent / 1000).toFixed(1)} kB |`);
const milestones = [
  ["navigation", 0],
  ["splash painted", figures.splashMs],
  ["instantiating", seen.marks?.instantiating],
  ["instantiated", seen.marks?.instantiated],
  ["Start loaded", r.sceneMs[r.scenes.indexOf("Start")]],
  ["first frame", r.firstFrameMs],
  ["Terms loaded", figures.termsMs],
].filter(([, at]) => at !== undefined && at !== null).sort((a, b) => a[1] - b[1]);
console.log("\n| from → to | span | main thread busy | heaviest (self time) |");
console.log("| --- | --- | --- | --- |");
for (let i = 1; i < milestones.length; ++i) {
  const [fromName, from] = milestones[i - 1];
  const [toName, to] = milestones[i];
  const span = describeSpan(work, from, to);
  console.log(`| ${fromName} → ${toName} | ${s(to - from)} (at ${s(to)}) | ${span.busyMs} ms | ${span.heaviest.join(", ")} |`);
}
console.log(`\nbytes before Terms: ${(figures.bytesBeforeTerms / 1e6).toFixed(2)} MB; trace in ${join(out, "start-profile.json")}`);
