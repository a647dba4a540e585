// The page's link opener (backend/web's WebDevice) in headless Chromium: links that pass the
// link policy open in a new tab without a way back to the game's page, a store details link
// opens the store's web page, and refused links open nothing and leave one diagnostic line.
// The check page (pages/link_check.cpp) hands the links to the device on a click; the sample
// server serves it and the pages the tabs open.
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_WEB_CHECKS,
// LD_SOURCE_DIR.
import assert from "node:assert/strict";
import { join } from "node:path";
import test from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { launch, watch } from "./lib/chromium.mjs";
import { serveFolder } from "./lib/server.mjs";

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through CTest (LD_WEB_TESTS=ON)`);
  return value;
}

test("the page's links open in new tabs through the link policy", async (t) => {
  const server = await serveFolder(required("LD_PROMO_SERVER"), join(required("LD_SOURCE_DIR"), "promo-server", "public"), [
    "--mount",
    `/checks=${required("LD_WEB_CHECKS")}`,
  ]);
  t.after(() => server.stop());
  const browser = await launch();
  t.after(() => browser.close());

  const page = await browser.newPage();
  const seen = watch(page);
  const tabs = [];
  browser.on("targetcreated", (target) => {
    if (target.type() === "page") tabs.push(target);
  });
  await page.goto(`${server.base}/checks/link_check.html`, { waitUntil: "load" });
  await page.waitForFunction(() => globalThis.linksReady, { timeout: 30_000 });
  await page.mouse.click(10, 10);
  await page.waitForFunction(() => globalThis.linkReport, { timeout: 30_000 });
  const report = await page.evaluate(() => globalThis.linkReport);
  const base = server.base;

  assert.deepEqual(
    report.links.map((l) => l.opened),
    [true, true, false, false, false],
    JSON.stringify(report),
  );
  // The tabs: the page asked for, and the store's web page for the details link.
  const deadline = Date.now() + 10_000;
  while (tabs.length < 2 && Date.now() < deadline) await sleep(50);
  const opened = [];
  for (const tab of tabs) {
    const tabPage = await tab.page();
    await tabPage.waitForFunction(() => document.readyState === "complete", { timeout: 10_000 });
    opened.push(tabPage.url());
    // No way back: the game's page is not the tab's opener.
    assert.equal(await tabPage.evaluate(() => window.opener), null);
  }
  assert.deepEqual(opened.sort(), [`${base}/privacy.html`, `${base}/store/details?id=com.kitestudio.puddlepip`].sort());
  const refused = report.log.filter((line) => line.startsWith("engine: refused to open "));
  assert.equal(refused.length, 3, JSON.stringify(report.log));
  assert.ok(refused[0].includes("market://search?q=Kite") && refused[0].includes("no store app"), refused[0]);
  assert.ok(refused[1].includes("javascript:"), refused[1]);
  assert.ok(refused[2].includes(`${base}/privacy.html`), refused[2]);
  assert.deepEqual(seen.errors, []);
});
