// Readies the built page in <dir> for hosting: the game's files get names that carry a hash of
// their content (rainfold.3f2a9c1d.wasm), so a server may let browsers keep them for good; the
// page, which names them, keeps its name and is the one file a browser asks about again. Next
// to every file that compression makes smaller lie its gzip (zopfli, .gz) and brotli (.br)
// forms for the server to send as they are (platform/web/serve.mjs; the README's hosting notes).
//
//   node publish.mjs <dir>
import { spawnSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, readFileSync, readdirSync, renameSync, rmSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// A name with a content hash: "rainfold.<16 hex digits>.<extension>".
export const HASHED = /\.[0-9a-f]{16}\.[a-z0-9]+$/;
// What a server may send compressed; WebP and Ogg inside the data package gain little but the
// package's property lists and fonts do, so it is tried like the rest.
const COMPRESSIBLE = /\.(html|js|mjs|wasm|data|json|webmanifest|css|svg|txt)$/;

const hash = (bytes) => createHash("sha256").update(bytes).digest("hex").slice(0, 16);

// Renames `name` to its hashed form; returns the new name.
function hashName(dir, name) {
  const bytes = readFileSync(join(dir, name));
  const dot = name.lastIndexOf(".");
  const hashed = `${name.slice(0, dot)}.${hash(bytes)}${name.slice(dot)}`;
  renameSync(join(dir, name), join(dir, hashed));
  return hashed;
}

// Replaces every quoted mention of `from` in the text file `name` by `to`; fails loudly when
// there is none, since the page would then ask for a file that is no longer there.
function rename(dir, name, from, to) {
  const path = join(dir, name);
  const text = readFileSync(path, "utf8");
  const quoted = new RegExp(`(["'])${from.replace(/\./g, "\\.")}\\1`, "g");
  if (!quoted.test(text)) throw new Error(`publish: ${name} never names ${from}`);
  writeFileSync(path, text.replace(quoted, (_, q) => `${q}${to}${q}`));
}

function run(tool, args) {
  const r = spawnSync(tool, args, { encoding: "utf8" });
  if (r.error || r.status !== 0)
    throw new Error(`publish: ${tool} failed: ${r.error ? r.error.message : r.stderr}`);
}

// Writes <file>.gz and <file>.br where they are smaller than the file by at least 5 %.
export function precompress(dir) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (!COMPRESSIBLE.test(name) || !statSync(path).isFile()) continue;
    const size = statSync(path).size;
    for (const [ext, tool, args] of [
      [".gz", "zopfli", ["--i5", "-c", path]],
      [".br", "brotli", ["-q", "11", "-f", "-o", `${path}.br`, path]],
    ]) {
      const out = path + ext;
      rmSync(out, { force: true });
      if (tool === "zopfli") {
        const r = spawnSync(tool, args, { maxBuffer: 1 << 30 });
        if (r.error || r.status !== 0) throw new Error(`publish: zopfli failed on ${name}`);
        writeFileSync(out, r.stdout);
      } else {
        run(tool, args);
      }
      if (statSync(out).size > 0.95 * size) rmSync(out);
      // Dated now, after the file: a server takes a form older than its file for a leftover.
      else utimesSync(out, new Date(), new Date());
    }
  }
}

export function publish(dir) {
  // Leftovers of an earlier publish of the same folder go first.
  for (const name of readdirSync(dir))
    if (HASHED.test(name.replace(/\.(gz|br)$/, ""))) rmSync(join(dir, name));
  for (const name of readdirSync(dir))
    if (/\.(gz|br)$/.test(name)) rmSync(join(dir, name));
  const names = {};
  // The package of the rest of the game, where there is one: its loader names its data, and the
  // game's loader names it.
  if (existsSync(join(dir, "rainfold-later.js"))) {
    names["rainfold-later.data"] = hashName(dir, "rainfold-later.data");
    rename(dir, "rainfold-later.js", "rainfold-later.data", names["rainfold-later.data"]);
    names["rainfold-later.js"] = hashName(dir, "rainfold-later.js");
    rename(dir, "rainfold.js", "rainfold-later.js", names["rainfold-later.js"]);
  }
  // The loader names the program and its data, so they are hashed first and it after them.
  for (const name of ["rainfold.wasm", "rainfold.data"]) {
    if (!existsSync(join(dir, name))) throw new Error(`publish: ${dir} has no ${name}`);
    names[name] = hashName(dir, name);
    rename(dir, "rainfold.js", name, names[name]);
  }
  names["rainfold.js"] = hashName(dir, "rainfold.js");
  rename(dir, "index.html", "rainfold.js", names["rainfold.js"]);
  // The picture the page shows while the game loads.
  if (existsSync(join(dir, "splash.webp"))) {
    names["splash.webp"] = hashName(dir, "splash.webp");
    rename(dir, "index.html", "splash.webp", names["splash.webp"]);
  }
  precompress(dir);
  return names;
}

if (process.argv[1] && process.argv[1].endsWith("publish.mjs")) {
  const [dir = "build/web"] = process.argv.slice(2);
  const names = publish(dir);
  console.log(`publish: ${Object.values(names).join(", ")} (with .gz and .br forms)`);
}
