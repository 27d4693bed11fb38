import { describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { expectGolden } from "../testing/golden";
import { drawProp, MOTIONS, PROPS, type Prop } from "./drawProp";

// Each prop is drawn at a quarter size on a canvas with room around its bounds; the painted (alpha) box
// must stay inside the bounds, with half the outline of slack, and reach the ground line.
const S = 0.25;
const PAD = 40;

function alphaBox(prop: Prop, variant: string) {
    const b = prop.bounds;
    const w = Math.ceil(b.width * S) + 2 * PAD;
    const h = Math.ceil(b.height * S) + 2 * PAD;
    const canvas = makeCanvas(w, h);
    const ctx = context2d(canvas);
    const ox = PAD - b.left * S;
    const oy = PAD - b.top * S;
    drawProp(ctx, prop, { t: 0, variant }, ox, oy, S);
    const data = ctx.getImageData(0, 0, w, h).data;
    let [x0, y0, x1, y1] = [w, h, -1, -1];
    for (let y = 0; y < h; y++)
        for (let x = 0; x < w; x++)
            if (data[(y * w + x) * 4 + 3]! > 8) {
                x0 = Math.min(x0, x);
                x1 = Math.max(x1, x);
                y0 = Math.min(y0, y);
                y1 = Math.max(y1, y);
            }
    // Back to prop units.
    return { left: (x0 - ox) / S, top: (y0 - oy) / S, right: (x1 + 1 - ox) / S, bottom: (y1 + 1 - oy) / S };
}

describe("props library", () => {
    it("keeps every prop and variant inside its bounds, standing on the ground", () => {
        const slack = 4 / S + 4;
        const off: string[] = [];
        for (const prop of PROPS)
            for (const v of prop.variants) {
                const a = alphaBox(prop, v.id);
                const b = prop.bounds;
                const inside =
                    a.left >= b.left - slack &&
                    a.top >= b.top - slack &&
                    a.right <= b.left + b.width + slack &&
                    a.bottom <= slack;
                const grounded = a.bottom >= -slack;
                if (!inside || !grounded)
                    off.push(
                        `${prop.id}/${v.id}: [${[a.left, a.top, a.right - a.left, -a.top].map(Math.round).join(", ")}] bottom ${Math.round(a.bottom)}`,
                    );
            }
        expect(off).toEqual([]);
    });

    it("contact sheet of every prop", async () => {
        const cols = 10;
        const cell = 190;
        const rows = Math.ceil(PROPS.length / cols);
        const canvas = makeCanvas(cols * cell, rows * cell);
        const ctx = context2d(canvas);
        ctx.fillStyle = "#f4efe2";
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        PROPS.forEach((prop, i) => {
            const b = prop.bounds;
            const scale = Math.min(160 / b.width, 160 / b.height);
            const x = (i % cols) * cell + cell / 2 - (b.left + b.width / 2) * scale;
            const y = Math.floor(i / cols) * cell + cell - 14;
            drawProp(ctx, prop, { t: 0.5, motion: prop.motions[0], m: 0.5 }, x, y, scale);
        });
        await expectGolden("props-sheet", canvas);
    });

    it("contact sheet of every prop in each variant and motion", async () => {
        // A cell per prop, variant and motion (or one still cell for a prop without motions), each caught
        // part way through its motion: half way for a once motion, a second in for a loop.
        const cells = PROPS.flatMap((prop) =>
            prop.variants.flatMap((v) =>
                (prop.motions.length > 0 ? prop.motions : [undefined]).map((motion) => ({
                    prop,
                    variant: v.id,
                    motion,
                })),
            ),
        );
        const cols = 16;
        const cell = 110;
        const canvas = makeCanvas(cols * cell, Math.ceil(cells.length / cols) * cell);
        const ctx = context2d(canvas);
        ctx.fillStyle = "#f4efe2";
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        cells.forEach(({ prop, variant, motion }, i) => {
            const b = prop.bounds;
            const scale = Math.min(84 / b.width, 84 / b.height);
            const x = (i % cols) * cell + cell / 2 - (b.left + b.width / 2) * scale;
            const y = Math.floor(i / cols) * cell + cell - 14;
            const length = motion ? MOTIONS[motion] : 0;
            const m = length ? length / 2 : 1;
            // A prop sinking below the ground keeps to its own row.
            ctx.save();
            ctx.beginPath();
            ctx.rect(0, Math.floor(i / cols) * cell, canvas.width, cell);
            ctx.clip();
            drawProp(ctx, prop, { t: 1, variant, motion, m }, x, y, scale);
            ctx.restore();
        });
        await expectGolden("props-motions-sheet", canvas);
    });
});
