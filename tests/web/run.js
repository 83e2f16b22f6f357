// The browser tests: Debian's Chromium, headless, WebGL 2 on SwiftShader, a phone's viewport
// with touch, driven through the DevTools protocol over a pipe (no package needed).
//   node tests/web/run.js BUILD_DIR [test name ...]
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const root = path.resolve(process.env.CROSSWIRE_WEB_DIR || process.argv[2] || "build/web");
const only = process.argv.slice(3);
const here = path.resolve(__dirname, "../..");
const phone = { width: 844, height: 390, deviceScaleFactor: 2, mobile: true };

function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }

// ------------------------------------------------------------------------------------------
// The browser and its protocol

class Browser {
  async start() {
    this.profile = fs.mkdtempSync(path.join(os.tmpdir(), "crosswire-chromium-"));
    const args = ["--headless=new", "--remote-debugging-pipe", "--no-first-run", "--no-default-browser-check",
      "--user-data-dir=" + this.profile, "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
      "--ignore-gpu-blocklist", "--autoplay-policy=no-user-gesture-required", "--mute-audio",
      "--disable-background-timer-throttling", "--disable-renderer-backgrounding", "about:blank"];
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    this.proc = spawn("chromium", args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    this.proc.stderr.on("data", () => {});
    this.next = 1;
    this.waiting = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    this.proc.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString());
        buffer = buffer.subarray(end + 1);
        if (message.id && this.waiting.has(message.id)) {
          const { resolve, reject } = this.waiting.get(message.id);
          this.waiting.delete(message.id);
          if (message.error) reject(new Error(JSON.stringify(message.error)));
          else resolve(message.result);
        } else if (message.method) {
          for (const l of this.listeners) l(message);
        }
      }
    });
  }

  send(method, params = {}, sessionId) {
    const id = this.next++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    this.proc.stdio[3].write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  async stop() {
    try { await Promise.race([this.send("Browser.close"), sleep(3000)]); } catch (e) { /* gone already */ }
    if (this.proc.exitCode === null) {
      const gone = new Promise((r) => this.proc.once("exit", r));
      this.proc.kill();
      await Promise.race([gone, sleep(5000)]);
    }
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 5 });
  }
}

// One tab with a phone's screen and touch, its console gathered.
class Page {
  constructor(browser) { this.browser = browser; this.console = []; this.errors = []; }

  async open() {
    const { targetId } = await this.browser.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.browser.send("Target.attachToTarget", { targetId, flatten: true });
    this.session = sessionId;
    this.browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === "Runtime.consoleAPICalled") {
        const text = m.params.args.map((a) => a.value !== undefined ? String(a.value) : a.description || "").join(" ");
        this.console.push(text);
        if (m.params.type === "error") this.errors.push(text);
      } else if (m.method === "Runtime.exceptionThrown") {
        const d = m.params.exceptionDetails;
        this.errors.push("exception: " + (d.exception && d.exception.description || d.text));
      } else if (m.method === "Log.entryAdded" && m.params.entry.level === "error") {
        // The favicon of a bare server is no fault of the game.
        if (!/favicon/.test(m.params.entry.url || "")) this.errors.push("log: " + m.params.entry.text);
      }
    });
    await this.send("Runtime.enable");
    await this.send("Log.enable");
    await this.send("Page.enable");
    await this.send("Emulation.setDeviceMetricsOverride", phone);
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  }

  send(method, params) { return this.browser.send(method, params, this.session); }

  async go(url) { this.console.length = 0; await this.send("Page.navigate", { url }); }

  async eval(expression) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error("page: " + r.exceptionDetails.text + " " + expression);
    return r.result.value;
  }

  // The game's answer about an object (see crosswire_query), or null before the game runs.
  async query(name) {
    const text = await this.eval(`window.Module && Module._crosswire_query ? UTF8ToString(Module._crosswire_query(` +
      `(function(){const n=${JSON.stringify(name)};const p=Module._malloc(n.length*4+1);stringToUTF8(n,p,n.length*4+1);return p;})())) : ""`);
    return text ? JSON.parse(text) : null;
  }

  async waitFor(what, test, ms) {
    const until = Date.now() + ms;
    for (;;) {
      // A page still on its way in may not answer yet.
      const v = await test().catch(() => null);
      if (v) return v;
      if (Date.now() > until) throw new Error("timed out waiting for " + what + "\n  console: " + this.console.slice(-15).join("\n  "));
      await sleep(200);
    }
  }

  waitConsole(pattern, ms) {
    return this.waitFor(String(pattern), async () => this.console.find((l) => pattern.test(l)), ms);
  }

  // The centre of an interface element in the page's CSS pixels (y down).
  async centreOf(name) {
    const q = await this.query(name);
    if (!q || !q.object || !q.object.rect) return null;
    const [x, y, w, h] = q.object.rect;
    const scale = q.screen[0] / phone.width;
    return { x: (x + w / 2) / scale, y: (q.screen[1] - (y + h / 2)) / scale };
  }

  async touch(type, points) {
    await this.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id !== undefined ? p.id : i, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  async tap(p) {
    await this.touch("touchStart", [p]);
    await sleep(80);
    await this.touch("touchEnd", []);
  }

  // A finger put down at `from`, moved to `to` in steps, held, and lifted.
  async drag(from, to, { steps = 10, hold = 0, id = 0 } = {}) {
    await this.touch("touchStart", [{ ...from, id }]);
    for (let i = 1; i <= steps; ++i) {
      await sleep(30);
      await this.touch("touchMove", [{ x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps, id }]);
    }
    await sleep(hold);
    await this.touch("touchEnd", []);
  }
}

