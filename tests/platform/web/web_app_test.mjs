// The browser build as a phone's web app, in headless Chromium on two phones (390 x 844 and
// 430 x 932 points at 3 pixels a point, touch): it can be installed; the canvas covers the
// screen and every button stays clear of the notch and the home indicator; the service worker
// serves the whole game, so a reload with the network off reaches the title with the saved
// progress and plays a Kids game by touches; hiding the page during play saves the record and
// coming back shows the pause panel; turning the phone while the game loads throws nothing; a
// second version's worker replaces the first's cache (a browser without storage is
// storage_refused.mjs's). Pictures of the installed look and of a phone held sideways land in
// --out.
//
//   node web_app_test.mjs --page DIR --tools DIR --out DIR
import { cpSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { openBrowser, openPhoneBrowser, firstFrame } from "../../../platform/web/browser.mjs";
import { serve } from "../../../platform/web/serve.mjs";

const arg = (name) => {
  const i = process.argv.indexOf(`--${name}`);
  if (i < 0 || !process.argv[i + 1]) throw new Error(`missing --${name}`);
  return process.argv[i + 1];
};
const pageDir = arg("page"), tools = arg("tools"), out = arg("out");
mkdirSync(out, { recursive: true });
const here = dirname(fileURLToPath(import.meta.url));

let passed = 0, failed = 0;
function check(what, ok, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ` (${detail})` : ""}`);
  ok ? passed++ : failed++;
}

const PHONES = [{ width: 390, height: 844 }, { width: 430, height: 932 }];
// A phone with a notch and a home indicator, in CSS pixels.
const INSETS = { top: 47, right: 0, bottom: 34, left: 0 };
// Title buttons by their tags: the game types 0 to 3 (Kids is 1) and the sound switch.
const KIDS = 1, SOUND = 20;

const problems = [];
// Chromium's own word on SDL's sound output (a ScriptProcessorNode), which its browser side
// has no other way to make.
const NOT_OURS = /ScriptProcessorNode is deprecated/;
function watch(page, where) {
  page.on("console", (m) => {
    if ((m.type() === "error" || m.type() === "warning") && !NOT_OURS.test(m.text()))
      problems.push(`${where}: console ${m.type()}: ${m.text()}`);
  });
  page.on("pageerror", (e) => problems.push(`${where}: page error: ${e.message}`));
}

// A page on a phone with a notch (and, `standalone`, as the installed app shows it); `context`:
// a phone browser's own, else a fresh private one of `browser`.
async function phone(browser, size, { insets = INSETS, standalone = false, context = null } = {}) {
  context = context || await browser.newContext({ viewport: size, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const page = context.pages()[0] || await context.newPage();
  const cdp = await context.newCDPSession(page);
  if (insets) {
    const i = insets;
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: i.top, topMax: i.top, right: i.right,
      rightMax: i.right, bottom: i.bottom, bottomMax: i.bottom, left: i.left, leftMax: i.left } });
  }
  // The installed app as iOS tells it (Chromium's display-mode cannot be emulated headless).
  if (standalone) await page.addInitScript(() => Object.defineProperty(navigator, "standalone", { get: () => true }));
  return { context, page, cdp };
}

// The buttons on show: [{tag, x, y, w, h}] in CSS pixels of the canvas.
const buttons = (page) => page.evaluate(() => {
  const text = UTF8ToString(Module._rainfold_page_buttons());
  return text ? text.split(";").map((b) => {
    const [tag, box] = b.split(":");
    const [x, y, w, h] = box.split(",").map(Number);
    return { tag: Number(tag), x, y, w, h };
  }) : [];
});
async function tapButton(page, tag) {
  const found = (await buttons(page)).find((b) => b.tag === tag);
  if (!found) throw new Error(`no button ${tag} on show: ${JSON.stringify(await buttons(page))}`);
  const canvas = await page.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return [r.left, r.top]; });
  await page.touchscreen.tap(canvas[0] + found.x + found.w / 2, canvas[1] + found.y + found.h / 2);
}
// The board of the game in play, {x, y, w, h} in CSS pixels of the canvas, or null.
const board = (page) => page.evaluate(() => {
  const text = UTF8ToString(Module._rainfold_page_board());
  if (!text) return null;
  const css = Module.canvas.getBoundingClientRect().width / Module.canvas.width;
  const [x, y, w, h] = text.split(",").map((v) => Number(v) * css);
  return { x, y, w, h };
});
// Boxes of `list` (canvas CSS pixels) that leave the part of a phone of `size` no notch or home
// indicator covers, the canvas standing at `at` on the screen.
const outsideSafe = (list, size, at = [0, 0]) => list.filter((b) => b.y + at[1] < INSETS.top - 0.5 ||
  b.y + b.h + at[1] > size.height - INSETS.bottom + 0.5 || b.x + at[0] < INSETS.left - 0.5 ||
  b.x + b.w + at[0] > size.width - INSETS.right + 0.5);
// From the title into the first level of Kids, by touches, through its count-down.
async function playKids(page) {
  await tapButton(page, KIDS);
  await page.waitForTimeout(1200);
  await tapButton(page, 0);  // the first pack
  await page.waitForTimeout(1200);
  await tapButton(page, 0);  // its first level
  await page.waitForTimeout(4000);  // the count-down
}
// The play screen on a phone: the board whole inside the safe part of the canvas, and every
// button of the game too.
async function checkPlayScreen(page, size) {
  const name = `${size.width} x ${size.height}`;
  const shown = await board(page);
  check(`${name}: the board in play is whole inside the safe area`,
    shown !== null && shown.w > size.width / 2 && outsideSafe([shown], size).length === 0, JSON.stringify(shown));
  const inPlay = await buttons(page);
  const playOutside = outsideSafe(inPlay, size);
  // A finger aimed at a button lands beside the board (its box holds a shadow's margin too).
  const overBoard = shown ? inPlay.filter((b) => b.x + b.w / 2 < shown.x + shown.w + 10) : [];
  check(`${name}: the play screen's buttons are inside the safe area, beside the board`,
    inPlay.length >= 6 && playOutside.length === 0 && overBoard.length === 0,
    `${inPlay.length} buttons; outside: ${JSON.stringify(playOutside)}; over the board: ${JSON.stringify(overBoard)}`);
}

