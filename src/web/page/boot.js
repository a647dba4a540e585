// Laundry Day's start in a page: the downloads and where they go.
//
// - The program (its script and wasm) and the first content package are fetched at once, in
//   parallel; the splash's bar shows the bytes still to come. The wasm compiles as it
//   arrives. The program waits (a run dependency) until the first package is in its file
//   system.
// - After the first frame, the later packages follow one at a time in the order the day
//   reaches their scenes; a scene whose package has not arrived waits on a picture of its
//   own (ld_content_scene_arrived). A package that does not come is asked for again later;
//   what is here stays.
// - Each file fetched before the worker serves the page is put in this build's cache, and
//   the worker (sw.js) is registered once the first frame is drawn: after one visit the page
//   plays without a network.
// - A download that fails before the program runs, or a program that stops, shows a picture
//   and a button to try again.
//
// Reports in globalThis.gameReport: build, arrived (the packages in the file system, in
// order), offline ("ready" once the worker serves the page and its cache holds every file).
"use strict";
(function () {
  const site = JSON.parse(document.getElementById("site").textContent);
  const report = globalThis.gameReport;
  report.build = site.build;
  report.arrived = [];
  report.offline = null;
  const cacheName = `laundry-day-${site.build}`;
  const canCache = typeof caches !== "undefined" && "serviceWorker" in navigator;
  const kept = [];

  // ---- The splash ----
  const splash = document.getElementById("splash");
  const fill = document.getElementById("splash-fill");
  const failed = document.getElementById("splash-failed");
  document.getElementById("splash-retry").addEventListener("click", () => location.reload());
  // The frame cost benchmark (?cost=) loads the scenes it measures at once: it has them all
  // before it starts.
  const allFirst = new URLSearchParams(location.search).has("cost");
  const firstPackages = site.packages.filter((p) => p.first || allFirst);
  const expected = site.program.bytes + firstPackages.reduce((sum, p) => sum + p.bytes, 0);
  let received = 0;
  const progress = (bytes) => {
    received += bytes;
    fill.style.width = `${Math.min(100, (100 * received) / expected).toFixed(1)}%`;
  };
  let stopped = false;
  const fail = (why) => {
    if (stopped) return;
    stopped = true;
    console.warn(`page: the game could not be loaded (${why})`);
    report.ended = `failed: ${why}`;
    splash.classList.add("failed");
    failed.hidden = false;
    splash.hidden = false;  // a program that stops after its first frame too
  };

  // ---- Downloads ----
  /// The body of `name` as a Uint8Array, counted into the splash's bar when `counted`. Put in
  /// this build's cache unless the worker already serves the page (it keeps what it fetches).
  async function download(name, counted) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    keep(name, response.clone());
    const reader = response.body.getReader();
    const chunks = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      size += value.length;
      if (counted) progress(value.length);
    }
    const bytes = new Uint8Array(size);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  function keep(name, response) {
    if (!canCache || navigator.serviceWorker.controller) return;
    kept.push(
      caches
        .open(cacheName)
        .then((cache) => cache.put(name, response))
        .catch((error) => console.warn(`page: ${name} is not kept for playing offline (${error})`)),
    );
  }

  /// A package's files into the program's file system: a 4-byte little-endian length, the
  /// JSON index of that length ([{path, size}]), then the files' bytes in its order.
  function unpack(name, bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const headBytes = view.getUint32(0, true);
    const index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + headBytes)));
    let at = 4 + headBytes;
    for (const { path, size } of index) {
      if (at + size > bytes.length) throw new Error(`${name} is cut short at ${path}`);
      FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
      FS.writeFile(path, bytes.subarray(at, at + size));
      at += size;
    }
    report.arrived.push(name);
  }

  // The program's wasm, compiled as it streams in (and counted as it comes). From the
  // worker's cache it is handed on as it is: the browser keeps the code it compiled from
  // that response and does not compile it again at the next start.
  const wasmResponse = fetch(site.program.wasm).then((response) => {
    if (!response.ok) throw new Error(`${site.program.wasm}: HTTP ${response.status}`);
    if (navigator.serviceWorker && navigator.serviceWorker.controller) {
      progress(site.program.wasmBytes);
      return response;
    }
    keep(site.program.wasm, response.clone());
    const reader = response.body.getReader();
    const counting = new ReadableStream({
      async pull(control) {
        const { done, value } = await reader.read();
        if (done) return control.close();
        progress(value.length);
        control.enqueue(value);
      },
    });
    return new Response(counting, { headers: { "Content-Type": "application/wasm" } });
  });
  wasmResponse.catch((error) => fail(String(error.message || error)));
  Module.instantiateWasm = (imports, done) => {
    wasmResponse
      .then((response) => WebAssembly.instantiateStreaming(response, imports))
      .then((result) => done(result.instance, result.module))
      .catch((error) => fail(`the program does not start: ${error.message || error}`));
    return {};
  };
  const onAbort = Module.onAbort;
  Module.onAbort = (what) => {
    fail(`the program stopped: ${what}`);
    if (onAbort) onAbort(what);
  };

  const firstBytes = firstPackages.map((p) => download(p.data, true).then((bytes) => [p.name, bytes]));
  firstBytes.forEach((b) => b.catch((error) => fail(String(error.message || error))));
  Module.preRun.push(() => {
    addRunDependency("first content");
    Promise.all(firstBytes)
      .then((packages) => {
        for (const [name, bytes] of packages) unpack(name, bytes);
        removeRunDependency("first content");
      })
      .catch((error) => fail(String(error.message || error)));
  });

  // The program's script, fetched like the rest (counted, and kept for playing offline).
  download(site.program.js, true)
    .then((bytes) => {
      const script = document.createElement("script");
      script.src = URL.createObjectURL(new Blob([bytes], { type: "text/javascript" }));
      script.onerror = () => fail(`${site.program.js} does not run`);
      document.body.appendChild(script);
    })
    .catch((error) => fail(String(error.message || error)));

  // ---- After the first frame ----
  const laterPackages = site.packages.filter((p) => !firstPackages.includes(p));
  if (allFirst) {
    const initialized = Module.onRuntimeInitialized;
    Module.onRuntimeInitialized = () => {
      splash.hidden = true;
      if (initialized) initialized();
    };
  }
  const drawn = Module.onFrameDrawn;
  Module.onFrameDrawn = (frame) => {
    if (drawn) drawn(frame);
    if (frame !== 1) return;
    splash.hidden = true;
    fetchLater(0);
  };
  // A package that did not come is asked for again after 4 s, then after twice as long each
  // time up to a minute; the first failure of each says so in one line.
  const RETRY_MS = 4000, MOST_RETRY_MS = 60_000;
  function fetchLater(i, waitMs = RETRY_MS) {
    if (i >= laterPackages.length) {
      registerWorker();
      return;
    }
    const p = laterPackages[i];
    download(p.data, false)
      .then((bytes) => {
        unpack(p.name, bytes);
        fetchLater(i + 1);
      })
      .catch((error) => {
        if (waitMs === RETRY_MS) console.warn(`page: ${p.data} has not arrived (${error.message || error}); asking again`);
        setTimeout(() => fetchLater(i, Math.min(2 * waitMs, MOST_RETRY_MS)), waitMs);
      });
  }

  /// The size of the content file `path` while it is on its way (in a package no scene waits
  /// for, site.coming, that has not arrived), else -1.
  globalThis.ldContentFileComing = (path) => {
    for (const [name, files] of Object.entries(site.coming || {}))
      if (files[path] !== undefined) return report.arrived.includes(name) ? -1 : files[path];
    return -1;
  };

  /// Whether every package the scene `name` needs is in the file system (a scene no package
  /// lists is as the program finds it).
  globalThis.ldContentSceneArrived = (name) => {
    const needs = site.needs[name];
    return !needs || needs.every((p) => report.arrived.includes(p));
  };

  // ---- The worker ----
  function registerWorker() {
    if (!canCache) return;
    Promise.all(kept)
      .then(() => navigator.serviceWorker.register("sw.js"))
      .then(() => navigator.serviceWorker.ready)
      .then(() => whenControlled())
      .then(() => caches.open(cacheName))
      .then(async (cache) => {
        const files = [...Object.values(site.files), "index.html", "deployment.json", "manifest.webmanifest"];
        const missing = [];
        for (const f of files) if (!(await cache.match(f))) missing.push(f);
        report.offline = missing.length === 0 ? "ready" : `missing ${missing.join(" ")}`;
      })
      .catch((error) => console.warn(`page: no worker, no playing offline (${error.message || error})`));
  }
  function whenControlled() {
    if (navigator.serviceWorker.controller) return Promise.resolve();
    return new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve, { once: true }));
  }
})();
