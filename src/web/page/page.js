// Laundry Day's page: the program's settings (Module), the deployment settings of the server
// the page came from, sound that starts with the first touch and pauses while the page is
// hidden, no page gestures while playing, and what the page reports (globalThis.gameReport):
// the scenes as they load (and when, in ms from navigation), the frames drawn, the time to
// the first one, and how the run ended.
"use strict";
(function () {
  const canvas = document.getElementById("canvas");
  const report = (globalThis.gameReport = { scenes: [], sceneMs: [], frames: 0, firstFrameMs: null, ended: null });

  // The WebGL context the game's renderer will ask for, of the same type and attributes (SDL's
  // GLES2 renderer: WebGL 1, no alpha, a depth buffer, no stencil, no antialiasing), made once
  // the splash is on screen, while the program downloads: its creation takes 0.2-0.7 s on a
  // slow machine, and the program's own getContext then returns this one at once. A browser
  // without WebGL gets nothing here, and the program says so as before.
  requestAnimationFrame(() =>
    setTimeout(() => canvas.getContext("webgl", { alpha: false, depth: true, stencil: false, antialias: false }), 0));

  // Browsers allow sound only after a gesture: the first touch, click or key starts it.
  let soundAllowed = false;
  const audioContext = () => globalThis.Module && Module.SDL2 && Module.SDL2.audioContext;
  const allowSound = () => {
    soundAllowed = true;
    const context = audioContext();
    if (context && context.state === "suspended" && document.visibilityState !== "hidden") context.resume();
  };
  for (const type of ["touchend", "pointerup", "keydown"])
    window.addEventListener(type, allowSound, { capture: true, passive: true });
  document.addEventListener("visibilitychange", () => {
    const hidden = document.visibilityState === "hidden";
    const context = audioContext();
    if (context) {
      if (hidden) context.suspend();
      else if (soundAllowed) context.resume();
    }
    if (globalThis.Module && Module._ld_web_visibility_changed) Module._ld_web_visibility_changed(hidden ? 1 : 0);
  });

  // The game takes every touch: no scrolling, pinching, double-tap zoom or menus.
  for (const type of ["touchmove", "gesturestart", "wheel", "dblclick", "contextmenu"])
    document.addEventListener(type, (event) => event.preventDefault(), { passive: false });
  // Some browsers tell a rotation before the new size: the canvas follows on the resize.
  window.addEventListener("orientationchange", () => window.dispatchEvent(new Event("resize")));
  canvas.addEventListener("pointerdown", () => canvas.focus({ preventScroll: true }));

  keepBackButton();
  askWholeScreenOnFirstTouch();

  const ended = document.getElementById("ended");
  document.getElementById("again").addEventListener("click", () => location.reload());

  // The system back button goes back in the page's history. While the game runs the page
  // keeps an entry of its own on top; going back from it is the game's back key (popups
  // first, then the quit dialog) and the entry is put back at once, so the page stays.
  // Leaving is the quit dialog's "yes"; once the run has ended, back leaves as usual.
  function keepBackButton() {
    const onTop = () => history.state !== null && typeof history.state === "object" && history.state.laundryDay === true;
    const guard = () => {
      if (!onTop()) history.pushState({ laundryDay: true }, "");
    };
    guard();
    window.addEventListener("popstate", () => {
      if (report.ended !== null) return;
      guard();
      if (running && Module._ld_web_back) Module._ld_web_back();
    });
  }

  // In a browser tab, the first touch asks for the whole screen and a landscape lock
  // (browsers allow both only from a gesture, and some not at all); a mouse leaves the tab as
  // it is. A refusal changes nothing: the game plays in the tab. An installed page starts
  // fullscreen.
  function askWholeScreenOnFirstTouch() {
    const inTab = !globalThis.matchMedia || matchMedia("(display-mode: browser)").matches;
    if (!inTab) return;
    const ask = () => {
      window.removeEventListener("touchend", ask, { capture: true });
      const root = document.documentElement;
      if (document.fullscreenElement || typeof root.requestFullscreen !== "function") return;
      let asked;
      try {
        asked = root.requestFullscreen({ navigationUI: "hide" });
      } catch (error) {
        return;
      }
      Promise.resolve(asked)
        .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape"))
        .catch(() => {});
    };
    window.addEventListener("touchend", ask, { capture: true, passive: true });
  }

  // The deployment settings the server gives this page (its own address in every link and
  // document), read before the program starts. Without them the content's settings hold.
  // Asked for now, beside the program's downloads, rather than once the program has arrived.
  const deployment = fetch("deployment.json", { cache: "no-store" });
  function fetchDeployment() {
    addRunDependency("deployment");
    deployment
      .then((response) => (response.ok ? response.text() : null))
      .then((text) => {
        if (text !== null) FS.writeFile("/deployment.json", text);
      })
      .catch((error) => console.warn(`page: no deployment settings (${error})`))
      .finally(() => removeRunDependency("deployment"));
  }

  // The world as the desktop's --dump writes it, and a world point's place in the page (CSS
  // pixels): for the page's tests, and for a look from the browser's console.
  // Both give null until the game runs.
  let running = false;
  const answer = (call, kind, ...args) => {
    const f = running && Module[call];
    if (!f) return null;
    f(...args);
    return (globalThis.gameDebugAnswer && globalThis.gameDebugAnswer[kind]) || null;
  };
  globalThis.gameDebug = {
    dump: () => answer("_ld_web_dump", "dump"),
    // With ?autoplay=1&finger=1: the bot's step for a finger to make, and the finger's word
    // that it has made it (`brings` false: a move within the pixel the finger was in).
    finger: () => answer("_ld_web_finger", "finger"),
    fingerMade: (seq, brings) => running && Module._ld_web_finger_made && Module._ld_web_finger_made(seq, brings ? 1 : 0),
    toPage: (x, y) => {
      const point = answer("_ld_web_to_screen", "screen", x, y);
      if (!point) return null;
      const [px, py] = point;
      const box = canvas.getBoundingClientRect();
      return [box.left + (px * box.width) / canvas.width, box.top + (py * box.height) / canvas.height];
    },
  };

  globalThis.Module = {
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [fetchDeployment],
    onRuntimeInitialized: () => (running = true),
    onFrameDrawn: (frame) => {
      report.frames = frame;
      if (frame === 1) {
        report.firstFrameMs = performance.now();
        console.log(`game: first-frame ${JSON.stringify({ firstFrameMs: report.firstFrameMs })}`);
      }
    },
    onSceneLoaded: (name) => {
      report.scenes.push(name);
      report.sceneMs.push(performance.now());
    },
    onRunEnded: (why) => {
      report.ended = why;
      if (why === "measured") return;
      if (history.state && history.state.laundryDay === true) history.back();
      document.getElementById("ended-text").textContent =
        why.startsWith("failed") ? "Something went wrong." : "See you next laundry day!";
      ended.hidden = false;
    },
  };
})();
