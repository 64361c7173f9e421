// Headless Chromium for the browser build's test and benchmarks: Debian's chromium (or the one
// named by RAINFOLD_CHROMIUM), driven by playwright-core from <tools>/node_modules, showing
// the page on a touch phone's screen (390 x 844 points at 3 pixels a point).
import { existsSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

export const PHONE = { width: 390, height: 844, scale: 3 };

export function findChromium() {
  const named = process.env.RAINFOLD_CHROMIUM;
  if (named) return named;
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = join(dir, name);
      if (dir && existsSync(file)) return file;
    }
  }
  throw new Error("no chromium on PATH (Debian's package 'chromium'; or set RAINFOLD_CHROMIUM)");
}

export const BROWSER_SWITCHES = [
  // This machine has no network beyond loopback: no background traffic.
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  "--no-first-run", "--disable-quic",
  // WebGL without a GPU, as a phone without one would still draw.
  "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
  // As on a phone: no sound before the page is touched.
  "--autoplay-policy=user-gesture-required",
];

async function playwright(tools) {
  const entry = join(tools, "node_modules", "playwright-core", "index.mjs");
  if (!existsSync(entry)) throw new Error(`no playwright-core in ${tools}: run 'make web-tools'`);
  return (await import(pathToFileURL(entry).href)).chromium;
}

// `extra`: more of Chromium's switches, e.g. to take a feature away as some phones lack it.
export async function openBrowser(tools, extra = []) {
  return (await playwright(tools)).launch({ executablePath: findChromium(), args: [...BROWSER_SWITCHES, ...extra] });
}

// A phone's browser with a profile of its own in `profile` (not a private window, so the page
// may be installed): one context, on a touch screen of `size` points.
export async function openPhoneBrowser(tools, profile, size = PHONE) {
  return (await playwright(tools)).launchPersistentContext(profile, {
    executablePath: findChromium(), args: BROWSER_SWITCHES, viewport: { width: size.width, height: size.height },
    deviceScaleFactor: PHONE.scale, isMobile: true, hasTouch: true,
  });
}

// `size`: another phone's screen in points (the same density).
export function phoneContext(browser, size = PHONE) {
  return browser.newContext({
    viewport: { width: size.width, height: size.height },
    deviceScaleFactor: PHONE.scale,
    isMobile: true,
    hasTouch: true,
  });
}

// Waits until the game has drawn its first frame; returns when that was (page milliseconds).
export async function firstFrame(page, timeout = 30000) {
  await page.waitForFunction(() => window.Module && Module.rainfoldFirstFrame, null, { timeout });
  return page.evaluate(() => Module.rainfoldFirstFrame);
}
