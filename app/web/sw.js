// The service worker: keeps every file of the game so it starts without a network. The network
// is asked first, so a new build reaches a player who is online; without one the kept copy
// answers. BUILD is replaced by the build's own stamp, so each build keeps a cache of its own.
const CACHE = 'hushfall-@BUILD@';
const FILES = ['./', 'index.html', 'hushfall.js', 'hushfall.wasm', 'hushfall.data',
               'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((c) => c.put(event.request, copy));
    }
    return response;
  }).catch(() => caches.match(event.request, { ignoreSearch: true })));
});
