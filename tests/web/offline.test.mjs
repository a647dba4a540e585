// The game's page as a family keeps it, through its worker (sw.js): after one visit a reload
// with the server gone starts the game from the worker's cache and the bot plays into a
// scene (the game's own downloads take their offline paths); a new build on the server is
// taken whole at the next start, never a file of the old one with the new, and the settings
// the player stored stay.
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_GAME_SITE,
// LD_SOURCE_DIR.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import test from "node:test";

import { launch, watch } from "./lib/chromium.mjs";
import { dumpIn, problems, report, required, serveGame, waitFor } from "./lib/game_page.mjs";

const site = required("LD_GAME_SITE");
const described = JSON.parse(readFileSync(join(site, "..", "site.json"), "utf8"));
const FAST = "steps=16";

/// The game's own downloads fail without a server (their offline paths); nothing else may.
const notTheGamesDownloads = (seen) =>
  problems(seen).filter((p) => !/ERR_CONNECTION_REFUSED|ERR_FAILED|Failed to load resource/.test(p));

const offlineReady = (page) => waitFor(page, () => globalThis.gameReport.offline === "ready", undefined, 90_000);
const runEnded = (page) => waitFor(page, () => globalThis.gameReport.ended, undefined, 240_000);

/// The served folder's files replaced by those of `from`.
function serveFrom(folder, from) {
  mkdirSync(folder, { recursive: true });
  for (const f of readdirSync(folder)) rmSync(join(folder, f), { recursive: true, force: true });
  cpSync(from, folder, { recursive: true });
}

/// Another build of the same inputs: the program's script and the first content package
/// changed (a comment, a byte past the package's files), laid out by the site's own step.
function anotherBuild(scratch) {
  const inputs = join(scratch, "inputs");
  const packages = join(scratch, "packages");
  cpSync(join(described.packageList, ".."), packages, { recursive: true });
  appendFileSync(join(packages, "content.data"), "\n");
  const files = described.inputs.map((path) => {
    const copy = join(inputs, basename(path));
    cpSync(path, copy);
    return copy;
  });
  appendFileSync(join(inputs, "laundry-day.js"), "\n// another build\n");
  const out = join(scratch, "site");
  execFileSync("python3", [join(required("LD_SOURCE_DIR"), "src/web/assemble_site.py"), "--out", out, "--describe",
    join(scratch, "site.json"), "--packages", join(packages, "packages.json"), ...files]);
  return { out, ...JSON.parse(readFileSync(join(scratch, "site.json"), "utf8")) };
}

test("the page after one visit, with and without its server", async (t) => {
  const browser = await launch();
  t.after(() => browser.close());
  const scratch = mkdtempSync(join(tmpdir(), "ld-offline-"));
  t.after(() => rmSync(scratch, { recursive: true, force: true }));

  await t.test("with the server gone, a reload plays from the worker's cache", async () => {
    const served = join(scratch, "served-a");
    serveFrom(served, site);
    const server = await serveGame(served);
    let up = true;
    t.after(() => up && server.stop());
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const seen = watch(page);
    await page.goto(`${server.base}/game/?seed=11`, { waitUntil: "load" });
    await offlineReady(page);
    assert.deepEqual(problems(seen), []);
    await server.stop();
    up = false;

    await page.goto(`${server.base}/game/?autoplay=1&until=Washing&${FAST}&seed=11`, { waitUntil: "load" });
    await runEnded(page);
    const r = await report(page);
    assert.deepEqual(r.scenes, ["Start", "Terms", "Intro", "HomeLoading", "Home", "AdmobLoading", "Washing"]);
    assert.ok(!r.ended.startsWith("failed"), r.ended);
    assert.deepEqual(notTheGamesDownloads(seen), []);
    await context.close();
  });

  await t.test("a new build is taken whole at the next start, the settings kept", async () => {
    const served = join(scratch, "served-b");
    serveFrom(served, site);
    let server = await serveGame(served);
    t.after(() => server.stop());
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const seen = watch(page);
    const game = `${server.base}/game/`;
    // The first visit: the terms accepted on the way Home (a stored setting).
    await page.goto(`${game}?autoplay=1&until=Home&${FAST}&seed=11`, { waitUntil: "load" });
    await runEnded(page);
    await offlineReady(page);
    assert.equal((await report(page)).build, described.build);

    const next = anotherBuild(join(scratch, "b"));
    assert.notEqual(next.build, described.build);
    assert.notEqual(next.program.js, described.program.js);
    serveFrom(served, next.out);
    // The start that finds it: the build it has, while the new one arrives beside it.
    await page.goto(`${game}?seed=12`, { waitUntil: "load" });
    assert.equal((await report(page)).build, described.build);
    await waitFor(
      page,
      async ([build, old]) => {
        const keys = await caches.keys();
        return keys.includes(`laundry-day-${build}`) && !keys.includes(`laundry-day-${old}`);
      },
      [next.build, described.build],
      60_000,
    );
    // The next start: the new build, all of it, with the terms still accepted.
    await page.goto(`${game}?autoplay=1&until=Intro&${FAST}&seed=13`, { waitUntil: "load" });
    await runEnded(page);
    const r = await report(page);
    assert.equal(r.build, next.build);
    assert.deepEqual(r.scenes, ["Start", "Intro"]);
    const world = await dumpIn(page, "Intro");
    assert.equal(world.settings.CheckTermsOfUse, "1");
    const ours = new Set([...Object.values(next.files), "index.html", "deployment.json", "manifest.webmanifest", "sw.js"]);
    const loaded = await page.evaluate(() =>
      performance.getEntriesByType("resource").map((e) => new URL(e.name)).filter((u) => u.pathname.startsWith("/game/")).map((u) => u.pathname.slice(6)),
    );
    for (const name of loaded) assert.ok(ours.has(name), `the new build's page loaded ${name}`);
    assert.ok(loaded.includes(next.program.wasm), `the program is not the new build's: ${loaded.join(" ")}`);
    assert.deepEqual(problems(seen), []);
    await context.close();
  });
});
