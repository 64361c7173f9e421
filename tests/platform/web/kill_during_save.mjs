// The browser build's saves against a tab killed while it saves: the sound button is touched
// again and again (each touch saves the game and copies the saved-data folder to the browser's
// storage), the page's renderer is crashed at a random moment, and a new tab on the same
// storage must start with the last save that had completed (or the one under way), never a
// damaged one. RAINFOLD_WEB_KILLS sets how many kills (8 by default, to keep CI short).
//
//   node kill_during_save.mjs --page DIR --tools DIR
import { openBrowser, phoneContext, firstFrame, PHONE } from "../../../platform/web/browser.mjs";
import { serve } from "../../../platform/web/serve.mjs";

const arg = (name) => {
  const i = process.argv.indexOf(`--${name}`);
  if (i < 0 || !process.argv[i + 1]) throw new Error(`missing --${name}`);
  return process.argv[i + 1];
};
const pageDir = arg("page"), tools = arg("tools");
const kills = Number(process.env.RAINFOLD_WEB_KILLS) > 0 ? Number(process.env.RAINFOLD_WEB_KILLS) : 8;

let passed = 0, failed = 0;
function check(what, ok, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ` (${detail})` : ""}`);
  ok ? passed++ : failed++;
}

// The sound button in CSS pixels of the phone's page (design point 314, 243; see browser_test).
const CANVAS = { width: PHONE.width, height: Math.floor(PHONE.width * 16 / 9) };
const CANVAS_TOP = 0;  // the page fits the phone's screen to the canvas, as browser_test does
function toPage(x, y) {
  const scale = Math.max(CANVAS.width / 768, CANVAS.height / 1280);
  const left = (768 - CANVAS.width / scale) / 2, bottom = (1280 - CANVAS.height / scale) / 2;
  return { x: (x - left) * scale, y: (1280 - bottom - y) * scale + CANVAS_TOP };
}
const SOUND = toPage(314, 243);

// Notes, where a crashed renderer cannot take them back, every store file the page starts to
// copy to the browser's storage and the last one whose copy completed.
const ledger = () => {
  const text = () => { try { return new TextDecoder().decode(FS.readFile("/save/store.json")); } catch (e) { return ""; } };
  const copy = FS.syncfs;
  FS.syncfs = function (populate, done) {
    if (populate) return copy.call(FS, populate, done);
    const started = text();
    const seen = JSON.parse(localStorage.getItem("rf-started") || "[]");
    seen.push(started);
    localStorage.setItem("rf-started", JSON.stringify(seen.slice(-6)));
    if (window.rfCopyStarted) window.rfCopyStarted();  // tells the test at once
    return copy.call(FS, populate, (err) => {
      if (!err) localStorage.setItem("rf-done", text());
      done(err);
    });
  };
};

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await openBrowser(tools);
const context = await phoneContext(browser, CANVAS);
const browserCdp = await browser.newBrowserCDPSession();
const random = (() => { let s = 20270102; return () => (s = (s * 1103515245 + 12345) % 2147483648) / 2147483648; })();
let inside = 0, damaged = 0, behind = 0;
const reports = [];
try {
  for (let kill = 0; kill < kills; ++kill) {
    const page = await context.newPage();
    let armed = null;
    await page.exposeFunction("rfCopyStarted", () => { if (armed) { armed(); armed = null; } });
    await page.goto(url);
    await firstFrame(page);
    await page.waitForTimeout(1200);  // the title's buttons slide in
    await page.evaluate(ledger);
    // Known before the touches, so that the kill itself costs no time.
    const { processInfo } = await browserCdp.send("SystemInfo.getProcessInfo");
    const renderers = processInfo.filter((p) => p.type === "renderer").map((p) => p.id);
    // Touches every few frames, each a save; killed at a random moment among them.
    const touches = 6 + Math.floor(random() * 10);
    for (let i = 0; i < touches; ++i) {
      await page.touchscreen.tap(SOUND.x, SOUND.y);
      if (i + 1 < touches) await page.waitForTimeout(30 + Math.floor(random() * 60));
    }
    // Most kills wait for a copy to the browser's storage to be under way (each lasts a few
    // milliseconds), the others fall at a random moment after the last touch.
    const aimed = random() < 0.75;
    const started = new Promise((resolve) => { armed = resolve; });
    if (aimed) await page.touchscreen.tap(SOUND.x, SOUND.y);  // the save whose copy is aimed at
    await Promise.race([aimed ? started : new Promise(() => {}),
      new Promise((resolve) => setTimeout(resolve, aimed ? 1000 : Math.floor(random() * 40)))]);
    // The renderer dies as if the phone's system killed it: SIGKILL, nothing of it runs on.
    for (const id of renderers) { try { process.kill(id, "SIGKILL"); } catch (e) {} }
    await page.waitForEvent("crash", { timeout: 5000 }).catch(() => {});
    await page.close().catch(() => {});

    const again = await context.newPage();
    await again.goto(url);
    await firstFrame(again);
    const found = await again.evaluate(() => {
      const names = FS.readdir("/save");
      let text = "";
      try { text = new TextDecoder().decode(FS.readFile("/save/store.json")); } catch (e) {}
      return { names, text, done: localStorage.getItem("rf-done") || "",
        started: JSON.parse(localStorage.getItem("rf-started") || "[]") };
    });
    if (process.env.RAINFOLD_WEB_KILLS_VERBOSE)
      console.log(`kill ${kill}: ${found.started.length} copies noted, last done ${found.done.length} bytes, found ${found.text.length}, same as done: ${found.text === found.done}`);
    const asides = found.names.filter((n) => n.includes(".damaged-"));
    // A copy had started and not completed when the renderer died.
    if (found.started.length && found.started[found.started.length - 1] !== found.done) inside++;
    let sound = true;
    try { JSON.parse(found.text); } catch (e) { sound = false; }
    if (!sound || asides.length) {
      damaged++;
      reports.push(`kill ${kill}: ${asides.length ? "a damaged save was set aside" : "the save does not read"}`);
    } else if (found.text !== found.done && !found.started.includes(found.text)) {
      behind++;
      reports.push(`kill ${kill}: the reloaded save is neither the last completed one nor one under way`);
    }
    // Clean for the next round: the ledger restarts with this tab's own copies.
    await again.evaluate(() => { localStorage.removeItem("rf-started"); localStorage.removeItem("rf-done"); });
    await again.close();
  }
} catch (e) {
  check("the run went through", false, e.message);
} finally {
  await browser.close();
  server.close();
}
console.log(`kills during saves: ${kills} kills (${inside} while a copy to the browser's storage ran), ${damaged} damaged, ${behind} behind`);
for (const r of reports) console.log(`  ${r}`);
check("every reload found a whole save", damaged === 0);
check("every reload found the last completed save or the one under way", behind === 0);
check("some kills fell while a copy ran (else this tested nothing)", inside > 0, `${inside} of ${kills}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
