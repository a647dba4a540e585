// The page's first start on a slow or failing network: the splash (the title picture and a
// bar of the bytes still to come) stands before the program has arrived; a load that fails
// shows a picture and a button that tries again; a scene whose content package is late (or
// lost once on the way) waits on its own picture with the game stopped, and goes on when the
// package has arrived; the frame cost benchmark, which loads its scenes at once, fetches them
// all first. Screenshots of the splash, the failed load and the wait go to
// $LD_WEB_OUT.
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_GAME_SITE,
// LD_SOURCE_DIR, LD_WEB_OUT.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import test from "node:test";

import { launch, watch } from "./lib/chromium.mjs";
import { dumpIn, framesAtLeast, problems, report, required, serveGame, termsAccepted, touchTap, waitFor } from "./lib/game_page.mjs";
import { colourCount, readPng } from "./lib/png.mjs";

const site = required("LD_GAME_SITE");
const described = JSON.parse(readFileSync(join(site, "..", "site.json"), "utf8"));
const out = process.env.LD_WEB_OUT || join(site, "..", "results");
mkdirSync(out, { recursive: true });
const washing = described.packages.find((p) => p.scenes.includes("Washing"));

/// A page whose requests for files whose name ends with `file` go to `handle(request, n)` (n
/// counts them from 1); every other request goes on.
async function pageHolding(context, file, handle) {
  const page = await context.newPage();
  const seen = watch(page);
  await page.setRequestInterception(true);
  let n = 0;
  page.on("request", (request) => {
    if (request.isInterceptResolutionHandled()) return;
    if (new URL(request.url()).pathname.endsWith(`/${file}`)) handle(request, ++n);
    else request.continue();
  });
  return { page, seen };
}

const splashShown = (page) =>
  page.evaluate(() => {
    const splash = document.getElementById("splash");
    const picture = splash.querySelector("img");
    return {
      shown: !splash.hidden && getComputedStyle(splash).display !== "none",
      picture: picture.complete && picture.naturalWidth > 0,
      bar: parseFloat(document.getElementById("splash-fill").style.width || "0"),
      failed: !document.getElementById("splash-failed").hidden,
    };
  });

test("the page's first start", async (t) => {
  const server = await serveGame(site);
  t.after(() => server.stop());
  const browser = await launch();
  t.after(() => browser.close());
  const game = `${server.base}/game/`;

  await t.test("the splash and its bar stand until the program has arrived", async () => {
    const context = await browser.createBrowserContext();
    let release;
    const held = new Promise((resolve) => (release = resolve));
    const { page, seen } = await pageHolding(context, described.program.wasm, (request) => held.then(() => request.continue()));
    await page.setViewport({ width: 915, height: 412, deviceScaleFactor: 1 });
    await page.goto(`${game}?seed=11`, { waitUntil: "load" });
    await waitFor(page, () => parseFloat(document.getElementById("splash-fill").style.width || "0") > 0);
    const splash = await splashShown(page);
    assert.deepEqual({ ...splash, bar: splash.bar > 0 && splash.bar < 100 }, { shown: true, picture: true, bar: true, failed: false });
    assert.equal((await report(page)).frames, 0);
    const shot = readPng(await page.screenshot({ type: "png", path: join(out, "web-splash.png") }));
    assert.ok(colourCount(shot) > 20, "the splash looks blank");
    release();
    await framesAtLeast(page, 5);
    assert.equal((await splashShown(page)).shown, false);
    assert.deepEqual(problems(seen), []);
    await context.close();
  });

  await t.test("a failed load shows a picture and a button that tries again", async () => {
    const context = await browser.createBrowserContext();
    const first = described.packages.find((p) => p.first).data;
    const { page, seen } = await pageHolding(context, first, (request, n) =>
      n === 1 ? request.abort("internetdisconnected") : request.continue(),
    );
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
    await page.goto(`${game}?seed=11`, { waitUntil: "load" });
    await waitFor(page, () => !document.getElementById("splash-failed").hidden, undefined, 20_000);
    const splash = await splashShown(page);
    assert.equal(splash.shown && splash.picture && splash.failed, true, JSON.stringify(splash));
    await page.screenshot({ type: "png", path: join(out, "web-splash-failed.png") });
    assert.match((await report(page)).ended, /^failed: /);
    // The button, by touch: the page loads again and this time the game starts.
    const box = await page.evaluate(() => {
      const r = document.getElementById("splash-retry").getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    await Promise.all([page.waitForNavigation({ waitUntil: "load" }), touchTap(cdp, box)]);
    await framesAtLeast(page, 10);
    assert.deepEqual((await report(page)).scenes.slice(0, 1), ["Start"]);
    const others = problems(seen).filter((p) => !p.includes(first) && !/Failed to load resource/.test(p));
    assert.deepEqual(others, []);
    await context.close();
  });

  await t.test("the frame cost benchmark has every scene's content before it starts", async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${game}?cost=Washing,End&samples=1&seed=1`, { waitUntil: "load" });
    await waitFor(page, () => globalThis.gameReport.ended, undefined, 60_000);
    const r = await report(page);
    assert.equal(r.ended, "measured");
    assert.deepEqual(r.cost.plans.map((p) => [p.name, p.failure ?? null, p.items > 0]), [["Washing", null, true], ["End", null, true]]);
    await context.close();
  });

  await t.test("a scene whose content is late waits on its picture and goes on", async () => {
    const context = await browser.createBrowserContext();
    let release;
    const held = new Promise((resolve) => (release = resolve));
    // Lost once on the way, then slow: the page asks again, and the scene waits meanwhile.
    const { page, seen } = await pageHolding(context, washing.data, (request, n) =>
      n === 1 ? request.abort("connectionreset") : held.then(() => request.continue()),
    );
    await termsAccepted(context, server.base);  // an address's ?scene= holds only past the terms
    await page.goto(`${game}?scene=Washing&seed=11`, { waitUntil: "load" });
    await waitFor(page, () => globalThis.gameDebug.dump()?.objects.some((o) => o.path === "ContentWait"));
    const frames = (await report(page)).frames;
    await framesAtLeast(page, frames + 30);
    let world = await page.evaluate(() => globalThis.gameDebug.dump());
    assert.notEqual(world.scene, "Washing");
    assert.equal(world.timeScale, 0);
    assert.equal(world.soundPaused, true);
    const shot = readPng(await page.screenshot({ type: "png", path: join(out, "web-content-wait.png") }));
    assert.ok(colourCount(shot) > 20, "the wait looks blank");
    await waitFor(page, (name) => globalThis.gameReport.arrived.length > 0 && !globalThis.gameReport.arrived.includes(name), washing.name);
    release();
    world = await dumpIn(page, "Washing", 30_000);
    assert.equal(world.objects.some((o) => o.path === "ContentWait"), false);
    assert.equal(world.timeScale, 1);
    assert.ok((await report(page)).arrived.includes(washing.name));
    const others = problems(seen).filter((p) => !p.includes(washing.data) && !/Failed to load resource/.test(p));
    assert.deepEqual(others, []);
    await context.close();
  });
});
