// The game's page on screens of four shapes (a phone either way up, a tablet, a desktop
// window): the 5:3 view keeps its shape (a round button is drawn round, measured from the
// screenshot's pixels), a real touch at the page position of a button (gameDebug.toPage)
// presses it, and held upright the turn picture shows with the game stopped until the screen
// is turned back, which gives back the game exactly as it was (a dialog's stop included).
// Screenshots of the phone (bands beside the view), the turn picture and the tablet go to
// $LD_WEB_OUT (copies in docs/screenshots/).
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_GAME_SITE,
// LD_SOURCE_DIR, LD_WEB_OUT.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import test from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { launch, watch } from "./lib/chromium.mjs";
import { readPng } from "./lib/png.mjs";
import { termsAccepted } from "./lib/game_page.mjs";
import { serveFolder } from "./lib/server.mjs";

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through CTest (LD_WEB_TESTS=ON)`);
  return value;
}
const site = required("LD_GAME_SITE");
const out = process.env.LD_WEB_OUT || join(site, "..", "results");
mkdirSync(out, { recursive: true });

const phone = { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
const upright = { ...phone, width: 412, height: 915 };
const tablet = { width: 1280, height: 800, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const desktop = { width: 1280, height: 1024, deviceScaleFactor: 1, isMobile: false, hasTouch: false };

const waitFor = (page, predicate, arg, timeout = 60_000) => page.waitForFunction(predicate, { timeout, polling: 50 }, arg);
const dump = (page) => page.evaluate(() => globalThis.gameDebug.dump());
const framesDrawn = (page) => page.evaluate(() => globalThis.gameReport.frames);
const moreFrames = async (page, n) => {
  const now = await framesDrawn(page);
  await waitFor(page, (n) => globalThis.gameReport.frames >= n, now + n);
};
const toPage = (page, [x, y]) => page.evaluate(([x, y]) => globalThis.gameDebug.toPage(x, y), [x, y]);
const soundButton = (world) => {
  const found = world.objects.find((o) => o.activeInScene && o.components.some((c) => c.type === "OnOffAudio"));
  assert.ok(found, `no sound button in ${world.scene}`);
  return found;
};
const problems = (seen) => [
  ...seen.console.filter((m) => m.type === "error").map((m) => `console: ${m.text}`),
  ...seen.errors.map((e) => `page error: ${e}`),
  ...seen.failedRequests.map((r) => `request: ${r}`),
];

/// A real touch at `at` (CSS pixels), through the DevTools protocol.
async function touchTap(cdp, [x, y]) {
  const point = [{ x, y, radiusX: 4, radiusY: 4, force: 1, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point });
  await sleep(60);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

/// The drawn width and height of a round thing in a screenshot: from its centre (device
/// pixels) outward along its row and its column, the outermost pixel of its dark outline
/// within `reach` pixels.
function roundThing(png, [cx, cy], reach) {
  const dark = (x, y) => {
    const i = (Math.round(y) * png.width + Math.round(x)) * png.channels;
    const [r, g, b] = png.pixels.subarray(i, i + 3);
    return Math.abs(r - 0x3b) + Math.abs(g - 0x33) + Math.abs(b - 0x55) < 90;  // the art's outline, #3b3355
  };
  const edge = (dx, dy) => {
    for (let d = Math.round(reach); d > 0; --d) if (dark(cx + dx * d, cy + dy * d)) return d;
    return 0;
  };
  return { width: edge(-1, 0) + edge(1, 0), height: edge(0, -1) + edge(0, 1) };
}

test("the game's page on screens of every shape", async (t) => {
  const server = await serveFolder(required("LD_PROMO_SERVER"), join(required("LD_SOURCE_DIR"), "promo-server", "public"), [
    "--mount",
    `/game=${site}`,
  ]);
  t.after(() => server.stop());
  const browser = await launch();
  t.after(() => browser.close());

  async function open(viewport, scene) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(viewport);
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
    const seen = watch(page);
    await termsAccepted(context, server.base);  // an address's ?scene= holds only past the terms
    await page.goto(`${server.base}/game/?scene=${scene}&seed=11`, { waitUntil: "load" });
    await waitFor(page, (scene) => globalThis.gameDebug.dump()?.scene === scene && globalThis.gameReport.frames > 30, scene);
    return { context, page, cdp, seen };
  }

  for (const [name, viewport, shot] of [
    ["phone", phone, "web-phone.png"],
    ["tablet", tablet, "web-tablet.png"],
    ["desktop window", desktop, null],
  ]) {
    await t.test(`${name} ${viewport.width}x${viewport.height}: round is round, a touch presses what it touches`, async () => {
      const { context, page, cdp, seen } = await open(viewport, "Washing");
      const canvas = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
      assert.deepEqual(canvas, [Math.floor(viewport.width * viewport.deviceScaleFactor), Math.floor(viewport.height * viewport.deviceScaleFactor)]);
      let world = await dump(page);
      const button = soundButton(world);
      // The circle of sound-on.svg: 1.13 units across, its middle 0.03 below the picture's.
      const [x, y] = button.position;
      const centre = await toPage(page, [x, y - 0.03]);
      const rim = await toPage(page, [x + 0.565, y - 0.03]);
      const radius = (rim[0] - centre[0]) * viewport.deviceScaleFactor;
      const png = readPng(await page.screenshot({ type: "png", ...(shot ? { path: join(out, shot) } : {}) }));
      assert.ok(Math.abs(png.width - canvas[0]) <= 1, `a screenshot ${png.width} wide of a canvas ${canvas[0]} wide`);
      const drawn = roundThing(png, centre.map((v) => v * viewport.deviceScaleFactor), radius * 1.25);
      assert.ok(drawn.width > radius * 1.8 && drawn.width < radius * 2.2, `the button is ${drawn.width} px wide for a radius of ${radius}`);
      assert.ok(Math.abs(drawn.width / drawn.height - 1) <= 0.02, `the sound button is drawn ${drawn.width}x${drawn.height} px`);
      // The same point for touch and drawing: a tap where the button is drawn mutes the game.
      assert.equal(world.masterVolume, 1);
      await touchTap(cdp, centre);
      await moreFrames(page, 10);
      world = await dump(page);
      assert.equal(world.settings.Sound, "1", JSON.stringify(world.settings));
      assert.equal(world.masterVolume, 0);
      assert.deepEqual(problems(seen), []);
      await context.close();
    });
  }

  await t.test("held upright the game waits for the turn, and comes back as it was", async () => {
    const { context, page, cdp, seen } = await open(phone, "Washing");
    const running = await dump(page);
    assert.equal(running.timeScale, 1);
    assert.equal(running.soundPaused, false);
    const before = soundButton(running).position;
    const buttonAt = await toPage(page, before);

    await page.setViewport(upright);
    await waitFor(page, () => globalThis.gameDebug.dump()?.timeScale === 0);
    const stopped = await dump(page);
    assert.equal(stopped.soundPaused, true);
    await moreFrames(page, 20);
    const still = await dump(page);
    assert.equal(still.frame, stopped.frame, "a game step ran while upright");
    assert.equal(still.gameTime, stopped.gameTime);
    // The turn picture: its disc is round on the upright screen, 0.285 of the view's height
    // across (0.57 of its half), in the middle of the page.
    const png = readPng(await page.screenshot({ type: "png", path: join(out, "web-upright.png") }));
    assert.ok(png.height > 2 * png.width, `the upright screenshot is ${png.width}x${png.height}`);
    const viewHeight = (upright.width * 3) / 5;
    const discRadius = 0.285 * viewHeight * upright.deviceScaleFactor;
    const drawn = roundThing(png, [png.width / 2, png.height / 2], discRadius * 1.1);
    assert.ok(drawn.width > discRadius * 1.8, `the disc is ${drawn.width} px wide for a radius of ${discRadius}`);
    assert.ok(Math.abs(drawn.width / drawn.height - 1) <= 0.02, `the turn picture's disc is drawn ${drawn.width}x${drawn.height} px`);
    // A touch reaches nothing while upright.
    await touchTap(cdp, await toPage(page, before));
    await moreFrames(page, 5);
    assert.equal((await dump(page)).settings.Sound, undefined);

    await page.setViewport(phone);
    await waitFor(page, () => globalThis.gameDebug.dump()?.timeScale === 1);
    const back = await dump(page);
    assert.equal(back.soundPaused, false);
    assert.deepEqual(soundButton(back).position, before);
    assert.deepEqual(await toPage(page, before), buttonAt);
    await moreFrames(page, 5);
    assert.ok((await dump(page)).frame > still.frame, "the game did not go on");

    // A stop another dialog holds stays: the quit dialog (the back key), a turn, and back.
    await page.keyboard.press("Escape");
    await waitFor(page, () => globalThis.gameDebug.dump()?.timeScale === 0);
    const dialog = (world) => world.objects.find((o) => o.path === "DialogQuit")?.activeInScene;
    assert.equal(dialog(await dump(page)), true);
    await page.setViewport(upright);
    await moreFrames(page, 10);
    await page.setViewport(phone);
    await moreFrames(page, 10);
    const after = await dump(page);
    assert.equal(after.timeScale, 0, "the turn resumed a game the quit dialog had stopped");
    assert.equal(after.soundPaused, true);
    assert.equal(dialog(after), true);
    assert.deepEqual(problems(seen), []);
    await context.close();
  });
});
