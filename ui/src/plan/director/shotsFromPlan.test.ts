import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project, type Scene } from "../../project/document";
import { FRAMING_PHRASES, shotsFromPlan, stripQuotedText, withEra, type PlannedShot } from "./shotsFromPlan";

let n = 0;
const clock = { now: () => 1000, random: () => ((n = (n * 9301 + 49297) % 233280), n / 233280) };

function setup(narration: string, lengthMs?: number, index = 1): { project: Project; scene: Scene } {
    const project = newProject(clock);
    project.sourceMode = "ai-director";
    project.director.palette = ["ai-image", "stock-image", "stock-video", "motion-graphic", "chart"];
    const scene = newScene(narration, "", index, clock);
    if (lengthMs) scene.audio = { path: "a.mp3", durationMs: lengthMs };
    project.scenes = [scene];
    return { project, scene };
}

const plan = (fields: Partial<PlannedShot>): PlannedShot => ({
    footage: "ai-image",
    visualPrompt: "a ship",
    weight: 1,
    ...fields,
});

describe("shotsFromPlan", () => {
    it("drops disallowed kinds, long cards and unspoken cards; keeps a three-item list", () => {
        const { project, scene } = setup(
            "Three things sank the fleet: rotten timber in every hull, sailors without any pay, and captains who drank at sea.",
        );
        const shots = shotsFromPlan(
            [
                plan({ footage: "figures" }),
                plan({
                    footage: "motion-graphic",
                    template: "statement",
                    visualPrompt:
                        "Three things sank the fleet rotten timber sailors without pay and captains who drank",
                }),
                plan({ footage: "motion-graphic", template: "statement", visualPrompt: "Dragons burned the harbour" }),
                plan({
                    footage: "motion-graphic",
                    template: "list",
                    visualPrompt: "",
                    items: ["rotten timber in every hull", "sailors without any pay", "captains who drank at sea"],
                }),
                plan({ footage: "stock-video", visualPrompt: "rough sea" }),
            ],
            scene,
            project,
            4,
            undefined,
            { clock },
        );
        expect(shots.map((s) => [s.footage, s.graphicTemplate])).toEqual([
            ["motion-graphic", "list"],
            ["stock-video", undefined],
        ]);
        expect(shots[0]!.graphicItems).toHaveLength(3);
    });

    it("splits a long picture into framed parts", () => {
        const narration =
            "The old fleet left the harbour at dawn. Nobody on the quay expected the ships to return. The storm came fast and hard.";
        const { project, scene } = setup(narration, 12000);
        const shots = shotsFromPlan(
            [plan({ visualPrompt: "A fleet of ships leaves harbour" })],
            scene,
            project,
            3,
            undefined,
            {
                clock,
            },
        );
        expect(shots.map((s) => s.visualPrompt)).toEqual([
            "A fleet of ships leaves harbour",
            `A fleet of ships leaves harbour (this time as ${FRAMING_PHRASES[0]})`,
            `A fleet of ships leaves harbour (this time as ${FRAMING_PHRASES[1]})`,
        ]);
        expect(shots.slice(1).map((s) => s.transition)).toEqual(["none", "none"]);
        const anchored = shotsFromPlan([plan({ fromWord: 0 })], scene, project, 3, undefined, { clock });
        // the cuts go to the words nearest 4000 and 8000 ms: "Nobody" (4068 ms, after a full stop) and "to" (7932 ms,
        // 68 ms early), which "The" (9051 ms) does not beat even with the 700 ms of the full stop before it
        expect(anchored.map((s) => s.fromWord)).toEqual([0, 8, 15]);
        expect(anchored.every((s) => s.weight > 1)).toBe(true);
    });

    it("cuts a long picture at the word nearest each even share of its time, and never stacks framing phrases", () => {
        const narration =
            "The storm broke at dawn over the bay and the boats rocked gently on their ropes while the village slept on and on until noon";
        // quick words, a long-held "gently", then quick again: the middle of the time is not the middle of the words
        const times = [
            0, 300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000, 3607, 4092, 7000, 7400, 7800, 8200, 8600, 9000,
            9400, 9800, 10200, 10600, 11000, 11400,
        ];
        const timedScene = (ms: number) => {
            const { project, scene } = setup(narration, ms);
            scene.words = narration.split(" ").map((word, i) => ({ word, startMs: times[i]!, endMs: times[i]! + 200 }));
            return { project, scene };
        };
        const halves = timedScene(8000);
        const two = shotsFromPlan([plan({ fromWord: 0 })], halves.scene, halves.project, 2, undefined, { clock });
        // the share is 4000 ms: "gently" starts 92 ms after it, "rocked" 393 ms before
        expect(two.map((s) => s.fromWord)).toEqual([0, 12]);

        // 12 s in three parts leaves the middle one (4092–8200 ms, cut before "while") over 4 s, so it is split again
        const long = timedScene(12000);
        const four = shotsFromPlan(
            [plan({ fromWord: 0, visualPrompt: "a bay" })],
            long.scene,
            long.project,
            4,
            undefined,
            {
                clock,
            },
        );
        expect(four.map((s) => s.visualPrompt)).toEqual([
            "a bay",
            `a bay (this time as ${FRAMING_PHRASES[0]})`,
            `a bay (this time as ${FRAMING_PHRASES[2]})`,
            `a bay (this time as ${FRAMING_PHRASES[1]})`,
        ]);
        expect(four.map((s) => s.fromWord)).toEqual([0, 12, 13, 16]);
    });

    it("stops when the longest picture cannot be cut (a one-word scene held 12 s)", () => {
        const { project, scene } = setup("Silence.", 12000);
        const shots = shotsFromPlan([plan({})], scene, project, 4, undefined, { clock });
        expect(shots).toHaveLength(1);
    });

    it("sets the first transition of the video, directed moves and era", () => {
        const { project, scene } = setup("In 1820 the whaler Essex left Nantucket.", 3000, 0);
        const shots = shotsFromPlan(
            [
                plan({ transition: "fade", motion: "in", visualPrompt: "a whaler at sea.", loc: "L2" }),
                plan({ transition: "wipe" }),
            ],
            scene,
            project,
            2,
            "1820s Nantucket",
            { clock },
        );
        expect(shots.map((s) => s.transition)).toEqual(["none", undefined]);
        expect(shots[0]!.visualPrompt).toBe("a whaler at sea, 1820s Nantucket");
        expect(shots[0]!.loc).toBe("L2");
        expect(shots[0]!.animation!.kenBurns).toMatchObject({ startZoom: 1, endZoom: 1.12 });
    });
});

describe("picture prompt cleaning", () => {
    it.each([
        ['a poster reading "Wanted" on a wall', "a poster on a wall"],
        ['a sign "Closed"', 'a sign "Closed"'],
        ["a banner with the words \u201cNo Surrender\u201d , over the gate", "a banner, over the gate"],
        ['a door labelled: "Exit" and a hall', "a door and a hall"],
    ])("%s", (prompt, want) => expect(stripQuotedText(prompt)).toBe(want));

    it.each([
        ["a port", "1820s Nantucket", "a port, 1820s Nantucket"],
        ["a port in 1820", "1820s Nantucket", "a port in 1820"],
        ["a port in 1825", "1820s Nantucket", "a port in 1825, 1820s Nantucket"],
        ["a port of the 1820s", "1823, Nantucket", "a port of the 1820s"],
        ["a port.", undefined, "a port."],
    ])("era: %s + %s", (prompt, era, want) => expect(withEra(prompt, era)).toBe(want));
});