// The saved data as IndexedDB holds it: the store file's time and contents.
const storedInDb = (page) => page.evaluate(() => new Promise((done) => {
  const open = indexedDB.open("/save");
  open.onerror = () => done(null);
  open.onsuccess = () => {
    const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get("/save/store.json");
    get.onsuccess = () => {
      const v = get.result;
      done(v ? `${+v.timestamp} ${new TextDecoder().decode(v.contents)}` : null);
      open.result.close();
    };
    get.onerror = () => done(null);
  };
}));
const soundOff = (page) => page.evaluate(() => {
  try {
    const store = JSON.parse(new TextDecoder().decode(FS.readFile("/save/store.json")));
    return atob(store.data).charCodeAt(4840) === 0;
  } catch (e) {
    return null;
  }
});
async function shotPicture(page, name) {
  const png = await page.screenshot();
  writeFileSync(join(out, `${name}.png`), png);
  return png;
}

const server = await serve(pageDir);
const port = server.address().port;
const url = `http://127.0.0.1:${port}/`;
const browser = await openBrowser(tools);
let second = null;
try {
  // --- the first phone: install, fill, offline, hidden and back, then a new version -------------
  // A browser profile of its own: a private window cannot install an app.
  const profile = join(out, "profile");
  rmSync(profile, { recursive: true, force: true });
  const { context, page, cdp } = await phone(browser, PHONES[0],
    { context: await openPhoneBrowser(tools, profile, PHONES[0]) });
  watch(page, "390x844");
  await page.goto(url);
  await firstFrame(page);
  const { installabilityErrors: errors } = await cdp.send("Page.getInstallabilityErrors");
  check("the installability errors list is empty", errors.length === 0, errors.map((e) => e.errorId).join(", "));
  const manifest = await cdp.send("Page.getAppManifest");
  check("the manifest parses without errors", manifest.errors.length === 0 && manifest.url.endsWith("manifest.json"),
    manifest.errors.map((e) => e.message).join("; "));

  for (const [i, size] of PHONES.entries()) {
    const p = i === 0 ? page : (await phone(browser, size)).page;
    if (i > 0) {
      watch(p, `${size.width}x${size.height}`);
      await p.goto(url);
      await firstFrame(p);
    }
    await p.waitForTimeout(2500);  // the title's buttons slide in
    const fit = await p.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return { box: [r.left, r.top, r.width, r.height], view: [innerWidth, innerHeight],
        pixels: [Module.canvas.width, Module.canvas.height] };
    });
    const [bx, by, bw, bh] = fit.box, [vw, vh] = fit.view;
    const bars = Math.max(bx, vw - bx - bw) / vw, barsH = Math.max(by, vh - by - bh) / vh;
    check(`${size.width} x ${size.height}: the canvas covers the screen (no bar wider than 2 %) at the phone's pixels`,
      bars <= 0.02 && barsH <= 0.02 && fit.pixels[0] === Math.round(bw * 3) && fit.pixels[1] === Math.round(bh * 3),
      `${fit.box.join(", ")} on ${fit.view.join("x")}, ${fit.pixels.join("x")} pixels`);
    const all = await buttons(p);
    const outside = outsideSafe(all, size, [bx, by]);
    check(`${size.width} x ${size.height}: the title's buttons are inside the safe area`, all.length >= 8 && outside.length === 0,
      `${all.length} buttons; outside: ${JSON.stringify(outside)}`);
    if (i > 0) {
      // (The first phone plays later, offline.)
      await playKids(p);
      await shotPicture(p, `play-${size.width}x${size.height}`);
      await checkPlayScreen(p, size);
      await p.context().close();
    }
  }

  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
  const cached = await page.evaluate(async () => {
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    return { names, files: (await cache.keys()).map((r) => new URL(r.url).pathname) };
  });
  check("the service worker controls the page, with the whole game in its cache",
    cached.names.length === 1 && ["/index.html", /^\/rainfold\.[0-9a-f]+\.wasm$/, /^\/rainfold\.[0-9a-f]+\.data$/,
      /^\/rainfold-later\.[0-9a-f]+\.data$/, "/manifest.json"]
      .every((f) => cached.files.some((c) => typeof f === "string" ? c === f : f.test(c))),
    `${cached.names.join(", ")}: ${cached.files.length} files`);

  // Progress to keep: the sound switched off on the title.
  const before = await soundOff(page);
  const saves = await page.evaluate(() => Module.rainfoldStorage.saved);
  await tapButton(page, SOUND);
  await page.waitForFunction((n) => Module.rainfoldStorage.saved > n && !Module.rainfoldStorage.busy, saves, { timeout: 10000 });

  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  await page.waitForTimeout(2500);
  const kept = await soundOff(page);
  check("offline, a reload starts the game with its saved progress", before === false && kept === true,
    `sound off before the touch: ${before}, after the reload: ${kept}`);
  await playKids(page);
  const start = await shotPicture(page, "offline-kids");
  await checkPlayScreen(page, PHONES[0]);
  // The piece waits over the board; a touch on one of its ghosts sends it there. The finger
  // tries along the board's lower part until the picture moves.
  let moved = false;
  for (let k = 0; k < 10 && !moved; k++) {
    await page.touchscreen.tap(30 + 22 * k, PHONES[0].height - INSETS.bottom - 20);
    await page.waitForTimeout(700);
    moved = Buffer.compare(await page.screenshot(), start) !== 0;
  }
  check("offline, touches on Kids, its first pack and level play a game", moved);

  // Hidden during play: the record saved at once, the pause panel on coming back.
  // Headless Chromium never hides a page, so the page is told it is hidden as a phone tells it.
  const visibility = (state) => page.evaluate((state) => {
    Object.defineProperty(document, "visibilityState", { configurable: true, get: () => state });
    Object.defineProperty(document, "hidden", { configurable: true, get: () => state === "hidden" });
    document.dispatchEvent(new Event("visibilitychange"));
  }, state);
  const stored = await storedInDb(page);
  await visibility("hidden");
  const hidden = await page.evaluate(() => document.visibilityState);
  await page.waitForFunction((was) => new Promise((done) => {
    const open = indexedDB.open("/save");
    open.onsuccess = () => {
      const get = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").get("/save/store.json");
      get.onsuccess = () => { open.result.close(); done(`${+get.result.timestamp} ${new TextDecoder().decode(get.result.contents)}` !== was); };
    };
  }), stored, { timeout: 5000 }).catch(() => {});
  const saved = await storedInDb(page);
  check("hiding the page during play saves the record in IndexedDB", hidden === "hidden" && saved !== stored,
    `visibility ${hidden}; ${saved !== stored ? "changed" : "unchanged"}`);
  await page.waitForTimeout(500);
  await visibility("visible");
  await page.waitForTimeout(800);
  const back = await buttons(page);
  await page.waitForTimeout(1000);
  const still = await buttons(page);
  await shotPicture(page, "back-from-hidden");
  // The pause panel's four buttons: resume, retry, back and sound, alone on show.
  check("showing the page again shows the pause panel, never live play",
    back.length === 4 && JSON.stringify(back) === JSON.stringify(still), `${back.length} buttons: ${JSON.stringify(back)}`);


  // A second version on the same address: its worker installs beside the first, takes over at the
  // next start while the game loads, and its cache is the only one left.
  await context.setOffline(false);
  const next = join(out, "second-version");
  rmSync(next, { recursive: true, force: true });
  cpSync(pageDir, next, { recursive: true });
  writeFileSync(join(next, "index.html"),
    readFileSync(join(next, "index.html"), "utf8").replace("</body>", "<!-- the second version -->\n</body>"));
  const made = spawnSync("node", [join(here, "../../../platform/web/write_service_worker.mjs"), next, "0.1.0"], { encoding: "utf8" });
  if (made.status !== 0) throw new Error(`write_service_worker: ${made.stderr}`);
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  second = await serve(next, port);
  await page.reload();  // the new worker installs and waits
  await firstFrame(page);
  await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration()).waiting !== null, null, { timeout: 20000 });
  const first = await page.evaluate(() => caches.keys());
  await page.reload();  // it takes over and the page starts again on it
  await page.waitForFunction(() => document.body.innerHTML.includes("the second version") &&
    window.Module && Module.rainfoldFirstFrame, null, { timeout: 30000 });
  const after = await page.evaluate(async () => {
    const names = await caches.keys();
    const html = await (await (await caches.open(names[0])).match("index.html")).text();
    return { names, second: html.includes("the second version") };
  });
  check("a second version's service worker replaces the first's cache",
    after.names.length === 1 && first.length >= 1 && !first.includes(after.names[0]) && after.second,
    `before ${first.join(", ")}; after ${after.names.join(", ")}`);
  await context.close();
  rmSync(profile, { recursive: true, force: true });

  // --- turning the phone while the game loads ---------------------------------------------------
  {
    const { context: c, page: p } = await phone(browser, PHONES[0]);
    watch(p, "turning");
    const thrown = [];
    p.on("pageerror", (e) => thrown.push(e.message));
    await p.goto(url, { waitUntil: "commit" });
    for (let k = 0; k < 8; k++) {
      await p.setViewportSize(k % 2 ? PHONES[0] : { width: PHONES[0].height, height: PHONES[0].width });
      await p.waitForTimeout(120);
    }
    await firstFrame(p);
    await p.waitForTimeout(500);
    const box = await p.evaluate(() => { const r = Module.canvas.getBoundingClientRect(); return [r.width, r.height]; });
    check("turning the phone while the game loads throws nothing, and the game fits the last shape",
      thrown.length === 0 && box[0] === PHONES[0].width && box[1] === PHONES[0].height, `${thrown.join("; ")} ${box.join("x")}`);
    // Held sideways: the portrait game in its 3:4 column, and a word on turning the phone.
    await p.setViewportSize({ width: PHONES[0].height, height: PHONES[0].width });
    await p.waitForTimeout(1500);
    const side = await p.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect(), hint = document.getElementById("turn").getBoundingClientRect();
      return { box: [r.left, r.width, r.height], hint: [hint.width, hint.height, hint.right] };
    });
    await shotPicture(p, "landscape-390x844");
    check("held sideways: the game in a 3:4 column and a hint to turn the phone beside it",
      side.box[2] === PHONES[0].width && side.box[1] === Math.floor(PHONES[0].width * 3 / 4) && side.hint[1] > 0 &&
        side.hint[2] <= side.box[0], `canvas ${side.box.join(", ")}; hint ${side.hint.join(", ")}`);
    // In a browser tab the first touch (here on the bar beside the game) asks for full screen.
    await p.touchscreen.tap(40, 40);
    await p.waitForTimeout(500);
    check("in a browser tab the first touch takes the full screen", await p.evaluate(() => !!document.fullscreenElement));
    await c.close();
  }

  // --- the installed app's look, for a store page -----------------------------------------------
  for (const size of PHONES) {
    const { context: c, page: p } = await phone(browser, size, { standalone: true });
    await p.goto(url);
    await firstFrame(p);
    await p.waitForTimeout(3000);
    await shotPicture(p, `standalone-${size.width}x${size.height}`);
    await p.touchscreen.tap(size.width / 2, 60);  // above the title: nothing to press
    await p.waitForTimeout(500);
    check(`the installed app (${size.width} x ${size.height}) asks for no full screen, it has it`,
      await p.evaluate(() => !document.fullscreenElement));
    await c.close();
  }
} catch (e) {
  check("the run went through", false, e.stack || e.message);
} finally {
  await browser.close();
  server.close();
  if (second) second.close();
}
check("no error or warning in the console or on the page", problems.length === 0, problems.join("; "));
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
