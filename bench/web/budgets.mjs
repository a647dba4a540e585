// The browser budgets, measured side by side in one headless Chromium: the game's page
// (src/web) against the bare SDL page (bench/web), both served by the sample server on
// loopback (the game's documents under /, the pages under /game/ and /bare/).
//
//   transferred size   every file the game's page loads, raw and gzip -9 (the wasm alone too)
//   load to first frame  navigation start to the end of the animation frame that drew Start's
//                      first frame: the game's (?seed=1) and the bare page's (?plan=Start-1),
//                      loads taken in turn, median of each
//   frame cost         the same frames (each scene after 120 steps): the game drawing its
//                      frame (?cost=...), the bare page drawing the same sprites (?cost=1),
//                      in turn, medians of batches ending on the GPU; the ratio is the game's
//                      time over the cheaper of the two bare programs
//
//   the phone          a mid-range phone (phone_start.mjs: 915x412 at 2.625, CPU 4x) on
//                      "Fast 3G" and unthrottled, a first start (fresh profile) and a repeat
//                      start (the same profile again) of the game (to Terms shown) and of the
//                      bare page drawing Start's first frame into a canvas of the game's size,
//                      in turn, medians of each: first frame (game / bare), the splash, Terms,
//                      bytes before Terms and in all; then bench/web/long_frames.mjs (the
//                      slowest frames at the phone profile) when it is there
//
// Prints the tables and writes the figures as JSON to $LD_WEB_OUT/budgets.json.
//
// Environment: LD_NODE_MODULES, LD_PROMO_SERVER, LD_GAME_SITE, LD_BARE_SITE, LD_SOURCE_DIR
// (for the server's documents), LD_CHROMIUM; LD_BUDGET_LOADS (default 9), LD_BUDGET_SAMPLES
// (default 9), LD_BUDGET_ROUNDS (default 3), LD_BUDGET_PLANS (default: the game's scenes),
// LD_BUDGET_PHONE_LOADS (default 3), LD_BUDGET_PARTS (default "desk,phone": desk is the size,
// load and frame cost at 1280x768).
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync } from "node:zlib";

import { launch } from "../../tests/web/lib/chromium.mjs";
import { serveFolder } from "../../tests/web/lib/server.mjs";
import { FAST_3G, UNTHROTTLED, measureStart, phonePage } from "./phone_start.mjs";

const env = (name, fallback) => {
  const value = process.env[name] ?? fallback;
  if (value === undefined) throw new Error(`${name} is not set`);
  return value;
};
const gameSite = env("LD_GAME_SITE");
const bareSite = env("LD_BARE_SITE");
const loads = Number(env("LD_BUDGET_LOADS", 9));
const samples = Number(env("LD_BUDGET_SAMPLES", 9));
const rounds = Number(env("LD_BUDGET_ROUNDS", 3));
const plans = env(
  "LD_BUDGET_PLANS",
  "Start,Terms,Intro,HomeLoading,Home,AdmobLoading,Washing,Hanging,Sorting,LineUp,DressUp,End",
).split(",");
const out = env("LD_WEB_OUT", join(gameSite, "..", "..", "results"));
const phoneLoads = Number(env("LD_BUDGET_PHONE_LOADS", 3));
const parts = env("LD_BUDGET_PARTS", "desk,phone").split(",");

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const mb = (bytes) => (bytes / 1e6).toFixed(2);
/// The median of the figures that were measured (null where none was).
const medianOf = (values) => {
  const known = values.filter((v) => v !== null && v !== undefined);
  return known.length ? median(known) : null;
};
const seconds = (ms) => (ms === null ? "—" : `${(ms / 1000).toFixed(2)} s`);
const megabytes = (bytes) => (bytes === null ? "—" : `${mb(bytes)} MB`);
const times = (a, b) => (a === null || b === null ? "—" : `${(a / b).toFixed(2)}`);

