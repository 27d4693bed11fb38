// No number in a project, however large, small or beyond a double, makes the page's work grow with its size: a
// property test of the document's readers and the drawings' planners. Each run puts numbers of extreme size (or lists
// made very long) into a stored project, opens its text as the page opens a project file, and plans what the project
// draws: every chart, timeline and stick-figure clip (three frames of each, on recording canvases), every map's
// timing, every picture mark (three frames of each) and host clip, every board (its plan from the shots, its elements
// laid out and prepared, its camera), and the video as the timeline, the render request, the live sound and "Cut the
// video" see it (its length, its layer clips, cues and waveforms, the music's beats). Whatever is made (clip lengths,
// drawing calls, texts written, numbers drawn that are not numbers, strokes, canvases) is measured and held to the
// most the same project makes with ordinary numbers, with room to spare; a drawing whose work followed a number's
// size goes far past it.
import fc from "fast-check";
import { beforeAll, describe, expect, it, vi } from "vitest";
import { openBytes } from "../project/openBytes";
import type { Project, Shot } from "../project/document";
import { LIMITS } from "../project/limits";
import { sceneSpans } from "../project/shotSpans";
import { patience } from "../patience.fixture";
import { BOARD_ROW, boardInputs } from "./board/boardClip";
import { paintChart, paintShape } from "./board/figures";
import { slotRect } from "./board/layout";
import { prepareBoard } from "./board/prepareBoard";
import { GRAPHIC_DRAWERS, planGraphic } from "./clips/graphicClip";
import { frameCount, projectFps } from "./clips/streamClip";
import { mapTiming } from "./maps/mapTiming";
import { MARKS_ROW } from "./marks/markClip";
import { hostClipInputs } from "./host/hostInputs";
import { derivePictureLanes, deriveEffectLanes } from "../timeline/derivedLanes";
import { mixSources } from "../timeline/mixer";
import { waveformCopies } from "../timeline/waveform";
import { assembleRequest, assembleSources } from "../render/assemble";
import { planEditorCuts, videoBeats, type EditedProject } from "../plan/editorCuts";
import { projectTimeline } from "../project/timing";
import { extremeBase, EXTREMES, listPaths, numberPaths, storedText, type Change } from "./testing/extremeDocument";
import { recordingContext, type Recorded } from "./testing/recordingContext";

/** The memory Node holds for the test: its heap and the buffers outside it. */
const nodeProcess = (
    globalThis as unknown as { process: { memoryUsage(): { heapUsed: number; arrayBuffers: number } } }
).process;
const held = () => {
    const m = nodeProcess.memoryUsage();
    return m.heapUsed + m.arrayBuffers;
};

/** What planning one project made, by kind: the largest of each measure. */
type Made = Record<string, number>;

/** Canvases made while planning: how many and their largest area. */
const canvases = { made: 0, largest: 0 };

/** A canvas that records its drawing and counts what it holds. */
class MeasuredCanvas {
    readonly log: Recorded[];
    private readonly ctx: CanvasRenderingContext2D;
    constructor(
        public width: number,
        public height: number,
    ) {
        const rec = recordingContext();
        // A canvas starts opaque; the recording context has no state of its own to multiply.
        rec.ctx.globalAlpha = 1;
        // Kept pictures read back the transform and the pixels: a plain one and blank ones; text copies are
        // measured by the box of their glyphs.
        const extra: Record<string, unknown> = {
            measureText: (text: string) => ({
                width: 10 * text.length,
                actualBoundingBoxLeft: 0,
                actualBoundingBoxRight: 10 * text.length,
                actualBoundingBoxAscent: 8,
                actualBoundingBoxDescent: 2,
            }),
            getTransform: () => ({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }),
            getImageData: (_x: number, _y: number, w: number, h: number) => ({
                width: w,
                height: h,
                data: new Uint8ClampedArray(4 * w * h),
            }),
        };
        this.ctx = new Proxy(rec.ctx, {
            get: (target, key: string) => extra[key] ?? Reflect.get(target, key),
        });
        this.log = rec.log;
        canvases.made += 1;
        canvases.largest = Math.max(canvases.largest, width * height);
    }
    getContext(): CanvasRenderingContext2D {
        return this.ctx;
    }
}

beforeAll(() => {
    vi.stubGlobal("OffscreenCanvas", MeasuredCanvas);
    // Icons and map shapes are paths; Node has none, and only the calls made with them are measured here.
    vi.stubGlobal(
        "Path2D",
        class {
            constructor() {
                return new Proxy(this, { get: () => () => undefined });
            }
        },
    );
});

