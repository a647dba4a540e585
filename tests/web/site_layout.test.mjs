// The built site's names: every file but the page, the worker, the deployment settings and
// the manifest carries the first 16 hex digits of its content's SHA-256 in its name, and
// every name the page, the manifest and the worker use is a file of the site, and the
// content packages hold the pictures the code draws itself. The layout step refuses a mark
// that names no file. No browser needed.
//
// Environment (set by CTest): LD_GAME_SITE, LD_SOURCE_DIR.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import test from "node:test";

import { required } from "./lib/game_page.mjs";

const site = required("LD_GAME_SITE");
const FIXED = ["deployment.json", "index.html", "manifest.webmanifest", "sw.js"];
const HASHED = /^([a-z0-9-]+)\.([0-9a-f]{16})\.([a-z0-9]+)$/;

test("the site's files are named by their content", () => {
  // The stored brotli and gzip forms beside a file are the same file, served by encoding.
  const files = readdirSync(site).filter((f) => !/\.(br|gz)$/.test(f)).sort();
  for (const fixed of FIXED.filter((f) => f !== "sw.js")) assert.ok(files.includes(fixed), `no ${fixed}`);
  for (const file of files.filter((f) => !FIXED.includes(f))) {
    const parts = file.match(HASHED);
    assert.ok(parts, `${file} carries no content hash`);
    const digest = createHash("sha256").update(readFileSync(join(site, file))).digest("hex");
    assert.equal(parts[2], digest.slice(0, 16), `${file} is named by another content`);
  }
  // Every hashed name the fixed files mention is there.
  for (const fixed of FIXED.filter((f) => files.includes(f))) {
    const text = readFileSync(join(site, fixed), "utf8");
    assert.doesNotMatch(text, /@[A-Za-z0-9_.-]+@/, `${fixed} has a mark left`);
    for (const [name] of text.matchAll(/[a-z0-9-]+\.[0-9a-f]{16}\.[a-z0-9]+/g))
      assert.ok(files.includes(name), `${fixed} names ${name}, which is not in the site`);
  }
});

test("the packages hold every picture the code draws itself", () => {
  // The adverts' overlay and the turn picture name their pictures in code, not in a scene.
  const source = required("LD_SOURCE_DIR");
  const named = ["src/backend/test_ads/ad_overlay.h", "src/app/turn_picture.h"].flatMap((f) =>
    [...readFileSync(join(source, f), "utf8").matchAll(/"(art\/[^"]+)"/g)].map((m) => `/content/${m[1]}`),
  );
  assert.ok(named.length >= 6, `only ${named.length} pictures named`);
  const packed = new Set();
  for (const file of readdirSync(site).filter((f) => /\.data$/.test(f))) {
    const bytes = readFileSync(join(site, file));
    const length = bytes.readUInt32LE(0);
    for (const entry of JSON.parse(bytes.subarray(4, 4 + length).toString("utf8"))) packed.add(entry.path);
  }
  for (const path of named) assert.ok(packed.has(path), `no package holds ${path}`);
});

test("the layout step refuses a mark that names no file", () => {
  const scratch = mkdtempSync(join(tmpdir(), "ld-site-"));
  try {
    writeFileSync(join(scratch, "index.html"), '<script src="@missing.js@"></script>');
    writeFileSync(join(scratch, "packages.json"), JSON.stringify({ packages: [], needs: {} }));
    for (const f of ["laundry-day.js", "laundry-day.wasm"]) writeFileSync(join(scratch, f), f);
    const run = () =>
      execFileSync("python3", [join(required("LD_SOURCE_DIR"), "src/web/assemble_site.py"), "--out", join(scratch, "site"),
        "--describe", join(scratch, "site.json"), "--packages", join(scratch, "packages.json"),
        join(scratch, "index.html"), join(scratch, "laundry-day.js"), join(scratch, "laundry-day.wasm")], { stdio: "pipe" });
    assert.throws(run, (e) => /@missing\.js@, which names no file/.test(String(e.stderr)));
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
});
