// Budgets of the browser build: what a phone downloads (gzip, as a web server sends it) and how
// soon the page draws its first frame in headless Chromium on a phone's screen.
//
//   node bench_web.mjs <page dir> <tools dir>
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { openBrowser, phoneContext, firstFrame } from "../../platform/web/browser.mjs";
import { serve } from "../../platform/web/serve.mjs";

const [pageDir = "build/web", tools = "build/web-tools"] = process.argv.slice(2);
const budget = (name, measured, limit, unit, digits) =>
  console.log(`budget ${name} ${measured.toFixed(digits)} ${limit} ${unit} ${measured <= limit ? "ok" : "over"}`);

// Everything the page fetches, each compressed as a server would (gzip, its default level).
const files = ["index.html", "rainfold.js", "rainfold.wasm", "rainfold.data"];
let bytes = 0;
for (const f of files) bytes += gzipSync(readFileSync(join(pageDir, f))).length;
budget("web_download_gzip", bytes / 1e6, 8, "MB", 2);

// From the start of navigation to the first frame drawn, the median of five fresh loads (each in
// a new browser context: nothing cached, no saved data).
const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await openBrowser(tools);
const times = [];
try {
  for (let i = 0; i < 5; i++) {
    const context = await phoneContext(browser);
    const page = await context.newPage();
    await page.goto(url);
    times.push(await firstFrame(page));
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
times.sort((a, b) => a - b);
console.error(`first frames (ms): ${times.map((t) => t.toFixed(0)).join(" ")}`);
budget("web_first_frame", times[2] / 1000, 1.5, "s", 3);
