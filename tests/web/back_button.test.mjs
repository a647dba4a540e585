// The system back button in the game's page: going back in the page's history is the game's
// back key (a popup closes first, then the quit dialog opens and closes), and the page stays:
// the same address, the same history, the game still drawing.
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_GAME_SITE,
// LD_SOURCE_DIR.
import assert from "node:assert/strict";
import test from "node:test";

import { launch, watch } from "./lib/chromium.mjs";
import { dumpIn, framesAtLeast, object, problems, report, required, serveGame, waitFor } from "./lib/game_page.mjs";

/// Waits until the object at `path` is shown (`shown`) or hidden or gone (`!shown`).
const shownIs = (page, path, shown) =>
  waitFor(
    page,
    ([path, shown]) => (globalThis.gameDebug.dump().objects.find((o) => o.path === path)?.activeInScene === true) === shown,
    [path, shown],
    20_000,
  );

test("the back button is the game's back key and the page stays", async (t) => {
  const server = await serveGame(required("LD_GAME_SITE"));
  t.after(() => server.stop());
  const browser = await launch();
  t.after(() => browser.close());
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const seen = watch(page);
  const address = `${server.base}/game/?seed=11`;
  await page.goto(address, { waitUntil: "load" });
  await dumpIn(page, "Terms");
  await framesAtLeast(page, 30);
  const depth = await page.evaluate(() => history.length);

  // The sample server's policy greets the grown-up with the note about adverts, a popup.
  await shownIs(page, "TermsPopups/TermOfUse2", true);
  const back = async () => {
    const before = (await report(page)).frames;
    await page.evaluate(() => history.back());
    await framesAtLeast(page, before + 5);
  };
  await back();
  await shownIs(page, "TermsPopups/TermOfUse2", false);
  assert.equal(object(await dumpIn(page, "Terms"), "DialogQuit").active, false, "one press closed the popup only");
  await back();
  await shownIs(page, "DialogQuit", true);
  await back();
  await shownIs(page, "DialogQuit", false);

  assert.equal(page.url(), address);
  assert.equal(await page.evaluate(() => history.length), depth);
  const r = await report(page);
  assert.equal(r.ended, null);
  assert.equal(r.scenes.at(-1), "Terms");
  assert.deepEqual(problems(seen), []);
  await context.close();
});