const more = (made: Made, key: string, v: number) => {
    made[key] = Math.max(made[key] ?? 0, Number.isNaN(v) ? Infinity : v);
};

/** How many drawing calls were given a number that is not a number, or a colour made of one. */
const notNumbers = (log: readonly Recorded[]) =>
    log.filter(([name, ...args]) =>
        args.some(
            (a) =>
                (typeof a === "number" && !Number.isFinite(a)) ||
                (typeof a === "string" && name.endsWith("=") && /NaN|Infinity/.test(a)),
        ),
    ).length;

/** The longest text written on a recorded canvas. */
const longestText = (log: readonly Recorded[]) =>
    log.reduce((most, [name, text]) => (name === "fillText" ? Math.max(most, String(text).length) : most), 0);

const DRAWN = GRAPHIC_DRAWERS.filter((d) => d.footage !== "map");

/** Plans and draws three frames of every chart, timeline and stick-figure shot; measures each map's timing. */
async function planGraphics(project: Project, made: Made): Promise<void> {
    for (const [i, scene] of project.scenes.entries()) {
        for (const span of sceneSpans(project, scene, i, 0)) {
            const shot: Shot = span.shot;
            more(made, "shot length", Math.abs(span.durationMs));
            if (shot.footage === "map") more(made, "map clip", mapTiming(span.durationMs).clipMs);
            if (!DRAWN.some((d) => d.footage === shot.footage)) continue;
            let plan;
            try {
                plan = await planGraphic({ loadFaces: async () => {}, drawers: DRAWN }, project, shot, span.durationMs);
            } catch {
                continue;
            }
            more(made, `${shot.footage} clip`, plan.clipMs);
            for (const t of [0, plan.clipMs / 2, plan.clipMs]) {
                const canvas = new MeasuredCanvas(plan.width, plan.height);
                plan.draw(canvas as unknown as OffscreenCanvas, t);
                more(made, `${shot.footage} drawing calls`, canvas.log.length);
                more(made, `${shot.footage} text`, longestText(canvas.log));
                more(made, `${shot.footage} not numbers`, notNumbers(canvas.log));
            }
        }
    }
}

/** Plans and draws three frames of every picture mark; plans every host clip. */
function planMarksAndHosts(project: Project, made: Made): void {
    for (const scene of project.scenes)
        for (const shot of scene.shots ?? []) more(made, "marks of a picture", shot.marks?.length ?? 0);
    for (const place of MARKS_ROW.places(project)) {
        const inputs = MARKS_ROW.inputs(project, place);
        more(made, "mark clip", inputs.clipMs);
        more(made, "mark lines", inputs.lines?.length ?? 0);
        more(made, "mark canvas area", inputs.rect.w * inputs.rect.h);
        for (const t of [0, inputs.clipMs / 2, inputs.clipMs]) {
            const canvas = new MeasuredCanvas(inputs.rect.w, inputs.rect.h);
            MARKS_ROW.paint(canvas.getContext(), inputs, t, null);
            more(made, "mark drawing calls", canvas.log.length);
            more(made, "mark not numbers", notNumbers(canvas.log));
        }
    }
    for (const scene of project.scenes) {
        if (scene.host?.on !== true) continue;
        const inputs = hostClipInputs(project, scene);
        more(made, "host clip", inputs.durMs);
        more(made, "host beats", inputs.poses.length);
    }
}

/**
 * The video as the timeline's lanes, the render request, the live preview's sound and "Cut the video" see it: its
 * length with the layer clips, what each holds, and the music's beats over it.
 */
function planVideo(project: Project, made: Made): void {
    const lanes = derivePictureLanes(project);
    more(made, "video length", lanes.endMs);
    more(made, "timeline sounds", deriveEffectLanes(project, lanes).sounds.length);
    const request = assembleRequest(project, { width: 1920, height: 1080, sources: assembleSources(project) });
    const timed = [...request.overlays, ...request.graphics, ...request.audioClips, ...(request.sfx?.cues ?? [])];
    more(made, "render request items", timed.length + request.penClips.length + request.scenes.length);
    more(made, "video length", Math.max(0, ...timed.map((c) => c.startMs + c.durationMs)));
    more(
        made,
        "video length",
        request.scenes.reduce((sum, scene) => sum + scene.durationMs, 0),
    );
    const sounds = mixSources(project, "/sfx");
    more(made, "live sounds", sounds.length);
    more(made, "video length", Math.max(0, ...sounds.map((m) => m.startMs + m.lengthMs)));
    for (const track of project.tracks)
        for (const clip of track.clips)
            if (clip.kind === "audio")
                more(
                    made,
                    "waveform copies",
                    waveformCopies(clip.durationMs, clip.sourceInMs, clip.sourceMs ?? 0).length,
                );
    // "Cut the video" lays the music's beats over the video once for every time the music plays: work that would
    // not end is measured here, not run.
    const end = projectTimeline(project.scenes).totalMs;
    const beats = (project as EditedProject).musicBeats;
    const steps = beats && beats.durationMs > 0 ? Math.ceil(end / beats.durationMs) * beats.beats.length : 0;
    more(made, "music beat steps", steps);
    if (steps > allowed("music beat steps")) return;
    more(made, "music beats", videoBeats(project, 0, end).length);
    more(made, "editor cuts", planEditorCuts(project).transitions);
}

