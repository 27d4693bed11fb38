// No number in a project makes a board's or a map's drawing grow with its size, on real canvases: the browser half of
// the property test of number bounds (numberBounds.test.ts plans the rest in Node). Each run puts numbers of extreme
// size into a stored project, opens it as the page does, prepares every board with its stroke analysis, its hand and
// its pictures and draws frames of it, and plans every map clip and draws frames of it; what they make is held to
// what the same project makes with ordinary numbers, with room to spare, and no map is drawn with a number that is
// not one (a canvas silently ignores it). Few runs: each prepares real boards.
import fc from "fast-check";
import { beforeAll, describe, expect, it } from "vitest";
import type { Project } from "../project/document";
import { openBytes } from "../project/openBytes";
import { sceneSpans } from "../project/shotSpans";
import { BOARD_ROW, boardInputs } from "./board/boardClip";
import { drawBoardFrame } from "./board/drawBoardFrame";
import { loadHandFaces } from "./board/handFaces";
import { prepareBoard } from "./board/prepareBoard";
import { makeCanvas } from "./canvas";
import { graphicPalette } from "./card/palette";
import { frameBox } from "./frameBox";
import { planMapClip } from "./maps/planMap";
import { extremeBase, EXTREMES, numberPaths, storedText, type Change } from "./testing/extremeDocument";

type Made = Record<string, number>;

const more = (made: Made, key: string, v: number) => {
    made[key] = Math.max(made[key] ?? 0, Number.isNaN(v) ? Infinity : v);
};

/** Any picture a board asks for: a small drawing of a ring. */
async function picture(): Promise<CanvasImageSource & { width: number; height: number }> {
    const c = makeCanvas(160, 120);
    const ctx = c.getContext("2d") as OffscreenCanvasRenderingContext2D;
    ctx.fillStyle = "#fff";
    ctx.fillRect(0, 0, 160, 120);
    ctx.lineWidth = 8;
    ctx.beginPath();
    ctx.arc(80, 60, 40, 0, 2 * Math.PI);
    ctx.stroke();
    return c;
}

/** Prepares every board of the project and draws three frames of it. */
async function drawBoards(project: Project, made: Made): Promise<void> {
    for (const place of BOARD_ROW.places(project)) {
        const inputs = boardInputs(project, place.scene, place.durMs);
        const board = await prepareBoard(inputs, { loadPicture: picture });
        more(made, "board items", board.items.length);
        more(made, "board strokes", Math.max(0, ...board.items.map((it) => it.plan.segs.length)));
        more(made, "board canvas side", Math.max(0, ...board.items.flatMap((it) => [it.aw, it.ah])));
        const canvas = makeCanvas(inputs.w, inputs.h);
        for (const t of [0.5, inputs.durMs / 2000, inputs.durMs / 1000]) drawBoardFrame(canvas, board, t);
        more(made, "board frames", 3);
    }
}

const notNumber = (v: unknown) =>
    (typeof v === "number" && !Number.isFinite(v)) || (typeof v === "string" && /NaN|Infinity/.test(v));

/** A canvas's context that counts the drawing calls and settings given a number that is not one. */
function watched(ctx: OffscreenCanvasRenderingContext2D, seen: { notNumbers: number }) {
    return new Proxy(ctx, {
        get(target, key) {
            const v = Reflect.get(target, key, target) as unknown;
            if (typeof v !== "function") return v;
            return (...args: unknown[]) => {
                if (args.some((a) => typeof a === "number" && notNumber(a))) seen.notNumbers += 1;
                return (v as (...a: unknown[]) => unknown).apply(target, args);
            };
        },
        set(target, key, value) {
            if (notNumber(value)) seen.notNumbers += 1;
            return Reflect.set(target, key, value, target);
        },
    });
}

/** Plans every map clip and draws three frames of it. */
async function drawMaps(project: Project, made: Made): Promise<void> {
    for (const [i, scene] of project.scenes.entries())
        for (const span of sceneSpans(project, scene, i, 0)) {
            if (span.shot.footage !== "map") continue;
            const plan = await planMapClip(
                span.shot,
                span.durationMs,
                frameBox(1920, 1080),
                graphicPalette(project, span.shot),
            );
            if (typeof plan === "string") continue;
            more(made, "map clip", plan.clipMs);
            const seen = { notNumbers: 0 };
            const ctx = watched(makeCanvas(1920, 1080).getContext("2d") as OffscreenCanvasRenderingContext2D, seen);
            for (const t of [0, plan.clipMs / 2, plan.clipMs]) plan.frame(ctx, t);
            more(made, "map not numbers", seen.notNumbers);
        }
}

async function drawn(text: string): Promise<Made> {
    const answer = openBytes(new TextEncoder().encode(text).buffer as ArrayBuffer, "proj_numbers");
    const made: Made = {};
    if (!("opened" in answer)) return made;
    await drawBoards(answer.opened.project, made);
    await drawMaps(answer.opened.project, made);
    return made;
}

const base = extremeBase();
const NUMBERS = numberPaths(base).filter((p) => p[0] !== "schemaVersion");
let ordinary: Made;
const allowed = (key: string) =>
    key.endsWith("not numbers") ? (ordinary[key] ?? 0) : 2 * (ordinary[key] ?? 0) + 1_000;

describe("numbers of any size in a project, drawn", () => {
    beforeAll(async () => {
        await loadHandFaces();
        ordinary = await drawn(storedText(base, []));
    });

    it("draws boards and maps with ordinary numbers", () => {
        expect(ordinary["board items"]).toBeGreaterThan(0);
        expect(ordinary["board strokes"]).toBeGreaterThan(0);
        expect(ordinary["map clip"]).toBeGreaterThan(0);
        expect(ordinary["map not numbers"]).toBe(0);
    });

    it.each([
        [1e308, -1e308],
        [-1e308, 1e308],
    ])("shades a map whose values run from %d to %d", async (first, second) => {
        const values = NUMBERS.filter((p) => p.join(".").startsWith("scenes.0.shots.10.map.values."));
        const made = await drawn(
            storedText(base, [
                { path: values[0]!, value: first },
                { path: values[1]!, value: second },
            ]),
        );
        expect(made["map not numbers"]).toBe(0);
    });

    it("prepares and draws every board and map within bounds whatever numbers a project holds", async () => {
        const changes: fc.Arbitrary<Change[]> = fc.array(
            fc.record({ path: fc.constantFrom(...NUMBERS), value: fc.constantFrom(...EXTREMES) }),
            { minLength: 4, maxLength: 24 },
        );
        await fc.assert(
            fc.asyncProperty(changes, async (put) => {
                const made = await drawn(storedText(base, put));
                for (const [key, v] of Object.entries(made)) expect(v, key).toBeLessThanOrEqual(allowed(key));
            }),
            { seed: 77, numRuns: 4 },
        );
    });
});
