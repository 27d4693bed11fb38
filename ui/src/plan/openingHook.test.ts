import { describe, expect, it, vi } from "vitest";
import { newProject, type Project, type Scene } from "../project/document";
import type { NumberedList } from "../readers/formatBrief";
import {
    acceptHook,
    activeHook,
    fallbackHook,
    HOOK_CUES,
    HOOK_FAILED,
    HOOK_STYLES,
    hookLeadIn,
    hookProblems,
    repairHook,
    writeOpeningHook,
    type Hook,
    type HookRequest,
} from "./openingHook";
import { SOUND_IDS } from "./soundIds.fixture";

const narration =
    "In ninety minutes the ship was gone. Nobody knows why it sank on March 3 1921. The crew of 40 vanished.";

describe("hook styles and cues", () => {
    it("has eleven styles, each with cues from the sound library", () => {
        expect(HOOK_STYLES.map((s) => s.id)).toHaveLength(11);
        for (const s of HOOK_STYLES) {
            expect(HOOK_CUES[s.id], s.id).toBeDefined();
            for (const c of HOOK_CUES[s.id]!) expect(SOUND_IDS, `${s.id}: ${c.id}`).toContain(c.id);
        }
        expect(HOOK_CUES.redacted!.filter((c) => c.id === "click-button").map((c) => c.ms)).toEqual(
            Array.from({ length: 14 }, (_, k) => 225 + 80 * k),
        );
    });
});

describe("hookProblems", () => {
    it.each<[Hook, string[]]>([
        [{ style: "statement", lead: "", punch: "" }, ["The punch line is empty."]],
        [{ style: "statement", lead: "In ninety minutes", punch: "the ship was gone!" }, []],
        [{ style: "statement", punch: "the boat was gone" }, ['"the boat was gone" isn\'t said in the narration.']],
        [{ style: "statement", lead: "the crew", punch: "vanished", sub: "nobody knows" }, []],
        [
            { style: "statement", lead: "a b c d e f g h i j k l m n o", punch: "gone" },
            ["The lead is too long to read in time.", '"a b c d e f g h i j k l m n o" isn\'t said in the narration.'],
        ],
        [{ style: "statement", punch: "the crew of 40 vanished" }, []],
        [
            { style: "statement", punch: "Nobody knows why it sank on" },
            ["The punch line is too long to land as one hit."],
        ],
        [
            { style: "statement", punch: "gone", sub: "the sea was calm" },
            ['"the sea was calm" isn\'t said in the narration.'],
        ],
        [
            {
                style: "statement",
                punch: "gone",
                sub: "In ninety minutes the ship was gone. Nobody knows why it sank on March",
            },
            ["The last line is too long to read in time."],
        ],
        // words are counted after normalising: apostrophes go, dots inside figures stay
        [{ style: "number", punch: "40.", sub: "The crew of 40" }, []],
        [{ style: "question", punch: "Why was the ship gone" }, ["A question ends with a question mark."]],
        [
            { style: "question", punch: "Why did the crew vanish?" },
            ["The question uses words the narration doesn't say."],
        ],
        [{ style: "question", lead: "What happened to", punch: "the crew?" }, []],
        [{ style: "number", punch: "40" }, []],
        [
            { style: "number", punch: "41 men" },
            ['"41 men" isn\'t said in the narration.', "This style counts to a figure the narration says."],
        ],
        [{ style: "countdown", punch: "In 90 minutes" }, []],
        [{ style: "countdown", punch: "40" }, ['A countdown needs a time: "15 minutes", "90 seconds".']],
        [{ style: "cold-open", punch: "March 3 1921" }, []],
        [{ style: "cold-open", punch: "the ship" }, ["A cold open needs a date the narration says."]],
        [{ style: "rapid-fire", beats: ["the ship"] }, ["Rapid fire needs two or three short phrases."]],
        [
            { style: "rapid-fire", beats: ["the ship was gone", "crew", "sea"] },
            ['"the ship was gone" is too long for one cut.', '"sea" isn\'t said in the narration.'],
        ],
    ])("%j", (hook, messages) => {
        expect(hookProblems(hook, narration)).toEqual(messages);
    });
});

describe("repair and fallback", () => {
    it.each<[Hook, string, Hook]>([
        [{ style: "countdown", punch: "In 90 minutes" }, narration, { style: "countdown", punch: "In 90 minutes" }],
        [
            { style: "countdown", punch: "In 90 minutes" },
            "In an hour it was gone.",
            { style: "statement", punch: "In 90 minutes" },
        ],
        [{ style: "countdown", punch: "40 men" }, narration, { style: "number", punch: "40 men" }],
        [{ style: "number", punch: "41" }, narration, { style: "statement", punch: "41" }],
        [{ style: "cold-open", punch: "that night" }, narration, { style: "statement", punch: "that night" }],
        [
            { style: "rapid-fire", punch: "", beats: ["a", "b", "c", "d"] },
            narration,
            { style: "rapid-fire", punch: "c", beats: ["a", "b", "c"] },
        ],
        [{ style: "rapid-fire", punch: "gone", beats: ["a"] }, narration, { style: "statement", punch: "gone" }],
        [{ style: "question", punch: "Why did it sink" }, narration, { style: "question", punch: "Why did it sink?" }],
        [{ style: "question", punch: "Why did it sink!" }, narration, { style: "question", punch: "Why did it sink?" }],
    ])("%j", (planned, text, repaired) => {
        expect(repairHook(planned, text)).toEqual(repaired);
    });

    it("falls back to a short first sentence only", () => {
        expect(fallbackHook("The ship sank. Then more.")).toEqual({
            style: "statement",
            lead: "The ship",
            punch: "sank",
        });
        expect(fallbackHook("In ninety minutes the ship was gone!")).toEqual({
            style: "statement",
            lead: "In ninety minutes the ship",
            punch: "was gone",
        });
        expect(fallbackHook("One two three four five six seven eight nine ten.")).toBeUndefined();
        expect(fallbackHook("Gone.")).toBeUndefined();
    });

    it("accepts the repaired hook, else the fallback, else nothing", () => {
        expect(acceptHook({ style: "question", punch: "Why was the ship gone" }, narration)).toEqual({
            style: "question",
            punch: "Why was the ship gone?",
        });
        expect(acceptHook({ style: "statement", punch: "never said" }, narration)).toEqual(fallbackHook(narration));
        expect(acceptHook(undefined, "One two three four five six seven eight nine ten.")).toBeUndefined();
    });
});

