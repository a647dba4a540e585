// What the game page's browser tests share: the environment CTest sets, the page served with
// the sample server's documents, what went wrong in a page, the world's dump and the scene
// trail of the desktop game's bot.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { serveFolder } from "./server.mjs";

export function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through CTest (LD_WEB_TESTS=ON)`);
  return value;
}

/// The sample server with its documents and pictures at / and the game's page at /game/.
export async function serveGame() {
  return serveFolder(required("LD_PROMO_SERVER"), join(required("LD_SOURCE_DIR"), "promo-server", "public"), [
    "--mount",
    `/game=${required("LD_GAME_SITE")}`,
  ]);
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
export const framesAtLeast = (page, n) => waitFor(page, (n) => globalThis.gameReport.frames >= n, n);
export const runEnded = (page, timeout = 240_000) =>
  waitFor(page, () => globalThis.gameReport.ended, undefined, timeout);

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

/// The world point of an object on the page, in CSS pixels.
export async function onPage(page, world, path) {
  const [x, y] = object(world, path).position;
  return page.evaluate(([x, y]) => globalThis.gameDebug.toPage(x, y), [x, y]);
}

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
