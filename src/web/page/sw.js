// Laundry Day's worker: keeps every file of one build (its name says the build) in a cache of
// its own, so the page starts and plays without a network after one visit.
//
// - The page, the program, the content and the icons come from the cache first (their names
//   carry their content's hash, so a cached copy is never stale); what is not there yet comes
//   from the network and is kept. The page's address in the worker's scope, with any query,
//   is the cached index.html.
// - deployment.json comes from the network first (the server's own settings), the kept copy
//   when there is no network.
// - A new build is a new worker (this file changes with every build). It fetches its whole
//   build before it takes over (the files both builds share are copied over, not fetched
//   again), then serves the next start; the page running then keeps its own build. Only the
//   first worker of a page leaves the later content packages to the page, which is fetching
//   them already. Stored settings (IndexedDB) are not the worker's: an update keeps them.
"use strict";
const BUILD = "@BUILD@";
const FILES = @FILES@;
const LATER = @LATER@;
const CACHE = `laundry-day-${BUILD}`;
const OURS = "laundry-day-";
const FRESH = "deployment.json";
const scope = new URL(self.registration.scope);

/// The site file a request asks for ("index.html" for the page at the scope), or null.
function siteFile(request) {
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  if (name === "" || (request.mode === "navigate" && name === "index.html")) return "index.html";
  return FILES.includes(name) ? name : null;
}

/// A response of ours kept whole: a redirected or partial one would not serve a page later.
const keepable = (response) => response.ok && response.status === 200 && !response.redirected;

async function fetchAndKeep(cache, name) {
  const response = await fetch(new Request(name, { cache: "no-cache" }));
  if (!keepable(response)) throw new Error(`${name}: HTTP ${response.status}`);
  await cache.put(name, response);
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      const first = !self.registration.active;
      const older = (await caches.keys()).filter((key) => key.startsWith(OURS) && key !== CACHE);
      for (const name of FILES) {
        if (await cache.match(name)) continue;
        if (first && LATER.includes(name)) continue;
        // A hashed name is the same content in any build: copied, not fetched again.
        let copied = false;
        if (/\.[0-9a-f]{16}\.[a-z0-9]+$/.test(name))
          for (const key of older) {
            const found = await (await caches.open(key)).match(name);
            if (found) {
              await cache.put(name, found);
              copied = true;
              break;
            }
          }
        if (!copied) await fetchAndKeep(cache, name);
      }
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      for (const key of await caches.keys()) if (key.startsWith(OURS) && key !== CACHE) await caches.delete(key);
      await self.clients.claim();
    })(),
  );
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  const name = siteFile(event.request);
  if (!name) return;
  event.respondWith(name === FRESH ? networkFirst(name) : cacheFirst(name));
});

async function cacheFirst(name) {
  const cache = await caches.open(CACHE);
  const kept = await cache.match(name);
  if (kept) return kept;
  const response = await fetch(name);
  if (keepable(response)) await cache.put(name, response.clone());
  return response;
}

async function networkFirst(name) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(new Request(name, { cache: "no-store" }));
    if (keepable(response)) await cache.put(name, response.clone());
    return response;
  } catch (error) {
    const kept = await cache.match(name);
    if (kept) return kept;
    throw error;
  }
}
