// Serves the browser build on loopback: `node serve.mjs <dir> [port]`. Only files inside <dir>
// are answered; the server listens on 127.0.0.1 alone. The test and the benchmarks import
// serve() and take a free port.
//
// It serves as a phone should be served (the README's hosting notes say the same for other
// servers): the gzip or brotli form made beside a file by publish.mjs when the browser takes it
// (Content-Encoding, and Vary: Accept-Encoding so that caches keep the forms apart); files whose
// names carry a content hash kept by the browser for a year without asking again; every other
// file (the page itself) asked about again at each visit, answered "304 Not Modified" by its
// ETag or its date while it has not changed.
import { createServer } from "node:http";
import { createHash } from "node:crypto";
import { readFile, stat } from "node:fs/promises";
import { extname, join, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".webp": "image/webp",
  ".svg": "image/svg+xml",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".txt": "text/plain; charset=utf-8",
};
const HASHED = /\.[0-9a-f]{16}\.[a-z0-9]+$/;
const YEAR = 365 * 24 * 3600;

// The encodings a request accepts (q=0 refuses one), best first: brotli, then gzip.
export function acceptedEncodings(header = "") {
  const q = {};
  for (const part of header.split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    if (!name) continue;
    const weight = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    q[name] = weight ? Number(weight.slice(2)) : 1;
  }
  const ok = (name) => (q[name] ?? q["*"] ?? 0) > 0;
  return [["br", ".br"], ["gzip", ".gz"]].filter(([name]) => ok(name));
}

async function regularFile(path) {
  try {
    const s = await stat(path);
    return s.isFile() ? s : null;
  } catch {
    return null;
  }
}

// Answers one request for `file` (a path inside the served folder).
async function answer(req, res, file) {
  const info = await regularFile(file);
  if (!info) return false;
  let sent = file, encoding = null, sentInfo = info;
  for (const [name, ext] of acceptedEncodings(req.headers["accept-encoding"])) {
    // A form older than its file is left over from an earlier version of it.
    const s = await regularFile(file + ext);
    if (s && s.mtimeMs >= info.mtimeMs) {
      sent = file + ext;
      encoding = name;
      sentInfo = s;
      break;
    }
  }
  const body = await readFile(sent);
  const headers = {
    "Content-Type": TYPES[extname(file)] || "application/octet-stream",
    "Vary": "Accept-Encoding",
    "X-Content-Type-Options": "nosniff",
  };
  if (encoding) headers["Content-Encoding"] = encoding;
  if (HASHED.test(file)) {
    headers["Cache-Control"] = `public, max-age=${YEAR}, immutable`;
  } else {
    // Asked about at every visit: an unchanged page costs a "304" and no body.
    headers["Cache-Control"] = "no-cache";
    headers["ETag"] = `"${createHash("sha256").update(body).digest("base64url").slice(0, 22)}${encoding ? "-" + encoding : ""}"`;
    headers["Last-Modified"] = new Date(Math.floor(info.mtimeMs / 1000) * 1000).toUTCString();
    const match = req.headers["if-none-match"];
    const since = Date.parse(req.headers["if-modified-since"] || "");
    const fresh = match !== undefined
      ? match.split(",").map((t) => t.trim().replace(/^W\//, "")).some((t) => t === headers.ETag || t === "*")
      : !Number.isNaN(since) && Math.floor(info.mtimeMs / 1000) * 1000 <= since;
    if (fresh) {
      res.writeHead(304, headers);
      res.end();
      return true;
    }
  }
  headers["Content-Length"] = sentInfo.size;
  res.writeHead(200, headers);
  res.end(req.method === "HEAD" ? undefined : body);
  return true;
}

export function serve(dir, port = 0) {
  const root = resolve(dir);
  const server = createServer(async (req, res) => {
    try {
      if (req.method !== "GET" && req.method !== "HEAD") {
        res.writeHead(405, { "Allow": "GET, HEAD", "Content-Type": "text/plain" });
        res.end("only GET and HEAD\n");
        return;
      }
      const path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
      const file = resolve(join(root, path.endsWith("/") ? path + "index.html" : path));
      if (file !== root && !file.startsWith(root + sep)) throw new Error("outside");
      if (await answer(req, res, file)) return;
    } catch {
      // answered below
    }
    if (!res.headersSent) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
    }
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => ok(server));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir = "build/web", port = "8080"] = process.argv.slice(2);
  const server = await serve(dir, Number(port));
  console.log(`Rainfold in the browser: http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
