// The browser build on a phone's screen in headless Chromium: it loads cleanly, draws the title
// screen as the desktop does, a touch switches the sound off (and that survives a reload and a
// closed tab), a touch opens the help pages (on a slow link once their pictures have come), a
// touch on Classic starts a game whose pieces fall and answer the finger, a damaged save is
// kept aside while the game starts clean, and touches on Kids, its first pack and its first
// level start a one-touch game whose piece goes
// where a touch on one of its ghosts sends it. In a browser without WebGL the game's own
// rasteriser draws the same pictures. The title, help and level pictures are compared with the
// desktop's headless picture of the same moment. Pictures land in --out.
//
//   node browser_test.mjs --page DIR --tools DIR --desktop PROGRAM --out DIR
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { openBrowser, phoneContext, firstFrame, PHONE } from "../../../platform/web/browser.mjs";
import { serve } from "../../../platform/web/serve.mjs";

const arg = (name) => {
  const i = process.argv.indexOf(`--${name}`);
  if (i < 0 || !process.argv[i + 1]) throw new Error(`missing --${name}`);
  return process.argv[i + 1];
};
const pageDir = arg("page"), tools = arg("tools"), desktop = arg("desktop"), out = arg("out");
mkdirSync(out, { recursive: true });

let passed = 0, failed = 0;
function check(what, ok, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ` (${detail})` : ""}`);
  ok ? passed++ : failed++;
}

// A 9:16 phone, the shape the touches below are measured for; the canvas covers its screen.
// (The taller phones of today are the web app test's.)
const CANVAS = { width: PHONE.width, height: Math.floor(PHONE.width * 16 / 9) };
const CANVAS_TOP = 0;
// Design points (768 x 1280, y up, cropped to cover the canvas) -> CSS pixels of the canvas.
function toCanvas(x, y) {
  const scale = Math.max(CANVAS.width / 768, CANVAS.height / 1280);
  const left = (768 - CANVAS.width / scale) / 2, bottom = (1280 - CANVAS.height / scale) / 2;
  return { x: (x - left) * scale, y: (1280 - bottom - y) * scale };
}
function toPage(x, y) {
  const c = toCanvas(x, y);
  return { x: c.x, y: c.y + CANVAS_TOP };
}
const SOUND = [314, 243], HELP = [594, 243], CLASSIC = [384, 839], BACK = [90, 1208];
const KIDS = [384, 700], PACK_1 = [214, 803], LEVEL_1 = [157, 973];
// The board: ten columns of 50 points from x 34, rows of 50 points from the bottom.
const boardCell = (col, row) => [34 + 50 * col + 25, 50 * row + 25];
// The sound button's square on the canvas's picture (device pixels), for the mark.
const soundBox = (() => {
  const c = toCanvas(...SOUND), r = 75 * Math.max(CANVAS.width / 768, CANVAS.height / 1280);
  return { x: (c.x - r) * PHONE.scale, y: (c.y - r) * PHONE.scale, w: 2 * r * PHONE.scale, h: 2 * r * PHONE.scale };
})();

// The desktop's pictures of the same moments, headless at the phone's pixel size. The title
// animates, so each moment is taken at the same time after its start or its touch.
// They land beside the browser's, in a folder of their own made anew each run.
const ref = join(out, "desktop");
rmSync(ref, { recursive: true, force: true });
mkdirSync(ref, { recursive: true });
const script = [
  `90 shot ${ref}/title.png`,
  `91 tap ${SOUND.join(" ")}`,
  `180 shot ${ref}/sound.png`,
  `181 tap ${HELP.join(" ")}`,
  `270 shot ${ref}/help.png`,
  "271 quit",
].join("\n");
// A second start on the saved data of the first: the title with the sound off from the start.
const again = `90 shot ${ref}/title-off.png\n91 quit`;
// A third on fresh data: Kids, its first pack, its first level, and the game after its count-down.
const kids = [`90 tap ${KIDS.join(" ")}`, `150 tap ${PACK_1.join(" ")}`, `210 tap ${LEVEL_1.join(" ")}`,
  `420 shot ${ref}/kids.png`, "421 quit"].join("\n");
// And the title at a pixel a point, as a browser without WebGL draws it.
const points = `90 shot ${ref}/title-points.png\n91 quit`;
for (const [name, text, data, scale] of [["first", script, "data", PHONE.scale],
  ["again", again, "data", PHONE.scale], ["kids", kids, "kids-data", PHONE.scale], ["points", points, "points-data", 1]]) {
  writeFileSync(join(ref, `${name}.txt`), text + "\n");
  const run = spawnSync(desktop, ["--headless", "--window", `${CANVAS.width * scale}x${CANVAS.height * scale}`,
    "--data", join(ref, data), "--script", join(ref, `${name}.txt`)], { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`the desktop reference run failed: ${run.stderr}`);
}

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await openBrowser(tools);
const context = await phoneContext(browser, CANVAS);
const problems = [];
function watch(page) {
  page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("requestfailed", (r) => problems.push(`request failed: ${r.url()}`));
}

// Compares two PNGs inside the page (its canvas decodes them): the mean difference per channel
// (0-255) and the share of pixels where some channel differs by more than 64.
// `stretch`: b is a smaller picture of the same screen, stretched over a as a browser does.
async function compare(page, a, b, box, stretch = false) {
  return page.evaluate(async ([a, b, box, stretch]) => {
    const load = async (data) => {
      const img = new Image();
      img.src = "data:image/png;base64," + data;
      await img.decode();
      return img;
    };
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (!stretch && (ia.width !== ib.width || ia.height !== ib.height))
      return { sizes: `${ia.width}x${ia.height} vs ${ib.width}x${ib.height}`, mean: 255, share: 1 };
    const r = box || { x: 0, y: 0, w: ia.width, h: ia.height };
    const pixels = (img) => {
      const c = document.createElement("canvas");
      c.width = r.w; c.height = r.h;
      const g = c.getContext("2d");
      g.drawImage(img, -r.x, -r.y, ia.width, ia.height);
      return g.getImageData(0, 0, r.w, r.h).data;
    };
    const pa = pixels(ia), pb = pixels(ib);
    let sum = 0, off = 0;
    for (let i = 0; i < pa.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; k++) {
        const d = Math.abs(pa[i + k] - pb[i + k]);
        sum += d;
        worst = Math.max(worst, d);
      }
      if (worst > 64) off++;
    }
    return { mean: sum / (pa.length / 4 * 3), share: off / (pa.length / 4) };
  }, [a.toString("base64"), b.toString("base64"), box, stretch]);
}
const fmt = (d) => d.sizes ? d.sizes : `mean ${d.mean.toFixed(2)}, ${(d.share * 100).toFixed(2)}% of pixels off`;
// Within tolerance: the same screen, drawn by another renderer at another moment of its rain.
const alike = (d) => !d.sizes && d.mean < 8 && d.share < 0.04;

async function shot(page, name) {
  const png = await page.locator("#canvas").screenshot();
  writeFileSync(join(out, `${name}.png`), png);
  return png;
}
async function touch(page, [x, y]) {
  const p = toPage(x, y);
  await page.touchscreen.tap(p.x, p.y);
}
// A rectangle of design points as a box of the canvas's picture (device pixels), cut to the canvas.
function pictureBox(x0, y0, x1, y1) {
  const a = toCanvas(x0, y1), b = toCanvas(x1, y0);
  const left = Math.max(0, Math.round(a.x * PHONE.scale)), top = Math.max(0, Math.round(a.y * PHONE.scale));
  const right = Math.min(CANVAS.width * PHONE.scale, Math.round(b.x * PHONE.scale));
  const bottom = Math.min(CANVAS.height * PHONE.scale, Math.round(b.y * PHONE.scale));
  return { x: left, y: top, w: right - left, h: bottom - top };
}
const BOARD = pictureBox(34, 0, 534, 1280), BOARD_FOOT = pictureBox(34, 0, 534, 150);
// The play screen's panel beside the board: its buttons and labels above the next piece, and
// its tools and buttons below the turn button.
const PANEL_TOP = pictureBox(534, 1010, 768, 1280), PANEL_FOOT = pictureBox(534, 0, 768, 520);
const refPng = (name) => readFileSync(join(ref, `${name}.png`));
const storedSound = (page) => page.evaluate(() => {
  try {
    return JSON.parse(new TextDecoder().decode(FS.readFile("/save/store.json")));
  } catch (e) {
    return null;
  }
});
const savesDone = (page, after) => page.waitForFunction(
  (n) => Module.rainfoldStorage && !Module.rainfoldStorage.busy && Module.rainfoldStorage.saved > n, after, { timeout: 10000 });

try {
  let page = await context.newPage();
  watch(page);
  await page.goto(url);
  await firstFrame(page);
  await page.waitForTimeout(1500);  // the desktop's 90 frames
  const title = await shot(page, "title");
  const d = await compare(page, title, refPng("title"));
  check("the title screen is drawn as on the desktop", alike(d), fmt(d));
  const canvas = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { pixels: [Module.canvas.width, Module.canvas.height], box: [r.left, r.top, r.width, r.height],
      webgl: !!window.GLctx };
  });
  check("where the browser has WebGL, it draws the game", canvas.webgl);
  check("the canvas covers the 9:16 screen at the phone's pixel density",
    canvas.pixels[0] === CANVAS.width * PHONE.scale && canvas.pixels[1] === CANVAS.height * PHONE.scale &&
    canvas.box[0] === 0 && canvas.box[2] === CANVAS.width && canvas.box[3] === CANVAS.height &&
    canvas.box[1] === CANVAS_TOP, `${canvas.pixels.join("x")} pixels at ${canvas.box.join(", ")}`);
  // A phone keeps a page's sound suspended until it is touched. Headless Chromium lets it play
  // at once, so the phone's state is made here; the first touch must then start the sound.
  const audioBefore = await page.evaluate(async () => {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return "none";
    await ctx.suspend();
    return ctx.state;
  });

  const savedBefore = await page.evaluate(() => Module.rainfoldStorage.saved);
  const storedBefore = JSON.stringify(await storedSound(page));
  await touch(page, SOUND);
  await page.waitForTimeout(1500);
  const soundOff = await shot(page, "sound-off");
  const audioAfter = await page.evaluate(() => Module.SDL2.audioContext.state);
  check("sound waits for the first touch, then plays", audioBefore === "suspended" && audioAfter === "running",
    `${audioBefore} -> ${audioAfter}`);
  const mark = await compare(page, soundOff, title, soundBox);
  const markRef = await compare(page, soundOff, refPng("sound"), soundBox);
  // The buttons breathe, so the mark is judged by which picture it is nearer: the desktop's
  // sound-off one, not the sound-on one it was a moment before.
  check("a touch on the sound button switches its mark", mark.mean > 6 && markRef.mean < 0.6 * mark.mean,
    `changed by ${fmt(mark)}; against the desktop ${fmt(markRef)}`);
  await savesDone(page, savedBefore);
  const stored = await storedSound(page);
  check("the switch is saved in the browser's storage", stored !== null && JSON.stringify(stored) !== storedBefore,
    stored ? `keys ${Object.keys(stored).join(", ")}` : "no /save/store.json");

  await page.reload();
  await firstFrame(page);
  await page.waitForTimeout(1500);
  const reloaded = await shot(page, "reloaded");
  // Off as on the desktop's second start, and not the sound-on mark of the first.
  const stillOff = async (png) => {
    const whole = await compare(page, png, refPng("title-off"));
    const mark = await compare(page, png, refPng("title-off"), soundBox);
    const on = await compare(page, png, title, soundBox);
    return { ok: alike(whole) && mark.mean < 0.6 * on.mean, text: `${fmt(whole)}; the mark ${fmt(mark)}, against sound on ${fmt(on)}` };
  };
  const kept = await stillOff(reloaded);
  check("after a reload the sound is still off", kept.ok, kept.text);
  check("the reloaded page reads the same saved data", JSON.stringify(await storedSound(page)) === JSON.stringify(stored));

  await page.close();
  page = await context.newPage();
  watch(page);
  await page.goto(url);
  await firstFrame(page);
  await page.waitForTimeout(1500);
  const reopened = await stillOff(await shot(page, "reopened"));
  check("after the tab was closed and opened again the sound is still off", reopened.ok, reopened.text);

  await touch(page, HELP);
  await page.waitForTimeout(1500);
  const help = await compare(page, await shot(page, "help"), refPng("help"));
  check("a touch on help opens the help pages", alike(help), fmt(help));

  // A game: back to the title, a touch on Classic, the count-down, then pieces that fall by
  // themselves and answer a drag and a tap.
  await touch(page, BACK);
  await page.waitForTimeout(1500);
  const before = await shot(page, "title-again");
  await touch(page, CLASSIC);
  await page.waitForTimeout(4000);
  const playing = await shot(page, "play-1");
  const left = await compare(page, playing, before);
  check("a touch on Classic starts a game", left.mean > 20, `the screen changed by ${fmt(left)}`);
  await page.waitForTimeout(1500);
  const later = await shot(page, "play-2");
  const fell = await compare(page, later, playing);
  check("its piece falls by itself", fell.mean > 0.2, `changed by ${fmt(fell)}`);
  const from = toPage(384, 700), to = toPage(150, 700);
  await page.evaluate(async ([from, to]) => {
    // A finger's drag across the board: touch events as a phone's screen sends them.
    const canvas = Module.canvas;
    const send = (type, x, y) => {
      const t = new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y });
      canvas.dispatchEvent(new TouchEvent(type, { touches: type === "touchend" ? [] : [t],
        targetTouches: type === "touchend" ? [] : [t], changedTouches: [t], bubbles: true, cancelable: true }));
    };
    send("touchstart", from.x, from.y);
    for (let i = 1; i <= 8; i++) {
      await new Promise((r) => requestAnimationFrame(r));
      send("touchmove", from.x + (to.x - from.x) * i / 8, from.y);
    }
    send("touchend", to.x, to.y);
  }, [from, to]);
  await page.waitForTimeout(300);
  const dragged = await shot(page, "play-3");
  await touch(page, [384, 700]);
  await page.waitForTimeout(300);
  const turned = await shot(page, "play-4");
  const moved = await compare(page, dragged, later), spun = await compare(page, turned, dragged);
  check("a drag and a tap move the game on", moved.mean > 0.2 && spun.mean > 0.2,
    `after the drag ${fmt(moved)}; after the tap ${fmt(spun)}`);

  // A damaged save (as a crash of the browser's storage could leave): the game starts clean,
  // and the damaged file is kept aside, never deleted.
  await page.evaluate(() => new Promise((done) => {
    FS.writeFile("/save/store.json", "{\"sound\": tru");
    FS.syncfs(false, done);
  }));
  await page.reload();
  await firstFrame(page);
  await page.waitForTimeout(1500);
  const fresh = await compare(page, await shot(page, "after-damage"), refPng("title"));
  const asides = await page.evaluate(() => FS.readdir("/save").filter((n) => n.startsWith("store.json.damaged-"))
    .map((n) => new TextDecoder().decode(FS.readFile("/save/" + n))));
  check("a damaged save is kept aside and the game starts clean", alike(fresh) && asides.includes("{\"sound\": tru"),
    `${fmt(fresh)}; kept: ${JSON.stringify(asides)}`);

  // A one-touch game: Kids, its first pack and its first level by touches, as on the desktop.
  // Its piece waits at the top while ghosts on the board show where it may go; a touch on a ghost
  // sends it there along its route, a touch beside them shows the next ghosts. The finger tries
  // the bottom row from the middle out until it meets a ghost.
  for (const [button, name] of [[KIDS, "kids-packs"], [PACK_1, "kids-levels"]]) {
    await touch(page, button);
    await page.waitForTimeout(1000);
    await shot(page, name);
  }
  await touch(page, LEVEL_1);
  await page.waitForTimeout(3500);
  const waiting = await shot(page, "kids-1");
  // Pieces, ghosts and the clock's second differ from run to run; the panels around them do not.
  const panels = [];
  for (const box of [PANEL_TOP, PANEL_FOOT]) panels.push(await compare(page, waiting, refPng("kids"), box));
  check("touches on Kids, its first pack and its first level start a one-touch game as on the desktop",
    panels.every(alike), panels.map(fmt).join("; "));
  const still = await compare(page, await shot(page, "kids-2"), waiting, BOARD);
  let walk = null, tries = 0, landed = null;
  for (const col of [4, 5, 3, 6, 2, 7, 1, 8]) {
    tries++;
    await touch(page, boardCell(col, 0));
    await page.waitForTimeout(120);
    const a = await shot(page, `kids-touch-${tries}a`);
    await page.waitForTimeout(200);
    const b = await shot(page, `kids-touch-${tries}b`);
    const d = await compare(page, b, a, BOARD);
    if (d.mean > Math.max(0.3, 4 * still.mean)) {
      walk = d;
      await page.waitForTimeout(2500);
      landed = await compare(page, await shot(page, "kids-placed"), waiting, BOARD_FOOT);
      break;
    }
  }
  check("a touch on a ghost sends the waiting piece down its route", walk !== null,
    walk ? `touch ${tries}: the board changed by ${fmt(walk)} in 0.2 s, against ${fmt(still)} while it waited`
      : `no touch of ${tries} moved it (waiting: ${fmt(still)})`);
  check("the piece comes to rest at the foot of the board", landed !== null && landed.mean > 8,
    landed ? `the board's foot changed by ${fmt(landed)}` : "it never moved");
  await page.close();

  // On a slow link the title shows before the rest of the game has arrived; a touch on help
  // meanwhile waits, and opens the help pages once their pictures are there.
  // A context of its own: the service worker of the visits above would serve the rest at once.
  const slow = await browser.newContext({ viewport: { width: CANVAS.width, height: CANVAS.height },
    deviceScaleFactor: PHONE.scale, isMobile: true, hasTouch: true, serviceWorkers: "block" });
  page = await slow.newPage();
  watch(page);
  let release;
  const held = new Promise((ok) => { release = ok; });
  await page.route(/rainfold-later\.[0-9a-f]+\.data$/, async (route) => { await held; await route.continue(); });
  await page.goto(url);
  await firstFrame(page);
  await page.waitForTimeout(1500);
  await touch(page, HELP);
  await page.waitForTimeout(1000);
  const waitingWord = await page.evaluate(() => document.getElementById("waiting")?.textContent ?? "");
  const waited = await compare(page, await shot(page, "help-waiting"), refPng("title"));
  const arrivedBefore = await page.evaluate(() => FS.analyzePath("/assets/later.arrived").exists);
  release();
  await page.waitForFunction(() => FS.analyzePath("/assets/later.arrived").exists, null, { timeout: 10000 });
  await page.waitForTimeout(1500);
  const opened = await compare(page, await shot(page, "help-after-wait"), refPng("help"));
  check("before the rest of the game arrives the title shows, and a touch on help waits for it",
    !arrivedBefore && alike(waited) && alike(opened), `waiting: ${fmt(waited)}; then: ${fmt(opened)}`);
  const wordGone = await page.evaluate(() => !document.getElementById("waiting"));
  check("the touch that waits is told so, and the word goes when the rest is there",
    waitingWord === "Loading the rest of the game…" && wordGone, `word: "${waitingWord}", gone after: ${wordGone}`);
  await slow.close();

  // A browser without WebGL: the game's own rasteriser draws the whole picture, a pixel a point,
  // which the browser stretches over the canvas's place; touches land where they did.
  const plain = await openBrowser(tools, ["--disable-webgl"]);
  try {
    page = await (await phoneContext(plain, CANVAS)).newPage();
    watch(page);
    await page.goto(url);
    await firstFrame(page);
    await page.waitForTimeout(1500);
    const look = await compare(page, await shot(page, "title-without-webgl"), refPng("title-points"), null, true);
    const how = await page.evaluate(() => ({ webgl: !!window.GLctx, pixels: [Module.canvas.width, Module.canvas.height] }));
    check("without WebGL the game's own rasteriser draws the title as on the desktop",
      !how.webgl && alike(look) && how.pixels[0] === CANVAS.width && how.pixels[1] === CANVAS.height,
      `${how.webgl ? "WebGL" : "no WebGL"}, ${how.pixels.join("x")} pixels; ${fmt(look)}`);
    await touch(page, HELP);
    await page.waitForTimeout(1500);
    const helpLook = await compare(page, await shot(page, "help-without-webgl"), refPng("help"));
    check("without WebGL a touch on help opens the help pages", alike(helpLook), fmt(helpLook));
  } finally {
    await plain.close();
  }
} catch (e) {
  check("the run went through", false, e.message);
} finally {
  await browser.close();
  server.close();
}
check("no error in the console, on the page or in its requests", problems.length === 0, problems.join("; "));
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
