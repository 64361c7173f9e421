// The canvas keeps what was drawn on it from one frame to the next (WebGL's
// preserveDrawingBuffer), so the game draws again only where its picture changed and a frame
// the same as the last one costs the page nothing (platform/engine/scene/director.cpp asks
// host_keeps_drawn_pixels() in platform/web/engine/scene/frame_loop_web.cpp, which checks that the
// context really is so).
(function () {
  var canvas = Module.canvas || document.getElementById("canvas");
  if (!canvas || !canvas.getContext) return;
  var get = canvas.getContext;
  canvas.getContext = function (type, attributes) {
    // With an alpha channel: Chromium copies a kept buffer without one at a higher cost, and
    // every pixel the game draws is opaque anyway.
    if (/webgl/.test(String(type)))
      attributes = Object.assign({}, attributes || {}, { preserveDrawingBuffer: true, alpha: true });
    return get.call(this, type, attributes);
  };
})();
