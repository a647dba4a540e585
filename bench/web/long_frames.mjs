// The game's long frames on a phone: the page (src/web) in headless Chromium with a mid-range
// phone's profile (915x412 CSS pixels at device pixel ratio 2.625, so a 2401x1081 canvas;
// mobile, touch; the CPU slowed 4 times), a first start in a fresh profile, the bot playing the
// day at the clock's pace. Every animation frame the browser reports as long (the Long
// Animation Frames API: the main thread's work from the frame's first task to its rendering,
// 50 ms and over) is put in the scene that was showing when it ended (the new one in a frame
// that switched), and for each scene the slowest are printed. The target: none over 100 ms
// after the game's first frame.
//
//   node bench/web/long_frames.mjs           prints the table, writes $LD_WEB_OUT/long-frames.json
//
// Environment: LD_NODE_MODULES, LD_PROMO_SERVER, LD_GAME_SITE, LD_SOURCE_DIR, LD_CHROMIUM;
// LD_LONG_RUNS (loads, default 1), LD_LONG_UNTIL (the scene the bot stops at, default the
// whole day), LD_LONG_CPU (the slowdown, default 4), LD_LONG_VIEWPORT (WxH@ratio, default
// 915x412@2.625), LD_LONG_START (first, or repeat: a returning player's start, the terms
// accepted in a load before it). Each frame over the limit is printed with the game's own
// account of where its time went (globalThis.ldFrameWork, src/web/main.cpp).
//
// Also a module: measureLongFrames(browser, gameAddress, options) gives the same figures for
// a caller's own browser and server.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

/// The phone's profile: the viewport puppeteer sets and the CPU slowdown.
export const phoneProfile = {
  viewport: { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true },
  cpuSlowdown: 4,
};

/// Installed before the page's own scripts: the long frames as they are reported, and the
/// time each scene loaded (gameReport.scenes is filled by page.js as scenes load).
function recordFrames() {
  const seen = (globalThis.longFramesSeen = { frames: [], scenes: [] });
  globalThis.ldFrameWork = [];  // the game's own account of each frame (src/web/main.cpp)
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) seen.frames.push({ start: e.startTime, duration: e.duration });
  }).observe({ type: "long-animation-frame", buffered: true });
  let report;
  Object.defineProperty(globalThis, "gameReport", {
    configurable: true,
    get: () => report,
    set: (value) => {
      report = value;
      const push = value.scenes.push.bind(value.scenes);
      value.scenes.push = (name) => {
        seen.scenes.push({ name, at: performance.now() });
        return push(name);
      };
    },
  });
}

/// Each long frame in the scene that showed when it ended; the first game frame (which makes
/// everything it shows) apart.
function byScene(seen, firstFrameMs) {
  const scenes = new Map();
  const sceneAt = (t) => {
    let name = "(before Start)";
    for (const s of seen.scenes) if (s.at <= t) name = s.name;
    return name;
  };
  for (const f of seen.frames) {
    const end = f.start + f.duration;
    if (firstFrameMs !== null && f.start <= firstFrameMs) continue;  // the first game frame, or before it
    const name = sceneAt(end);
    if (!scenes.has(name)) scenes.set(name, []);
    scenes.get(name).push(Math.round(f.duration));
  }
  const order = seen.scenes.map((s) => s.name).filter((n, i, all) => all.indexOf(n) === i);
  return order.map((name) => ({ scene: name, longFramesMs: (scenes.get(name) || []).sort((a, b) => b - a) }));
}

