// What the game's page takes from outside, in headless Chromium: deployment settings that are
// not settings (the content's hold, with one line), a start scene in the address before the
// terms are accepted (the terms come first), and a frame-cost address asking for minutes of work
// (bounded, one scene an animation frame, the page answering throughout).
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_GAME_SITE,
// LD_SOURCE_DIR.
import assert from "node:assert/strict";
import test from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { launch, watch } from "./lib/chromium.mjs";
import {
  framesAtLeast,
  report,
  serveGame,
  termsAccepted,
  waitFor,
} from "./lib/game_page.mjs";

/// The console's errors and the page's uncaught errors. Requests may fail here: without the
/// server's deployment settings the content's addresses lead nowhere.
const errors = (seen) => [
  ...seen.console.filter((m) => m.type === "error" && !/Failed to load resource/.test(m.text)).map((m) => `console: ${m.text}`),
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

test("what the game's page takes from outside", async (t) => {
  const server = await serveGame();
  t.after(() => server.stop());
  const browser = await launch();
  t.after(() => browser.close());
  const game = `${server.base}/game/`;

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

});
