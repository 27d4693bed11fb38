import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene } from "../project/document";
import { hostBeatTimes } from "../project/hostBeatTimes";
import { hostBeats, hostSentences, planHost, sentenceMood, sentencePose, thinHost, type PoseContext } from "./hostPlan";

const ctx = (o: Partial<PoseContext> = {}): PoseContext => ({
    opensVideo: false,
    closesVideo: false,
    dataShot: false,
    cycle: { next: 0 },
    ...o,
});

describe("hostSentences", () => {
    it("cuts after sentence ends and closers, the last word closing the last sentence", () => {
        expect(hostSentences({ narration: 'He said "Stop!" Then he left. 你好。 and so' })).toEqual([
            { text: 'He said "Stop!"', first: 0 },
            { text: "Then he left.", first: 3 },
            { text: "你好。", first: 6 },
            { text: "and so", first: 7 },
        ]);
        expect(
            hostSentences({
                narration: "ignored",
                words: [
                    { word: "Hi.", startMs: 0, endMs: 1 },
                    { word: "Yes", startMs: 1, endMs: 2 },
                ],
            }),
        ).toEqual([
            { text: "Hi.", first: 0 },
            { text: "Yes", first: 1 },
        ]);
    });
});

describe("sentenceMood", () => {
    it.each([
        ["It was a fraud and a disaster.", "angry"],
        ["Thousands died in the war.", "sad"],
        ["What could go wrong?", "worried"],
        ["Good news at last.", "happy"],
        ["The liar left.", "neutral"],
        ["The sun rose.", "neutral"],
    ])("%s", (text, mood) => {
        expect(sentenceMood(text)).toBe(mood);
    });
});

describe("sentencePose", () => {
    it.each<[string, number, Partial<PoseContext>, string]>([
        ["Hello there.", 0, { opensVideo: true }, "wave"],
        ["Goodbye.", 2, { closesVideo: true }, "present"],
        ["Why did it fail?", 1, {}, "explain"],
        ["Why did it fail?", 2, {}, "shrug"],
        ['Why did it fail?"', 0, {}, "shrug"],
        ["Imagine the noise.", 1, {}, "explain"],
        ["It cost 40 dollars.", 1, {}, "point"],
        ["It cost twenty dollars.", 1, {}, "point"],
        ["Then Paris fell.", 1, {}, "point"],
        ["The town was quiet.", 1, { dataShot: true }, "point"],
        ["The town was quiet.", 1, {}, "present"],
    ])("%s as sentence %i", (text, i, c, pose) => {
        expect(sentencePose(text, i, 3, ctx(c))).toBe(pose);
    });

    it("cycles plain poses only on sentences that reach the cycle", () => {
        const c = ctx();
        const poses = ["a b.", "c d?", "e f.", "g h.", "i j."].map((t, i) => sentencePose(t, i, 9, c));
        expect(poses).toEqual(["present", "explain", "idle", "explain", "idle"]);
    });

    it("a director's beat replaces the computed pose and mood", () => {
        const beats = hostBeats({ narration: "It rose. It fell." }, ctx(), {
            beats: [
                { sentence: 2, pose: "shrug", mood: "sad" },
                { sentence: 1, pose: "dance" },
            ],
        });
        expect(beats).toEqual([
            { word: 0, pose: "present", mood: "neutral" },
            { word: 2, pose: "shrug", mood: "sad" },
        ]);
    });
});

describe("hostBeatTimes", () => {
    const beats = [
        { word: 0, pose: "idle" as const, mood: "neutral" as const },
        { word: 2, pose: "idle" as const, mood: "neutral" as const },
    ];
    it("uses word timings when they cover every word, else shares by word length", () => {
        const words = ["ab", "c", "de"].map((word, i) => ({ word, startMs: i * 1000, endMs: i * 1000 + 500 }));
        expect(hostBeatTimes({ narration: "ab c de", words }, beats, 9000)).toEqual([0, 2]);
        // shares 3, 2, 3 of 8: the third word starts at 5/8 of the scene
        expect(hostBeatTimes({ narration: "ab c de" }, beats, 8000)).toEqual([0, 5]);
    });
});

