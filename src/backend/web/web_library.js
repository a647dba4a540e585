// The page's side of the web backend (page_calls.h): fetch transfers, the settings kept in
// IndexedDB, new tabs, the page's address and visibility. Linked with --js-library.

mergeInto(LibraryManager.library, {
  // ---- Downloads ----
  // Each transport has a table: the transfers under way (id -> { cut, timers }) and those
  // that ended, oldest first, until the frame takes them.
  $ldFetch: { tables: {}, next: 1 },

  ld_fetch_open__deps: ["$ldFetch"],
  ld_fetch_open: function () {
    const handle = ldFetch.next++;
    ldFetch.tables[handle] = { active: new Map(), ended: [] };
    return handle;
  },

  ld_fetch_close__deps: ["$ldFetch", "ld_fetch_cancel"],
  ld_fetch_close: function (handle) {
    const table = ldFetch.tables[handle];
    if (!table) return;
    for (const id of Array.from(table.active.keys())) _ld_fetch_cancel(handle, id);
    delete ldFetch.tables[handle];
  },

  ld_fetch_parse: function (url, scheme, schemeCap, clean, cleanCap) {
    let parsed;
    try {
      parsed = new URL(UTF8ToString(url));
    } catch (e) {
      return 0;
    }
    stringToUTF8(parsed.protocol.replace(/:$/, "").toLowerCase(), scheme, schemeCap);
    parsed.username = "";
    parsed.password = "";
    stringToUTF8(parsed.href, clean, cleanCap);
    return 1;
  },

  ld_fetch_start__deps: ["$ldFetch"],
  ld_fetch_start: function (handle, id, url, maxBytes, httpsOnly, connectMs, totalMs, lowBytesPerSecond, lowSeconds) {
    const table = ldFetch.tables[handle];
    if (!table || typeof fetch !== "function" || typeof AbortController !== "function") return 0;
    const address = UTF8ToString(url);
    const control = new AbortController();
    const transfer = { why: "", timers: [], intervals: [] };
    // Stops the transfer; `why` becomes its failure's detail unless it already ended.
    transfer.cut = (why) => {
      if (!transfer.why) transfer.why = why;
      control.abort();
    };
    transfer.stop = () => {
      transfer.timers.forEach(clearTimeout);
      transfer.intervals.forEach(clearInterval);
    };
    const finish = (end, status, body, detail) => {
      if (table.active.get(id) !== transfer) return;  // cancelled, or ended already
      table.active.delete(id);
      transfer.stop();
      table.ended.push({ id, end, status, body, detail });
    };
    table.active.set(id, transfer);
    if (totalMs > 0) transfer.timers.push(setTimeout(() => transfer.cut(`timed out after ${totalMs} ms`), totalMs));
    const connect =
      connectMs > 0 ? setTimeout(() => transfer.cut(`no response within ${connectMs} ms`), connectMs) : 0;
    transfer.timers.push(connect);
    const COMPLETE = 0, TOO_LARGE = 1, LEFT_HTTPS = 3, FAILED = 4;
    fetch(address, {
      signal: control.signal,
      credentials: "omit",
      redirect: "follow",
      referrerPolicy: "no-referrer",
      cache: "no-store",
    })
      .then(async (response) => {
        clearTimeout(connect);
        const status = response.status;
        if (httpsOnly && !/^https:/i.test(response.url || address)) {
          control.abort();
          finish(LEFT_HTTPS, status, null, "");
          return;
        }
        const declared = Number(response.headers.get("content-length"));
        if (response.headers.has("content-length") && Number.isFinite(declared) && declared > maxBytes) {
          control.abort();
          finish(TOO_LARGE, status, null, "");
          return;
        }
        // Bytes are counted as they arrive; slower than lowBytesPerSecond over any whole
        // lowSeconds cuts the transfer.
        let windowStart = performance.now();
        let windowBytes = 0;
        if (lowBytesPerSecond > 0 && lowSeconds > 0)
          transfer.intervals.push(
            setInterval(() => {
              const now = performance.now();
              if (now - windowStart < lowSeconds * 1000) return;
              if (windowBytes < lowBytesPerSecond * lowSeconds)
                transfer.cut(`slower than ${lowBytesPerSecond} bytes per second for ${lowSeconds} s`);
              windowStart = now;
              windowBytes = 0;
            }, 250),
          );
        const chunks = [];
        let received = 0;
        const take = (chunk) => {
          received += chunk.length;
          windowBytes += chunk.length;
          if (received > maxBytes) return false;
          chunks.push(chunk);
          return true;
        };
        if (response.body && response.body.getReader) {
          const reader = response.body.getReader();
          for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            if (!take(value)) {
              control.abort();
              finish(TOO_LARGE, status, null, "");
              return;
            }
          }
        } else if (!take(new Uint8Array(await response.arrayBuffer()))) {
          finish(TOO_LARGE, status, null, "");
          return;
        }
        const body = new Uint8Array(received);
        let at = 0;
        for (const chunk of chunks) {
          body.set(chunk, at);
          at += chunk.length;
        }
        finish(COMPLETE, status, body, "");
      })
      .catch((error) => finish(FAILED, 0, null, transfer.why || (error && error.message) || "the request failed"));
    return 1;
  },

  ld_fetch_cancel__deps: ["$ldFetch"],
  ld_fetch_cancel: function (handle, id) {
    const table = ldFetch.tables[handle];
    if (!table) return;
    const transfer = table.active.get(id);
    if (transfer) {
      table.active.delete(id);
      transfer.stop();
      transfer.cut("cancelled");
    }
    table.ended = table.ended.filter((e) => e.id !== id);
  },

  ld_fetch_busy__deps: ["$ldFetch"],
  ld_fetch_busy: function (handle) {
    const table = ldFetch.tables[handle];
    return table && (table.active.size > 0 || table.ended.length > 0) ? 1 : 0;
  },

  ld_fetch_peek__deps: ["$ldFetch"],
  ld_fetch_peek: function (handle, id, end, status, detailBytes) {
    const table = ldFetch.tables[handle];
    if (!table || table.ended.length === 0) return -1;
    const e = table.ended[0];
    HEAPF64[id >> 3] = e.id;
    HEAP32[end >> 2] = e.end;
    HEAP32[status >> 2] = e.status;
    HEAP32[detailBytes >> 2] = lengthBytesUTF8(e.detail);
    return e.body ? e.body.length : 0;
  },

  ld_fetch_take__deps: ["$ldFetch"],
  ld_fetch_take: function (handle, body, detail, detailCap) {
    const table = ldFetch.tables[handle];
    if (!table || table.ended.length === 0) return;
    const e = table.ended.shift();
    if (e.body && e.body.length) HEAPU8.set(e.body, body);
    stringToUTF8(e.detail, detail, detailCap);
  },

  // ---- Stored settings ----
  // One database, one object store, one key: the settings text, read once before the program
  // starts (the program waits for it), so reading is synchronous for the game. Every tab of
  // the page keeps its own copy in memory, so a tab writes only what it changed: each write
  // reads the text kept now, applies this tab's changes since its last write (the keys its
  // new text sets, changes or drops against the text it last read or wrote) and puts the
  // result, in one readwrite transaction. IndexedDB runs such transactions one at a time
  // across tabs and commits each whole or not at all (a tab closed mid-write keeps the old
  // text), so a mute in one tab is never undone by the terms accepted in another.
  $ldSettings: {
    database: "laundry-day",
    store: "settings",
    key: "settings.json",
    format: 1,
    // The deepest nesting a kept text may have before JSON.parse, whose recursion a deep
    // text would overflow (as the program's reader, engine/bounded_json.h).
    depthBound: 128,
    db: null,
    state: 0,  // 0 nothing kept, 1 read, 2 unreadable
    text: "",
    why: "",
    known: null,  // the text this tab read or last wrote: its changes are counted from it
    open: function () {
      return new Promise((resolve, reject) => {
        if (typeof indexedDB === "undefined") {
          reject(new Error("this browser keeps no IndexedDB"));
          return;
        }
        const request = indexedDB.open(ldSettings.database, 1);
        request.onupgradeneeded = () => request.result.createObjectStore(ldSettings.store);
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error || new Error("IndexedDB cannot be opened"));
        request.onblocked = () => reject(new Error("IndexedDB is held by another tab"));
      });
    },
    load: function () {
      addRunDependency("ld-settings");
      ldSettings
        .open()
        .then(
          (db) =>
            new Promise((resolve, reject) => {
              ldSettings.db = db;
              const request = db.transaction(ldSettings.store, "readonly").objectStore(ldSettings.store).get(ldSettings.key);
              request.onsuccess = () => resolve(request.result);
              request.onerror = () => reject(request.error || new Error("the settings cannot be read"));
            }),
        )
        .then((value) => {
          if (value === undefined) {
            ldSettings.state = 0;
          } else if (typeof value === "string") {
            ldSettings.state = 1;
            ldSettings.text = value;
            ldSettings.known = value;
          } else {
            ldSettings.state = 2;
            ldSettings.why = "the kept settings are not a text";
          }
        })
        .catch((error) => {
          ldSettings.state = 2;
          ldSettings.why = String((error && error.message) || error);
        })
        .finally(() => removeRunDependency("ld-settings"));
    },
    // Whether no array or object in `text` lies deeper than the bound (strings skipped).
    shallow: function (text) {
      let depth = 0;
      for (let i = 0; i < text.length; ++i) {
        const c = text.charCodeAt(i);
        if (c === 0x22) {
          for (++i; i < text.length && text.charCodeAt(i) !== 0x22; ++i) if (text.charCodeAt(i) === 0x5c) ++i;
        } else if (c === 0x5b || c === 0x7b) {
          if (++depth > ldSettings.depthBound) return false;
        } else if ((c === 0x5d || c === 0x7d) && depth > 0) {
          --depth;
        }
      }
      return true;
    },
    // The entries of a settings text ({ ints, texts } as Maps), or null when it is not one.
    entries: function (text) {
      if (typeof text !== "string" || !ldSettings.shallow(text)) return null;
      let doc;
      try {
        doc = JSON.parse(text);
      } catch (e) {
        return null;
      }
      const isMap = (v) => v !== null && typeof v === "object" && !Array.isArray(v);
      if (!isMap(doc) || doc.format !== ldSettings.format || !isMap(doc.ints) || !isMap(doc.texts)) return null;
      return { ints: new Map(Object.entries(doc.ints)), texts: new Map(Object.entries(doc.texts)) };
    },
    // `mine` (this tab's whole new text) with what it changed since `known` applied to `kept`
    // (the text kept now); `mine` itself where `kept` is not a settings text.
    merged: function (kept, known, mine) {
      const now = ldSettings.entries(kept);
      const after = ldSettings.entries(mine);
      if (!now || !after) return mine;
      const before = ldSettings.entries(known) || { ints: new Map(), texts: new Map() };
      // (No destructuring in loops or parameters: emcc's minifier of this release drops it.)
      for (const part of ["ints", "texts"]) {
        const other = part === "ints" ? "texts" : "ints";
        after[part].forEach((value, key) => {
          if (before[part].has(key) && before[part].get(key) === value) return;
          now[part].set(key, value);
          now[other].delete(key);
        });
        before[part].forEach((value, key) => {
          if (!after.ints.has(key) && !after.texts.has(key)) now[part].delete(key);
        });
      }
      const sorted = (map) => {
        const out = {};
        Array.from(map.keys())
          .sort()
          .forEach((key) => Object.defineProperty(out, key, { value: map.get(key), enumerable: true }));
        return out;
      };
      return JSON.stringify({ format: ldSettings.format, ints: sorted(now.ints), texts: sorted(now.texts) }, null, 2) + "\n";
    },
    // Runs `fill(objectStore)` in one readwrite transaction; "" once it is under way, else why
    // not. A failure later (storage full) leaves a line on the console.
    transact: function (what, fill) {
      if (!ldSettings.db) return "IndexedDB is not open" + (ldSettings.why ? ` (${ldSettings.why})` : "");
      try {
        const transaction = ldSettings.db.transaction(ldSettings.store, "readwrite", { durability: "strict" });
        fill(transaction.objectStore(ldSettings.store));
        const failed = () =>
          err(`engine: settings: cannot keep ${what} in IndexedDB: ${(transaction.error && transaction.error.message) || "aborted"}`);
        transaction.onabort = failed;
        transaction.onerror = (event) => event.preventDefault();
      } catch (error) {
        return String((error && error.message) || error);
      }
      return "";
    },
    write: function (text) {
      const known = ldSettings.known;
      const failure = ldSettings.transact(ldSettings.key, (objects) => {
        const kept = objects.get(ldSettings.key);
        kept.onsuccess = () => objects.put(ldSettings.merged(kept.result, known, text), ldSettings.key);
      });
      if (!failure) ldSettings.known = text;
      return failure;
    },
    put: function (key, value) {
      return ldSettings.transact(key, (objects) => objects.put(value, key));
    },
  },

  ld_settings_state__deps: ["$ldSettings"],
  ld_settings_state__postset: "addOnPreRun(ldSettings.load);",
  ld_settings_state: function (bytes) {
    HEAP32[bytes >> 2] = lengthBytesUTF8(ldSettings.state === 2 ? ldSettings.why : ldSettings.text);
    return ldSettings.state;
  },

  ld_settings_text__deps: ["$ldSettings"],
  ld_settings_text: function (out, cap) {
    stringToUTF8(ldSettings.state === 2 ? ldSettings.why : ldSettings.text, out, cap);
  },

  ld_settings_replace__deps: ["$ldSettings"],
  ld_settings_replace: function (text, why, whyCap) {
    const failure = ldSettings.write(UTF8ToString(text));
    stringToUTF8(failure, why, whyCap);
    return failure ? 0 : 1;
  },

  ld_settings_keep_aside__deps: ["$ldSettings"],
  ld_settings_keep_aside: function (name, text, why, whyCap) {
    const failure = ldSettings.put(UTF8ToString(name), UTF8ToString(text));
    stringToUTF8(failure, why, whyCap);
    return failure ? 0 : 1;
  },

  // ---- The page ----
  ld_page_open_tab: function (url) {
    const tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) return 0;
    tab.opener = null;
    return 1;
  },

  ld_page_online: function () {
    return typeof navigator === "undefined" || navigator.onLine !== false ? 1 : 0;
  },

  // SDL's sound on the page calls these two of emscripten's own, which only come when asked for.
  ld_page_query__deps: ["$autoResumeAudioContext", "$dynCall"],
  ld_page_query: function (name, out, cap) {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) {
      if (cap > 0) HEAPU8[out] = 0;
      return 0;
    }
    stringToUTF8(value, out, cap);
    return 1;
  },

  ld_page_ended: function (why) {
    if (Module.onRunEnded) Module.onRunEnded(UTF8ToString(why));
  },

  ld_page_frame_drawn: function (frame) {
    if (Module.onFrameDrawn) Module.onFrameDrawn(frame);
  },

  ld_page_scene: function (name) {
    if (Module.onSceneLoaded) Module.onSceneLoaded(UTF8ToString(name));
  },

  // ---- The content ----
  ld_content_scene_arrived: function (name) {
    const arrived = globalThis.ldContentSceneArrived;
    return !arrived || arrived(UTF8ToString(name)) ? 1 : 0;
  },
  ld_content_file_coming: function (path) {
    const coming = globalThis.ldContentFileComing;
    return coming ? coming(UTF8ToString(path)) : -1;
  },
});
