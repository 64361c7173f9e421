// The page's start-up, run before the game: the canvas, the command line and the saved-data
// folder in the browser's persistent storage. (Sound starts on the first touch by SDL's own
// browser side, which resumes its audio when the page is touched.)

// The game is laid out for shapes from 9:16 (the narrowest) to 3:4 (the widest). The canvas takes
// the largest such shape that fits the window; whatever is left stays black around it, so a
// taller phone gets bars above and below instead of losing the edges of the board.
// It sits on whole pixels, so its picture stays sharp.
function rainfoldCanvasSize() {
  var w = Math.max(1, window.innerWidth), h = Math.max(1, window.innerHeight);
  var width = Math.floor(Math.min(w, h * 3 / 4));
  var height = Math.floor(Math.min(h, width * 16 / 9));
  return { width: width, height: height, left: Math.floor((w - width) / 2), top: Math.floor((h - height) / 2) };
}

function rainfoldPlaceCanvas(size) {
  var style = document.getElementById("canvas").style;
  style.left = size.left + "px";
  style.top = size.top + "px";
  style.width = size.width + "px";
  style.height = size.height + "px";
}

var rainfoldSize = rainfoldCanvasSize();
Module.canvas = document.getElementById("canvas");
rainfoldPlaceCanvas(rainfoldSize);
Module.arguments = ["--assets", "/assets", "--window", rainfoldSize.width + "x" + rainfoldSize.height];
Module.setStatus = function (text) {
  var status = document.getElementById("status");
  if (status) status.textContent = text;
};
Module.monitorRunDependencies = function (left) {
  Module.setStatus(left ? "Loading Rainfold…" : "");
};

// Saves reach IndexedDB through this folder; copies run one at a time (see durable_storage).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.RAINFOLD_DATA_DIR = "/save";
  FS.mkdir("/save");
  try {
    FS.mount(IDBFS, {}, "/save");
  } catch (e) {
    console.warn("Rainfold: no persistent storage, progress lasts until the page closes: " + e);
    return;
  }
  addRunDependency("rainfold-saved-data");
  FS.syncfs(true, function (err) {
    if (err) console.warn("Rainfold: the saved data could not be read from the browser's storage: " + err);
    else Module.rainfoldStorage = { busy: false, again: false, saved: 0, failed: 0 };
    removeRunDependency("rainfold-saved-data");
  });
});

// The canvas follows the window (a turned phone, a resized browser window, the address bar).
// SDL reacts to the same event on its own, so the page's size is applied after it.
function rainfoldFitCanvas() {
  var size = rainfoldCanvasSize();
  if (!Module._rainfold_page_resized) return;
  Module._rainfold_page_resized(size.width, size.height);
  rainfoldPlaceCanvas(size);
}
window.addEventListener("resize", function () { setTimeout(rainfoldFitCanvas, 0); });
Module.postRun = Module.postRun || [];
Module.postRun.push(rainfoldFitCanvas);

// Landscape phones: ask to stay portrait where the browser allows it (installed or full screen).
try {
  if (screen.orientation && screen.orientation.lock) screen.orientation.lock("portrait").catch(function () {});
} catch (e) {}
