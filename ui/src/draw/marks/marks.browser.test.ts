import { beforeAll, describe, expect, it } from "vitest";
import type { Shot } from "../../project/document";
import { picture, pictureScene, projectOf } from "../../plan/aim/aim.fixture";
import { context2d, makeCanvas } from "../canvas";
import { loadFaces } from "../fonts/loadFaces";
import { expectGolden } from "../testing/golden";
import { drawMark, paintMarkClip } from "./drawMark";
import { markInputs, shotSpanOf, type MarkInputs } from "./markInputs";
import { MARK_KINDS, type Mark } from "./markKinds";

type B = [number, number, number, number];
const WORDS =
    "From@0 the@200 port@400 the@600 old@800 ship@1000 sailed@1200 to@1400 the@1600 island@1800 with@2000 1,500@2200 men.@2400 Cold.@2600 Silent.@2800 On@3000 4@3200 July@3400 1776@3600 12@3800 soldiers@4000 landed.@4200";
const THINGS = [
    { label: "ship", box: [0.55, 0.45, 0.75, 0.65] as B },
    { label: "island", box: [0.7, 0.55, 0.9, 0.75] as B },
    { label: "port", box: [0.05, 0.5, 0.25, 0.7] as B },
];
const ONE: Record<string, Omit<Mark, "id">> = {
    word: {
        kind: "word",
        lines: [
            { text: "Cold", word: 13 },
            { text: "Silent", word: 14 },
        ],
    },
    circle: { kind: "circle", word: 5, thing: "ship" },
    underline: { kind: "underline", word: 5, thing: "ship" },
    arrow: { kind: "arrow", word: 5, thing: "ship" },
    highlight: { kind: "highlight", word: 5, thing: "ship" },
    cross: { kind: "cross", word: 5, thing: "ship" },
    tick: { kind: "tick", word: 5, thing: "ship" },
    callout: { kind: "callout", word: 5, thing: "ship", text: "old ship", sub: "sailed to the island" },
    counter: { kind: "counter", word: 11, text: "1,500", at: [0.5, 0.3] },
    icons: { kind: "icons", word: 19, count: 12, icon: "user", text: "12 soldiers", at: [0.4, 0.3] },
    stamp: { kind: "stamp", word: 16, text: "4 July 1776", at: [0.74, 0.26] },
    figure: { kind: "figure", word: 5, thing: "ship", action: "walk" },
    route: { kind: "route", word: 9, thing: "island", object: "ship", from: "port" },
};

function inputsOf(kind: string): MarkInputs {
    const mark = { id: `m${kind}`, ...ONE[kind]! } as Mark;
    const scene = pictureScene(WORDS, 12000, picture("a.png", THINGS), {
        animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } },
    });
    const p = projectOf([scene]);
    const span = shotSpanOf(p, p.scenes[0]!, { ...p.scenes[0]!, id: `${scene.id}__solo` } as unknown as Shot)!;
    const made = markInputs(p, span, mark);
    if (!made) throw new Error(`${kind} does not show`);
    return made.inputs;
}

const TIMES = (i: MarkInputs) => [Math.round(i.clipMs * 0.3), Math.round(i.clipMs * 0.6), i.clipMs];

beforeAll(async () => {
    const i = inputsOf("word");
    await loadFaces([
        { family: i.type.display, weight: i.type.weight },
        { family: i.type.body, weight: 600 },
    ]);
});

describe("drawing marks", () => {
    it.each(MARK_KINDS.map((k) => k.kind))("draws %s inside its clip rectangle and nothing around it", (kind) => {
        const i = inputsOf(kind);
        const scale = 0.5;
        const canvas = makeCanvas(i.w * scale, i.h * scale);
        const ctx = context2d(canvas);
        for (const t of TIMES(i)) {
            ctx.clearRect(0, 0, canvas.width, canvas.height);
            ctx.save();
            ctx.scale(scale, scale);
            drawMark(ctx, i, t);
            ctx.restore();
            const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
            let drawn = 0;
            let outside = 0;
            const r = i.rect;
            for (let y = 0; y < canvas.height; y++)
                for (let x = 0; x < canvas.width; x++) {
                    if (data[(y * canvas.width + x) * 4 + 3]! <= 8) continue;
                    drawn++;
                    const fx = x / scale;
                    const fy = y / scale;
                    if (fx < r.x - 2 || fx > r.x + r.w + 2 || fy < r.y - 2 || fy > r.y + r.h + 2) outside++;
                }
            expect(outside, `${kind} at ${t} ms`).toBe(0);
            if (t === i.clipMs) expect(drawn, `${kind} at its end`).toBeGreaterThan(50);
        }
    });

    it("keeps the clip transparent around the mark and draws the same frame for the same time", () => {
        for (const kind of ["circle", "stamp", "word"]) {
            const i = inputsOf(kind);
            const canvas = makeCanvas(i.rect.w, i.rect.h);
            const ctx = context2d(canvas);
            paintMarkClip(ctx, i, i.clipMs);
            const a = ctx.getImageData(0, 0, i.rect.w, i.rect.h).data;
            let clear = 0;
            for (let k = 3; k < a.length; k += 4) if (a[k] === 0) clear++;
            expect(clear, kind).toBeGreaterThan(0);
            expect(a[3], `${kind} corner`).toBe(0);
            paintMarkClip(ctx, i, i.clipMs);
            const b = ctx.getImageData(0, 0, i.rect.w, i.rect.h).data;
            let differ = 0;
            for (let k = 0; k < a.length; k++) if (a[k] !== b[k]) differ++;
            expect(differ, `${kind} drawn again`).toBe(0);
        }
    });

    it("contact sheet of every mark at three times", async () => {
        const cellW = 480;
        const cellH = 270;
        const canvas = makeCanvas(cellW * 3, cellH * MARK_KINDS.length);
        const ctx = context2d(canvas);
        ctx.fillStyle = "#2c3440";
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        MARK_KINDS.forEach(({ kind }, row) => {
            const i = inputsOf(kind);
            TIMES(i).forEach((t, col) => {
                ctx.save();
                ctx.translate(col * cellW, row * cellH);
                ctx.beginPath();
                ctx.rect(0, 0, cellW, cellH);
                ctx.clip();
                ctx.scale(cellW / i.w, cellH / i.h);
                ctx.fillStyle = "#55606e";
                for (const th of THINGS)
                    ctx.fillRect(
                        th.box[0] * i.w,
                        th.box[1] * i.h,
                        (th.box[2] - th.box[0]) * i.w,
                        (th.box[3] - th.box[1]) * i.h,
                    );
                drawMark(ctx, i, t);
                ctx.restore();
            });
        });
        await expectGolden("marks-sheet", canvas, 0.01);
    });
});