/// The phone: for each network, rounds of the game's first and repeat start, then the bare
/// page's, in turn.
async function phoneFigures(browser, base) {
  const networks = { "Fast 3G": FAST_3G, unthrottled: UNTHROTTLED };
  const termsShown = () => globalThis.startSeen && globalThis.startSeen.termsMs !== null;
  const bareDrawn = () => globalThis.bareReport && (globalThis.bareReport["first-frame"] || globalThis.bareReport.failure);
  const rows = [];
  for (const [network, conditions] of Object.entries(networks)) {
    const runs = { game: { first: [], repeat: [] }, bare: { first: [], repeat: [] } };
    for (let i = 0; i < phoneLoads; ++i) {
      const context = await browser.createBrowserContext();
      const page = await phonePage(context, conditions);
      const note = (what, r) =>
        console.error(`budgets: phone, ${network}, ${what}: first frame ${seconds(r.firstFrameMs)}, Terms ${seconds(r.termsMs)}, ${megabytes(r.bytes)}`);
      for (const start of ["first", "repeat"]) {
        runs.game[start].push(await measureStart(page, `${base}/game/?seed=1`, termsShown));
        note(`game, ${start} start`, runs.game[start].at(-1));
      }
      await context.close();
      const [w, h] = runs.game.first.at(-1).canvas;
      const bareContext = await browser.createBrowserContext();
      const bare = await phonePage(bareContext, conditions);
      for (const start of ["first", "repeat"]) {
        runs.bare[start].push(await measureStart(bare, `${base}/bare/bare_page.html?plan=Start-1&canvas=${w}x${h}`, bareDrawn));
        note(`bare, ${start} start`, runs.bare[start].at(-1));
        const failure = await bare.evaluate(() => globalThis.bareReport.failure);
        if (failure) throw new Error(`bare page: ${failure}`);
      }
      await bareContext.close();
    }
    for (const start of ["first", "repeat"]) {
      const g = runs.game[start], b = runs.bare[start];
      const of = (list, key) => medianOf(list.map((r) => r[key]));
      rows.push({
        network, start, canvas: g[0].canvas,
        firstFrameMs: { game: of(g, "firstFrameMs"), bare: of(b, "firstFrameMs") },
        splashMs: of(g, "splashMs"), termsMs: of(g, "termsMs"), bytesBeforeTerms: of(g, "bytesBeforeTerms"),
        bytes: { game: of(g, "bytes"), bare: of(b, "bytes") },
        runs: { game: g, bare: b },
      });
    }
  }
  return rows;
}

function printPhone(rows) {
  const row = (network, start) => rows.find((r) => r.network === network && r.start === start);
  const slow = row("Fast 3G", "first"), again = row("Fast 3G", "repeat");
  console.log(`\n| phone (915x412 at 2.625, canvas ${slow.canvas.join("x")}, CPU 4x) | target | measured |\n| --- | --- | --- |`);
  console.log(`| Fast 3G, first start: the splash | ≤ 1.0 s | ${seconds(slow.splashMs)} |`);
  console.log(`| Fast 3G, first start: Terms shown | ≤ 8 s | ${seconds(slow.termsMs)} |`);
  console.log(`| Fast 3G, first start: bytes before Terms | ≤ 1.2 MB | ${megabytes(slow.bytesBeforeTerms)} |`);
  console.log(`| Fast 3G, repeat start: Terms shown | ≤ 3 s | ${seconds(again.termsMs)} |`);
  console.log(`| Fast 3G, first start: first frame / bare | ≤ 1.5 | ${times(slow.firstFrameMs.game, slow.firstFrameMs.bare)} (${seconds(slow.firstFrameMs.game)} / ${seconds(slow.firstFrameMs.bare)}) |`);
  console.log("\n| network | start | first frame: game | bare | ratio | splash | Terms shown | bytes before Terms | bytes in all: game | bare | ratio |");
  console.log("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |");
  for (const r of rows)
    console.log(`| ${r.network} | ${r.start} | ${seconds(r.firstFrameMs.game)} | ${seconds(r.firstFrameMs.bare)} | ${times(r.firstFrameMs.game, r.firstFrameMs.bare)} | ${seconds(r.splashMs)} | ${seconds(r.termsMs)} | ${megabytes(r.bytesBeforeTerms)} | ${megabytes(r.bytes.game)} | ${megabytes(r.bytes.bare)} | ${times(r.bytes.game, r.bytes.bare)} |`);
}

/// The slowest frames at the phone profile, by their own script when it is there.
function longFrames() {
  const script = join(dirname(fileURLToPath(import.meta.url)), "long_frames.mjs");
  if (!existsSync(script)) {
    console.log("\nslowest frames at the phone profile: — (bench/web/long_frames.mjs is not there)");
    return null;
  }
  console.log("\nslowest frames at the phone profile (bench/web/long_frames.mjs):");
  const run = spawnSync(process.execPath, [script], { stdio: "inherit", env: process.env });
  if (run.status !== 0) throw new Error(`bench/web/long_frames.mjs failed (exit ${run.status})`);
  return run.status;
}

