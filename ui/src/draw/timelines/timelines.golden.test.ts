import { beforeAll, describe, it } from "vitest";
import { context2d, makeCanvas } from "../canvas";
import { PROBE_PALETTE } from "../charts/chartProbes.fixture";
import { GRAPHIC_FACES } from "../clips/graphicClip";
import { frameBox } from "../frameBox";
import { loadFaces } from "../fonts/loadFaces";
import { expectGolden } from "../testing/golden";
import { drawTimelineFrame, timelineFrame } from "./drawTimeline";
import type { Timeline } from "./timelineTypes";

const TIMELINE: Timeline = {
    title: "The race to the Moon",
    events: [
        { when: "1957", label: "Sputnik orbits the Earth" },
        {
            when: "1961",
            label: "The first person in space, a flight of one hundred and eight minutes around the planet",
        },
        { when: "July 1969", label: "Apollo 11 lands" },
        { when: "1972", label: "The last crewed landing" },
    ],
};

const TIMES = [700, 1800, 3100];

beforeAll(() => loadFaces(GRAPHIC_FACES));

describe("timeline goldens", () => {
    it.each([
        ["landscape", 640, 360],
        ["portrait", 270, 480],
    ] as const)("%s while events arrive and once all are in", async (name, w, h) => {
        const frame = timelineFrame(TIMELINE, TIMELINE.title!, 4000, frameBox(w, h), PROBE_PALETTE);
        const out = makeCanvas(w * TIMES.length, h);
        TIMES.forEach((t, col) => {
            const canvas = makeCanvas(w, h);
            drawTimelineFrame(context2d(canvas), frame, t);
            context2d(out).drawImage(canvas, col * w, 0);
        });
        await expectGolden(`timeline-${name}`, out);
    });
});
