// The whole day by touch, on a phone (915x412 at device pixel ratio 2.625) and a tablet
// (1280x800 at 2), each a first start in a fresh profile: the bot plays its replays but hands
// every step of every gesture out (?finger=1), and this test makes each one with real touch
// events through the DevTools protocol, at the page point of the page's own mapping
// (gameDebug.toPage); the back key is the phone's back button (history back). The game sees
// nothing but a finger:
// the scenes are the desktop bot's, every step's event arrives where it was sent, and the day
// reaches End and goes back Home. On the way, a second finger rests on another load through
// the first drag of Washing without disturbing it, and a three-finger palm on Home (its
// second and third fingers on a promotion tile and the sound button) leaves no press behind,
// opens no link and changes nothing. Between the bot's steps the game runs 64 steps an
// animation frame (&steps=64), so its waits take little of the test's time.
//
// Environment (set by CTest): LD_NODE_MODULES, LD_CHROMIUM, LD_PROMO_SERVER, LD_GAME_SITE,
// LD_GAME_BINARY, LD_SOURCE_DIR, LD_WEB_OUT.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import test from "node:test";

import { launch, watch } from "./lib/chromium.mjs";
import { Fingers, backButton } from "./lib/fingers.mjs";
import { component, desktopTrail, dump, object, problems, required, serveGame } from "./lib/game_page.mjs";

const out = process.env.LD_WEB_OUT || join(required("LD_GAME_SITE"), "..", "results");
mkdirSync(out, { recursive: true });

