// The game's page (src/web) in headless Chromium, served with the sample server's documents
// and pictures on one origin (promo-server --mount /game=SITE): it loads and draws with a
// clean console, its sound suspended while hidden and its canvas following a turn; the bot
// plays the whole day through the same scenes as on the desktop; a real touch drag carries a
// load into the machine; the stored settings outlive a reload; with the server stopped the
// game goes on and the promotions stay hidden. Screenshots of Home and Washing (the load
// carried in) go to $LD_WEB_OUT.
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_GAME_SITE,
// LD_GAME_BINARY (the desktop game, for its scene trail), LD_SOURCE_DIR, LD_WEB_OUT.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import test from "node:test";

import { watch } from "./lib/chromium.mjs";
import {
  component,
  desktopTrail,
  dump,
  dumpIn,
  framesAtLeast,
  object,
  onPage,
  problems,
  report,
  required,
  runEnded,
  serveGame,
  servedGame,
  termsAccepted,
  touchDrag,
  touchPage,
  touchTap,
  waitFor,
} from "./lib/game_page.mjs";
import { colourCount, readPng } from "./lib/png.mjs";

const site = required("LD_GAME_SITE");
const out = process.env.LD_WEB_OUT || join(site, "..", "results");
mkdirSync(out, { recursive: true });
// Game steps per animation frame for the bot's runs: the day in about a minute on two cores.
const FAST = "steps=16";

/// The pictures of zone AC (Home's tiles) that arrived: none without a server.
function zoneAcPictures(world) {
  return (world.classValues["AppInAppGetter.games_zoneAC"] || [])
    .filter((slot) => slot && typeof slot.imgShow === "string")
    .map((slot) => slot.imgShow);
}

