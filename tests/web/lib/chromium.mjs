// Debian's Chromium, headless, driven through puppeteer-core from the build's own Node tools.
// The browser is LD_CHROMIUM when set, else the first of chromium / chromium-browser on PATH.
import { accessSync, constants } from "node:fs";
import { createRequire } from "node:module";
import { delimiter, join, resolve } from "node:path";

/// puppeteer-core from the folder the build installed it into (LD_NODE_MODULES).
export function puppeteer() {
  const modules = process.env.LD_NODE_MODULES;
  if (!modules) throw new Error("LD_NODE_MODULES is not set: run the browser tests through CTest (LD_WEB_TESTS=ON)");
  return createRequire(join(resolve(modules), "noop.js"))("puppeteer-core");
}

export function chromiumPath() {
  if (process.env.LD_CHROMIUM) return process.env.LD_CHROMIUM;
  for (const dir of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = join(dir, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error("no Chromium found: install Debian's chromium (scripts/setup web) or set LD_CHROMIUM");
}

/// A headless Chromium drawing WebGL on its software GPU (SwiftShader). The sandbox is off only
/// when running as root, where Chromium refuses to start with it.
///
/// Its screen is larger than every profile the tests emulate: headless Chromium's own is
/// 800x600, and a page that goes fullscreen (the game's does on its first touch) gets a window
/// of the screen's size whatever the emulated viewport, where the browser drops every touch
/// move that starts outside it (the touch starts still arrive).
export async function launch() {
  const args = [
    "--headless=new",
    "--screen-info={1920x1200}",
    "--enable-unsafe-swiftshader",
    "--use-angle=swiftshader",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-extensions",
    "--disable-background-networking",
    "--disable-component-update",
    "--mute-audio",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer().launch({
    executablePath: chromiumPath(),
    headless: true,
    args,
    defaultViewport: { width: 1280, height: 768 },
  });
}

/// Every console line, page error and failed request of `page`, for the no-error checks.
export function watch(page) {
  const seen = { console: [], errors: [], failedRequests: [] };
  page.on("console", (m) => seen.console.push({ type: m.type(), text: m.text() }));
  page.on("pageerror", (e) => seen.errors.push(String(e && e.message ? e.message : e)));
  page.on("requestfailed", (r) => seen.failedRequests.push(`${r.url()}: ${r.failure()?.errorText}`));
  page.on("response", (r) => {
    if (r.status() >= 400) seen.failedRequests.push(`${r.url()}: HTTP ${r.status()}`);
  });
  return seen;
}
