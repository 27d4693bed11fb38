// A question to the language model asked from one place, as the application wires it: the wait before the next try
// and what the question came to are kept in the store by the place's key, and Stop drops the answer, down to a
// scene's plan that arrives after it.

import { afterEach, describe, expect, it } from "vitest";
import { NATIVE_EVENT } from "../bridge/native";
import { newProject, type Project } from "../project/document";
import { appStore } from "../store/instance";
import { director } from "./director";
import { askModel, stopAsk } from "./modelAsk";
import { closePage, fakePage } from "./page.fixture";

const clock = { now: () => 1700000000000, random: () => 0.42 };

/** The native side telling the page that the model's client waits before its next try. */
function serviceWaits(seconds: number, attempt: number) {
    const payload = { service: "Groq", try: attempt, seconds, reason: "unreachable" };
    window.dispatchEvent(new CustomEvent(NATIVE_EVENT, { detail: { event: "service://waiting", payload } }));
}

const askOf = (key: string) => appStore.getState().modelAsks[key];

afterEach(() => {
    appStore.setState({ project: undefined, modelAsks: {} });
    closePage();
});

describe("a question asked from one place", () => {
    it("shows the wait before the next try while it runs, then the failure worded for that place", async () => {
        fakePage();
        let fail!: (e: Error) => void;
        const done = askModel(
            "here",
            () => new Promise((_, reject) => (fail = reject)),
            (e) => `Could not: ${e}`,
        );
        expect(askOf("here")).toEqual({ asking: true });
        serviceWaits(2, 2);
        expect(askOf("here")).toEqual({
            asking: true,
            waiting: "Groq can't be reached — trying again in 2 s (try 2 of 3)",
        });
        // Another place's question is kept apart.
        expect(askOf("elsewhere")).toBeUndefined();
        fail(new Error("Groq can't be reached — check your connection and try again."));
        await done;
        expect(askOf("here")).toEqual({
            asking: false,
            report: "Could not: Groq can't be reached — check your connection and try again.",
            failed: true,
        });
        // Once it ended, a wait told later is no longer its own.
        serviceWaits(4, 3);
        expect(askOf("here")?.waiting).toBeUndefined();
    });

    it("answers its report, and with nothing to say leaves nothing shown", async () => {
        fakePage();
        await askModel("here", async () => "A note.", String);
        expect(askOf("here")).toEqual({ asking: false, report: "A note." });
        await askModel("here", async () => undefined, String);
        expect(askOf("here")).toBeUndefined();
    });

    it("Stop drops the answer that comes after it and keeps its own report; asking again starts afresh", async () => {
        fakePage();
        let answer!: (report: string) => void;
        let wanted: (() => boolean) | undefined;
        const done = askModel(
            "here",
            (live) => {
                wanted = live;
                return new Promise((resolve) => (answer = resolve));
            },
            String,
        );
        stopAsk("here", "Stopped.");
        expect(wanted!()).toBe(false);
        answer("The late answer.");
        await done;
        expect(askOf("here")).toEqual({ asking: false, report: "Stopped." });
        await askModel("here", async (live) => (live() ? "Asked again." : "dropped"), String);
        expect(askOf("here")).toEqual({ asking: false, report: "Asked again." });
    });
});

describe("planning one scene again", () => {
    it("drops a plan that arrives after Stop: the scene keeps the shots it had", async () => {
        let answerPlan!: (plan: unknown) => void;
        const plan = new Promise((resolve) => (answerPlan = resolve));
        fakePage({ llm_direct_scenes: () => plan });
        const p: Project = newProject(clock);
        p.id = "proj_ask";
        p.sourceMode = "ai-director";
        p.director.storyContinuity = false;
        p.marks = "off";
        const narration = "The harbour was quiet in the spring. Ships waited at the docks for the tide.";
        const words = narration.split(/\s+/).map((word, k) => ({ word, startMs: k * 350, endMs: k * 350 + 300 }));
        const shot = { id: "kept", footage: "ai-image" as const, visualPrompt: "the quiet harbour", weight: 1 };
        p.scenes = [
            {
                id: "s1",
                index: 0,
                narration,
                visualPrompt: "",
                audio: { path: "/a/s1.mp3", durationMs: 5000 },
                words,
                shots: [shot],
            },
        ];
        appStore.setState({ project: p });
        const key = "plan/proj_ask/s1";
        const done = askModel(key, async (live) => (await director.planScenes(["s1"], { live })).join(" "), String);
        await new Promise((r) => setTimeout(r, 0));
        stopAsk(key, "Stopped. The scene stays as it was.");
        answerPlan({
            scenes: [{ shots: [{ footage: "stock-image", visualPrompt: "a new plan", weight: 1, fromWord: 0 }] }],
        });
        await done;
        expect(appStore.getState().project!.scenes[0]!.shots!.map((s) => s.id)).toEqual(["kept"]);
        expect(askOf(key)).toEqual({ asking: false, report: "Stopped. The scene stays as it was." });
    });
});