test("the game's page in headless Chromium", async (t) => {
  const { server, browser, game } = await servedGame(t);

  await t.test("loads and draws its first scenes with a clean console", async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const seen = watch(page);
    await page.goto(`${game}?seed=11`, { waitUntil: "load" });
    await framesAtLeast(page, 60);
    const shot = readPng(await page.screenshot({ type: "png" }));
    assert.ok(colourCount(shot) > 50, `the page looks blank (${colourCount(shot)} colours)`);
    const r = await report(page);
    assert.deepEqual(r.scenes.slice(0, 2), ["Start", "Terms"]);
    assert.equal(r.ended, null);
    assert.ok(r.firstFrameMs > 0);
    // The sound: going after a click, suspended while the page is hidden, back when shown.
    const soundIs = (state) =>
      waitFor(page, (state) => globalThis.Module.SDL2?.audioContext?.state === state, state, 10_000);
    await page.mouse.click(4, 764);
    await soundIs("running");
    const show = (state) =>
      page.evaluate((state) => {
        Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
        document.dispatchEvent(new Event("visibilitychange"));
      }, state);
    await show("hidden");
    await soundIs("suspended");
    await show("visible");
    await soundIs("running");
    // The phone turned: the canvas takes the page's new shape and the game draws into it
    // (the middle of the world is the middle of the page).
    await page.setViewport({ width: 600, height: 900 });
    await waitFor(page, () => document.getElementById("canvas").width === 600);
    await framesAtLeast(page, r.frames + 10);
    assert.equal(await page.evaluate(() => document.getElementById("canvas").height), 900);
    const middle = await page.evaluate(() => globalThis.gameDebug.toPage(0, 0));
    assert.ok(Math.abs(middle[0] - 300) < 2 && Math.abs(middle[1] - 450) < 2, `the world's middle is at ${middle}`);
    const turned = readPng(await page.screenshot({ type: "png", path: join(out, "web-turned.png") }));
    assert.equal(turned.width, 600);
    assert.ok(colourCount(turned) > 50, `the turned page looks blank (${colourCount(turned)} colours)`);
    assert.deepEqual(problems(seen), []);
    await context.close();
  });

  await t.test("the bot plays the whole day through the desktop's scenes", async () => {
    const desktop = desktopTrail(11);
    assert.ok(desktop.includes("Washing") && desktop.at(-1) === "Home", desktop.join(" "));
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const seen = watch(page);
    await page.goto(`${game}?autoplay=1&${FAST}&seed=11`, { waitUntil: "load" });
    await runEnded(page);
    const r = await report(page);
    assert.equal(r.ended, "the bot is back Home after the end screen");
    assert.deepEqual(r.scenes, desktop);
    assert.deepEqual(problems(seen), []);
    await context.close();
  });

  await t.test("the hint bot follows the hints from a first start into the washing", async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const seen = watch(page);
    await page.goto(`${game}?autoplay=hints&until=Washing&${FAST}&seed=11`, { waitUntil: "load" });
    await runEnded(page);
    const r = await report(page);
    assert.deepEqual(r.scenes, ["Start", "Terms", "Intro", "HomeLoading", "Home", "AdmobLoading", "Washing"], r.ended);
    assert.deepEqual(problems(seen), []);
    await context.close();
  });

  await t.test("a touch drag carries a load into the machine in Washing", async () => {
    const context = await browser.createBrowserContext();
    await termsAccepted(context, server.base);
    const { page, cdp, seen } = await touchPage(context, `${game}?scene=Washing&seed=11`);
    await framesAtLeast(page, 30);
    let world = await dump(page);
    assert.equal(world.scene, "Washing");
    assert.equal(component(world, "Load1", "MoveThing").onCollider, false);
    // Open the door, then carry the blue basket's load over the opening.
    await touchTap(cdp, await onPage(page, world, "Machine/DoorButton"));
    await waitFor(page, () =>
      globalThis.gameDebug.dump()?.objects.find((o) => o.path === "Machine/Door")
        ?.components.find((c) => c.type === "ChangeAnimation")?.state === 1,
    );
    world = await dump(page);
    const from = await onPage(page, world, "Load1");
    const to = await onPage(page, world, "Machine");
    await touchDrag(cdp, from, [to[0], to[1] + 8], 20, 30);
    await framesAtLeast(page, (await report(page)).frames + 20);
    world = await dump(page);
    assert.equal(component(world, "Load1", "MoveThing").onCollider, true, "the load is not in the machine");
    const [lx, ly] = object(world, "Load1").position, [mx, my] = object(world, "Machine").position;
    assert.ok(Math.hypot(lx - mx, ly - my) < 1, `the load lies at ${lx}, ${ly}, the machine at ${mx}, ${my}`);
    await page.screenshot({ path: join(out, "web-Washing.png") });
    assert.deepEqual(problems(seen), []);
    await context.close();
  });

  await t.test("Home shows the promotions that arrive", async () => {
    const context = await browser.createBrowserContext();
    await termsAccepted(context, server.base);
    const page = await context.newPage();
    const seen = watch(page);
    await page.goto(`${game}?scene=Home&seed=11`, { waitUntil: "load" });
    // With the server up the promotions arrive (the control of the check without a server).
    await waitFor(page, () =>
      (globalThis.gameDebug.dump()?.classValues["AppInAppGetter.games_zoneAC"] || []).some(
        (slot) => slot && typeof slot.imgShow === "string",
      ),
    );
    await framesAtLeast(page, (await report(page)).frames + 30);
    const world = await dump(page);
    assert.equal(world.scene, "Home");
    assert.ok(zoneAcPictures(world).length > 0);
    await page.screenshot({ path: join(out, "web-Home.png") });
    assert.deepEqual(problems(seen), []);
    await context.close();
  });

  await t.test("after a reload the terms stay accepted and the mute holds", async () => {
    const context = await browser.createBrowserContext();
    const { page, cdp, seen } = await touchPage(context, `${game}?autoplay=1&until=Home&${FAST}&seed=11`);
    await runEnded(page);
    assert.ok((await report(page)).scenes.includes("Terms"));
    // A later start, the player's: the title, and the sound button pressed.
    await page.goto(`${game}?seed=12`, { waitUntil: "load" });
    await framesAtLeast(page, 30);
    let world = await dump(page);
    assert.equal(world.settings.CheckTermsOfUse, "1", JSON.stringify(world.settings));
    assert.equal(world.masterVolume, 1);
    const button = world.objects.find((o) => o.activeInScene && o.components.some((c) => c.type === "OnOffAudio"));
    assert.ok(button, `no sound button in ${world.scene}`);
    await touchTap(cdp, await onPage(page, world, button.path));
    await framesAtLeast(page, (await report(page)).frames + 10);
    world = await dump(page);
    assert.equal(world.settings.Sound, "1", JSON.stringify(world.settings));
    assert.equal(world.masterVolume, 0);
    // And again: no terms on the way, the sound still off.
    await page.goto(`${game}?autoplay=1&until=Intro&${FAST}&seed=13`, { waitUntil: "load" });
    await runEnded(page);
    world = await dump(page);
    assert.deepEqual((await report(page)).scenes, ["Start", "Intro"]);
    assert.equal(world.settings.Sound, "1");
    assert.equal(world.masterVolume, 0);
    assert.deepEqual(problems(seen), []);
    await context.close();
  });

  await t.test("with the server stopped the game goes on and the promotions stay hidden", async () => {
    const alone = await serveGame();
    let stopped = null;  // the server's stop, once asked for
    try {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const seen = watch(page);
      // The page and its files come from the server, the content packages too (the later
      // ones after the first frame); it stops once they have all arrived. The game's own
      // downloads find no server from the start (refused, as by a stopped one).
      const built = JSON.parse(readFileSync(join(site, "..", "site.json"), "utf8"));
      const files = [built.program.wasm, ...built.packages.map((p) => p.data)].map((f) => `/game/${f}`);
      const loaded = new Set();
      page.on("requestfinished", (r) => {
        loaded.add(new URL(r.url()).pathname);
        if (!stopped && files.every((f) => loaded.has(f))) stopped = alone.stop();
      });
      await page.setRequestInterception(true);
      page.on("request", (request) => {
        if (new URL(request.url()).pathname.startsWith("/game/")) return request.continue();
        request.abort("connectionrefused");
      });
      await page.goto(`${alone.base}/game/?autoplay=1&until=Washing&${FAST}&seed=11`, { waitUntil: "load" });
      const home = await dumpIn(page, "Home");
      assert.ok(stopped);
      assert.equal(object(home, "PromoPopup").activeInScene, false, "a promotion shows without a server");
      assert.deepEqual(zoneAcPictures(home), []);
      await runEnded(page);
      const r = await report(page);
      assert.deepEqual(r.scenes, ["Start", "Terms", "Intro", "HomeLoading", "Home", "AdmobLoading", "Washing"]);
      // What fails is the downloads (the game's, and the page's worker script, which the
      // browser reports as "an unknown error ... fetching the script"), and nothing else.
      const others = problems(seen).filter(
        (p) => !/ERR_CONNECTION_REFUSED|Failed to load resource|error occurred when fetching the script/.test(p),
      );
      assert.deepEqual(others, []);
      assert.ok(seen.failedRequests.length > 0, "no download was tried");
      await context.close();
    } finally {
      await (stopped || alone.stop());
    }
  });
});
