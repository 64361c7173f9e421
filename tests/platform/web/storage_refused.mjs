// The browser build where the browser's storage fails. IndexedDB refuses to open (a private
// window, site data blocked): the game starts, tells the player once in its own notice that the
// progress cannot be saved, and plays on. A copy to the storage fails (the storage full): the
// game tells once, tries again by itself, says so once the copy goes through, and a new tab
// finds the last save. Pictures land in --out.
//
//   node storage_refused.mjs --page DIR --tools DIR --out DIR
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { openBrowser, phoneContext, firstFrame, PHONE } from "../../../platform/web/browser.mjs";
import { serve } from "../../../platform/web/serve.mjs";

const arg = (name) => {
  const i = process.argv.indexOf(`--${name}`);
  if (i < 0 || !process.argv[i + 1]) throw new Error(`missing --${name}`);
  return process.argv[i + 1];
};
const pageDir = arg("page"), tools = arg("tools"), out = arg("out");
mkdirSync(out, { recursive: true });

let passed = 0, failed = 0;
function check(what, ok, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ` (${detail})` : ""}`);
  ok ? passed++ : failed++;
}

// A 9:16 phone whose screen the canvas covers; design points (768 x 1280, y up) -> CSS pixels.
const CANVAS = { width: PHONE.width, height: Math.floor(PHONE.width * 16 / 9) };
function toPage([x, y]) {
  const scale = Math.max(CANVAS.width / 768, CANVAS.height / 1280);
  const left = (768 - CANVAS.width / scale) / 2, bottom = (1280 - CANVAS.height / scale) / 2;
  return { x: (x - left) * scale, y: (1280 - bottom - y) * scale };
}
const SOUND = toPage([314, 243]), CLASSIC = toPage([384, 839]);
const FAILING = "Your progress cannot be saved right now. The game keeps trying.";
const RECOVERED = "Your progress is saved again.";

// The game's log lines (its notices are logged as it shows them) and the page's own errors.
function listen(page) {
  const lines = [], errors = [];
  page.on("console", (m) => lines.push(m.text()));
  page.on("pageerror", (e) => errors.push(e.message));
  return { lines, errors, count: (text) => lines.filter((l) => l.includes(text)).length };
}
async function shot(page, name) {
  const png = await page.locator("#canvas").screenshot();
  writeFileSync(join(out, `${name}.png`), png);
  return png;
}
const storeText = (page) => page.evaluate(() => {
  try { return new TextDecoder().decode(FS.readFile("/save/store.json")); } catch (e) { return ""; }
});

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await openBrowser(tools);
try {
  // --- IndexedDB refuses to open, or is not there at all ------------------------------------------
  const refusals = {
    // Every open fails as a browser that keeps no site data fails it: an error event, later.
    "an open refused": () => {
      IDBFactory.prototype.open = function () {
        const request = { error: new DOMException("The user denied permission to access the database.", "UnknownError") };
        setTimeout(() => {
          if (request.onerror) request.onerror.call(request, { target: request, preventDefault() {} });
        }, 0);
        return request;
      };
    },
    "no IndexedDB at all": () => {
      Object.defineProperty(window, "indexedDB", { get() { throw new DOMException("refused", "SecurityError"); } });
    },
  };
  for (const [how, refusal] of Object.entries(refusals)) {
    const name = how.replace(/ /g, "-");
    const context = await phoneContext(browser, CANVAS);
    await context.addInitScript(refusal);
    const page = await context.newPage();
    const log = listen(page);
    await page.goto(url);
    await firstFrame(page);
    await page.waitForTimeout(1500);
    const told = await shot(page, `${name}-notice`);
    // Saves (each touch on the sound button is one) and the game's retries every two seconds.
    for (let i = 0; i < 3; ++i) {
      await page.touchscreen.tap(SOUND.x, SOUND.y);
      await page.waitForTimeout(400);
    }
    await page.waitForTimeout(4500);
    check(`${how}: the game says so once, in its own words`, log.count(FAILING) === 1,
      `${log.count(FAILING)} times`);
    check("... and the page shows no notice of its own beside it",
      await page.evaluate(() => !document.getElementById("notice")));
    check("... and says nothing about it being saved again", log.count(RECOVERED) === 0);
    // The game plays on: a game starts and its pieces fall.
    await page.touchscreen.tap(CLASSIC.x, CLASSIC.y);
    await page.waitForTimeout(4000);
    const a = await shot(page, `${name}-play`);
    await page.waitForTimeout(1500);
    const b = await shot(page, `${name}-play-later`);
    check("... and the game plays on (a game started, its picture moving)",
      !a.equals(told) && !a.equals(b) && log.errors.length === 0, log.errors.join("; "));
    await context.close();
  }

  // --- a copy to the storage fails, then goes through ---------------------------------------------
  {
    const context = await phoneContext(browser, CANVAS);
    await context.addInitScript(() => {
      // While window.rfFull is set, every write fails as on a full storage.
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.rfFull) throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
        return put.apply(this, args);
      };
    });
    const page = await context.newPage();
    const log = listen(page);
    await page.goto(url);
    await firstFrame(page);
    await page.waitForTimeout(1500);
    await page.evaluate(() => { window.rfFull = true; });
    await page.touchscreen.tap(SOUND.x, SOUND.y);
    await page.waitForTimeout(800);
    await page.touchscreen.tap(SOUND.x, SOUND.y);
    await page.waitForTimeout(3000);  // a retry or more, still failing
    await shot(page, "full-notice");
    check("a full storage: the game says so once", log.count(FAILING) === 1, `${log.count(FAILING)} times`);
    const last = await storeText(page);
    await page.evaluate(() => { window.rfFull = false; });
    await page.waitForTimeout(4500);  // the next retry copies the saved data
    check("... tries again by itself and says once that the progress is saved again",
      log.count(RECOVERED) === 1 && log.count(FAILING) === 1, `${log.count(RECOVERED)} times`);
    await page.close();
    const again = await context.newPage();
    await again.goto(url);
    await firstFrame(again);
    check("... and a new tab starts with the last save", last.length > 0 && (await storeText(again)) === last);
    await context.close();
  }
} catch (e) {
  check("the run went through", false, e.stack || e.message);
} finally {
  await browser.close();
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
