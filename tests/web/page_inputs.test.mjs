// What the game's page takes from outside, in headless Chromium: deployment settings that are
// not settings (the content's hold, with one line), a start scene in the address before the
// terms are accepted (the terms come first), a frame-cost address asking for minutes of work
// (bounded, one scene an animation frame, the page answering throughout), and two tabs of one
// profile, each changing its own settings (neither undoes the other's).
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_GAME_SITE,
// LD_SOURCE_DIR.
import assert from "node:assert/strict";
import test from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { watch } from "./lib/chromium.mjs";
import {
  component,
  dump,
  dumpIn,
  framesAtLeast,
  report,
  servedGame,
  storedSettings,
  termsAccepted,
  touchObject,
  touchPage,
  waitFor,
} from "./lib/game_page.mjs";

/// The console's errors and the page's uncaught errors. Requests may fail here: without the
/// server's deployment settings the content's addresses lead nowhere.
// Chromium's own note on the touch after the first one, which asked for the whole screen: it
// comes while the window grows into it, so Chromium cannot let it be cancelled; the game takes
// it all the same (the mute and the acceptance below are such touches).
const settling = /Ignored attempt to cancel a touchstart event with cancelable=false/;
const errors = (seen) => [
  ...seen.console
    .filter((m) => m.type === "error" && !/Failed to load resource/.test(m.text) && !settling.test(m.text))
    .map((m) => `console: ${m.text}`),
  ...seen.errors.map((e) => `page error: ${e}`),
];
const linesWith = (seen, part) => seen.console.filter((m) => m.text.includes(part)).map((m) => m.text);

