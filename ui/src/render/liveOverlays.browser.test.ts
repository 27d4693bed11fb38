// Marks and atmospheres on the live stage, in a real browser engine: the live frame is the picture with the same
// clips laid over it as the render request lays them (the atmosphere loop at its offset, opacity and mirroring; each
// mark's clip in its rectangle from its start, faded out at its end).
import { beforeAll, describe, expect, it } from "vitest";
import { ATMOS_ROW, atmosInputs, atmosKey } from "../draw/atmos/atmosClip";
import { context2d, makeCanvas, type Ctx2D } from "../draw/canvas";
import type { ClipKindRow, PaintDeps } from "../draw/clips/clipKinds";
import { LivePainters } from "../draw/clips/livePainters";
import { loadFaces } from "../draw/fonts/loadFaces";
import type { Source } from "../draw/live/paintLive";
import { MARKS_ROW } from "../draw/marks/markClip";
import { markKey } from "../draw/marks/markInputs";
import type { Mark } from "../draw/marks/markKinds";
import { picture, pictureScene, projectOf } from "../plan/aim/aim.fixture";
import type { Project } from "../project/document";
import { placedShots } from "../timeline/captionsAndCuts";
import { liveFrameAt } from "./liveStage";
import { paintLiveFrame } from "./livePaint";

const W = 480;
const H = 270;
const still = { animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } }, transition: "none" };

/** A picture of soft colour bands, so that what is laid over it shows against every part. */
function bands(): Source {
    const canvas = makeCanvas(320, 180);
    const ctx = context2d(canvas);
    const g = ctx.createLinearGradient(0, 0, 320, 180);
    g.addColorStop(0, "#3a5a40");
    g.addColorStop(0.5, "#588157");
    g.addColorStop(1, "#344e41");
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, 320, 180);
    return { source: canvas, width: 320, height: 180 };
}

const MARKS: Mark[] = [
    { id: "mc", kind: "counter", word: 2, text: "1,500", at: [0.3, 0.3] },
    { id: "mr", kind: "circle", word: 5, thing: "ship" },
];

/**
 * Two scenes: a bare picture, then a picture with a counter, a circle on its ship and mirrored medium rain. The marks
 * and the loop have current records, as after the runner drew them.
 */
function project(): Project {
    const ship = [{ label: "ship", box: [0.55, 0.45, 0.75, 0.65] as [number, number, number, number] }];
    const first = pictureScene("A@0 quiet@400 harbour.@800", 2300, picture("/one.png"), still);
    const second = pictureScene(
        "Then@0 came@300 1,500@600 men@1200 and@1500 ship@1800 after@2300 ship.@2600",
        5200,
        picture("/two.png", ship),
        {
            ...still,
            atmos: { kind: "rain", strength: "medium", flip: true, why: "" },
            atmosBy: "user",
            marks: MARKS,
            marksBy: "user",
        },
    );
    let p = projectOf([first, second], { cutPunch: 0, marks: "normal" });
    p = { ...p, caption: { ...p.caption, enabled: false } };
    const rows = MARKS_ROW as ClipKindRow;
    const keys = new Map(
        rows.places(p).map((place) => [(place.shot as unknown as { markEntry: Mark }).markEntry.id, place]),
    );
    const marks = MARKS.map((m) => ({
        ...m,
        clip: { path: `/${m.id}.webm`, key: markKey(MARKS_ROW.inputs(p, keys.get(m.id)!)) },
    }));
    const scenes = p.scenes.map((s, i) => (i === 1 ? { ...s, marks } : s));
    return {
        ...p,
        scenes,
        atmosClips: { rain: { path: "/rain.webm", key: atmosKey(atmosInputs(p, "rain")) } },
    } as Project;
}

const deps: PaintDeps = { loadFaces, loadPicture: () => Promise.reject(new Error("no pictures")) };

/** The frame as the render lays it: the picture, the loop (scaled to the frame), then each mark's clip. */
function exported(
    p: Project,
    t: number,
    pic: Source,
    wrong: { offsetMs?: number; flip?: boolean } = {},
): Uint8ClampedArray {
    const canvas = makeCanvas(W, H);
    const ctx = context2d(canvas);
    const placed = placedShots(p).find((s) => t >= s.startMs && t < s.startMs + s.durationMs)!;
    const atMs = t - placed.startMs;
    ctx.drawImage(pic.source, 0, 0, W, H);
    const records = [p.atmosClips!.rain!];
    const laid = ATMOS_ROW.sources(records, p).atmosphere?.(placed.shot);
    if (laid) {
        const atmos = { ...laid, ...wrong };
        const inputs = atmosInputs(p, "rain");
        const loop = makeCanvas(inputs.w, inputs.h);
        ATMOS_ROW.paint(context2d(loop), inputs, (atmos.offsetMs + atMs) % atmos.loopMs, null);
        ctx.save();
        ctx.globalAlpha = atmos.opacity;
        if (atmos.flip) {
            ctx.translate(W, 0);
            ctx.scale(-1, 1);
        }
        ctx.drawImage(loop, 0, 0, W, H);
        ctx.restore();
    }
    const layers = MARKS_ROW.sources([], p).marks?.(placed.shot) ?? [];
    const places = MARKS_ROW.places(p).filter((pl) => pl.shot?.id === placed.shot.id);
    layers.forEach((layer, k) => {
        if (atMs < layer.startMs || atMs > layer.untilMs) return;
        const inputs = MARKS_ROW.inputs(p, places[k]!);
        const clip = makeCanvas(inputs.rect.w, inputs.rect.h);
        MARKS_ROW.paint(context2d(clip), inputs, Math.min(inputs.clipMs, atMs - layer.startMs), null);
        // The render fades a mark out over half its time (40 to 250 ms) unless it lasts to the shot's end.
        const fade =
            layer.untilMs < placed.durationMs - 50
                ? Math.min(250, Math.max(40, (layer.untilMs - layer.startMs) / 2))
                : 0;
        ctx.save();
        ctx.globalAlpha = fade > 0 && atMs > layer.untilMs - fade ? (layer.untilMs - atMs) / fade : 1;
        const w = layer.w * W;
        ctx.drawImage(clip, layer.x * W, layer.y * H, w, (w * inputs.rect.h) / inputs.rect.w);
        ctx.restore();
    });
    return ctx.getImageData(0, 0, W, H).data;
}

