// The page's server (platform/web/serve.mjs) on a small folder published as `make web` does
// (platform/web/publish.mjs): the files get hashed names and compressed forms, each request
// gets the best form it accepts with the right headers, hashed files are kept for good, the
// page is asked about again and answered "304" while unchanged, and nothing outside the folder
// is served.
//
//   node serve_test.mjs <scratch dir>
import { mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { join } from "node:path";
import { gunzipSync, brotliDecompressSync } from "node:zlib";
import { publish } from "../../../platform/web/publish.mjs";
import { serve } from "../../../platform/web/serve.mjs";

const dir = join(process.argv[2] || "/tmp", "serve-test");
rmSync(dir, { recursive: true, force: true });
mkdirSync(dir, { recursive: true });
const big = (word) => Array.from({ length: 4000 }, (_, i) => `${word} ${i}`).join("\n");
writeFileSync(join(dir, "index.html"), `<!doctype html><img src="splash.webp"><p>${big("page")}</p><script src="rainfold.js"></script>`);
writeFileSync(join(dir, "rainfold.js"), `var w = 'rainfold.wasm', d = "rainfold.data";\n${big("//")}`);
writeFileSync(join(dir, "rainfold.wasm"), big("wasm"));
writeFileSync(join(dir, "rainfold.data"), big("data"));
writeFileSync(join(dir, "splash.webp"), "RIFF....WEBP");
writeFileSync(join(dir, "..", "secret.txt"), "outside");

let passed = 0, failed = 0;
function check(what, ok, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ` (${detail})` : ""}`);
  ok ? passed++ : failed++;
}

const names = publish(dir);
const files = readdirSync(dir);
check("the program, its data, its loader and the loading picture get names with their content's hash",
  ["rainfold.js", "rainfold.wasm", "rainfold.data", "splash.webp"].every((n) => /^(rainfold|splash)\.[0-9a-f]{16}\.[a-z]+$/.test(names[n]) &&
    files.includes(names[n]) && !files.includes(n)), Object.values(names).join(", "));
const get = (server, path, headers = {}, method = "GET") => new Promise((ok, fail) => {
  const req = request({ host: "127.0.0.1", port: server.address().port, path, method, headers }, (res) => {
    const parts = [];
    res.on("data", (c) => parts.push(c));
    res.on("end", () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
  });
  req.on("error", fail);
  req.end();
});
const decoded = (r) => r.headers["content-encoding"] === "br" ? brotliDecompressSync(r.body)
  : r.headers["content-encoding"] === "gzip" ? gunzipSync(r.body) : r.body;

const server = await serve(dir);
try {
  const page = await get(server, "/", { "accept-encoding": "gzip, deflate, br" });
  const text = decoded(page).toString();
  check("the page names the hashed loader and picture, and the loader the hashed program and data",
    text.includes(`src="${names["rainfold.js"]}"`) && text.includes(`src="${names["splash.webp"]}"`) &&
    decoded(await get(server, `/${names["rainfold.js"]}`)).toString().includes(`'${names["rainfold.wasm"]}'`));
  // Each form a browser may ask for, and what must come back.
  for (const [accept, encoding] of [["gzip, deflate, br", "br"], ["gzip", "gzip"], ["br;q=0, gzip", "gzip"], ["identity", undefined], [undefined, undefined]]) {
    const r = await get(server, `/${names["rainfold.wasm"]}`, accept ? { "accept-encoding": accept } : {});
    check(`Accept-Encoding ${accept ?? "(none)"} gets ${encoding ?? "the file as it is"}`,
      r.status === 200 && r.headers["content-encoding"] === encoding && r.headers.vary === "Accept-Encoding" &&
      r.headers["content-type"] === "application/wasm" && decoded(r).toString() === big("wasm") &&
      Number(r.headers["content-length"]) === r.body.length,
      `${r.status}, ${r.headers["content-encoding"] ?? "no encoding"}, ${r.body.length} bytes`);
  }
  const hashed = await get(server, `/${names["rainfold.data"]}`);
  check("a hashed file is kept for a year without asking again",
    /max-age=31536000/.test(hashed.headers["cache-control"]) && /immutable/.test(hashed.headers["cache-control"]));
  check("the page is asked about again, with its ETag and date",
    page.headers["cache-control"] === "no-cache" && !!page.headers.etag && !!page.headers["last-modified"]);
  const again = await get(server, "/", { "accept-encoding": "gzip, deflate, br", "if-none-match": page.headers.etag });
  const since = await get(server, "/index.html", { "if-modified-since": page.headers["last-modified"] });
  check("an unchanged page is answered 304 without a body, by its ETag or its date",
    again.status === 304 && again.body.length === 0 && since.status === 304, `${again.status}, ${since.status}`);
  const otherForm = await get(server, "/", { "accept-encoding": "gzip", "if-none-match": page.headers.etag });
  check("the ETag of one form does not stand for another", otherForm.status === 200 && otherForm.headers["content-encoding"] === "gzip");
  writeFileSync(join(dir, "index.html"), "<!doctype html><p>a new page</p>");
  for (const f of ["index.html.gz", "index.html.br"]) rmSync(join(dir, f), { force: true });
  const changed = await get(server, "/", { "if-none-match": page.headers.etag });
  check("a changed page is sent again", changed.status === 200 && changed.body.toString().includes("a new page"));
  const head = await get(server, "/", {}, "HEAD");
  check("HEAD answers the headers alone", head.status === 200 && head.body.length === 0);
  const outside = [];
  for (const path of ["/../secret.txt", "/%2e%2e/secret.txt", "/..%2fsecret.txt", "/nothing.js"])
    outside.push((await get(server, path)).status);
  check("nothing outside the folder, and no missing file, is served", outside.every((s) => s === 404), outside.join(", "));
  const post = await get(server, "/", {}, "POST");
  check("only GET and HEAD are answered", post.status === 405);
} catch (e) {
  check("the run went through", false, e.stack);
} finally {
  server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