async function until(what, check, timeoutMs = 30_000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting until ${what}`);
    await sleep(100);
  }
}

/// Taps the code of an open grown-ups' gate, as a grown-up reads it; nothing when none is open.
async function passGateIfShown(page, cdp) {
  const world = await dump(page);
  if (!world.objects.some((o) => o.path === "ParentalGate" && o.activeInScene)) return;
  for (const n of component(world, "ParentalGate", "ParentalGate").code) {
    await touchObject(page, cdp, `ParentalGate/Keys/Key${n}`);
    await framesAtLeast(page, (await report(page)).frames + 4);
  }
}

/// The terms screen opens with a note about adverts over it (the sample server's policy
/// switch is on); a grown-up closes it first.
async function closeTheNoteAboutAdverts(tab) {
  const note = "TermsPopups/TermOfUse2";
  if (!(await dump(tab.page)).objects.some((o) => o.path === note && o.activeInScene)) return;
  await touchObject(tab.page, tab.cdp, `${note}/Close`);
  await waitFor(tab.page, (note) => !globalThis.gameDebug.dump().objects.some((o) => o.path === note && o.activeInScene), note);
}

test("what the game's page takes from outside", async (t) => {
  const { server, browser, game } = await servedGame(t);

  await t.test("deployment settings that are not settings leave the content's, with one line", async () => {
    const deep = 100_000;
    const bodies = {
      "an empty file": "",
      "a list": "[]",
      "garbage": "<html>502 Bad Gateway</html>",
      "a 400-digit number": "1".repeat(400),
      "100,000 levels deep": `{"zoneBUrl": ${"[".repeat(deep)}${"]".repeat(deep)}}`,
    };
    for (const [what, body] of Object.entries(bodies)) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      const seen = watch(page);
      await page.setRequestInterception(true);
      page.on("request", (request) =>
        request.url().endsWith("/game/deployment.json")
          ? request.respond({ status: 200, contentType: "application/json", body })
          : request.continue(),
      );
      await page.goto(`${game}?seed=11`, { waitUntil: "load" });
      await waitFor(page, () => globalThis.gameReport.scenes.length >= 2 || globalThis.gameReport.ended);
      const r = await report(page);
      assert.equal(r.ended, null, `${what}: the run ended`);
      assert.deepEqual(r.scenes.slice(0, 2), ["Start", "Terms"], what);
      const said = linesWith(seen, "deployment.json");
      assert.equal(said.length, 1, `${what}: ${JSON.stringify(said)}`);
      assert.match(said[0], /\/deployment\.json: not a JSON object of settings.*; playing on the content's settings/, what);
      assert.deepEqual(errors(seen), [], what);
      await context.close();
    }
  });

  await t.test("a start scene in the address waits until the terms are accepted", async () => {
    const context = await browser.createBrowserContext();
    let page = await context.newPage();
    let seen = watch(page);
    await page.goto(`${game}?scene=Home&seed=11`, { waitUntil: "load" });
    await waitFor(page, () => globalThis.gameReport.scenes.length >= 2);
    assert.deepEqual((await report(page)).scenes.slice(0, 2), ["Start", "Terms"]);
    assert.equal(linesWith(seen, 'the address asks for the scene "Home"; the terms come first').length, 1);
    assert.deepEqual(errors(seen), []);
    await page.close();
    // Once they are: as asked.
    await termsAccepted(context, server.base);
    page = await context.newPage();
    seen = watch(page);
    await page.goto(`${game}?scene=Home&seed=11`, { waitUntil: "load" });
    await framesAtLeast(page, 30);
    assert.deepEqual((await report(page)).scenes.slice(0, 1), ["Home"]);
    assert.deepEqual(linesWith(seen, "the terms come first"), []);
    await context.close();
  });

  await t.test("a frame-cost address is bounded and the page answers while it measures", async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const seen = watch(page);
    const plans = Array(60).fill("End").join(",");
    await page.goto(`${game}?cost=${plans}&samples=100&seed=1`, { waitUntil: "load" });
    // The page is asked again and again while it measures: each answer while the report is
    // not there yet says how far it is.
    const seenMeasured = new Set();
    let slowest = 0;
    const cost = await until(
      "the frame cost is measured",
      async () => {
        const asked = Date.now();
        const r = await page.evaluate(() => globalThis.gameReport);
        slowest = Math.max(slowest, Date.now() - asked);
        if (!r.cost && r.costProgress) seenMeasured.add(r.costProgress.measured);
        return r.cost;
      },
      240_000,
    );
    assert.equal(cost.plans.length, 16);
    for (const plan of cost.plans) assert.equal(plan.samples, 25, JSON.stringify(plan));
    assert.equal(linesWith(seen, "?cost= names 60 scenes; measuring the first 16").length, 1);
    // It answered between the scenes, not only once all were measured.
    assert.ok(seenMeasured.size >= 4, `answers only at ${[...seenMeasured]} of 16 scenes measured`);
    console.log(`16 scenes x 25 samples; answers at ${seenMeasured.size} points, the slowest after ${slowest} ms`);
    assert.deepEqual(errors(seen), []);
    await context.close();
  });

  await t.test("two tabs of one profile keep each other's settings", async () => {
    const context = await browser.createBrowserContext();
    // Tab A opens first and stays open on the terms.
    const a = await touchPage(context, `${game}?seed=11`);
    await dumpIn(a.page, "Terms");
    // Tab B, opened later, mutes.
    const b = await touchPage(context, `${game}?seed=12`);
    const world = await dumpIn(b.page, "Terms");
    const button = world.objects.find((o) => o.activeInScene && o.components.some((c) => c.type === "OnOffAudio"));
    assert.ok(button, `no sound button in ${world.scene}`);
    await closeTheNoteAboutAdverts(b);
    await touchObject(b.page, b.cdp, button.path);
    await until("tab B's mute is kept", async () => (await storedSettings(context, server.base))?.ints.Sound === 1);
    // Tab A, which never saw the mute, accepts the terms and writes what it changed.
    await a.page.bringToFront();
    await closeTheNoteAboutAdverts(a);
    await touchObject(a.page, a.cdp, "Accept");
    await framesAtLeast(a.page, (await report(a.page)).frames + 10);
    await passGateIfShown(a.page, a.cdp);
    const kept = await until("tab A's acceptance is kept", async () => {
      const s = await storedSettings(context, server.base);
      return s?.ints.CheckTermsOfUse === 1 && s;
    });
    assert.equal(kept.ints.Sound, 1, `the mute is gone: ${JSON.stringify(kept)}`);
    // A later start has both: no terms, and no sound.
    const later = await touchPage(context, `${game}?seed=13`);
    await framesAtLeast(later.page, 30);
    const w = await dump(later.page);
    assert.equal(w.scene, "Start");
    assert.equal(w.masterVolume, 0);
    for (const tab of [a, b, later]) assert.deepEqual(errors(tab.seen), []);
    await context.close();
  });
});
