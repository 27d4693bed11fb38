// Renders the colour-look previews of the interface: one drawn scene (sky with a sun and a cloud, rolling
// land with a stone, a figure in a red coat) graded through each look's own filter texts, as the renderer
// applies them at full strength (grade, then finish with the look's grain and vignette). Writes
// <look>-wide.jpg (480 × 270) and <look>-tall.jpg (320 × 400) for every look of src/tables/looks.ts into the
// folder given. ffmpeg runs in bit-exact mode, so the same table gives the same bytes.
// Run: node scripts/look-previews.mjs <output folder>
import { spawnSync } from "node:child_process";
import { mkdirSync, readdirSync, renameSync, rmSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { runnerImport } from "vite";

const out = process.argv[2];
if (!out || process.argv.length !== 3) {
    console.error("usage: node scripts/look-previews.mjs <output folder>");
    process.exit(2);
}

const looksModule = fileURLToPath(new URL("../src/tables/looks.ts", import.meta.url));
const { module: looks } = await runnerImport(looksModule, { configFile: false, logLevel: "error" });

const SHAPES = [
    { name: "wide", width: 480, height: 270, aspectRatio: "16:9" },
    { name: "tall", width: 320, height: 400, aspectRatio: "9:16" },
];

// Scene colours, 0..255. The cloud, the stone and the legs are neutral greys (light, middle, dark), so that
// the colour cast a look gives highlights, mid-tones and shadows shows on them.
const SKY_TOP = [34, 78, 158];
const SKY_LOW = [238, 198, 152];
const SUN = [255, 238, 184];
const CLOUD = [236, 236, 236];
const LAND_FAR = [96, 138, 72];
const LAND_NEAR = [34, 72, 30];
const STONE = [128, 128, 128];
const COAT = [200, 46, 40];
const SKIN = [232, 186, 146];
const LEGS = [32, 32, 32];

// The geq expression of one colour channel. Variables: 0 u (x / width), 1 v (y / height), 2 the frame's
// shorter side, 3 the horizon at u, 4 distance to the sun, 5 and 6 a point relative to the figure's feet
// (across, and up), in units of the shorter side; 9 scratch.
function channel(c) {
    const lerp = (a, b, t) => `(${a[c]}+(${b[c] - a[c]})*${t})`;
    const disc = (x, y, r) => `lt(hypot(X-${x}*W,Y-${y}*H),${r}*ld(2))`;
    const sky = `(st(9,${lerp(SKY_TOP, SKY_LOW, "pow(ld(1)/ld(3),1.6)")});ld(9)+(${SUN[c]}-ld(9))*max(clip((0.075-ld(4))*60,0,1),0.55*exp(-6*ld(4))))`;
    const land = `(${lerp(LAND_FAR, LAND_NEAR, "(ld(1)-ld(3))/(1-ld(3))")}*(0.94+0.06*sin(70*(ld(1)-ld(3))*(ld(1)-ld(3))+3*ld(0))))`;
    const cloud = `gt(${disc(0.2, 0.22, 0.06)}+${disc(0.26, 0.19, 0.07)}+${disc(0.32, 0.22, 0.055)},0)`;
    const stone = `${disc(0.62, 0.8, 0.07)}*lt(Y,0.8*H)`;
    const head = "lt(hypot(ld(5),ld(6)-0.3),0.05)";
    const coat = "lt(abs(ld(5)),0.045)*gt(ld(6),0.1)*lt(ld(6),0.255)";
    const legs = "lt(abs(abs(ld(5))-0.022),0.013)*gte(ld(6),0)*lte(ld(6),0.1)";
    const layers = [
        [head, SKIN],
        [coat, COAT],
        [legs, LEGS],
        [stone, STONE],
        [cloud, CLOUD],
    ];
    const scene = layers.reduceRight(
        (rest, [inside, colour]) => `if(${inside},${colour[c]},${rest})`,
        `if(lt(ld(1),ld(3)),${sky},${land})`,
    );
    return [
        "st(0,X/W)",
        "st(1,Y/H)",
        "st(2,min(W,H))",
        "st(3,0.63+0.03*sin(8*ld(0))+0.015*sin(21*ld(0)+1))",
        "st(4,hypot(X-0.76*W,Y-0.33*H)/ld(2))",
        "st(5,(X-0.34*W)/ld(2))",
        "st(6,(0.84*H-Y)/ld(2))",
        scene,
    ].join(";");
}

function sceneGraph(width, height) {
    return `color=c=black:s=${width}x${height}:r=1:d=1,format=gbrp,geq=r='${channel(0)}':g='${channel(1)}':b='${channel(2)}'`;
}

// One ffmpeg run draws the scene once per shape, splits it into one branch per look and writes every
// preview: starting ffmpeg costs more than the filtering of these small pictures.
function renderAll(folder) {
    const graphs = [];
    const outputs = [];
    for (const shape of SHAPES) {
        const labels = looks.LOOK_PRESETS.map((p) => `${shape.name}-${p.id}`);
        graphs.push(
            `${sceneGraph(shape.width, shape.height)},split=${labels.length}${labels.map((l) => `[in-${l}]`).join("")}`,
        );
        for (const preset of looks.LOOK_PRESETS) {
            const look = looks.choosePreset(looks.readLook({}), preset.id);
            const filters = looks.lookFilters(look, shape.aspectRatio);
            const chain = [filters?.grade, filters?.finish].filter(Boolean).join(",") || "null";
            const label = `${shape.name}-${preset.id}`;
            graphs.push(`[in-${label}]${chain}[out-${label}]`);
            outputs.push(
                "-map",
                `[out-${label}]`,
                "-frames:v",
                "1",
                "-c:v",
                "mjpeg",
                "-q:v",
                "3",
                "-pix_fmt",
                "yuvj420p",
                "-fflags",
                "+bitexact",
                "-flags:v",
                "+bitexact",
                join(folder, `${preset.id}-${shape.name}.jpg`),
            );
        }
    }
    const args = [
        "-nostdin",
        "-hide_banner",
        "-loglevel",
        "error",
        "-y",
        "-filter_complex",
        graphs.join(";"),
        ...outputs,
    ];
    const r = spawnSync("ffmpeg", args, { encoding: "utf8" });
    if (r.error) throw new Error(`ffmpeg could not be started: ${r.error.message}`);
    if (r.status !== 0) throw new Error(`ffmpeg failed: ${r.stderr.trim()}`);
}

// Written into a scratch folder and moved into place at the end, so a failed run leaves the previous set.
mkdirSync(out, { recursive: true });
const work = join(out, ".render");
rmSync(work, { recursive: true, force: true });
mkdirSync(work);
try {
    renderAll(work);
    for (const f of readdirSync(out)) if (f.endsWith(".jpg")) rmSync(join(out, f));
    for (const f of readdirSync(work)) renameSync(join(work, f), join(out, f));
} catch (e) {
    console.error(`look-previews: ${e instanceof Error ? e.message : String(e)}`);
    process.exitCode = 1;
} finally {
    rmSync(work, { recursive: true, force: true });
}