const profiles = [
  { name: "phone", viewport: { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true } },
  { name: "tablet", viewport: { width: 1280, height: 800, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
];
const SEED = 11;
const MAIN = 1, RESTING = 2; // finger ids
const PALM = [3, 4, 5];

/// In the page: resolves with the next step the bot hands out (its page point rounded to the
/// whole CSS pixel a touch screen reports, and whether a move takes the finger, now at `last`,
/// out of its pixel) or with how the run ended. A step in a scene of `hold` is left for the
/// test to mark made (after its checks); any other is marked made at once.
function takeStep(last, hold) {
  return new Promise((resolve) => {
    const look = () => {
      const r = globalThis.gameReport;
      if (r.ended) return resolve({ ended: r.ended });
      const step = globalThis.gameDebug.finger()?.step;
      // After the game's own animation frame, which hands the next step out.
      if (!step || step.made) return requestAnimationFrame(() => setTimeout(look, 0));
      const at = step.kind === "back" ? null : globalThis.gameDebug.toPage(step.x, step.y).map(Math.round);
      const brings = step.kind !== "move" || !last || at[0] !== last[0] || at[1] !== last[1];
      const scene = r.scenes.at(-1);
      const made = !hold.includes(scene);
      if (made) globalThis.gameDebug.fingerMade(step.seq, brings);
      resolve({ step, at, brings, scene, made });
    };
    look();
  });
}

/// The next step (or how the run ended), however long the game runs between steps, so long
/// as it goes on: fails once a minute passes in which the page ran no frame or the step out
/// stayed made without its touch reaching the game.
async function nextStep(page, last, hold) {
  const progress = () =>
    page.evaluate(() => ({ frames: globalThis.gameReport.frames, scene: globalThis.gameReport.scenes.at(-1), finger: globalThis.gameDebug.finger() }));
  const taking = page.evaluate(takeStep, last, hold);
  for (let before = await progress(); ;) {
    let timer;
    const minute = new Promise((done) => (timer = setTimeout(done, 60_000)));
    const next = await Promise.race([taking, minute]);
    clearTimeout(timer);
    if (next) return next;
    const now = await progress();
    const stuck = now.finger.step?.made && before.finger.step?.made && now.finger.step.seq === before.finger.step.seq;
    if (now.frames === before.frames) throw new Error(`the page ran no frame in a minute: ${JSON.stringify(now)}`);
    if (stuck) throw new Error(`the touch of a step made a minute ago never reached the game: ${JSON.stringify(now)}`);
    before = now;
  }
}
/// Waits for `n` of the page's animation frames (each runs a frame of the game).
const animationFrames = (page, n) =>
  page.evaluate((n) => new Promise((done) => {
    const next = (k) => (k === 0 ? done() : requestAnimationFrame(() => next(k - 1)));
    next(n);
  }), n);
const fingerReport = (page) => page.evaluate(() => globalThis.gameDebug.finger());
const toPage = (page, [x, y]) => page.evaluate(([x, y]) => globalThis.gameDebug.toPage(x, y), [x, y]);

/// Where a world point is nearest an active contact area's centre, and how far (world units).
function nearestArea(world, [x, y]) {
  let best = { path: null, distance: Infinity };
  for (const o of world.objects) {
    if (!o.activeInScene) continue;
    for (const c of o.components) {
      if (c.type !== "Collider" || !c.enabled) continue;
      const sx = Math.abs(o.localScale[0]), sy = Math.abs(o.localScale[1]);
      const reach = c.shape === "circle" ? c.radius * Math.max(sx, sy) : Math.hypot(c.size[0] * sx, c.size[1] * sy) / 2;
      const d = Math.hypot(o.position[0] + c.offset[0] * sx - x, o.position[1] + c.offset[1] * sy - y) - reach;
      if (d < best.distance) best = { path: o.path, distance: d };
    }
  }
  return best;
}
/// The point of the view farthest from every contact area: a touch there hits nothing.
function clearSpot(world) {
  const camera = object(world, "Main Camera");
  const cam = camera.components.find((c) => c.type === "Camera");
  const [cx, cy] = camera.position;
  const w = cam.halfHeight * cam.aspect * 0.9, h = cam.halfHeight * 0.9;
  let best = null;
  for (let x = cx - w; x <= cx + w; x += 0.25)
    for (let y = cy - h; y <= cy + h; y += 0.25) {
      const d = nearestArea(world, [x, y]).distance;
      if (!best || d > best.distance) best = { at: [x, y], distance: d };
    }
  return best;
}
const openDialogs = (world) =>
  world.objects.filter((o) => o.activeInScene && o.components.some((c) => c.type === "OnTop")).map((o) => o.path);
const withBehaviour = (world, type) =>
  world.objects.filter((o) => o.activeInScene && o.components.some((c) => c.type === type));

/// Plays the day by touch, making each step the bot hands out. Steps in the scenes `checks`
/// names are made after its `before(next, fingers)` has run (the checks with more fingers).
async function playByTouch(page, cdp, checks) {
  const fingers = new Fingers(cdp);
  // The touches sent and not answered yet (all in order on one session).
  let inFlight = [];
  const settle = async () => {
    const sent = inFlight;
    inFlight = [];
    await Promise.all(sent);
  };
  for (let steps = 0; ; ++steps) {
    const next = await nextStep(page, fingers.down.get(MAIN) ?? null, checks.scenes());
    if (next.ended) {
      await settle();
      return { ended: next.ended, steps };
    }
    const { kind, seq } = next.step;
    // The game is told before the touch is made: the browser may deliver a touch after it
    // has answered that it was sent, and the game waits for it from then on.
    if (!next.made) {
      await settle();
      await checks.before(next, fingers);
      await page.evaluate(([seq, brings]) => globalThis.gameDebug.fingerMade(seq, brings), [seq, next.brings]);
    }
    // Not waited for: the browser answers a touch a frame or more after delivering it, and
    // the next step comes only once the game has had this one.
    let sent;
    if (kind === "down") sent = fingers.press(MAIN, next.at);
    else if (kind === "move") sent = fingers.move(MAIN, next.at);
    else if (kind === "up") sent = fingers.lift(MAIN);
    else sent = backButton(page);
    inFlight.push(sent);
    if (inFlight.length >= 100) await settle();
  }
}

/// A second finger rests on another load for the whole first drag of Washing and is lifted
/// after the drag's finger: the load dragged goes in, the resting one stays where it lay.
function restingFinger(page, shot) {
  const state = { phase: "before" };
  const scenes = () => (state.phase === "done" ? [] : ["Washing"]);
  const before = async (next, fingers) => {
    if (next.scene !== "Washing") return;
    const { kind } = next.step;
    if (state.phase === "before" && kind === "move") {
      const world = await dump(page);
      const from = [next.step.x, next.step.y];
      const near = (p) => Math.hypot(object(world, p).position[0] - from[0], object(world, p).position[1] - from[1]);
      const loads = withBehaviour(world, "MoveThing").map((o) => o.path).sort((a, b) => near(a) - near(b));
      assert.ok(loads.length >= 2, `loads in Washing: ${loads}`);
      state.dragged = loads[0];
      state.resting = loads.at(-1);
      state.restingAt = object(world, state.resting).position;
      state.foreign = (await fingerReport(page)).foreignFrames;
      state.restPoint = await toPage(page, state.restingAt);
      await fingers.press(RESTING, state.restPoint);
      state.phase = "resting";
      state.moves = 0;
    } else if (state.phase === "resting" && kind === "move" && ++state.moves === 10) {
      // A resting finger is never quite still.
      await fingers.move(RESTING, [state.restPoint[0] + 2, state.restPoint[1] + 1]);
    } else if (state.phase === "resting" && kind === "up") {
      state.phase = "lifted"; // the drag's finger goes up first, the resting one after it
    } else if (state.phase === "lifted") {
      await fingers.lift(RESTING);
      await animationFrames(page, 3);
      const world = await dump(page);
      assert.equal(component(world, state.dragged, "MoveThing").onCollider, true, `${state.dragged} is not in the machine`);
      assert.equal(component(world, state.resting, "MoveThing").onCollider, false, `${state.resting} went in too`);
      assert.deepEqual(object(world, state.resting).position, state.restingAt, `${state.resting} moved under a resting finger`);
      assert.equal((await fingerReport(page)).foreignFrames, state.foreign, "the resting finger reached the game");
      await page.screenshot({ path: shot });
      state.phase = "done";
    }
  };
  return { scenes, before };
}

/// On Home, once no dialog covers it: a palm of three fingers, the first on a spot that hits
/// nothing, the others on a promotion tile and on the sound button; they slide a little, one
/// lifts, the browser cancels the rest. Nothing happens, and the bot's next tap works (no
/// press is left behind).
function palm(page, tabs) {
  const state = { done: false };
  const scenes = () => (state.done ? [] : ["Home"]);
  const before = async (next, fingers) => {
    if (state.done || next.scene !== "Home" || next.step.kind !== "down") return;
    const world = await dump(page);
    if (openDialogs(world).length > 0) return;
    const tile = withBehaviour(world, "AppInAppAds")[0];
    const sound = withBehaviour(world, "OnOffAudio")[0];
    assert.ok(tile && sound, "Home shows no promotion tile or no sound button");
    const spot = clearSpot(world);
    assert.ok(spot.distance > 0.3, `no clear spot on Home (${JSON.stringify(spot)})`);
    const before = { foreign: (await fingerReport(page)).foreignFrames, tabs: tabs.length, settings: world.settings };
    const points = [await toPage(page, spot.at), await toPage(page, tile.position), await toPage(page, sound.position)];
    for (let i = 0; i < 3; ++i) await fingers.press(PALM[i], points[i]);
    for (let k = 1; k <= 3; ++k)
      for (let i = 0; i < 3; ++i) await fingers.move(PALM[i], [points[i][0] + 3 * k, points[i][1] - 2 * k]);
    await fingers.lift(PALM[1]);
    await fingers.cancel();
    await animationFrames(page, 3);
    const after = await dump(page);
    assert.ok((await fingerReport(page)).foreignFrames > before.foreign, "the palm never reached the game");
    assert.equal(after.scene, "Home");
    assert.deepEqual(openDialogs(after), [], "the palm opened something (the grown-ups' gate?)");
    assert.deepEqual(after.settings, before.settings);
    assert.equal(tabs.length, before.tabs, `the palm opened ${tabs.slice(before.tabs)}`);
    state.done = true;
  };
  return { scenes, before };
}

test("the day by touch on a phone and a tablet", { concurrency: 2 }, async (t) => {
  const desktop = desktopTrail(SEED);
  assert.ok(desktop.includes("End") && desktop.at(-1) === "Home", desktop.join(" "));
  const server = await serveGame();
  t.after(() => server.stop());
  const browser = await launch();
  t.after(() => browser.close());

  // Both at once, each in a profile of its own: the day takes about a frame of the page's
  // per step either way.
  await Promise.all(profiles.map((profile) =>
    t.test(`${profile.name}: from the terms to End and back Home`, async () => {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(profile.viewport);
      const cdp = await page.createCDPSession();
      const tabs = [];
      browser.on("targetcreated", (target) => {
        if (target.browserContext() === context && target.type() === "page") tabs.push(target.url());
      });
      const seen = watch(page);
      await page.goto(`${server.base}/game/?autoplay=1&finger=1&steps=64&seed=${SEED}`, { waitUntil: "load" });
      const resting = restingFinger(page, join(out, `touch-day-${profile.name}-Washing.png`));
      const palmCheck = palm(page, tabs);
      const started = Date.now();
      const run = await playByTouch(page, cdp, {
        scenes: () => [...resting.scenes(), ...palmCheck.scenes()],
        before: async (next, fingers) => {
          await resting.before(next, fingers);
          await palmCheck.before(next, fingers);
        },
      });
      const seconds = (Date.now() - started) / 1000;
      const r = await page.evaluate(() => globalThis.gameReport);
      const finger = await fingerReport(page);
      const dpr = profile.viewport.deviceScaleFactor;
      console.log(`${profile.name}: ${run.steps} steps by touch in ${seconds.toFixed(1)} s; ${JSON.stringify(finger)}`);
      assert.equal(run.ended, "the bot is back Home after the end screen");
      assert.deepEqual(r.scenes, desktop);
      assert.ok(finger.madeSteps > 500, `only ${finger.madeSteps} steps`);
      // Touch and drawing map a world point to the same place: every event arrived within a
      // CSS pixel of where it was sent (touches carry whole CSS pixels).
      assert.ok(finger.worstPixels / dpr <= 1, `an event arrived ${(finger.worstPixels / dpr).toFixed(2)} CSS px away`);
      // A touch cancelled by the browser cannot have its default prevented: its notice is not
      // the game's.
      const others = problems(seen).filter((p) => !/Ignored attempt to cancel a touchcancel event/.test(p));
      assert.deepEqual(others, []);
      assert.deepEqual(tabs, []);
      await context.close();
    }),
  ));
});
