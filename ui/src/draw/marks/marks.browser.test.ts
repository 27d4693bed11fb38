import { beforeAll, describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { loadFaces } from "../fonts/loadFaces";
import { expectGolden } from "../testing/golden";
import { drawMark, paintMarkClip } from "./drawMark";
import type { MarkInputs } from "./markInputs";
import { MARK_KINDS } from "./markKinds";
import { inputsOf, THINGS } from "../testing/marks";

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

    it("a finished route copied from its kept line matches the route drawn afresh", () => {
        const i = inputsOf("route");
        const frame = (inputs: Parameters<typeof drawMark>[1], t: number) => {
            const ctx = context2d(makeCanvas(i.rect.w, i.rect.h));
            ctx.translate(-i.rect.x, -i.rect.y);
            drawMark(ctx, inputs, t);
            return ctx.getImageData(0, 0, i.rect.w, i.rect.h).data;
        };
        // Without a clip rectangle nothing is kept: the line is drawn every frame.
        const { rect: _rect, ...fresh } = i;
        for (const t of [2500, i.clipMs]) {
            const kept = frame(i, t);
            const drawn = frame(fresh, t);
            let worst = 0;
            for (let k = 0; k < kept.length; k++) worst = Math.max(worst, Math.abs(kept[k]! - drawn[k]!));
            expect(worst, `at ${t} ms`).toBeLessThanOrEqual(1);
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
