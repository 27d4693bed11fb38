// Draw and encode costs of card frames at 1920 × 1080 in Chromium: the median of many frames per
// template and backdrop, and PNG and JPEG encoding of a full frame. Prints a table; asserts nothing.
import { beforeAll, describe, it } from "vitest";
import { frameCount } from "./quick";
import { defaultCaption, type Shot } from "../../ui/src/project/document";
import { BACKDROPS } from "../../ui/src/draw/backdrops";
import { context2d, makeCanvas } from "../../ui/src/draw/canvas";
import { cardSpec } from "../../ui/src/draw/card/cardInputs";
import { TEMPLATES, TYPE_STYLES } from "../../ui/src/draw/card/cardTypes";
import { cardAssets, cardFaces, drawCardFrame } from "../../ui/src/draw/card/drawCardFrame";
import { loadFaces } from "../../ui/src/draw/fonts/loadFaces";

const FRAMES = frameCount(60);
const project = { aspectRatio: "16:9" as const, cardBackground: "#101018", caption: { ...defaultCaption(), size: 64 } };
const TEXT: Record<string, Partial<Shot>> = {
    list: { graphicItems: ["Clean water", "Good roads", "Fair courts"] },
    flow: { graphicItems: ["Seed", "Sprout", "Harvest"] },
    "number-label": { graphicText: "$1,250,000 raised" },
    rank: { graphicText: "7 Wonders" },
    date: { graphicText: "July 4, 1776" },
};

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

beforeAll(async () => {
    await loadFaces(TYPE_STYLES.flatMap((type) => cardFaces({ type } as never)));
});

describe("drawing costs at 1920 × 1080", () => {
    it("card frames", () => {
        const rows: string[] = [];
        const cases = [
            ...TEMPLATES.map((t) => ({ template: t.id, backdrop: "plain" })),
            ...BACKDROPS.filter((b) => b !== "plain").map((backdrop) => ({ template: "statement", backdrop })),
        ];
        for (const { template, backdrop } of cases) {
            const shot: Shot = { id: `b_${template}`, footage: "motion-graphic", visualPrompt: "Rivers shape the land", weight: 1, graphicTemplate: template, graphicBackdrop: backdrop, graphicEntrance: "auto", graphicKicker: "Chapter two", ...TEXT[template] };
            const spec = cardSpec(project, shot, 12000);
            const assets = cardAssets(spec);
            const canvas = makeCanvas(spec.w, spec.h);
            const ctx = context2d(canvas);
            const times: number[] = [];
            for (let i = 0; i < FRAMES; i++) {
                const start = performance.now();
                drawCardFrame(ctx, spec, (i * 12000) / FRAMES, assets);
                ctx.getImageData(0, 0, 1, 1); // waits for the drawing to finish
                times.push(performance.now() - start);
            }
            rows.push(`card ${template} on ${backdrop}: ${median(times).toFixed(2)} ms (worst ${Math.max(...times).toFixed(2)} ms)`);
        }
        console.log(rows.join("\n"));
    });

    it("frame encoding", async () => {
        const spec = cardSpec(project, { id: "enc", footage: "motion-graphic", visualPrompt: "Rivers shape the land", weight: 1, graphicBackdrop: "grain" }, 12000);
        const canvas = new OffscreenCanvas(spec.w, spec.h);
        drawCardFrame(context2d(canvas), spec, 2000, cardAssets(spec));
        for (const [type, quality] of [["image/png", undefined], ["image/jpeg", 0.95]] as const) {
            const times: number[] = [];
            let bytes = 0;
            for (let i = 0; i < frameCount(20); i++) {
                const start = performance.now();
                const blob = await canvas.convertToBlob({ type, quality });
                times.push(performance.now() - start);
                bytes = blob.size;
            }
            console.log(`encode ${type}: ${median(times).toFixed(1)} ms, ${(bytes / 1024).toFixed(0)} KiB`);
        }
    });
});