function sizes(folder) {
  // FILE.br and FILE.gz (scripts/precompress) are stored forms of FILE, not more files.
  const files = readdirSync(folder).filter((f) => statSync(join(folder, f)).isFile() && !/\.(br|gz)$/.test(f));
  const rows = files.map((f) => {
    const bytes = readFileSync(join(folder, f));
    return { file: f, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
  });
  const total = rows.reduce((t, r) => ({ raw: t.raw + r.raw, gzip: t.gzip + r.gzip }), { raw: 0, gzip: 0 });
  return { rows, total };
}

async function report(browser, url, ready, timeout = 300_000) {
  const page = await browser.newPage();
  try {
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(ready, { timeout, polling: 20 });
    return await page.evaluate(() => ({ game: globalThis.gameReport, bare: globalThis.bareReport }));
  } finally {
    await page.close();
  }
}

const server = await serveFolder(env("LD_PROMO_SERVER"), join(env("LD_SOURCE_DIR"), "promo-server", "public"), [
  "--mount",
  `/game=${gameSite}`,
  "--mount",
  `/bare=${bareSite}`,
]);
const browser = await launch();
/// The size, the load to first frame and the frame cost at 1280x768.
async function deskFigures() {
  const size = sizes(gameSite);
  const wasm = size.rows.find((r) => r.file.endsWith(".wasm"));

  // Load to first frame, in turn; each load in a fresh context (nothing cached, no stored
  // settings: the game's first start, as a player's).
  const game = [], bare = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const g = await context.newPage();
    await g.goto(`${server.base}/game/?seed=1`, { waitUntil: "load" });
    await g.waitForFunction(() => globalThis.gameReport && globalThis.gameReport.firstFrameMs, { polling: 20 });
    game.push(await g.evaluate(() => globalThis.gameReport.firstFrameMs));
    await context.close();
    const b = await report(browser, `${server.base}/bare/bare_page.html?plan=Start-1`, () =>
      globalThis.bareReport && (globalThis.bareReport["first-frame"] || globalThis.bareReport.failure),
    );
    if (b.bare.failure) throw new Error(`bare page: ${b.bare.failure}`);
    bare.push(b.bare["first-frame"].firstFrameMs);
  }

  // Frame cost, in rounds that take turns.
  const cost = Object.fromEntries(plans.map((p) => [p, { game: [], bare: [], items: 0, bareItems: 0 }]));
  for (let r = 0; r < rounds; ++r) {
    const g = await report(browser, `${server.base}/game/?cost=${plans.join(",")}&samples=${samples}&seed=1`, () =>
      globalThis.gameReport && globalThis.gameReport.ended,
    );
    for (const p of g.game.cost.plans) {
      if (p.failure) throw new Error(`game page, ${p.name}: ${p.failure}`);
      cost[p.name].game.push(p.painterUs);
      cost[p.name].items = p.items;
    }
    const b = await report(browser, `${server.base}/bare/bare_page.html?cost=1&plans=${plans.join(",")}&samples=${samples}`, () =>
      globalThis.bareReport && (globalThis.bareReport.cost || globalThis.bareReport.failure),
    );
    if (b.bare.failure) throw new Error(`bare page: ${b.bare.failure}`);
    for (const p of b.bare.cost.plans) {
      cost[p.name].bare.push(p.floorUs);
      cost[p.name].bareItems = p.items;
    }
  }

  const figures = {
    size: { files: size.rows, total: size.total, wasm },
    firstFrameMs: { game: median(game), bare: median(bare), ratio: median(game) / median(bare), gameRuns: game, bareRuns: bare },
    cost: plans.map((p) => {
      const c = cost[p];
      const gameUs = median(c.game), bareUs = median(c.bare);
      return { plan: p, items: c.items, bareItems: c.bareItems, gameUs, bareUs, ratio: gameUs / bareUs };
    }),
  };

  console.log("| figure | budget | measured |\n| --- | --- | --- |");
  console.log(`| transferred, gzip (page + script + wasm + content) | ≤ 6 MB | ${mb(size.total.gzip)} MB (raw ${mb(size.total.raw)} MB) |`);
  console.log(`| wasm | ≤ 3 MB | ${mb(wasm.raw)} MB raw, ${mb(wasm.gzip)} MB gzip |`);
  const f = figures.firstFrameMs;
  console.log(`| load to first frame | ≤ 2 × bare | ${f.game.toFixed(0)} ms against ${f.bare.toFixed(0)} ms: ${f.ratio.toFixed(2)} × |`);
  const worst = figures.cost.reduce((a, b) => (b.ratio > a.ratio ? b : a));
  console.log(`| frame cost (worst frame: ${worst.plan}) | ≤ 1.2 × bare | ${worst.ratio.toFixed(2)} × |`);
  console.log("\n| file | raw | gzip |\n| --- | --- | --- |");
  for (const r of size.rows) console.log(`| ${r.file} | ${mb(r.raw)} MB | ${mb(r.gzip)} MB |`);
  console.log("\n| frame | items (game / bare) | game ms | bare ms | ratio |\n| --- | --- | --- | --- | --- |");
  for (const c of figures.cost)
    console.log(`| ${c.plan} | ${c.items} / ${c.bareItems} | ${(c.gameUs / 1000).toFixed(2)} | ${(c.bareUs / 1000).toFixed(2)} | ${c.ratio.toFixed(2)} |`);
  return figures;
}

try {
  const figures = {};
  if (parts.includes("desk")) Object.assign(figures, await deskFigures());
  if (parts.includes("phone")) {
    figures.phone = await phoneFigures(browser, server.base);
    printPhone(figures.phone);
    figures.longFrames = longFrames();
  }
  mkdirSync(out, { recursive: true });
  writeFileSync(join(out, "budgets.json"), JSON.stringify(figures, null, 2) + "\n");
} finally {
  await browser.close();
  await server.stop();
}