/** Lays out, paints and prepares every board: its plan, its elements, its strokes and canvases, its camera. */
async function planBoards(project: Project, made: Made): Promise<void> {
    for (const place of BOARD_ROW.places(project)) {
        more(made, "board length", place.durMs);
        more(made, "board frames", frameCount({ clipMs: place.durMs }, projectFps(project.fps)));
        const inputs = boardInputs(project, place.scene, place.durMs);
        more(made, "board elements", inputs.elements.length);
        for (const el of inputs.elements) {
            const rect = slotRect(inputs.w, inputs.h, 20, el.page, el.slot, undefined, inputs.band, inputs.host);
            more(made, "board slot", Math.max(...rect.map(Math.abs)));
            if (el.kind === "chart" && el.chart) {
                const chart = paintChart(el.chart, 600, 400, "#000", "#c00");
                more(made, "board chart strokes", chart.bars.flat().length + chart.axes.length);
            }
            if (el.kind === "shape" && el.shape)
                more(made, "board shape strokes", paintShape(el.shape, 600, 300, "#c00", false).strokes.length);
        }
        const board = await prepareBoard(
            // The hand's sprites are blurred from their pixels, which a recording canvas has not: a board drawn by
            // no hand plans all the rest.
            { ...inputs, look: { ...inputs.look, draws: "none" } },
            {
                loadPicture: async () => Promise.reject(new Error("no pictures here")),
                analyse: async () => ({
                    recipe: "onwhite",
                    w: 8,
                    h: 8,
                    u: 1,
                    strokes: [],
                    lineAfter: 1,
                    inkMask: new Uint8Array(64),
                }),
            },
        );
        more(made, "board items", board.items.length);
        more(made, "board pages", board.pages);
        more(made, "board camera keys", board.keys.length);
        more(made, "board pen segments", Math.max(0, ...board.items.map((it) => it.plan.segs.length)));
        // The follow camera is sampled per frame: it follows the board's length, which opening bounds.
        more(made, "board follow views per second", (board.follow?.length ?? 0) / Math.max(1, place.durMs / 1000));
    }
}

/** Opens the stored text as the page does and measures what planning the project makes. */
async function planned(text: string): Promise<Made> {
    canvases.made = 0;
    canvases.largest = 0;
    const answer = openBytes(new TextEncoder().encode(text).buffer, "proj_numbers");
    const made: Made = {};
    // A format number beyond this app's is refused as a newer project's: opening has ended, nothing is drawn.
    if ("newer" in answer) return made;
    expect(answer).toHaveProperty("opened");
    const { project, notes } = (answer as Extract<typeof answer, { opened: unknown }>).opened;
    more(made, "notes", notes.length);
    await planGraphics(project, made);
    planMarksAndHosts(project, made);
    planVideo(project, made);
    await planBoards(project, made);
    more(made, "canvases", canvases.made);
    more(made, "canvas area", canvases.largest);
    return made;
}

const base = extremeBase();
const NUMBERS = numberPaths(base);
/** The lists of what a drawing draws, which opening cuts to what a drawing shows (a project's scenes and shots are
 * its size, not a number in it). */
const DRAWN_LISTS = new Set([
    "points",
    "events",
    "places",
    "values",
    "groups",
    "objects",
    "labels",
    "elements",
    "marks",
    "lines",
    "beats",
]);
const LISTS = listPaths(base).filter((p) => DRAWN_LISTS.has(String(p[p.length - 1])));