// ------------------------------------------------------------------------------------------
// The server

function serve() {
  return new Promise((resolve, reject) => {
    const port = 18000 + Math.floor(Math.random() * 2000);
    const proc = spawn("python3", [path.join(here, "tools/web/serve.py"), root, String(port)], { stdio: "ignore" });
    proc.on("error", reject);
    setTimeout(() => resolve({ proc, url: `http://127.0.0.1:${port}/` }), 700);
  });
}

// ------------------------------------------------------------------------------------------
// The tests

async function startByTouch(page, url) {
  await page.go(url);
  await page.waitFor("the start button", () => page.eval(
    `getComputedStyle(document.getElementById("buttons")).display !== "none"`), 60000);
  const r = await page.eval(`(function(){const b=document.getElementById("play-page").getBoundingClientRect();` +
    `return {x:b.x+b.width/2,y:b.y+b.height/2};})()`);
  await page.tap(r);
  await page.waitConsole(/^first frame: /, 30000);
}

function near(a, b, eps) { return a.every((v, i) => Math.abs(v - b[i]) <= eps); }

// The operator's run to its outcome, which must be a win; its last lines are printed.
async function wins(page, address) {
  await page.go(address);
  const line = await page.waitConsole(/^outcome: /, 300000);
  if (!/^outcome: win/.test(line)) throw new Error(line + "\n  " + page.console.slice(-10).join("\n  "));
  console.log("     " + page.console.find((l) => /^state: /.test(l)) + ", " + line);
}

