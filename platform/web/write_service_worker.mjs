// Writes <dir>/sw.js from service_worker.js: the list of every file in <dir> (the page, the
// game, its data, its icons, whatever names they have) with each one's SHA-256, and a version
// made of the game's version and a hash of that list, so any changed file makes a new worker.
//
//   node write_service_worker.mjs <dir> <game version>
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, relative, sep } from "node:path";
import { fileURLToPath } from "node:url";

const [dir, gameVersion] = process.argv.slice(2);
if (!dir || !gameVersion) {
  console.error("usage: node write_service_worker.mjs <dir> <game version>");
  process.exit(2);
}
const WORKER = "sw.js";

function filesUnder(root, at = root) {
  const out = [];
  for (const entry of readdirSync(at, { withFileTypes: true })) {
    if (entry.name.startsWith(".")) continue;
    const path = join(at, entry.name);
    if (entry.isDirectory()) out.push(...filesUnder(root, path));
    else if (entry.isFile()) out.push(relative(root, path).split(sep).join("/"));
  }
  return out;
}

const sha = (data) => createHash("sha256").update(data).digest("hex");
// The .gz and .br forms beside a file are the same file as a server may send it: not listed.
const files = filesUnder(dir).filter((name) => name !== WORKER && !/\.(gz|br)$/.test(name)).sort()
  .map((name) => [name, sha(readFileSync(join(dir, name)))]);
if (!files.some(([name]) => name === "index.html")) {
  console.error(`no index.html in ${dir}`);
  process.exit(1);
}
const version = `${gameVersion}-${sha(JSON.stringify(files)).slice(0, 16)}`;
const template = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "service_worker.js"), "utf8");
const worker = template
  .replace('"@VERSION@"', JSON.stringify(version))
  .replace('["@FILES@"]', JSON.stringify(files, null, 0).replace(/\],\[/g, "],\n  ["));
if (worker === template) throw new Error("service_worker.js lost its markers");
writeFileSync(join(dir, WORKER), worker);
console.log(`${join(dir, WORKER)}: version ${version}, ${files.length} files`);
