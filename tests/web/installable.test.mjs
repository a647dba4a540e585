// The game's page as a web app a family installs: Chromium's own installability check finds
// nothing to object to (its manifest, icons, address and scope), the manifest's icons are the
// sizes it says and the maskable one keeps the picture inside the middle that a launcher may
// cut to, the page has a real favicon and touch icon, and in a tab the first touch asks for
// the whole screen and a landscape lock, a refusal changing nothing.
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_GAME_SITE,
// LD_SOURCE_DIR.
import assert from "node:assert/strict";
import test from "node:test";

import { launch, watch } from "./lib/chromium.mjs";
import { framesAtLeast, problems, report, required, serveGame, touchTap } from "./lib/game_page.mjs";
import { readPng } from "./lib/png.mjs";

test("the game's page is an installable web app", async (t) => {
  const server = await serveGame(required("LD_GAME_SITE"));
  t.after(() => server.stop());
  const browser = await launch();
  t.after(() => browser.close());
  const game = `${server.base}/game/`;

  await t.test("Chromium's installability check reports nothing", async () => {
    // The check answers in the default browser context only.
    const page = await browser.newPage();
    const seen = watch(page);
    await page.goto(`${game}?seed=11`, { waitUntil: "load" });
    await framesAtLeast(page, 10);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const manifest = await cdp.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.display, "fullscreen");
    assert.equal(parsed.orientation, "landscape");
    assert.deepEqual(problems(seen), []);
    await page.close();
  });

  await t.test("the icons are the sizes they say, the maskable one inside its safe middle", async () => {
    const manifest = await (await fetch(`${game}manifest.webmanifest`)).json();
    const icon = async (src) => readPng(Buffer.from(await (await fetch(new URL(src, game))).arrayBuffer()));
    assert.deepEqual(
      manifest.icons.map((i) => `${i.sizes} ${i.purpose}`).sort(),
      ["192x192 any", "512x512 any", "512x512 maskable"],
    );
    for (const entry of manifest.icons) {
      const png = await icon(entry.src);
      assert.equal(`${png.width}x${png.height}`, entry.sizes, entry.src);
      assert.match(entry.src, /^[a-z0-9-]+\.[0-9a-f]{16}\.png$/);
      if (entry.purpose !== "maskable") continue;
      // Every pixel outside the middle 80 % circle is the plain sky; the picture is inside.
      const at = (x, y) => {
        const i = (y * png.width + x) * png.channels;
        return [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
      };
      // The sky, give or take the rounding of the picture's own edges drawn over it.
      const sky = at(0, 0);
      const isSky = (p) => p.every((v, k) => Math.abs(v - sky[k]) <= 6);
      let outside = 0, inside = 0;
      for (let y = 0; y < png.height; y += 2)
        for (let x = 0; x < png.width; x += 2) {
          const r = Math.hypot(x - png.width / 2, y - png.height / 2) / (png.width / 2);
          if (r > 0.8 && !isSky(at(x, y))) ++outside;
          if (r < 0.6 && !isSky(at(x, y))) ++inside;
        }
      assert.equal(outside, 0, "the maskable icon draws outside its safe middle");
      assert.ok(inside > 1000, "the maskable icon is empty");
    }
    const html = await (await fetch(game)).text();
    for (const rel of ["icon", "apple-touch-icon"]) {
      const href = html.match(new RegExp(`<link rel="${rel}"[^>]*href="([^"]+)"`))?.[1];
      assert.ok(href && href.endsWith(".png"), `no ${rel} link`);
      assert.ok((await icon(href)).width >= 32, `${rel} is no picture`);
    }
  });

  await t.test("the first touch asks for the whole screen once; a refusal changes nothing", async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
    const seen = watch(page);
    // This browser refuses: the page must play on in its tab.
    await page.evaluateOnNewDocument(() => {
      globalThis.fullscreenAsked = 0;
      Element.prototype.requestFullscreen = function () {
        ++globalThis.fullscreenAsked;
        return Promise.reject(new TypeError("refused"));
      };
    });
    await page.goto(`${game}?seed=11`, { waitUntil: "load" });
    await framesAtLeast(page, 30);
    await page.mouse.click(4, 700);  // a mouse asks for nothing
    assert.equal(await page.evaluate(() => globalThis.fullscreenAsked), 0);
    await touchTap(cdp, [4, 700]);
    await touchTap(cdp, [4, 700]);
    const frames = (await report(page)).frames;
    await framesAtLeast(page, frames + 30);
    assert.equal(await page.evaluate(() => globalThis.fullscreenAsked), 1);
    assert.equal((await report(page)).ended, null);
    assert.deepEqual(problems(seen), []);
    await context.close();
  });
});
