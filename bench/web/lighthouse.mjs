// Lighthouse (npm) on the browser build in Debian's headless Chromium, as a phone sees it
// (Lighthouse's own mobile emulation: a slow 4G link and a processor 4 times slower, simulated):
// the page's performance, accessibility, best practices and SEO. Each score is a budget of
// points missing from 100; the audits that cost points are named, and the load's figures shown.
//
//   node lighthouse.mjs <page dir> <tools dir> [report.json]
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { findChromium, BROWSER_SWITCHES } from "../../platform/web/browser.mjs";
import { serve } from "../../platform/web/serve.mjs";

const [pageDir = "build/web", tools = "build/web-tools", reportFile] = process.argv.slice(2);
const load = async (name, file) => import(pathToFileURL(join(tools, "node_modules", name, file)).href);
const { default: lighthouse } = await load("lighthouse", "core/index.js");
const { launch } = await load("chrome-launcher", "dist/index.js");

// Points each category may miss.
const LIMITS = { performance: 10, accessibility: 5, "best-practices": 0, seo: 0 };

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const chrome = await launch({
  chromePath: findChromium(),
  chromeFlags: ["--headless=new", ...BROWSER_SWITCHES, ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],
});
let result;
try {
  result = await lighthouse(url, { port: chrome.port, output: "json", logLevel: "error",
    onlyCategories: Object.keys(LIMITS) });
} finally {
  await chrome.kill();
  server.close();
}
const lhr = result.lhr;
if (reportFile) writeFileSync(reportFile, result.report);
const figures = ["first-contentful-paint", "largest-contentful-paint", "total-blocking-time", "speed-index",
  "cumulative-layout-shift"].map((id) => `${id} ${lhr.audits[id].displayValue ?? lhr.audits[id].errorMessage}`);
console.error(`lighthouse figures: ${figures.join(", ")}`);
for (const [id, limit] of Object.entries(LIMITS)) {
  const category = lhr.categories[id];
  const score = Math.round(category.score * 100);
  const missing = category.auditRefs.filter((ref) => ref.weight > 0 && lhr.audits[ref.id].score !== null &&
    lhr.audits[ref.id].score < 1).map((ref) => ref.id);
  if (missing.length) console.error(`lighthouse ${id} ${score}: ${missing.join(", ")}`);
  const missed = 100 - score;
  console.log(`budget lighthouse_${id.replace("-", "_")}_missed ${missed} ${limit} points ${missed <= limit ? "ok" : "over"}`);
}