function live(p: Project, painters: LivePainters, t: number, pic: Source): Uint8ClampedArray {
    const canvas = makeCanvas(W, H);
    const ctx = context2d(canvas) as Ctx2D;
    paintLiveFrame(ctx as CanvasRenderingContext2D, W, H, p, liveFrameAt(p, t), {
        picture: () => pic,
        painters: (s, role) => painters.forShot(p, s.scene.id, s.shot.id, role),
    });
    return ctx.getImageData(0, 0, W, H).data;
}

/** Mean absolute difference per channel, and the share of pixels more than 24 apart in some channel. */
function compare(a: Uint8ClampedArray, b: Uint8ClampedArray) {
    let sum = 0;
    let far = 0;
    for (let i = 0; i < a.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; c++) {
            const d = Math.abs(a[i + c]! - b[i + c]!);
            sum += d;
            worst = Math.max(worst, d);
        }
        if (worst > 24) far++;
    }
    return { mean: sum / ((a.length / 4) * 3), far: far / (a.length / 4) };
}

let p: Project;
let painters: LivePainters;
const pic = bands();

beforeAll(async () => {
    p = project();
    painters = new LivePainters(deps);
    // The painters prepare their inputs (the marks' faces) in the background; wait until every one answers.
    const second = placedShots(p)[1]!;
    for (let k = 0; k < 200; k++) {
        const n = (role: "dress" | "over") => painters.forShot(p, second.scene.id, second.shot.id, role).length;
        if (n("dress") === 1 && n("over") === 2) break;
        await new Promise((r) => setTimeout(r, 20));
    }
});

describe("marks and atmospheres on the live stage", () => {
    it("has a painter for the shot's loop and for each of its marks, and none on a shot without them", () => {
        const [first, second] = placedShots(p);
        expect(painters.forShot(p, second!.scene.id, second!.shot.id, "dress")).toHaveLength(1);
        expect(painters.forShot(p, second!.scene.id, second!.shot.id, "over")).toHaveLength(2);
        expect(painters.forShot(p, first!.scene.id, first!.shot.id, "dress")).toEqual([]);
        expect(painters.forShot(p, first!.scene.id, first!.shot.id, "over")).toEqual([]);
    });

    // Times into the second scene: rain alone; the counter popping in; both marks on; the counter fading out; the
    // counter gone with the circle on.
    it.each([200, 700, 2300, 3350, 3700])("at %d ms into the marked shot the live frame matches the export", (at) => {
        const second = placedShots(p)[1]!;
        const t = second.startMs + at;
        const want = exported(p, t, pic);
        const got = live(p, painters, t, pic);
        const same = compare(got, want);
        expect(same.mean, `mean difference at ${at} ms`).toBeLessThanOrEqual(1);
        expect(same.far, `share of pixels apart at ${at} ms`).toBeLessThanOrEqual(0.002);
        // The frame is not the bare picture: the loop (and the marks) are on it.
        const bare = makeCanvas(W, H);
        const bctx = context2d(bare);
        bctx.drawImage(pic.source, 0, 0, W, H);
        expect(compare(got, bctx.getImageData(0, 0, W, H).data).mean).toBeGreaterThan(0.5);
    });

    // The comparison tells apart a loop restarted at the cut and one left unmirrored.
    it.each([
        ["restarted at the shot's start", { offsetMs: 0 }],
        ["not mirrored", { flip: false }],
    ] as const)("a loop %s does not pass for the export", (_, wrong) => {
        const second = placedShots(p)[1]!;
        const t = second.startMs + 200;
        const over = ATMOS_ROW.sources([p.atmosClips!.rain!], p).atmosphere!(second.shot)!;
        expect(over.offsetMs).toBe(second.startMs % over.loopMs);
        const apart = compare(live(p, painters, t, pic), exported(p, t, pic, wrong));
        expect(apart.far).toBeGreaterThan(0.002);
    });
});
