import { describe, expect, it } from "vitest";
import { defaultCaption } from "../project/document";
import { cardSpec } from "./card/cardInputs";
import { PROBE_PALETTE } from "./charts/chartProbes.fixture";
import { drawFrame, installTestHooks } from "./testHooks";

describe("drawFrame test hook", () => {
    it("answers equal hashes for a frame drawn again or out of order, and a PNG of the frame", async () => {
        const project = {
            aspectRatio: "16:9" as const,
            cardBackground: "#101018",
            caption: { ...defaultCaption(), size: 64 },
        };
        const spec = cardSpec(
            project,
            { id: "s1", footage: "motion-graphic", visualPrompt: "Seven wonders", weight: 1, graphicBackdrop: "grain" },
            1600,
        );
        const a = await drawFrame("card", spec, 700);
        const other = await drawFrame("card", spec, 300);
        const b = await drawFrame("card", spec, 700);
        expect([a.w, a.h]).toEqual([1920, 1080]);
        expect(b.sha256).toBe(a.sha256);
        expect(other.sha256).not.toBe(a.sha256);
        expect(atob(a.png).slice(1, 4)).toBe("PNG");
        await expect(drawFrame("nope", spec, 0)).rejects.toThrow('no drawing family "nope"');
    });

    it("draws chart and timeline frames as their frame functions do", async () => {
        const palette = PROBE_PALETTE;
        const chart = {
            kind: "bar",
            points: [
                { label: "May", value: 3 },
                { label: "June", value: 9 },
            ],
        };
        const input = { data: chart, title: "Rain", shotMs: 4000, w: 960, h: 540, palette };
        const a = await drawFrame("chart", input, 800);
        expect([a.w, a.h]).toEqual([960, 540]);
        expect((await drawFrame("chart", input, 800)).sha256).toBe(a.sha256);
        expect((await drawFrame("chart", input, 2000)).sha256).not.toBe(a.sha256);
        const events = [
            { when: "1961", label: "Up" },
            { when: "1989", label: "Down" },
        ];
        const t = await drawFrame("timeline", { ...input, data: { events } }, 1500);
        expect(t.sha256).not.toBe(a.sha256);
    });

    it("is installed only under automation", () => {
        installTestHooks(false);
        expect(window.__lumarroTest).toBeUndefined();
        installTestHooks(true);
        expect(typeof window.__lumarroTest?.drawFrame).toBe("function");
    });
});
