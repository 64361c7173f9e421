// Budgets of the browser build on a phone's screen in headless Chromium (390 x 844 points at 3
// pixels a point), the page served by platform/web/serve.mjs as `make serve-web` serves it:
// - what a first visit downloads over the wire (compressed) before its first frame, and in all
//   once the title has stood for a while;
// - how soon the first frame comes on a 10 Mbit/s link with 40 ms of latency (Chromium's network
//   emulation), on a first visit and on a repeat visit (the files in the browser's cache);
// - what Chromium's GPU process spends while the title stands idle, against a trivial WebGL
//   page of the same canvas size that draws every frame, measured in the same run;
// - the frame rate of the busiest play screen (the benchmarks' nearly full Unblock board, its
//   page built by `make web-bench`) with WebGL and the CPU slowed down 4 times, as a phone's
//   is, and without WebGL (our rasteriser in WebAssembly) at the machine's speed; and what the
//   page's own thread spends on each of those frames with WebGL at 4 x, for here WebGL is
//   SwiftShader, which draws on this machine's processor in the GPU process and sets the pace.
//
//   node bench_web.mjs <page dir> <tools dir> [busy play page dir]
import { openBrowser, phoneContext, firstFrame, PHONE } from "../../platform/web/browser.mjs";
import { serve } from "../../platform/web/serve.mjs";

const [pageDir = "build/web", tools = "build/web-tools", busyDir] = process.argv.slice(2);
const budget = (name, measured, limit, unit, digits, atLeast = false) =>
  console.log(`budget ${name} ${measured.toFixed(digits)} ${limit} ${unit} ${(atLeast ? measured >= limit : measured <= limit) ? "ok" : "over"}`);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const LINK = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 5e6 / 8 };

// Opens the page in `context` on the emulated link; returns the first frame (ms from the start of
// navigation) and a function that gives the bytes received over the wire until now.
async function visit(context, url, link = LINK) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  if (link) await cdp.send("Network.emulateNetworkConditions", link);
  let wire = 0;
  cdp.on("Network.loadingFinished", (e) => { wire += e.encodedDataLength; });
  cdp.on("Network.dataReceived", () => {});
  await page.goto(url);
  const frame = await firstFrame(page, 60000);
  return { page, frame, wire: () => wire };
}

const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
// What the server has sent, headers included: the page's requests and its service worker's
// (which fetches the whole game for its cache, out of the page's sight).
let sentOnClosed = 0;
const sockets = new Set();
server.on("connection", (socket) => {
  sockets.add(socket);
  socket.on("close", () => { sentOnClosed += socket.bytesWritten; sockets.delete(socket); });
});
const sent = () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, sentOnClosed);
const browser = await openBrowser(tools);
try {
  // First visits, each in a new context (nothing cached), then a repeat visit in the same one.
  const firsts = [], repeats = [], before = [], whole = [];
  for (let i = 0; i < 3; i++) {
    const context = await phoneContext(browser);
    const sentBefore = sent();
    const first = await visit(context, url);
    firsts.push(first.frame);
    before.push(first.wire());
    await first.page.waitForTimeout(6000);  // the title stands; the rest of the game comes
    whole.push(Math.max(first.wire(), sent() - sentBefore));
    await first.page.close();
    const again = await visit(context, url);
    repeats.push(again.frame);
    console.error(`visit ${i + 1}: first frame ${first.frame.toFixed(0)} ms after ${(before.at(-1) / 1e6).toFixed(3)} MB, ` +
      `${(whole.at(-1) / 1e6).toFixed(3)} MB in all; repeat visit ${again.frame.toFixed(0)} ms after ${again.wire()} bytes`);
    await context.close();
  }
  budget("web_first_visit_download", median(before) / 1e6, 2.0, "MB", 3);
  budget("web_whole_game_download", median(whole) / 1e6, 3.5, "MB", 3);
  budget("web_first_frame_10mbit", median(firsts) / 1000, 2.0, "s", 3);
  budget("web_repeat_first_frame_10mbit", median(repeats) / 1000, 0.5, "s", 3);

  // The GPU process's CPU time over the same stretch, idle title against a trivial page.
  const cdp = await browser.newBrowserCDPSession();
  const gpuTime = async () => {
    const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
    return processInfo.filter((p) => p.type === "GPU").reduce((s, p) => s + p.cpuTime, 0);
  };
  const gpuShare = async (page, seconds = 5) => {
    const t0 = await gpuTime();
    await page.waitForTimeout(seconds * 1000);
    return (await gpuTime() - t0) / seconds;
  };
  const context = await phoneContext(browser);
  const title = (await visit(context, url, null)).page;
  await title.waitForTimeout(8000);  // past the title's entrance
  const game = await gpuShare(title);
  await title.close();
  const trivial = await context.newPage();
  const canvas = { width: PHONE.width, height: Math.floor(PHONE.width * 16 / 9) };
  await trivial.setContent(`<body style="margin:0;background:#000"><canvas id="c" style="width:${canvas.width}px;height:${canvas.height}px"></canvas>
<script>
  const c = document.getElementById("c");
  c.width = ${canvas.width * PHONE.scale}; c.height = ${canvas.height * PHONE.scale};
  const gl = c.getContext("webgl");
  let n = 0;
  (function frame() { n++; gl.clearColor((n % 60) / 60, 0.2, 0.4, 1); gl.clear(gl.COLOR_BUFFER_BIT); requestAnimationFrame(frame); })();
</script></body>`);
  await trivial.waitForTimeout(1000);
  const plain = await gpuShare(trivial);
  await context.close();
  console.error(`GPU process: idle title ${(game * 100).toFixed(0)} % of a core, trivial WebGL page ${(plain * 100).toFixed(0)} %`);
  budget("web_idle_title_gpu_vs_trivial_webgl", game / plain, 1.5, "x", 2);
} finally {
  await browser.close();
  server.close();
}