/// The long frames over `limitMs` after the first game frame, each with the game's own account
/// of the frames that ended inside it (usually one): where the time went.
function overLimit(seen, work, firstFrameMs, limitMs) {
  const over = [];
  for (const f of seen.frames) {
    if (f.duration <= limitMs || (firstFrameMs !== null && f.start <= firstFrameMs)) continue;
    const inside = work.filter((w) => w.at >= f.start && w.at <= f.start + f.duration + 1);
    const sum = (key) => inside.reduce((total, w) => total + w[key], 0);
    over.push({
      durationMs: Math.round(f.duration),
      scene: inside.length ? inside[inside.length - 1].scene : "",
      frames: inside.map((w) => w.frame),
      steps: sum("steps"),
      gameMs: Math.round(sum("ms")),
      preparationMs: Math.round(sum("preparationMs")),
      rasterMs: Math.round(sum("rasterMs")),
      rasterPixels: sum("rasterPixels"),
      textMs: Math.round(sum("textMs")),
      texts: sum("texts"),
      stepsMs: Math.round(sum("stepsMs")),
      soundMs: Math.round(sum("soundMs")),
      jobsMs: Math.round(sum("jobsMs")),
      standInsGivenUp: sum("standInsGivenUp"),
      preparing: Object.fromEntries(["read", "build", "compose", "jobs", "bands", "upload", "texts"].map(
        (k) => [k, Math.round(inside.reduce((total, w) => total + w.preparing[k], 0))])),
    });
  }
  return over;
}