const tests = {
  // The scripted operator plays the map in the page, drawn, as on the desktop, and wins it. The
  // software renderer draws a phone's screen at a frame or two a second, so this one is small, at
  // the lowest quality, and shows one frame in eight (the run is the same as one drawn whole).
  async autopilot(page, url) {
    await page.send("Emulation.setDeviceMetricsOverride", { ...phone, width: 320, height: 180, deviceScaleFactor: 1 });
    await wins(page, url + "?autopilot&seed=1&pref-int=tutorial=1&pref-int=quality=0&frames-per-draw=8");
  },

  // The same without drawing, the page's loop running the headless one (the figures use it).
  async autopilotHeadless(page, url) {
    await wins(page, url + "?autopilot&headless&seed=1&pref-int=tutorial=1");
  },

  // The page loads, a tap starts the game, and the menu's Play button is on the screen, with no
  // error on the console.
  async menu(page, url) {
    // (In English, as the README's picture shows it.)
    await startByTouch(page, url + "?pref-string=selectedLanguage=English");
    await page.waitFor("the menu's Play button", async () => {
      const q = await page.query("Play");
      return q && q.scene === "Menu" && q.object && q.object.rect && q.object.rect[2] > 0;
    }, 20000);
    await sleep(1500);
    if (page.errors.length) throw new Error("console errors:\n  " + page.errors.join("\n  "));
  },

  // A setting changed in the game survives a reload of the page (the browser's storage).
  async settingKept(page, url) {
    await page.go(url + "?start&pref-string=selectedLanguage=Turkish");
    await page.waitConsole(/^first frame: /, 60000);
    await sleep(1500);  // the store writes at the end of a frame; the page carries it over
    await page.go(url + "?start");
    await page.waitConsole(/^first frame: /, 60000);
    const stored = await page.waitFor("the stored language", () => page.eval(
      `(function(){try{return FS.readFile("/data/prefs.json",{encoding:"utf8"})}catch(e){return ""}})()`), 10000);
    if (!/Turkish/.test(stored)) throw new Error("the language did not survive the reload: " + stored.slice(0, 300));
  },

  // Touch: Play is tapped, the stick pushed up walks the player forward, a drag on the right
  // half turns the view.
  async touchPlay(page, url) {
    await startByTouch(page, url + "?pref-int=tutorial=1&pref-string=selectedLanguage=English");
    const play = await page.waitFor("the Play button", () => page.centreOf("Play"), 20000);
    await page.tap(play);
    await page.waitFor("the battlefield", async () => {
      const q = await page.query("Player");
      return q && q.scene === "Battlefield" && q.object;
    }, 60000);
    await sleep(1500);
    const before = (await page.query("Player")).object;
    const stick = { x: 110, y: phone.height - 90 };
    await page.drag(stick, { x: stick.x, y: stick.y - 60 }, { steps: 6, hold: 1500 });
    const walked = (await page.query("Player")).object;
    const moved = Math.hypot(walked.position[0] - before.position[0], walked.position[2] - before.position[2]);
    if (!(moved > 0.3)) throw new Error("the stick did not move the player: " + moved.toFixed(3) + " m");
    await page.drag({ x: 600, y: 200 }, { x: 760, y: 200 }, { steps: 12, hold: 100, id: 5 });
    await sleep(300);
    const turned = (await page.query("Player")).object;
    if (near(turned.forward, walked.forward, 1e-3)) throw new Error("dragging the view did not turn the player");
  },

  // With gyro aiming on, turning the phone (a simulated device orientation) turns the aim in the
  // scope; held still again, the aim stays where the turn left it.
  async gyroAim(page, url) {
    // The operator's frames advance by the fixed step, so a turn of the phone reaches the aim as
    // far as the frames drawn while it turns carry it: drawn small, at the lowest quality and one
    // in four, the run keeps near real time. Held in landscape, as the game is played, so the
    // screen's turn is part of what reaches the aim.
    await page.send("Emulation.setDeviceMetricsOverride", { ...phone, width: 320, height: 180, deviceScaleFactor: 1,
      screenOrientation: { type: "landscapePrimary", angle: 90 } });
    // Held up and tipped back a little (upright, the browser folds a turn about the long axis
    // into alpha, a turn about the screen's normal).
    const held = { alpha: 0, beta: 60, gamma: 0 };
    await page.send("DeviceOrientation.setDeviceOrientationOverride", held);
    await page.go(url + "?autopilot=scope&seed=1&pref-int=tutorial=1&pref-int=gyro=1&pref-int=quality=0&frames-per-draw=4");
    // The operator sits down, leans into the scope and says when the aim is the player's.
    await page.waitConsole(/^autopilot: in the scope/, 300000);
    const aim = async () => {
      const q = await page.query("ScopeCamera");
      if (!q || !q.object) throw new Error("no scope camera after the hand-over");
      return q.object.forward;
    };
    const angle = (a, b) => Math.acos(Math.min(1, a[0] * b[0] + a[1] * b[1] + a[2] * b[2])) * 180 / Math.PI;
    // Where the aim comes to rest: it follows the reading smoothly, frame by frame, so on a slow
    // software renderer it settles later in wall time; a held phone must let it settle at all.
    const settled = (what) => page.waitFor(what, async () => {
      const a = await aim();
      await sleep(1000);
      const b = await aim();
      return angle(a, b) < 0.1 ? b : null;
    }, 60000);
    const still = await settled("the aim at rest in the scope");
    // Turned about the phone's own long axis by 25 degrees over a second, then held.
    for (let i = 1; i <= 20; ++i) {
      await page.send("DeviceOrientation.setDeviceOrientationOverride", { ...held, gamma: 25 * i / 20 });
      await sleep(50);
    }
    const turned = await settled("the aim at rest with the phone held still after the turn");
    const degrees = angle(still, turned);
    if (!(degrees > 2)) throw new Error("turning the phone turned the aim by " + degrees.toFixed(2) + " degrees");
    console.log("     the aim turned " + degrees.toFixed(1) + " degrees and came to rest");
  },
};

