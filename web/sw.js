// The offline copy: every file of the game is kept the first time the page loads, and served
// from the copy from then on; a new build (another version below) replaces it.
"use strict";
const VERSION = "crosswire-@BUILD_ID@";
const FILES = ["./", "index.html", "page.js", "crosswire.js", "crosswire.wasm", "crosswire.data",
               "manifest.webmanifest", "icon.svg"];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(VERSION).then(function (cache) { return cache.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k !== VERSION; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET") return;
  const url = new URL(event.request.url);
  if (url.origin !== location.origin) return;
  // The page's address may carry parameters; the copy is of the page itself.
  const request = url.pathname.endsWith("/") ? new Request(url.origin + url.pathname) : event.request;
  event.respondWith(caches.open(VERSION).then(function (cache) {
    return cache.match(request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
