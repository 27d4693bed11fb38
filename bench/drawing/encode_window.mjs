// PNG encoding of drawn frames in the real window (WebKitGTK under Xvfb), in a worker as the frame encoders run:
// the canvas's own encoder (the pixels put on an off-screen canvas, then convertToBlob) against the app's PNG
// writer, one after the other on the same frame (A, B, A, B ...). The frames are those the Chromium part left in
// build/bench-frames/ (bench/drawing/encode.bench.test.ts: card, route mark, rain, snow, hook, and the JPEG kinds,
// whose canvas JPEG at 0.95 is measured against the writer). Prints a line per frame; asserts nothing.
//   xvfb-run -a node bench/drawing/encode_window.mjs build/lumarro build/bench-encode [rounds, default 5]
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { startWindowRun } from "../../tests/window/harness.mjs";

const FRAMES = new URL("../../build/bench-frames/", import.meta.url).pathname;
const ROUNDS = Number(process.argv[4] ?? 5);
const files = fs.existsSync(FRAMES) ? fs.readdirSync(FRAMES).filter((f) => f.endsWith(".rgba")).sort() : [];
if (!files.length) {
  console.error("no frames in build/bench-frames/: run bench/drawing/encode.bench.test.ts in Chromium first");
  process.exit(2);
}

// The writer as plain script for a worker: its module compiled without types or exports.
const ts = createRequire(new URL("../../ui/package.json", import.meta.url))("typescript");
const writer = ts
  .transpileModule(fs.readFileSync(new URL("../../ui/src/render/pngWriter.ts", import.meta.url), "utf8"), {
    compilerOptions: { target: ts.ScriptTarget.ES2022, module: ts.ModuleKind.ESNext },
  })
  .outputText.replace(/^export /gm, "");
const WORKER = `${writer}
let canvas = null;
onmessage = async ({ data }) => {
  const { picture, mode, type } = data;
  const t = performance.now();
  let size;
  if (mode === "writer") size = writePng(picture).byteLength;
  else {
    if (!canvas || canvas.width !== picture.width || canvas.height !== picture.height)
      canvas = new OffscreenCanvas(picture.width, picture.height);
    canvas.getContext("2d").putImageData(picture, 0, 0);
    size = (await canvas.convertToBlob(type === "image/jpeg" ? { type, quality: 0.95 } : { type })).size;
  }
  postMessage({ ms: performance.now() - t, size });
};`;

const MEASURE = `
  const [url, width, height, type, rounds, source, done] = arguments;
  (async () => {
    const r = await fetch(url);
    if (!r.ok) throw new Error("the frame could not be read: " + r.status);
    const picture = new ImageData(new Uint8ClampedArray(await r.arrayBuffer()), width, height);
    const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
    const once = (mode) => new Promise((resolve) => {
      worker.onmessage = ({ data }) => resolve(data);
      worker.postMessage({ picture, mode, type });
    });
    const result = { canvas: [], writer: [], canvasSize: 0, writerSize: 0 };
    // One of each first, unmeasured, so that neither pays for starting up.
    await once("canvas");
    await once("writer");
    for (let i = 0; i < rounds; i++) {
      const a = await once("canvas");
      const b = await once("writer");
      result.canvas.push(a.ms);
      result.writer.push(b.ms);
      result.canvasSize = a.size;
      result.writerSize = b.size;
    }
    worker.terminate();
    return result;
  })().then(done, (e) => done({ error: String(e) }));`;

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const w = await startWindowRun();
const session = await w.newSession();
await w.wd("POST", `/session/${session}/timeouts`, { script: 900000 });
const project = { id: "bench-encode", title: "Bench encode", schemaVersion: 1, aspectRatio: "16:9", fps: 30, scenes: [] };
const media = await w.projectMedia(session, project);
await w.check("PNG writer against the canvas's encoder, frame by frame in a worker", async () => {
  console.log(`# load ${fs.readFileSync("/proc/loadavg", "utf8").split(" ")[0]}, ${ROUNDS} rounds per frame`);
  for (const file of files) {
    const [, kind, width, height] = /^(.*)-(\d+)x(\d+)/.exec(file);
    const jpeg = file.includes("-jpeg");
    const copy = path.join(media, file);
    fs.copyFileSync(path.join(FRAMES, file), copy);
    const r = await w.run(session, MEASURE, [
      `/__asset/${encodeURIComponent(copy)}`,
      Number(width),
      Number(height),
      jpeg ? "image/jpeg" : "image/png",
      ROUNDS,
      WORKER,
    ]);
    if (r.error) throw new Error(`${kind}: ${r.error}`);
    const a = median(r.canvas);
    const b = median(r.writer);
    console.log(
      `# encode ${kind.replace(/-/g, " ")} (${width} × ${height}): canvas ${jpeg ? "JPEG 0.95" : "PNG"} ${a.toFixed(1)} ms, ` +
        `${(r.canvasSize / 1024).toFixed(0)} KiB; PNG writer ${b.toFixed(1)} ms, ${(r.writerSize / 1024).toFixed(0)} KiB; ` +
        `time ${(b / a).toFixed(2)}×, size ${(r.writerSize / r.canvasSize).toFixed(2)}×`,
    );
  }
});
await w.finish();
