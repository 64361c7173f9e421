// The page as a phone game, run before the game with pre.js: it works offline (the service
// worker), behaves as an app when the player leaves it (pause and save), takes the whole
// screen on the first touch, and asks the browser to keep its saved data.

// --- offline: the service worker -------------------------------------------------------------
// A new version downloads in the background while this one plays and waits. It takes over at a
// start where it is already waiting, before the player's first touch (nothing done yet is
// lost): the page starts again on it at once, so no page ever runs files of two versions.
(function () {
  if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
  var container = navigator.serviceWorker, controlled = !!container.controller, restarting = false;
  var takeOver = function (worker) {
    if (worker && controlled && !rainfoldTouched) worker.postMessage("take-over");
  };
  container.addEventListener("controllerchange", function () {
    // The first worker of a first visit takes the page over without a restart.
    if (!controlled || restarting) { controlled = true; return; }
    restarting = true;
    location.reload();
  });
  // Once the game has drawn its first frame: a new worker fetches the whole game for its cache,
  // which on a first visit would share the link with what the first frame waits for.
  var register = function () {
    container.register("sw.js").then(function (registration) {
      takeOver(registration.waiting);
      registration.addEventListener("updatefound", function () {
        var worker = registration.installing;
        worker.addEventListener("statechange", function () {
          if (worker.state === "installed") takeOver(worker);
        });
      });
    }).catch(function (e) {
      console.info("Rainfold: no offline copy in this browser: " + e);
    });
  };
  if (Module.rainfoldFirstFrame) register();
  else window.addEventListener("rainfoldfirstframe", register, { once: true });
})();

// --- leaving and coming back -----------------------------------------------------------------
// Hidden (another app, the home screen, a locked phone): a game in play goes to its pause panel
// and the record is saved now, since a hidden page may be closed without another word. Shown
// again: the pause panel waits for the player. Each change is told once, whichever of the
// browser's events brings it.
Module.rainfoldHidden = false;
function rainfoldPageHidden() {
  if (Module.rainfoldHidden || !Module.rainfoldRunning) return;
  Module.rainfoldHidden = true;
  Module._rainfold_page_hidden();
}
function rainfoldPageShown() {
  if (!Module.rainfoldHidden || document.visibilityState !== "visible") return;
  Module.rainfoldHidden = false;
  Module._rainfold_page_shown();
}
document.addEventListener("visibilitychange", function () {
  if (document.visibilityState === "hidden") rainfoldPageHidden(); else rainfoldPageShown();
});
window.addEventListener("pagehide", rainfoldPageHidden);
document.addEventListener("freeze", rainfoldPageHidden);
window.addEventListener("pageshow", rainfoldPageShown);
document.addEventListener("resume", rainfoldPageShown);

// --- the first touch -------------------------------------------------------------------------
// A page may ask for full screen and for lasting storage only from a touch. The installed app
// is full screen already; elsewhere the browser may say no, and the game plays on regardless.
function rainfoldInstalled() {
  return navigator.standalone === true ||
    (window.matchMedia && matchMedia("(display-mode: fullscreen), (display-mode: standalone)").matches);
}
var rainfoldTouched = false;
function rainfoldFirstTouch() {
  if (rainfoldTouched) return;
  rainfoldTouched = true;
  var root = document.documentElement;
  if (!rainfoldInstalled() && document.fullscreenEnabled && !document.fullscreenElement && root.requestFullscreen) {
    root.requestFullscreen({ navigationUI: "hide" }).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock("portrait");
    }).catch(function () {});
  }
  // Saved progress that the browser may not clear to make room.
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persisted().then(function (kept) {
      return kept || navigator.storage.persist();
    }).catch(function () {});
  }
}
window.addEventListener("touchend", rainfoldFirstTouch, true);
window.addEventListener("pointerup", function (e) {
  if (e.pointerType !== "mouse") rainfoldFirstTouch();
}, true);

// The installed app may hold portrait itself (a browser tab cannot).
if (rainfoldInstalled() && screen.orientation && screen.orientation.lock)
  screen.orientation.lock("portrait").catch(function () {});