/** Changes: extreme numbers at some of the document's numbers, and perhaps one of its drawn lists made very long. */
const changes: fc.Arbitrary<Change[]> = fc
    .tuple(
        fc.array(fc.record({ path: fc.constantFrom(...NUMBERS), value: fc.constantFrom(...EXTREMES) }), {
            minLength: 1,
            maxLength: 6,
        }),
        fc.option(fc.record({ path: fc.constantFrom(...LISTS), length: fc.constantFrom(1_000, 20_000) })),
    )
    .map(([numbers, list]) => (list ? [list, ...numbers] : numbers));

/** The measures of the project as it is, and the most any measure may reach with extreme numbers put in. */
let ordinary: Made;
const allowed = (key: string) => {
    // Opening may say what it reset or cut, once per field; a board's length stays within a scene's limit.
    if (key === "notes") return 200;
    // The video: its three scenes, and a layer clip that starts at most a day in and lasts at most a day.
    if (key === "video length") return 5 * LIMITS.mediaMs;
    if (key.endsWith("clip") || key.endsWith("length")) return LIMITS.mediaMs;
    if (key === "board frames") return (LIMITS.mediaMs / 1000) * LIMITS.fps + 1;
    if (key === "host beats") return LIMITS.hostBeats;
    // Over the longest video, the music's beats lie no closer than the closest any music's beats do, and music with
    // beats lasts at least as long as that gap.
    if (key === "music beats") return (5 * LIMITS.mediaMs) / LIMITS.musicBeatGapMs;
    if (key === "music beat steps") return (2 * 5 * LIMITS.mediaMs) / LIMITS.musicBeatGapMs + 1;
    // A number drawn that is not a number is a wrong drawing, however few.
    if (key.endsWith("not numbers")) return ordinary[key] ?? 0;
    return 2 * (ordinary[key] ?? 0) + 1_000;
};

describe("numbers of any size in a project", () => {
    beforeAll(async () => {
        ordinary = await planned(storedText(base, []));
    });

    it("plans with ordinary numbers what the measures compare with", () => {
        expect(ordinary["chart text"]).toBeGreaterThan(0);
        expect(ordinary["figures drawing calls"]).toBeGreaterThan(0);
        expect(ordinary["timeline drawing calls"]).toBeGreaterThan(0);
        expect(ordinary["board chart strokes"]).toBeGreaterThan(0);
        expect(ordinary["board items"]).toBeGreaterThan(0);
        expect(ordinary.notes).toBe(0);
    });

    it.each([1e308, -1e308, Infinity, 1e21, 2 ** 53])("draws a board chart with a point of %d", async (value) => {
        const path = NUMBERS.find((p) => p.join(".") === "scenes.2.board.elements.0.chart.points.1.value")!;
        const made = await planned(storedText(base, [{ path, value }]));
        for (const [key, v] of Object.entries(made)) expect(v, key).toBeLessThanOrEqual(allowed(key));
    });

    it.each(EXTREMES)("opens and plans within bounds a project whose every number is %d", async (value) => {
        // The format number stays: one beyond this app's is refused before anything is read.
        const every = NUMBERS.filter((path) => path[0] !== "schemaVersion").map((path) => ({ path, value }));
        const made = await planned(storedText(base, every));
        expect(made["board items"]).toBeGreaterThan(0);
        for (const [key, v] of Object.entries(made)) expect(v, key).toBeLessThanOrEqual(allowed(key));
    });

    it.each(EXTREMES)("cuts the video to the music's beat in music %d ms long", async (value) => {
        const path = NUMBERS.find((p) => p.join(".") === "musicBeats.durationMs")!;
        const made = await planned(storedText(base, [{ path, value }]));
        for (const [key, v] of Object.entries(made)) expect(v, key).toBeLessThanOrEqual(allowed(key));
    });

    it.each(LISTS.map((path) => [path.join("."), path] as const))(
        "opens and plans within bounds a project whose %s holds 20,000 items",
        async (_, path) => {
            const made = await planned(storedText(base, [{ path, length: 20_000 }]));
            for (const [key, v] of Object.entries(made)) expect(v, key).toBeLessThanOrEqual(allowed(key));
        },
    );

    it("opens, plans and draws within bounds whatever numbers a project holds", async () => {
        await fc.assert(
            fc.asyncProperty(changes, async (put) => {
                const before = held();
                const started = performance.now();
                const made = await planned(storedText(base, put));
                for (const [key, v] of Object.entries(made)) expect(v, key).toBeLessThanOrEqual(allowed(key));
                // Hang and memory guards, not measures: one project's planning takes a fraction of a second.
                expect(performance.now() - started).toBeLessThan(patience(20_000));
                expect(held() - before).toBeLessThan(512 * 2 ** 20);
            }),
            { seed: 77, numRuns: 60 },
        );
    });
});