/// Waits until the run has ended, asking the page every half second. (One waitForFunction
/// is one protocol call that lasts the whole wait: a day longer than the protocol's time
/// limit, 180 s, failed the measurement.)
async function untilEnded(page, timeoutMs) {
  const giveUp = Date.now() + timeoutMs;
  while (!(await page.evaluate(() => Boolean(globalThis.gameReport && globalThis.gameReport.ended)))) {
    if (Date.now() > giveUp) throw new Error(`the run did not end within ${timeoutMs / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, 500));
  }
}

/// Loads `gameAddress` (the page's folder, "http://host/game/") in a fresh profile with the
/// phone's profile and lets the bot play; resolves with each run's long frames by scene.
export async function measureLongFrames(browser, gameAddress, options = {}) {
  const runs = options.runs ?? 1;
  const until = options.until ?? "";
  const viewport = options.viewport ?? phoneProfile.viewport;
  const cpu = options.cpuSlowdown ?? phoneProfile.cpuSlowdown;
  const results = [];
  for (let run = 0; run < runs; ++run) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setViewport(viewport);
      const cdp = await page.createCDPSession();
      if (options.repeatStart) {
        // A first start up to the intro (the terms accepted and stored), unthrottled and not
        // measured; the measured load is the next one, as a returning player's.
        await page.goto(`${gameAddress}?autoplay=1&seed=${run + 1}&until=Intro`, { waitUntil: "load" });
        await untilEnded(page, 600_000);
        await new Promise((resolve) => setTimeout(resolve, 1000));  // the settings' write
      }
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: cpu });
      await page.evaluateOnNewDocument(recordFrames);
      const address = `${gameAddress}?autoplay=1&seed=${run + 1}${until ? `&until=${until}` : ""}`;
      await page.goto(address, { waitUntil: "load" });
      await untilEnded(page, options.timeoutMs ?? 1_800_000);
      const { seen, work, report, canvas } = await page.evaluate(() => ({
        seen: globalThis.longFramesSeen,
        work: globalThis.ldFrameWork,
        report: globalThis.gameReport,
        canvas: [document.getElementById("canvas").width, document.getElementById("canvas").height],
      }));
      results.push({ run: run + 1, start: options.repeatStart ? "repeat" : "first", canvas, ended: report.ended, firstFrameMs: report.firstFrameMs,
                     scenes: byScene(seen, report.firstFrameMs),
                     overLimit: overLimit(seen, work, report.firstFrameMs, options.limitMs ?? 100) });
    } finally {
      await context.close();
    }
  }
  return results;
}

/// Prints `results` as a table: per scene, the long frames of every run, slowest first.
export function printLongFrames(results, limitMs = 100) {
  const names = [];
  for (const r of results) for (const s of r.scenes) if (!names.includes(s.scene)) names.push(s.scene);
  console.log(`| scene | ${results.map((r) => `run ${r.run}: frames ≥ 50 ms (slowest first)`).join(" | ")} |`);
  console.log(`| --- | ${results.map(() => "---").join(" | ")} |`);
  for (const name of names) {
    const cells = results.map((r) => {
      const frames = r.scenes.find((s) => s.scene === name)?.longFramesMs ?? [];
      if (frames.length === 0) return "none";
      const shown = frames.slice(0, 6).join(", ") + (frames.length > 6 ? `, … (${frames.length})` : "");
      return shown;
    });
    console.log(`| ${name} | ${cells.join(" | ")} |`);
  }
  const worst = Math.max(0, ...results.flatMap((r) => r.scenes.flatMap((s) => s.longFramesMs)));
  for (const r of results) {
    if (!r.overLimit?.length) continue;
    console.log(`\nrun ${r.run}: frames over ${limitMs} ms, with the game's own account of them (ms)`);
    console.log("| scene | frame | long frame | game's work | steps (ms) | sound opened | workers' jobs | preparing (read, build, compose, jobs, bands, upload, texts) | painter's rasters (pixels; made after a stand-in) | painter's texts |");
    console.log("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |");
    for (const o of r.overLimit) {
      const p = o.preparing;
      console.log(`| ${o.scene} | ${o.frames.join(", ")} | ${o.durationMs} | ${o.gameMs} | ${o.steps} (${o.stepsMs}) | ${o.soundMs} | ${o.jobsMs} | ` +
                  `${o.preparationMs} (${p.read}, ${p.build}, ${p.compose}, ${p.jobs}, ${p.bands}, ${p.upload}, ${p.texts}) | ` +
                  `${o.rasterMs} (${o.rasterPixels}; ${o.standInsGivenUp}) | ${o.textMs} (${o.texts}) |`);
    }
  }
  for (const r of results)
    console.log(`run ${r.run} (${r.start ?? "first"} start): canvas ${r.canvas.join("x")}, first frame at ${Math.round(r.firstFrameMs)} ms, ended: ${r.ended}`);
  console.log(`slowest frame after the first game frame: ${worst} ms (${worst > limitMs ? "over" : "within"} ${limitMs} ms)`);
  return worst;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { launch } = await import("../../tests/web/lib/chromium.mjs");
  const { serveFolder } = await import("../../tests/web/lib/server.mjs");
  const env = (name, fallback) => {
    const value = process.env[name] ?? fallback;
    if (value === undefined) throw new Error(`${name} is not set`);
    return value;
  };
  const site = env("LD_GAME_SITE");
  const options = { runs: Number(env("LD_LONG_RUNS", 1)), until: env("LD_LONG_UNTIL", ""), cpuSlowdown: Number(env("LD_LONG_CPU", 4)),
                    repeatStart: env("LD_LONG_START", "first") === "repeat" };
  const shape = /^(\d+)x(\d+)@([\d.]+)$/.exec(env("LD_LONG_VIEWPORT", "915x412@2.625"));
  if (!shape) throw new Error("LD_LONG_VIEWPORT is WxH@ratio, e.g. 915x412@2.625");
  options.viewport = { ...phoneProfile.viewport, width: Number(shape[1]), height: Number(shape[2]), deviceScaleFactor: Number(shape[3]) };
  const server = await serveFolder(env("LD_PROMO_SERVER"), join(env("LD_SOURCE_DIR"), "promo-server", "public"), [
    "--mount",
    `/game=${site}`,
  ]);
  const browser = await launch();
  try {
    const results = await measureLongFrames(browser, `${server.base}/game/`, options);
    const out = env("LD_WEB_OUT", join(site, "..", "..", "results"));
    mkdirSync(out, { recursive: true });
    writeFileSync(join(out, "long-frames.json"), JSON.stringify(results, null, 2) + "\n");
    printLongFrames(results);
  } finally {
    await browser.close();
    await server.stop();
  }
}
