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
// Prints one table and writes the figures as JSON to $LD_WEB_OUT/budgets.json.
//
// Environment: LD_NODE_MODULES, LD_PROMO_SERVER, LD_GAME_SITE, LD_BARE_SITE, LD_SOURCE_DIR
// (for the server's documents), LD_CHROMIUM; LD_BUDGET_LOADS (default 9), LD_BUDGET_SAMPLES
// (default 9), LD_BUDGET_ROUNDS (default 3), LD_BUDGET_PLANS (default: the game's scenes).
import { mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { launch } from "../../tests/web/lib/chromium.mjs";
import { serveFolder } from "../../tests/web/lib/server.mjs";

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

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const mb = (bytes) => (bytes / 1e6).toFixed(2);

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
try {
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
  mkdirSync(out, { recursive: true });
  writeFileSync(join(out, "budgets.json"), JSON.stringify(figures, null, 2) + "\n");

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
} finally {
  await browser.close();
  await server.stop();
}
