// The page's start-up, run before the game: the canvas, the command line and the saved-data
// folder in the browser's persistent storage. (Sound starts on the first touch by SDL's own
// browser side, which resumes its audio when the page is touched.)

// Phones are 9:16 to 9:22 in portrait, and the game lays its screens out for every shape from
// 9:22 to 3:4 (as it does for a desktop window), so there the canvas is the whole screen.
// A taller screen gets bars above and below; a wider one (a phone held sideways, a desktop
// browser) gets the widest shape, 3:4, in a centred column. It sits on whole pixels, so its
// picture stays sharp.
var RAINFOLD_TALLEST = 9 / 22, RAINFOLD_WIDEST = 3 / 4;

// The parts of the screen the system covers (notch, rounded corners, home indicator), as the
// page's CSS gives them, in CSS pixels.
function rainfoldSafeInsets() {
  var safe = document.getElementById("safe");
  if (!safe || !window.getComputedStyle) return { top: 0, right: 0, bottom: 0, left: 0 };
  var s = getComputedStyle(safe), px = function (v) { return Math.max(0, parseFloat(v) || 0); };
  return { top: px(s.paddingTop), right: px(s.paddingRight), bottom: px(s.paddingBottom), left: px(s.paddingLeft) };
}

function rainfoldCanvasSize() {
  var w = Math.max(1, window.innerWidth), h = Math.max(1, window.innerHeight);
  var width = Math.floor(Math.min(w, h * RAINFOLD_WIDEST));
  var height = Math.floor(Math.min(h, width / RAINFOLD_TALLEST));
  var size = { width: width, height: height, left: Math.floor((w - width) / 2), top: Math.floor((h - height) / 2) };
  // The insets that fall on the canvas: the game keeps its buttons out of them.
  var inset = rainfoldSafeInsets();
  size.safe = {
    top: Math.max(0, inset.top - size.top), bottom: Math.max(0, inset.bottom - (h - size.top - height)),
    left: Math.max(0, inset.left - size.left), right: Math.max(0, inset.right - (w - size.left - width)),
  };
  return size;
}

function rainfoldPlaceCanvas(size) {
  // The picture shown until the first frame lies where the game will.
  ["canvas", "splash"].forEach(function (id) {
    var element = document.getElementById(id);
    if (!element) return;
    element.style.left = size.left + "px";
    element.style.top = size.top + "px";
    element.style.width = size.width + "px";
    element.style.height = size.height + "px";
  });
  // Held sideways, the bar beside the game says how to get the whole screen.
  var turn = document.getElementById("turn");
  if (turn) {
    var room = size.left - 16;
    turn.classList.toggle("beside", room >= 140);
    turn.style.left = "8px";
    turn.style.width = Math.max(0, room) + "px";
  }
}

var rainfoldSize = rainfoldCanvasSize();
Module.canvas = document.getElementById("canvas");
rainfoldPlaceCanvas(rainfoldSize);
Module.arguments = ["--assets", "/assets", "--window", rainfoldSize.width + "x" + rainfoldSize.height];
// The game's log (its standard error) at the console's level of each line: a normal start
// and play show no warnings.
Module.printErr = function (line) {
  if (!line) return;
  if (/^rainfold: error: /.test(line)) console.error(line);
  else if (/^rainfold: warning: /.test(line)) console.warn(line);
  else console.log(line);
};
Module.setStatus = function (text) {
  var status = document.getElementById("status");
  if (status) status.textContent = text;
};
Module.monitorRunDependencies = function (left) {
  Module.setStatus(left ? "Loading Rainfold…" : "");
};

// Saves reach IndexedDB through this folder; copies run one at a time (see durable_storage).
// Where the browser refuses it (a private window, storage switched off) or cannot read it, the
// game's save status is told once the game runs, and the game says so to the player; nothing
// is copied to a storage whose save was not read, so this run never overwrites it.
Module.rainfoldSaving = "ok";
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.RAINFOLD_DATA_DIR = "/save";
  FS.mkdir("/save");
  var refused = function (why) {
    Module.rainfoldSaving = "refused";
    console.info("Rainfold: the browser keeps no saved data here (" + why + "); progress lasts until the page closes");
  };
  try {
    if (!window.indexedDB) throw new Error("no IndexedDB");
    FS.mount(IDBFS, {}, "/save");
  } catch (e) {
    refused(e.message || e);
    return;
  }
  addRunDependency("rainfold-saved-data");
  FS.syncfs(true, function (err) {
    if (err) refused("the saved data could not be read: " + (err.message || err));
    else Module.rainfoldStorage = { busy: false, again: false, saved: 0, failed: 0, failing: 0 };
    removeRunDependency("rainfold-saved-data");
  });
});

// The page calls into the game only once the game runs: before that (the phone turned while it
// loads, say) only the canvas's place changes, and the game starts at the size of that moment.
Module.rainfoldRunning = false;
function rainfoldFitCanvas() {
  var size = rainfoldCanvasSize();
  rainfoldPlaceCanvas(size);
  if (!Module.rainfoldRunning) {
    Module.arguments[3] = size.width + "x" + size.height;
    return;
  }
  var s = size.safe;
  Module._rainfold_page_resized(size.width, size.height, s.top, s.right, s.bottom, s.left);
}
// The canvas follows the window (a turned phone, a resized browser window, the address bar).
// SDL reacts to the same event on its own, so the page's size is applied after it.
window.addEventListener("resize", function () { setTimeout(rainfoldFitCanvas, 0); });
window.addEventListener("orientationchange", function () { setTimeout(rainfoldFitCanvas, 0); });
Module.postRun = Module.postRun || [];
Module.postRun.push(function () {
  Module.rainfoldRunning = true;
  rainfoldFitCanvas();
  if (Module.rainfoldSaving !== "ok") Module._rainfold_storage_result(1);
});