// Measurements, run only when named: `node tests/web/run.js build/web figures` (tools/web.sh figures).
const measurements = {
  // The page opened to the menu's first frame, over a local server (its files from the cache
  // emptied first), and the battlefield's mean frame in the browser against the native build.
  async figures(page, url) {
    await page.send("Network.enable");
    await page.send("Network.setCacheDisabled", { cacheDisabled: true });
    const starts = [];
    for (let i = 0; i < 3; ++i) {
      await page.go(url + "?start&no-offline");
      const line = await page.waitConsole(/^first frame: /, 60000);
      starts.push(Number(/first frame: (\d+)/.exec(line)[1]));
    }
    starts.sort((a, b) => a - b);
    console.log(`figure web_start_ms: ${starts[1]} ms (median of 3: ${starts.join(", ")})`);
    const native = process.env.CROSSWIRE_NATIVE;
    if (!native) return;
    const args = "?autopilot&headless&seed=1&pref-int=tutorial=1&frame-stats";
    await page.go(url + args);
    const web = Number(/frame mean: ([\d.]+)/.exec(await page.waitConsole(/^frame mean: /, 300000))[1]);
    const out = require("child_process").execFileSync(native, ["--headless", "--autopilot", "--seed", "1",
      "--pref-int", "tutorial=1", "--frame-stats", "--data-dir", fs.mkdtempSync(path.join(os.tmpdir(), "crosswire-native-"))]).toString();
    const mean = Number(/frame mean: ([\d.]+)/.exec(out)[1]);
    console.log(`figure web_frame_ms: ${web} ms, native ${mean} ms`);
    console.log(`ratio web_frame: ${(web / mean).toFixed(2)}`);
  },
};

async function main() {
  const server = await serve();
  const browser = new Browser();
  await browser.start();
  // Stopped from outside, the browser and the server go too.
  for (const signal of ["SIGINT", "SIGTERM"]) {
    process.on(signal, () => { server.proc.kill(); browser.proc.kill(); process.exit(1); });
  }
  let failed = 0;
  try {
    const all = { ...tests, ...measurements };
    for (const [name, test] of Object.entries(all)) {
      if (only.length ? !only.includes(name) : !(name in tests)) continue;
      const page = new Page(browser);
      await page.open();
      // Each test starts as a first visit: nothing stored by the one before (a language, the
      // picture quality chosen) carries over.
      await page.send("Storage.clearDataForOrigin", { origin: new URL(server.url).origin, storageTypes: "all" });
      const t0 = Date.now();
      try {
        await test(page, server.url);
        // CROSSWIRE_WEB_SHOTS=DIR keeps the page as each test left it (the README's pictures).
        if (process.env.CROSSWIRE_WEB_SHOTS) {
          const shot = await page.send("Page.captureScreenshot", { format: "png" });
          fs.mkdirSync(process.env.CROSSWIRE_WEB_SHOTS, { recursive: true });
          fs.writeFileSync(path.join(process.env.CROSSWIRE_WEB_SHOTS, name + ".png"), Buffer.from(shot.data, "base64"));
        }
        console.log(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
      } catch (e) {
        ++failed;
        console.log(`FAIL ${name}: ${e.message}`);
      }
      await page.send("Page.close").catch(() => {});
    }
  } finally {
    server.proc.kill();
    await browser.stop().catch((e) => console.log("closing the browser: " + e.message));
  }
  process.exit(failed ? 1 : 0);
}

if (require.main === module) main().catch((e) => { console.error(e); process.exit(1); });
module.exports = { Browser, Page, serve, sleep };