function project(narrations: string[], director: Partial<Project["director"]> = {}, template?: string): Project {
    const p = newProject({ now: () => 1, random: () => 0.5 });
    const scenes: Scene[] = narrations.map((n, i) => ({
        id: `s${i}`,
        index: i,
        narration: n,
        visualPrompt: "",
        shots: [
            { id: `p${i}`, footage: "ai-image", visualPrompt: "", weight: 1, hookClip: { path: "old.mp4", key: "k" } },
        ],
    }));
    const out: Project = {
        ...p,
        sourceMode: "ai-director",
        scenes,
        director: { ...p.director, openingHook: true, ...director },
    };
    if (template) out.template = template;
    return out;
}

const countdown: NumberedList = {
    order: "down",
    count: 10,
    promise: "These are the top ten strangest ships, ranked by how odd they were.",
    entries: [{ rank: 10, title: "", header: "Number ten", sentence: "Number ten." }],
};

describe("writeOpeningHook", () => {
    const io = (answer: unknown = { style: "statement", lead: "", punch: "was gone" }) => ({
        writeHook: vi.fn(async (_req: HookRequest): Promise<unknown> => answer),
        readList: vi.fn((): NumberedList | null => null),
        logError: vi.fn(),
    });

    it("asks the language model and sets the hook on the first shot, dropping its old clip", async () => {
        const p = project([narration, "More."], { hookStyles: ["statement", "nonsense"] });
        const w = io();
        const out = await writeOpeningHook(p, p.scenes, w);
        expect(w.writeHook).toHaveBeenCalledWith({
            provider: p.llm.provider,
            model: p.llm.model,
            narration: narration + " More.",
            styles: ["statement"],
            aspect: "16:9",
        });
        expect(out[0]!.shots![0]!.hook).toEqual({ style: "statement", lead: "", punch: "was gone" });
        expect(out[0]!.shots![0]!.hookClip).toBeUndefined();
        expect(hookLeadIn({ scenes: out })).toBe(4000);
    });

    it("writes a countdown's promise as a number hook without asking the model", async () => {
        const p = project(["These are the top ten strangest ships, ranked by how odd they were.", "Number ten."]);
        const w = io();
        w.readList.mockReturnValue(countdown);
        const out = await writeOpeningHook(p, p.scenes, w);
        expect(w.writeHook).not.toHaveBeenCalled();
        expect(out[0]!.shots![0]!.hook).toEqual({
            style: "number",
            lead: "",
            punch: "top ten",
            sub: "strangest ships",
        });
    });

    it("logs a failed request and leaves the batch without a hook", async () => {
        const p = project([narration]);
        p.scenes[0]!.shots![0]!.hook = { style: "statement", punch: "old" };
        const w = io();
        w.writeHook.mockRejectedValue(new Error("no key"));
        const out = await writeOpeningHook(p, p.scenes, w);
        expect(w.logError).toHaveBeenCalledWith(HOOK_FAILED);
        expect(out[0]!.shots![0]!.hook).toBeUndefined();
        expect(activeHook({ scenes: out })).toBeUndefined();
    });

    it("writes only when hooks are on and the batch opens the video, from the narration before a mystery's reveal", async () => {
        const p = project([narration, "More."]);
        const w = io();
        expect(await writeOpeningHook({ ...p, director: { ...p.director, openingHook: false } }, p.scenes, w)).toBe(
            p.scenes,
        );
        expect(await writeOpeningHook(p, p.scenes.slice(1), w)).toEqual(p.scenes.slice(1));
        expect(w.writeHook).not.toHaveBeenCalled();
        const m = project(
            ["A ship vanished.", "Nobody knew.", "The truth was simple. A storm.", "End."],
            {},
            "mystery",
        );
        await writeOpeningHook(m, m.scenes, w);
        expect(w.writeHook.mock.calls[0]![0].narration).toBe("A ship vanished. Nobody knew.");
    });

    it("counts a hook as active only when it is on and has a punch line", () => {
        const withHook = (hook: Hook) => ({
            scenes: [
                {
                    ...project(["x"]).scenes[0]!,
                    shots: [{ id: "a", footage: "ai-image", visualPrompt: "", weight: 1, hook }],
                },
            ],
        });
        expect(hookLeadIn(withHook({ style: "statement", punch: "  " }))).toBe(0);
        expect(hookLeadIn(withHook({ style: "statement", punch: "x", off: true }))).toBe(0);
        expect(activeHook(withHook({ style: "statement", punch: "x" }))?.hook.punch).toBe("x");
    });
});