// Frames a second of the busy play page over 5 s, once it has played for 3 s.
async function busyFps(extra, throttle) {
  const busyServer = await serve(busyDir);
  const b = await openBrowser(tools, extra);
  try {
    const context = await phoneContext(b);
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${busyServer.address().port}/`);
    await page.waitForFunction(() => Module.rainfoldBusyFrames > 60, null, { timeout: 60000 });
    const cdp = await context.newCDPSession(page);
    if (throttle > 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
    await page.waitForTimeout(3000);
    const count = () => page.evaluate(() => [Module.rainfoldBusyFrames, performance.now()]);
    // The page's main thread: the time of its tasks (as throttled), frame by frame.
    await cdp.send("Performance.enable");
    const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
    const [f0, t0] = await count();
    const b0 = await busy();
    await page.waitForTimeout(5000);
    const [f1, t1] = await count();
    const b1 = await busy();
    const webgl = await page.evaluate(() => !!window.GLctx);
    return { fps: (f1 - f0) / ((t1 - t0) / 1000), webgl, threadMs: (b1 - b0) * 1000 / Math.max(1, f1 - f0) };
  } finally {
    await b.close();
    busyServer.close();
  }
}
if (busyDir) {
  const gl = await busyFps([], 4);
  const plain = await busyFps(["--disable-webgl"], 1);
  console.error(`busy play: ${gl.fps.toFixed(1)} fps (${gl.webgl ? "WebGL" : "no WebGL!"}, CPU 4x slower, ` +
    `${gl.threadMs.toFixed(1)} ms of the page's thread a frame), ` +
    `${plain.fps.toFixed(1)} fps (${plain.webgl ? "WebGL!" : "our rasteriser"}, ${plain.threadMs.toFixed(1)} ms a frame)`);
  budget("web_busy_play_fps_webgl_cpu_4x", gl.webgl ? gl.fps : 0, 58, "fps", 1, true);
  budget("web_busy_play_fps_without_webgl", plain.webgl ? 0 : plain.fps, 58, "fps", 1, true);
  // A frame's share of the page's thread must fit in a 60 Hz frame on the slowed processor.
  budget("web_busy_play_page_thread_webgl_cpu_4x", gl.webgl ? gl.threadMs : 1e3, 16.7, "ms", 1);
}
