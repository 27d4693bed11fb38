import { beforeAll, describe, expect, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { GRAPHIC_FACES } from "../clips/graphicClip";
import { loadFaces } from "../fonts/loadFaces";
import { parseHex } from "../math/colour";
import { pixelHash } from "../testing/golden";
import { tapContext } from "../testing/tapContext";
import { CHART_PROBES, filledRoundRects, PROBE_PALETTE, probeFrame, type DrawnLog } from "./chartProbes.fixture";
import { drawChart, drawChartFrame } from "./drawChart";

beforeAll(() => loadFaces(GRAPHIC_FACES));

const drawn: DrawnLog = (chart, tMs, w = 1920, h = 1080) => {
    const { ctx, log } = tapContext(context2d(makeCanvas(w, h)));
    drawChart(ctx, probeFrame(chart, 6000, w, h), tMs);
    return log;
};

describe("chart probes", () => {
    it.each(CHART_PROBES)("%s", (_, observe, expected) => expect(observe(drawn)).toEqual(expected));
});

describe("chart pixels", () => {
    it("shows the tallest bar in the accent on the frame", () => {
        const canvas = makeCanvas(1920, 1080);
        const { ctx, log } = tapContext(context2d(canvas));
        const frame = probeFrame({ kind: "bar", points: [3, 9, 5].map((value) => ({ label: "x", value })) });
        drawChartFrame(ctx, frame, 6000);
        const tallest = filledRoundRects(log).reduce((a, b) => (b.h > a.h ? b : a));
        const [r, g, b] = context2d(canvas).getImageData(
            tallest.x + tallest.w / 2,
            tallest.y + tallest.h / 2,
            1,
            1,
        ).data;
        expect([r, g, b]).toEqual([...parseHex(PROBE_PALETTE.accent)]);
    });

    it("draws the same frame again, and out of order, with the same pixels", async () => {
        const frame = probeFrame({
            kind: "race",
            title: "Race",
            stages: ["1990", "2020"],
            points: [
                { label: "A", value: 9, from: 2 },
                { label: "B", value: 4, from: 6 },
            ],
        });
        const at = async (t: number) => {
            const canvas = makeCanvas(960, 540);
            drawChartFrame(context2d(canvas), { ...frame, box: probeFrame(frame.chart, 6000, 960, 540).box }, t);
            return pixelHash(canvas);
        };
        const first = await at(1700);
        await at(400);
        expect(await at(1700)).toBe(first);
    });
});
