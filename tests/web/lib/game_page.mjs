// What the browser checks of the game's page share: its server, the console's problems,
// waiting on the page's report, the world's dump, real touches, and the stored settings of
// a browser profile; and the scene trail of the desktop game's bot.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { launch, watch } from "./chromium.mjs";
import { serveFolder } from "./server.mjs";

export function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through CTest (LD_WEB_TESTS=ON)`);
  return value;
}

/// The game's page (`site`, LD_GAME_SITE unless given) under /game/ of the sample server
/// with its documents and pictures, on one origin, on `port` (0: a free one).
export async function serveGame(site = required("LD_GAME_SITE"), port = 0) {
  return serveFolder(
    required("LD_PROMO_SERVER"),
    join(required("LD_SOURCE_DIR"), "promo-server", "public"),
    ["--mount", `/game=${site}`],
    port,
  );
}

/// The game's server and a browser for the checks of `t`, both ended after them; `game` is
/// the page's address.
export async function servedGame(t) {
  const server = await serveGame();
  t.after(() => server.stop());
  const browser = await launch();
  t.after(() => browser.close());
  return { server, browser, game: `${server.base}/game/` };
}

/// The console's errors, the page's uncaught errors and every failed request, as lines.
export function problems(seen) {
  return [
    ...seen.console.filter((m) => m.type === "error").map((m) => `console: ${m.text}`),
    ...seen.errors.map((e) => `page error: ${e}`),
    ...seen.failedRequests.map((r) => `request: ${r}`),
  ];
}

export const report = (page) => page.evaluate(() => globalThis.gameReport);
export const dump = (page) => page.evaluate(() => globalThis.gameDebug.dump());

export async function waitFor(page, predicate, arg, timeout = 60_000) {
  await page.waitForFunction(predicate, { timeout, polling: 50 }, arg);
}
export const framesAtLeast = (page, n, timeout) => waitFor(page, (n) => globalThis.gameReport.frames >= n, n, timeout);
export const runEnded = (page, timeout = 240_000) => waitFor(page, () => globalThis.gameReport.ended, undefined, timeout);

export function object(world, path) {
  const found = world.objects.find((o) => o.path === path);
  assert.ok(found, `no object "${path}" in ${world.scene}`);
  return found;
}
export function component(world, path, type) {
  const found = object(world, path).components.find((c) => c.type === type);
  assert.ok(found, `no ${type} on "${path}"`);
  return found;
}

/// The world's dump once it is in `scene`.
export async function dumpIn(page, scene, timeout) {
  await waitFor(page, (scene) => globalThis.gameDebug.dump()?.scene === scene, scene, timeout);
  return dump(page);
}

/// A real touch, through the DevTools protocol: down at `from`, moved in `steps` steps to
/// `to`, up there.
export async function touchDrag(cdp, from, to, steps, stepMs) {
  const point = ([x, y]) => [{ x, y, radiusX: 4, radiusY: 4, force: 1, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point(from) });
  for (let i = 1; i <= steps; ++i) {
    await sleep(stepMs);
    const at = [from[0] + ((to[0] - from[0]) * i) / steps, from[1] + ((to[1] - from[1]) * i) / steps];
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: point(at) });
  }
  await sleep(stepMs);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}
export const touchTap = (cdp, at) => touchDrag(cdp, at, at, 1, 50);

/// A page of `context` that takes touches, watched, at `url`.
export async function touchPage(context, url) {
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
  const seen = watch(page);
  await page.goto(url, { waitUntil: "load" });
  return { page, cdp, seen };
}

/// The world point of an object on the page, in CSS pixels.
export async function onPage(page, world, path) {
  const [x, y] = object(world, path).position;
  return page.evaluate(([x, y]) => globalThis.gameDebug.toPage(x, y), [x, y]);
}

/// Taps an object of the running scene, found in the dump by its path.
export async function touchObject(page, cdp, path) {
  await touchTap(cdp, await onPage(page, await dump(page), path));
}

// The game's stored settings in a profile: IndexedDB "laundry-day", store "settings", key
// "settings.json" (src/backend/web/web_library.js), read and written from a page of the
// game's origin.
async function onOrigin(context, origin, fn, arg) {
  const page = await context.newPage();
  try {
    await page.goto(`${origin}/privacy.html`, { waitUntil: "load" });
    return await page.evaluate(fn, arg);
  } finally {
    await page.close();
  }
}
const settingsText = (entries) => JSON.stringify({ format: 1, ints: entries.ints || {}, texts: entries.texts || {} });

/// Keeps `{ ints, texts }` as the stored settings of the profile, before the game starts.
export function keepStoredSettings(context, origin, entries) {
  return onOrigin(
    context,
    origin,
    (text) =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open("laundry-day", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("settings");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const transaction = open.result.transaction("settings", "readwrite");
          transaction.objectStore("settings").put(text, "settings.json");
          transaction.oncomplete = () => resolve(open.result.close());
          transaction.onerror = () => reject(transaction.error);
        };
      }),
    settingsText(entries),
  );
}

/// The stored settings of the profile as kept now (null when none), parsed.
export async function storedSettings(context, origin) {
  const text = await onOrigin(
    context,
    origin,
    () =>
      new Promise((resolve, reject) => {
        const open = indexedDB.open("laundry-day", 1);
        open.onupgradeneeded = () => open.result.createObjectStore("settings");
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const get = open.result.transaction("settings", "readonly").objectStore("settings").get("settings.json");
          get.onsuccess = () => resolve(get.result ?? null);
          get.onerror = () => reject(get.error);
        };
      }),
  );
  return text === null ? null : JSON.parse(text);
}

/// A returning player's profile: the terms accepted before (so an address's ?scene= holds).
export const termsAccepted = (context, origin) => keepStoredSettings(context, origin, { ints: { CheckTermsOfUse: 1 } });

/// The scene trail of the desktop game's bot, with the sample server (scripts/with-server).
export function desktopTrail(seed) {
  const source = required("LD_SOURCE_DIR");
  const data = mkdtempSync(join(tmpdir(), "ld-web-desktop-"));
  try {
    const text = execFileSync(
      join(source, "scripts", "with-server"),
      [required("LD_GAME_BINARY"), "--headless", "--autoplay", "--settings", "@SETTINGS@", "--seed", String(seed), "--data-dir", data],
      { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] },
    );
    return text.split("\n").filter((line) => line.length > 0);
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}
