// The bare SDL page (bench/web) in headless Chromium, served by the sample server on loopback:
// it draws its first frame with a clean console, reports a missing plan instead of hanging,
// and measures the two floors of the browser budgets (load to first frame, frame cost). The
// figures are written to $LD_WEB_OUT/bare-figures.json and printed; they are not asserted
// (speed is for benchmarks), only that each was measured.
//
// Environment (set by CTest): LD_NODE_MODULES, LD_PROMO_SERVER, LD_BARE_SITE, LD_WEB_OUT,
// LD_CHROMIUM; LD_BARE_LOADS (default 3), LD_BARE_SAMPLES (default 5) and LD_BARE_PLANS
// (names joined by ",", or "all") for fuller figures.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import test from "node:test";

import { launch, watch } from "./lib/chromium.mjs";
import { serveFolder } from "./lib/server.mjs";

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through CTest (LD_WEB_TESTS=ON)`);
  return value;
}

const site = required("LD_BARE_SITE");
const out = process.env.LD_WEB_OUT || join(site, "..", "results");
const loads = Number(process.env.LD_BARE_LOADS || 3);
const samples = Number(process.env.LD_BARE_SAMPLES || 5);
mkdirSync(out, { recursive: true });

/// Opens `path` in a fresh page and waits for the page's report (or its failure).
async function openBare(browser, base, path, timeout = 60_000) {
  const page = await browser.newPage();
  const seen = watch(page);
  await page.goto(base + path, { waitUntil: "load" });
  await page.waitForFunction(() => globalThis.bareReport, { timeout });
  // A failure is published on its own; a report waits for its kind.
  await page.waitForFunction(
    () => globalThis.bareReport.failure || globalThis.bareReport["first-frame"] || globalThis.bareReport.cost,
    { timeout },
  );
  const report = await page.evaluate(() => globalThis.bareReport);
  return { page, seen, report };
}

/// The console's errors, the page's uncaught errors and every failed request, as lines.
function problems(seen) {
  return [
    ...seen.console.filter((m) => m.type === "error").map((m) => `console: ${m.text}`),
    ...seen.errors.map((e) => `page error: ${e}`),
    ...seen.failedRequests.map((r) => `request: ${r}`),
  ];
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

test("bare SDL page in headless Chromium", async (t) => {
  // Each is stopped however the test ends (a server left running would keep Node waiting).
  const server = await serveFolder(required("LD_PROMO_SERVER"), site);
  t.after(() => server.stop());
  const browser = await launch();
  t.after(() => browser.close());
  const figures = { loadToFirstFrameMs: [], cost: null };

  await t.test("draws Start's first frame with a clean console", async () => {
    const { page, seen, report } = await openBare(browser, server.base, "/bare_page.html?plan=Start-1");
    assert.deepEqual(problems(seen), []);
    assert.equal(report.failure, undefined);
    const frame = report["first-frame"];
    assert.equal(frame.plan, "Start-1");
    assert.ok(frame.items > 0 && frame.textures > 0, JSON.stringify(frame));
    // The title's backdrop covers the picture: a frame that drew no texture leaves it clear.
    assert.ok(frame.paintedPixels > 0.9 * frame.width * frame.height, JSON.stringify(frame));
    await page.screenshot({ path: join(out, "bare-Start-1.png") });
    figures.loadToFirstFrameMs.push(frame.firstFrameMs);
    await page.close();
  });

  await t.test("reports a plan it cannot read instead of waiting forever", async () => {
    const { page, seen, report } = await openBare(browser, server.base, "/bare_page.html?plan=NoSuchScene");
    assert.match(report.failure, /cannot read plans\/NoSuchScene\.plan/);
    assert.ok(seen.console.some((m) => m.type === "error" && m.text.includes("NoSuchScene")));
    await page.close();
  });

  await t.test("measures load to first frame and frame cost", async () => {
    for (let i = figures.loadToFirstFrameMs.length; i < loads; ++i) {
      const { page, seen, report } = await openBare(browser, server.base, "/bare_page.html?plan=Start-1");
      assert.deepEqual(problems(seen), []);
      figures.loadToFirstFrameMs.push(report["first-frame"].firstFrameMs);
      await page.close();
    }
    // "all": every frame the desktop render benchmark draws (the page's plans/index.txt).
    const plans = process.env.LD_BARE_PLANS || "Start,Washing,DressUp,Synthetic200";
    const query = plans === "all" ? "" : `&plans=${plans}`;
    const { page, seen, report } = await openBare(
      browser,
      server.base,
      `/bare_page.html?cost=1&samples=${samples}${query}`,
      plans === "all" ? 1_200_000 : 240_000,
    );
    assert.deepEqual(problems(seen), []);
    assert.equal(report.failure, undefined);
    figures.cost = report.cost;
    await page.close();
    if (plans === "all") assert.ok(report.cost.plans.length > 0);
    else
      assert.deepEqual(
        report.cost.plans.map((p) => p.name),
        plans.split(","),
      );
    for (const p of report.cost.plans) {
      assert.ok(p.floorUs > 0 && Number.isFinite(p.floorUs), JSON.stringify(p));
      assert.equal(p.samples, samples);
    }
  });

  const summary = {
    loadToFirstFrameMs: { median: median(figures.loadToFirstFrameMs), runs: figures.loadToFirstFrameMs },
    cost: figures.cost,
  };
  writeFileSync(join(out, "bare-figures.json"), JSON.stringify(summary, null, 2) + "\n");
  t.diagnostic(`load to first frame (Start-1): median ${summary.loadToFirstFrameMs.median} ms of ${loads}`);
  for (const p of figures.cost?.plans ?? [])
    t.diagnostic(
      `frame ${p.name} (${p.items} items): geometry ${p.geometryUs} us, copy-ex ${p.copyexUs} us, batch ${p.batch}`,
    );
});
