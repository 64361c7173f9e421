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
    // No depth or stencil buffer: the game draws in order and never tests either.
    if (/webgl/.test(String(type)))
      attributes = Object.assign({}, attributes || {}, { preserveDrawingBuffer: true, alpha: true, depth: false, stencil: false });
    return get.call(this, type, attributes);
  };
  // Made early, while the program compiles beside the page, rather than when the game opens
  // its window: a phone takes a while to set WebGL up. The game's own request then gets this
  // same context. (Without WebGL there is none, and the game draws on a 2-D canvas.) At the
  // size the game's window will give it (device pixels): a new size means a new drawing buffer.
  if (typeof rainfoldSize !== "undefined") {
    var ratio = window.devicePixelRatio || 1;
    canvas.width = Math.floor(rainfoldSize.width * ratio);
    canvas.height = Math.floor(rainfoldSize.height * ratio);
  }
  var make = function () {
    try {
      var gl = canvas.getContext("webgl", { antialias: false, premultipliedAlpha: true });
      // The extensions the program's GL layer turns on as it starts (all it is offered but
      // the debugging ones), turned on here: each one asks the GPU process and waits.
      if (gl)
        (gl.getSupportedExtensions() || []).forEach(function (name) {
          if (name.indexOf("lose_context") < 0 && name.indexOf("debug") < 0) gl.getExtension(name);
        });
    } catch (e) {}
  };
  // Once the compiler has the program's download, not before: this holds the page's thread
  // for a while, and the compiler only starts when the page hands it the stream.
  var stream = window.WebAssembly && WebAssembly.instantiateStreaming;
  if (!stream) {
    setTimeout(make, 0);
    return;
  }
  WebAssembly.instantiateStreaming = function () {
    WebAssembly.instantiateStreaming = stream;
    var compiling = stream.apply(WebAssembly, arguments);
    setTimeout(make, 0);
    return compiling;
  };
})();