function project(
    narrations: string[],
    host: Project["host"] = { characterId: "h", place: "right" },
    extra: (i: number) => Partial<Scene> = () => ({}),
): Project {
    const p = newProject({ now: () => 1, random: () => 0.5 });
    const scenes: Scene[] = narrations.map((narration, i) => ({
        id: `s${i}`,
        index: i,
        narration,
        visualPrompt: "",
        ...extra(i),
    }));
    const out: Project = { ...p, scenes };
    if (host) out.host = host;
    return out;
}

const visibleOf = (scenes: Scene[]) => scenes.map((s) => (s.host?.on && s.host.place !== "corner" ? 1 : 0));
const ids = (p: Project) => p.scenes.map((s) => s.id);
const plain = (n: number) =>
    Array.from({ length: n }, (_, i) => `Scene ${i} goes on quietly.`.replace(/^Scene \d+/, "It"));

describe("planHost", () => {
    it("thins a video with the host on everywhere to at most 6 of 10, keeping the first and last", () => {
        const p = project(plain(10));
        const on = Object.fromEntries(ids(p).map((id) => [id, { on: true }]));
        const out = planHost(p, ids(p), on);
        expect(visibleOf(out)).toEqual([1, 0, 1, 0, 1, 0, 1, 0, 1, 1]);
        expect(out.every((s) => s.host?.by === "director")).toBe(true);
        expect(out[0]!.host!.beats).toEqual([{ word: 0, pose: "wave", mood: "neutral" }]);
        expect(out[9]!.host!.beats).toEqual([{ word: 0, pose: "present", mood: "neutral" }]);
    });

    it("brings the host back in the middle of seven scenes in a row without it", () => {
        const p = project(plain(9));
        // the first and the last scene (without a proposal) stay on, the seven between are proposed off
        const off = Object.fromEntries(
            ids(p)
                .slice(1, 8)
                .map((id) => [id, { on: false }]),
        );
        expect(visibleOf(planHost(p, ids(p), off))).toEqual([1, 0, 0, 0, 1, 0, 0, 0, 1]);
    });

    it("never changes a host the user set", () => {
        const p = project(plain(10), undefined, (i) => (i === 3 ? { host: { on: true, by: "user" } } : {}));
        p.host = { characterId: "h", place: "right" };
        const on = Object.fromEntries(ids(p).map((id) => [id, { on: true }]));
        const out = planHost(p, ids(p), on);
        expect(out[3]).toBe(p.scenes[3]);
        const edited = thinHost({
            ...p,
            scenes: out.map((s) => (s.host?.by === "director" ? { ...s, host: { ...s.host, on: true } } : s)),
        });
        expect(edited[3]).toBe(p.scenes[3]);
        expect(visibleOf(edited).filter(Boolean).length).toBeLessThanOrEqual(6);
    });

    it("places the host in the corner beside data, full only for an address, and keeps it always on when asked", () => {
        const chart = (i: number): Partial<Scene> =>
            i === 1 ? { shots: [{ id: "c", footage: "chart", visualPrompt: "", weight: 1 }] } : {};
        const p = project(
            ["Hello.", "Sales rose.", "Do you see it?", "It rained.", "Bye."],
            { characterId: "h", place: "left", appears: "always" },
            chart,
        );
        const out = planHost(p, ids(p), { s2: { place: "full" }, s3: { on: false, place: "full" } });
        expect(out.map((s) => [s.host!.on, s.host!.place ?? "-"])).toEqual([
            [true, "-"],
            [true, "corner"],
            [true, "full"],
            [true, "-"],
            [true, "-"],
        ]);
    });

    it("lets the director place, evening out a lone side between two that agree", () => {
        const p = project(plain(5), { characterId: "h", place: "right", placeBy: "director", appears: "always" });
        const out = planHost(p, ids(p), {
            s1: { place: "left" },
            s2: { place: "right" },
            s3: { place: "left" },
            s4: { place: "left" },
        });
        expect(out.map((s) => s.host!.place ?? "right")).toEqual(["right", "right", "right", "left", "left"]);
    });

    it("needs a project host and plans only the scenes of the run, without thinning a partial run", () => {
        const p = project(plain(4), undefined);
        delete p.host;
        expect(planHost(p, ids(p), {})).toBe(p.scenes);
        const q = project(plain(4));
        const out = planHost(q, ["s1", "s2"], { s1: { on: true }, s2: { on: true } });
        expect(out[0]).toBe(q.scenes[0]);
        expect(out.slice(1, 3).map((s) => s.host!.on)).toEqual([true, true]);
    });
});
