// Rainfold's service worker: the whole game in one cache on the first visit, served from there
// ever after, so the game starts without a network. `make web` writes sw.js from this file,
// with the game's version and every file of build/web and its SHA-256 in place of the two
// lines marked below; a new release is thus a new worker with a cache of its own name.
//
// Never two versions at once: the cache is filled only with files whose contents match the
// list (a file changed on the server meanwhile fails the install, which the browser tries
// again on a later visit);
// the new worker waits while a page of the old one runs, and the page lets it take over only
// while the game is still loading, then starts again on it. Taking over removes every older
// cache.
const VERSION = "@VERSION@";  // replaced by make web
const FILES = ["@FILES@"];    // replaced by make web: [name, sha256 hex] pairs
const CACHE = "rainfold-" + VERSION;
const PREFIX = "rainfold-";

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

async function fill() {
  const cache = await caches.open(CACHE);
  for (const [name, sha] of FILES) {
    // The browser's own cache first (the page has just fetched most of these), the server
    // itself when what that cache holds is another version's.
    let response = null;
    for (const mode of ["default", "reload"]) {
      const got = await fetch(new Request(name, { cache: mode }));
      if (!got.ok) throw new Error(`${name}: HTTP ${got.status}`);
      const digest = hex(await crypto.subtle.digest("SHA-256", await got.clone().arrayBuffer()));
      if (digest === sha) {
        response = got;
        break;
      }
    }
    if (!response) throw new Error(`${name} is not the file of version ${VERSION}`);
    await cache.put(name, response);
  }
}

self.addEventListener("install", (event) => {
  event.waitUntil(fill().catch(async (e) => {
    // A half-filled cache of a version that failed to install is of no use to anybody.
    await caches.delete(CACHE);
    throw e;
  }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("message", (event) => {
  if (event.data === "take-over") self.skipWaiting();
});

const LISTED = new Set(FILES.map(([name]) => name));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (!url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  // The page itself, however it is asked for (the start address, a query from a link).
  if (request.mode === "navigate" && (name === "" || name === "index.html")) name = "index.html";
  if (!LISTED.has(name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const hit = await cache.match(name);
    return hit || fetch(request);
  })());
});
