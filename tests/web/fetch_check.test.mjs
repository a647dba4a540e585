// The page's downloads (backend/web's fetch transport under engine::Downloads) in headless
// Chromium: each bound ends its transfer with the desktop's diagnostic, and what is within
// them arrives whole. The check page (pages/fetch_check.cpp) runs the transfers; the sample
// server serves it and its documents, and a server of this test's own (another loopback
// origin, CORS allowed) answers in pieces with no declared length, never, or too slowly.
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_WEB_CHECKS,
// LD_SOURCE_DIR.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { join } from "node:path";
import test from "node:test";

import { launch, watch } from "./lib/chromium.mjs";
import { serveFolder } from "./lib/server.mjs";

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the browser tests through CTest (LD_WEB_TESTS=ON)`);
  return value;
}

/// /chunked: 64 KiB in 1 KiB pieces, no Content-Length; /silent: never answers; /slow: the
/// headers at once, then one byte every 400 ms. Every answer allows any origin.
async function awkwardServer() {
  const open = new Set();
  const server = createServer((request, response) => {
    open.add(response);
    response.on("close", () => open.delete(response));
    const headers = { "Access-Control-Allow-Origin": "*", "Content-Type": "text/plain" };
    if (request.url === "/chunked") {
      response.writeHead(200, headers);
      let sent = 0;
      const piece = () => {
        if (sent === 64) return response.end();
        ++sent;
        response.write("x".repeat(1024), piece);
      };
      piece();
    } else if (request.url === "/slow") {
      response.writeHead(200, headers);
      const timer = setInterval(() => response.write("."), 400);
      response.on("close", () => clearInterval(timer));
    } else if (request.url !== "/silent") {
      response.writeHead(404, headers).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    stop: () => {
      for (const r of open) r.destroy();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

test("the page's downloads keep their bounds", async (t) => {
  const server = await serveFolder(required("LD_PROMO_SERVER"), join(required("LD_SOURCE_DIR"), "promo-server", "public"), [
    "--mount",
    `/checks=${required("LD_WEB_CHECKS")}`,
  ]);
  t.after(() => server.stop());
  const awkward = await awkwardServer();
  t.after(() => awkward.stop());
  const browser = await launch();
  t.after(() => browser.close());

  const page = await browser.newPage();
  const seen = watch(page);
  await page.goto(`${server.base}/checks/fetch_check.html?other=${encodeURIComponent(awkward.base)}`, {
    waitUntil: "load",
  });
  await page.waitForFunction(() => globalThis.fetchReport, { timeout: 60_000 });
  const report = await page.evaluate(() => globalThis.fetchReport);
  const byName = Object.fromEntries(report.cases.map((c) => [c.name, c]));

  const ends = [
    // name, ok, status, error (a pattern), at least this many body bytes
    ["text", true, 200, /^$/, 20],
    ["missing", false, 404, /^HTTP status 404$/, 0],
    ["declared too large", false, 200, /^body over 16 bytes$/, 0],
    ["streamed too large", false, 200, /^body over 4096 bytes$/, 0],
    ["streamed within bounds", true, 200, /^$/, 65536],
    ["no response", false, 0, /^no response within 300 ms$/, 0],
    ["too slow", false, 0, /^slower than 64 bytes per second for 1 s$/, 0],
    ["too long", false, 0, /^timed out after 800 ms$/, 0],
    ["other scheme", false, 0, /^scheme ftp not allowed$/, 0],
    ["http refused", false, 0, /^scheme http not allowed$/, 0],
    ["picture", true, 200, /^$/, 0],
    ["not a picture", false, 200, /./, 0],
  ];
  for (const [name, ok, status, error, bytes] of ends) {
    const c = byName[name];
    assert.ok(c, `no case "${name}"`);
    assert.equal(c.ok, ok, `${name}: ${JSON.stringify(c)}`);
    assert.equal(c.status, status, `${name}: ${JSON.stringify(c)}`);
    assert.match(c.error, error, name);
    assert.ok(c.bytes >= bytes, `${name}: ${JSON.stringify(c)}`);
  }
  assert.ok(byName.picture.width > 0);
  // Each failure is a diagnostic line in the desktop's words (a second failure of the same
  // address also says what the last one was).
  for (const [name, ok] of ends)
    if (!ok)
      assert.ok(
        report.log.some((line) => line.startsWith("engine: download ") && line.includes(` failed: ${byName[name].error}`)),
        `${name}: no diagnostic in ${JSON.stringify(report.log)}`,
      );
  // The page itself raised nothing; the failed requests are the test's own.
  assert.deepEqual(seen.errors, []);
});
