// What the page tests of tests/web share: the game's page served with the sample server's
// documents (promo-server --mount /game=SITE), waiting on the page's report, the world's
// dump, real touches through the DevTools protocol, and the console's problems.
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";

import { serveFolder } from "./server.mjs";

export function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through CTest (LD_WEB_TESTS=ON)`);
  return value;
}

/// The sample server with `site` mounted at /game, on `port` (0: a free one).
export function serveGame(site, port = 0) {
  return serveFolder(
    required("LD_PROMO_SERVER"),
    `${required("LD_SOURCE_DIR")}/promo-server/public`,
    ["--mount", `/game=${site}`],
    port,
  );
}

/// The console's errors, the page's uncaught errors and every failed request, as lines.
export function problems(seen) {
  return [
    ...seen.console.filter((m) => m.type === "error").map((m) => `console: ${m.text}`),
    ...seen.errors.map((e) => `page error: ${e}`),
    ...seen.failedRequests.map((r) => `request: ${r}`),
  ];
}

export async function waitFor(page, predicate, arg, timeout = 60_000) {
  await page.waitForFunction(predicate, { timeout, polling: 50 }, arg);
}
export const report = (page) => page.evaluate(() => globalThis.gameReport);
export const framesAtLeast = (page, n, timeout) => waitFor(page, (n) => globalThis.gameReport.frames >= n, n, timeout);

/// The world's dump once it is in `scene`.
export async function dumpIn(page, scene, timeout) {
  await waitFor(page, (scene) => globalThis.gameDebug.dump()?.scene === scene, scene, timeout);
  return page.evaluate(() => globalThis.gameDebug.dump());
}

export function object(world, path) {
  const found = world.objects.find((o) => o.path === path);
  assert.ok(found, `no object "${path}" in ${world.scene}`);
  return found;
}

/// A real touch through the DevTools protocol: down at `from`, moved in `steps` steps to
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

/// A touch on the object at `path` of the current scene (its position, mapped by the page).
export async function tapObject(page, cdp, path) {
  const world = await page.evaluate(() => globalThis.gameDebug.dump());
  const [x, y] = object(world, path).position;
  const at = await page.evaluate(([x, y]) => globalThis.gameDebug.toPage(x, y), [x, y]);
  await touchTap(cdp, at);
}
