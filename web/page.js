// The page around the game: loading with a progress bar, the start buttons (full screen,
// landscape, the motion permission some phones ask for), the browser's storage, touch
// cancels and the gyroscope handed to the game, and the offline copy.
"use strict";
(function () {
  const params = new URLSearchParams(location.search);
  const statusLine = document.getElementById("status");
  const fill = document.getElementById("fill");
  const buttons = document.getElementById("buttons");
  const errorBox = document.getElementById("error");
  const start = document.getElementById("start");
  const canvas = document.getElementById("canvas");

  function fail(message) {
    errorBox.textContent = message;
    errorBox.style.display = "block";
    statusLine.textContent = "";
    buttons.style.display = "none";
  }

  // The game draws with WebGL 2; without it there is nothing to load.
  if (!document.createElement("canvas").getContext("webgl2")) {
    fail("This browser cannot show the game: it needs WebGL 2, which is missing or switched off " +
         "here. Try an up-to-date Chrome, Firefox or Safari, or switch on hardware acceleration.");
    console.warn("WebGL 2 is not available");
    return;
  }

  // The command line the page's address asks for: ?autopilot[=mode], ?seed=N, ?frames=N,
  // ?fixed-dt=S, ?frames-per-draw=N, ?no-ads, ?headless, ?pref-int=KEY=V (and -float, -string).
  function commandLine() {
    const args = ["--data-dir", "/data"];
    for (const [key, value] of params) {
      if (["autopilot"].includes(key)) args.push(value ? "--" + key + "=" + value : "--" + key);
      else if (["no-ads", "headless", "keep-running", "frame-stats"].includes(key)) args.push("--" + key);
      else if (["seed", "frames", "fixed-dt", "frames-per-draw", "pref-int", "pref-float", "pref-string"].includes(key))
        args.push("--" + key, value);
    }
    if (!params.has("headless")) {
      args.push("--width", String(Math.max(64, innerWidth)), "--height", String(Math.max(64, innerHeight)));
    }
    return args;
  }

  // Writes land in memory first; this carries them to IndexedDB, close writes gathered into one.
  let syncing = false, again = false;
  function persistFiles() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn("saving to the browser's storage failed: " + err);
      if (again) { again = false; persistFiles(); }
    });
  }

  let loaded = false, started = false;
  const Module = window.Module = {
    canvas: canvas,
    noInitialRun: true,
    persistFiles: persistFiles,
    print: function (text) { console.log(text); },
    // The engine's errors say "[error]"; the rest of its messages are not failures.
    printErr: function (text) {
      if (/^\[(error|critical)\]/.test(text) || /^crosswire: /.test(text)) console.error(text);
      else console.warn(text);
    },
    setStatus: function (text) {
      // emscripten reports "Downloading data... (got/total)".
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
      if (m) {
        fill.style.width = (100 * Number(m[1]) / Math.max(1, Number(m[2]))).toFixed(1) + "%";
        statusLine.textContent = "Loading… " + Math.round(Number(m[1]) / 1048576) + " of " +
          Math.round(Number(m[2]) / 1048576) + " MB";
      }
    },
    preRun: [function () {
      // The preferences and analytics folder keeps its files in IndexedDB across visits.
      FS.mkdir("/data");
      FS.mount(IDBFS, {}, "/data");
      Module.addRunDependency("stored files");
      FS.syncfs(true, function (err) {
        if (err) console.warn("reading the browser's storage failed: " + err);
        Module.removeRunDependency("stored files");
      });
    }],
    onRuntimeInitialized: function () {
      loaded = true;
      fill.style.width = "100%";
      statusLine.textContent = "";
      buttons.style.display = "flex";
      // Runs of the operator and headless runs start at once.
      if (params.has("autopilot") || params.has("headless") || params.has("start")) begin(false);
    },
  };

  // What only a tap may ask for: full screen, landscape, the motion sensors, the sound.
  async function gestureRequests(fullscreen) {
    if (fullscreen && document.documentElement.requestFullscreen) {
      try {
        await document.documentElement.requestFullscreen({ navigationUI: "hide" });
        if (screen.orientation && screen.orientation.lock) await screen.orientation.lock("landscape");
      } catch (e) {
        console.warn("full screen or landscape refused: " + e.message);
      }
    }
    for (const E of [window.DeviceMotionEvent, window.DeviceOrientationEvent]) {
      if (E && typeof E.requestPermission === "function") {
        try { await E.requestPermission(); } catch (e) { console.warn("motion sensors refused: " + e.message); }
      }
    }
  }

  function begin(fullscreen) {
    if (!loaded || started) return;
    started = true;
    gestureRequests(fullscreen).finally(function () {
      start.style.display = "none";
      canvas.focus();
      Module.callMain(commandLine());
    });
  }
  // Touch first (a phone's tap), click for the mouse; either counts once.
  for (const [id, full] of [["play-full", true], ["play-page", false]]) {
    const button = document.getElementById(id);
    button.addEventListener("click", function () { begin(full); });
    button.addEventListener("touchend", function (e) { e.preventDefault(); begin(full); });
  }

  // A cancelled touch must not press what is under the finger. SDL would report it as a lift,
  // so it never sees the cancel; the game ends every press without a click instead.
  window.addEventListener("touchcancel", function (e) {
    if (e.target !== canvas) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    if (started && Module._crosswire_touch_cancel) Module._crosswire_touch_cancel();
  }, { capture: true, passive: false });
  // No scrolling, zooming or long-press menu on the page.
  for (const type of ["touchstart", "touchmove", "gesturestart", "dblclick"]) {
    document.addEventListener(type, function (e) { if (e.target === canvas) e.preventDefault(); },
                              { passive: false });
  }

  // The gyroscope: the rotation rate of the motion events where the browser gives one, else
  // the change of the orientation events (what a desktop browser's sensor emulation sends).
  const rad = Math.PI / 180;
  let lastMotion = -1e9, lastOrientation = null;
  function screenAngle() {
    return screen.orientation ? screen.orientation.angle : (window.orientation || 0);
  }
  function gyro(x, y, z) {
    if (started && Module._crosswire_gyro) Module._crosswire_gyro(x, y, z, screenAngle());
  }
  window.addEventListener("devicemotion", function (e) {
    const r = e.rotationRate;
    if (!r || r.alpha === null) return;
    // Some browsers (and sensor emulation) send motion events whose rate stays zero however the
    // device turns: only a rate that moves makes them the source.
    const now = performance.now();
    if (r.alpha || r.beta || r.gamma) lastMotion = now;
    if (now - lastMotion < 1000) gyro((r.beta || 0) * rad, (r.gamma || 0) * rad, (r.alpha || 0) * rad);
  });
  function turn(a, b) { let d = a - b; while (d > 180) d -= 360; while (d < -180) d += 360; return d; }
  window.addEventListener("deviceorientation", function (e) {
    if (e.alpha === null) return;
    const now = performance.now();
    const o = { t: now, alpha: e.alpha, beta: e.beta, gamma: e.gamma };
    const last = lastOrientation;
    lastOrientation = o;
    if (now - lastMotion < 1000 || !last) return;
    const dt = Math.max((now - last.t) / 1000, 1 / 240);
    gyro(turn(o.beta, last.beta) * rad / dt, turn(o.gamma, last.gamma) * rad / dt,
         turn(o.alpha, last.alpha) * rad / dt);
    // A held pose stands still: the rate goes back to zero if no new reading follows.
    clearTimeout(window.crosswireGyroRest);
    window.crosswireGyroRest = setTimeout(function () { gyro(0, 0, 0); }, 150);
  });

  // The offline copy: the service worker keeps every file of the game once it has loaded.
  if ("serviceWorker" in navigator && window.isSecureContext && !params.has("no-offline")) {
    navigator.serviceWorker.register("sw.js").catch(function (e) {
      console.warn("offline copy unavailable: " + e.message);
    });
  }

  const script = document.createElement("script");
  script.src = "crosswire.js";
  script.onerror = function () { fail("The game's files could not be loaded."); };
  document.body.appendChild(script);
})();
