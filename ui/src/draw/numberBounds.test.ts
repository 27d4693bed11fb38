// No number in a project, however large, small or beyond a double, makes the page's work grow with its size: a
// property test of the document's readers and the drawings' planners. Each run puts numbers of extreme size (or lists
// made very long) into a stored project, opens its text as the page opens a project file, and plans what the project
// draws: every chart, timeline and stick-figure clip (three frames of each, on recording canvases), every map's
// timing, and every board (its plan from the shots, its elements laid out and prepared, its camera). Whatever is made
// (clip lengths, drawing calls, texts written, strokes, canvases) is measured and held to the most the same project
// makes with ordinary numbers, with room to spare; a drawing whose work followed a number's size goes far past it.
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
        // Kept pictures read back the transform and the pixels: a plain one and blank ones.
        const extra: Record<string, unknown> = {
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
            }
        }
    }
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
    await planBoards(project, made);
    more(made, "canvases", canvases.made);
    more(made, "canvas area", canvases.largest);
    return made;
}

const base = extremeBase();
const NUMBERS = numberPaths(base);
/** The lists of what a drawing draws, which opening cuts to what a drawing shows (a project's scenes and shots are
 * its size, not a number in it). */
const DRAWN_LISTS = new Set(["points", "events", "places", "values", "groups", "objects", "labels", "elements"]);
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
    if (key.endsWith("clip") || key.endsWith("length")) return LIMITS.mediaMs;
    if (key === "board frames") return (LIMITS.mediaMs / 1000) * LIMITS.fps + 1;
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
