import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { newProject, newScene, type Project } from "../project/document";
import { projectProgress, type ProjectSummary } from "../project/summary";
import { createAppStore, type AppStore } from "../store/appStore";
import { applyWizardDefaults, wizardDefaultsOf } from "../store/slices/projects";
import { RECHUNK_REFUSED } from "../store/slices/scenes";
import type { StorageLike } from "../store/storage";
import {
    chartScale,
    chartSubtitle,
    continueAndUpNext,
    figures,
    formatCount,
    greeting,
    libraryLine,
    listHeader,
    listProjects,
    monthBars,
    toggleChip,
} from "./home/dashboardModel";
import { leaveProject, saveState, stagesOf, stageState, stageTitle, videoLengthMs } from "./project/frameModel";
import {
    canJoin,
    cutText,
    DIRECTOR_SWITCHES,
    flipSwitch,
    guessLine,
    switchAllowed,
    switchOn,
    NO_ENTRIES_TEXT,
    joinScenes,
    lengthText,
    nextLine,
    reviewLine,
    splitSceneAt,
    stepLine,
    stepProgress,
} from "./wizard/wizardModel";
import { generateFromSource, REBUILD_WARNING, scenesHoldWork } from "../script/building";
import { splitScript } from "../script/split";
import { guessTemplate } from "../script/template";
import { numberedList } from "../script/lists";
import { TEMPLATES } from "../tables/templates";
import { applyTemplate, templateDifferences } from "../project/template";
import { recordingPlan } from "../script/recording";
import { languageNote, screenTextFor } from "./script/LanguagePanel";
import {
    activeCardTheme,
    CAPTION_DIRECTIONS,
    captionSize,
    chosen,
    MAP_THEMES,
    mapSwatch,
    OVER_GRAPHICS,
    withCardTheme,
} from "./script/captionModel";
import { CARD_THEMES, captionsHidden } from "../tables/catalog";
import { systemClock } from "../store/clock";

function summary(id: string, extra: Partial<ProjectSummary> = {}): ProjectSummary {
    return {
        id,
        title: id,
        createdAt: 0,
        updatedAt: 0,
        aspectRatio: "16:9",
        imageStyle: "cinematic",
        sourceMode: "ai-image",
        sceneCount: 3,
        narrationMs: 30_000,
        voicedCount: 0,
        shotCount: 3,
        visualCount: 0,
        ...extra,
    };
}

describe("dashboard", () => {
    it.each([
        [4, 59, "Working late."],
        [5, 0, "Good morning."],
        [11, 59, "Good morning."],
        [12, 0, "Good afternoon."],
        [18, 0, "Good evening."],
    ])("at %i:%i the greeting is %j", (h, m, text) => {
        expect(greeting(new Date(2026, 0, 1, h, m).getHours())).toBe(text);
    });

    it.each([
        [999, "999"],
        [1234, "1.2K"],
        [12_345, "12K"],
        [2_500_000, "2.5M"],
        [45_000_000, "45M"],
    ])("%i shows as %s", (n, text) => {
        expect(formatCount(n)).toBe(text);
    });

    it.each([
        [0, 4],
        [4, 4],
        [7, 8],
        [10, 10],
        [11, 15],
        [20, 20],
    ])("a largest month of %i gives a scale of %i", (n, top) => {
        expect(chartScale(n)).toBe(top);
    });

    it("counts projects in progress, ready and exported", () => {
        expect(libraryLine([])).toBe("Your library is empty. Choose a tool below to make your first video.");
        const list = [summary("a"), summary("b", { visualCount: 3 }), summary("c", { renderedAt: 5 })];
        expect(libraryLine(list)).toBe("2 projects in progress · 1 ready to export · 1 exported");
        expect(libraryLine([summary("a")])).toBe("1 project in progress · 0 exported");
        expect(figures(list).map((f) => `${f.value} ${f.note}`)).toEqual([
            "3 across all tools",
            "1 33% of projects",
            "1 nothing left to make",
            "1:30 narration length",
        ]);
    });

    it("continues the newest unexported project and lists ready ones first", () => {
        const list = [
            summary("old-ready", { updatedAt: 1, visualCount: 3 }),
            summary("new", { updatedAt: 9 }),
            summary("mid", { updatedAt: 5 }),
            summary("done", { updatedAt: 10, renderedAt: 1 }),
        ];
        const { current, next } = continueAndUpNext(list);
        expect(current?.id).toBe("new");
        expect(next.map((s) => s.id)).toEqual(["old-ready", "mid"]);
    });

    it("with every project exported continues the most recent and shows nothing up next", () => {
        const { current, next } = continueAndUpNext([
            summary("a", { updatedAt: 1, renderedAt: 1 }),
            summary("b", { updatedAt: 2, renderedAt: 1 }),
        ]);
        expect(current?.id).toBe("b");
        expect(next).toEqual([]);
    });

    it("a chip chosen again shows all", () => {
        expect(toggleChip<string>("all", "video")).toBe("video");
        expect(toggleChip<string>("video", "video")).toBe("all");
        expect(toggleChip<string>("video", "scenesync")).toBe("scenesync");
    });

    it("charts the last six months by kind", () => {
        const now = new Date(2026, 5, 15);
        const bars = monthBars(
            [
                summary("a", { createdAt: new Date(2026, 5, 1).getTime() }),
                summary("b", { origin: "scenesync", createdAt: new Date(2026, 5, 2).getTime() }),
                summary("c", { createdAt: new Date(2025, 11, 31).getTime() }),
            ],
            now,
        );
        expect(bars.map((b) => b.name)).toEqual(["Jan", "Feb", "Mar", "Apr", "May", "Jun"]);
        expect(bars[5]!.label).toBe("June: 1 AI video, 1 SceneSync");
        expect(bars[0]!.label).toBe("January: no projects");
        expect(chartSubtitle(bars)).toBe("2 in the last 6 months");
        expect(chartSubtitle(monthBars([], now))).toBe("No projects started in this period yet.");
    });
});

describe("project list", () => {
    const list = [
        summary("b", { title: "banana", createdAt: 3, updatedAt: 1 }),
        summary("a", { title: "Apple", createdAt: 1, updatedAt: 3, renderedAt: 1 }),
        summary("u", { title: "", createdAt: 2, updatedAt: 2 }),
        summary("s", { title: "Sync", origin: "scenesync" }),
    ];
    it.each([
        ["edited", "all", "", ["a", "u", "b"]],
        ["created", "all", "", ["b", "u", "a"]],
        ["title", "all", "", ["a", "b", "u"]],
        ["edited", "exported", "", ["a"]],
        ["edited", "all", "  AN ", ["b"]],
    ] as const)("sorted by %s, status %s, search %j", (sort, status, search, ids) => {
        expect(listProjects(list, { sort, status, search }).map((s) => s.id)).toEqual(ids);
    });

    it("heads the list with counts and narration", () => {
        expect(listHeader([])).toBe("Nothing saved yet.");
        expect(listHeader(list)).toBe("3 projects · 1:30 of narration");
    });

    it("lists an entry marked damaged with empty details, its reason and a Damaged status", async () => {
        const reason = "/lib/old/summary.json is not UTF-8 text";
        const store = createAppStore({
            inWindow: () => true,
            storage: memoryStorage(),
            invoke: async <T>(name: string) =>
                (name === "project_list"
                    ? [
                          { id: "old", title: "old", damaged: reason },
                          summary("fine", { updatedAt: 5 }),
                          { title: "no id" },
                      ]
                    : { root: "/lib" }) as T,
        });
        await store.getState().refreshLibrary();
        const listed = store.getState().summaries;
        expect(listed.map((s) => s.id)).toEqual(["fine", "old"]);
        const old = listed[1]!;
        expect([old.damaged, old.sceneCount, old.narrationMs, old.updatedAt, old.aspectRatio]).toEqual([
            reason,
            0,
            0,
            0,
            "16:9",
        ]);
        expect(projectProgress(old)).toMatchObject({ label: "Damaged", progress: 0, ready: false });
        expect(listHeader(listed)).toBe("2 projects · 0:30 of narration");
        expect(libraryLine(listed)).toBe("2 projects in progress · 0 exported");
        expect(listProjects(listed, { sort: "title", status: "all", search: "OLD" }).map((s) => s.id)).toEqual(["old"]);
        expect(listed[0]!.damaged).toBeUndefined();
        store.stopAutosave();
    });
});

describe("project frame", () => {
    const p = (extra: Partial<Project> = {}): Project => ({ ...newProject(systemClock), ...extra });

    it("a SceneSync project has only Visuals and Timeline", () => {
        expect(stagesOf(p({ origin: "scenesync" }))).toEqual(["visuals", "timeline"]);
        expect(stagesOf(p())).toEqual(["script", "scenes", "voice", "plan", "visuals", "timeline"]);
        expect(stageTitle("voice", p({ scriptSource: "voiceover" }))).toBe("Voiceover");
    });

    it("marks stages done, partly done or to do", () => {
        const a = newScene("One.", "", 0, systemClock);
        const b = newScene("Two.", "", 1, systemClock);
        const project = p({ script: "One. Two.", scenes: [{ ...a, audio: { path: "x", durationMs: 1500 } }, b] });
        expect(
            ["script", "scenes", "voice", "plan", "visuals", "timeline"].map((s) => stageState(s as never, project)),
        ).toEqual(["done", "done", "partial", "todo", "todo", "todo"]);
        expect(videoLengthMs(project)).toBe(1500 + 400);
        // An opening hook plays before the first scene; one switched off or without its words does not.
        const hooked = (hook: Record<string, unknown>) =>
            ({
                ...project,
                scenes: [
                    {
                        ...project.scenes[0]!,
                        shots: [{ id: "h", footage: "ai-image", visualPrompt: "", weight: 1, hook }],
                    },
                    b,
                ],
            }) as Project;
        expect(videoLengthMs(hooked({ style: "statement", lead: "", punch: "was gone" }))).toBe(4000 + 1500 + 400);
        expect(videoLengthMs(hooked({ style: "statement", lead: "", punch: "was gone", off: true }))).toBe(1500 + 400);
        expect(videoLengthMs(hooked({ style: "statement", lead: "", punch: " " }))).toBe(1500 + 400);
    });

    it("says whether the project is saved", () => {
        const project = p({ script: "Hi." });
        expect(saveState(p(), [])).toBe("Not saved yet");
        expect(saveState(project, [])).toBe("Saving…");
        expect(saveState(project, [summary(project.id)])).toBe("Saved");
        // A sync has scenes cut from its recording and no script of its own; once listed, it is saved.
        const sync = {
            ...project,
            script: "",
            origin: "scenesync" as const,
            scenes: [newScene("Hi.", "", 0, systemClock)],
        };
        expect(saveState(sync, [])).toBe("Saving…");
        expect(saveState(sync, [summary(project.id)])).toBe("Saved");
    });
});

function memoryStorage(): StorageLike {
    const data = new Map<string, string>();
    return {
        getItem: (k) => data.get(k) ?? null,
        setItem: (k, v) => void data.set(k, v),
        removeItem: (k) => void data.delete(k),
    };
}

describe("leaving a project", () => {
    let store: AppStore;
    let failures: number;
    const saved: string[] = [];
    beforeEach(() => {
        vi.useFakeTimers();
        failures = 1;
        saved.length = 0;
        store = createAppStore({
            inWindow: () => true,
            storage: memoryStorage(),
            invoke: async <T>(name: string, args: Record<string, unknown> = {}) => {
                if (name === "project_save") {
                    if (failures-- > 0) throw new Error("disk full");
                    saved.push((args.project as Project).title);
                }
                if (name === "project_list") return [] as T;
                return null as T;
            },
        });
    });
    afterEach(() => {
        store.stopAutosave();
        vi.useRealTimers();
    });

    it("Back after a failing save still leaves, and the kept copy is saved on the next retry", async () => {
        store.setState({ project: { ...newProject(systemClock), title: "Mine", script: "Words." }, view: "project" });
        await leaveProject(store);
        expect(store.getState().view).toBe("projects");
        expect(saved).toEqual([]);
        await vi.advanceTimersByTimeAsync(2000);
        expect(saved).toEqual(["Mine"]);
    });

    it("a SceneSync project goes back to SceneSync", async () => {
        failures = 0;
        store.setState({ project: { ...newProject(systemClock), origin: "scenesync" }, view: "project" });
        await leaveProject(store);
        expect(store.getState().view).toBe("scenesync");
    });
});

describe("wizard texts", () => {
    it.each([
        [9600, "9.6s"],
        [15_000, "15s"],
        [59_400, "59s"],
        [60_000, "1m"],
        [125_000, "2m 5s"],
    ])("%i ms reads %s", (ms, text) => {
        expect(lengthText(ms)).toBe(text);
    });

    it("numbers the steps and fills the ring", () => {
        expect(stepLine(0)).toBe("Step 1 of 10 · Script");
        expect(nextLine(0)).toBe("Next: Template");
        expect(nextLine(9)).toBe("Ready to create");
        expect([0, 1, 9].map(stepProgress)).toEqual([0, 11, 100]);
    });

    it("sums up each step on the Review step", () => {
        const p = {
            ...newProject(systemClock),
            template: "history",
            sourceMode: "ai-director" as const,
            aspectRatio: "9:16" as const,
        };
        expect(["template", "build", "frame", "captions"].map((s) => reviewLine(s, p))).toEqual([
            "History",
            "AI Director",
            "9:16 Vertical",
            "Captions, 4 words at a time",
        ]);
        expect(reviewLine("audio", { ...p, scriptSource: "voiceover" })).toBe("Your recording");
    });

    it.each([
        // script, picked template, line, offers "Use"
        ["countdown", undefined, "3 numbered entries found, counting down from 3", true],
        [
            "countdown",
            "top10",
            "3 numbered entries found, counting down from 3. Each gets its own scene, its number and its name on screen.",
            false,
        ],
        ["rising", undefined, "3 numbered entries found, numbered 1 to 3", true],
        ["short", undefined, "Your script reads like a Shorts explainer: short enough for a one-minute video.", true],
        [
            "short",
            "shorts-explainer",
            "Your script reads like a Shorts explainer: short enough for a one-minute video.",
            false,
        ],
        ["short", "top10", NO_ENTRIES_TEXT, false],
        ["none", undefined, undefined, false],
    ] as const)("the guess line for a %s script with %s picked", (kind, picked, text, offer) => {
        const entry = (n: number, name: string) =>
            `Number ${n}: ${name}.\n${name} is a place worth seeing for its long history and its people.`;
        const scripts: Record<string, string> = {
            countdown: [entry(3, "Alton"), entry(2, "Brill"), entry(1, "Corda")].join("\n\n"),
            rising: [entry(1, "Alton"), entry(2, "Brill"), entry(3, "Corda")].join("\n\n"),
            short: "A short line about rivers.",
            none: " ",
        };
        const script = scripts[kind]!;
        const guess = guessTemplate(script);
        const label = guess?.label ?? TEMPLATES.find((t) => t.id === guess?.template)?.label ?? "";
        const line = guessLine(guess, numberedList(script), picked, label);
        expect(line?.text).toBe(text);
        expect(line?.offer ?? false).toBe(offer);
    });

    it.each([
        // switch, on in the history template, what flipping it off changes
        ["openingHook", true, (p: Project) => p.director.openingHook],
        ["chapterTitles", true, (p: Project) => p.director.chapterTitles],
        ["data", true, (p: Project) => p.director.palette.filter((k) => ["map", "chart", "timeline"].includes(k))],
        ["look", true, (p: Project) => [p.look?.preset, p.look?.grain, p.look?.vignette]],
        ["sfx", true, (p: Project) => p.sfx?.enabled],
    ] as const)("the Director's %s switch flips off and back to the template", (id, on, read) => {
        const p = applyTemplate(newProject(systemClock), "history");
        expect(switchOn(p, id)).toBe(on);
        expect(templateDifferences(p)).toEqual([]);
        const off = { ...p, ...flipSwitch(p, id) };
        expect(switchOn(off, id)).toBe(false);
        const back = { ...off, ...flipSwitch(off, id) };
        expect(switchOn(back, id)).toBe(true);
        expect(read(back)).toEqual(read(p));
        // Everything else is left as it was.
        expect({ ...off, director: p.director, look: p.look, sfx: p.sfx }).toEqual(p);
    });

    it("Director switches are locked for a hand cut, and the colour look needs a template's look", () => {
        const p = applyTemplate(newProject(systemClock), "history");
        expect(DIRECTOR_SWITCHES.every((sw) => switchAllowed(p, sw.id))).toBe(true);
        expect(DIRECTOR_SWITCHES.some((sw) => switchAllowed({ ...p, chunkMode: "manual" }, sw.id))).toBe(false);
        expect(switchAllowed(newProject(systemClock), "look")).toBe(false);
        expect(templateDifferences({ ...p, ...flipSwitch(p, "openingHook") })).toEqual(["Opening hook"]);
    });

    it("explains a manual cut that cannot reach its target", () => {
        const text = "One two three. Four five six.";
        const scenes = splitScript(text, "manual", 5);
        expect(cutText("manual", scenes, 5, 2)).toBe(
            "Cutting to 2 scenes of about 1.2s — this script has only 2 sentences, and a scene is never cut inside one.",
        );
        expect(cutText("manual", splitScript(text, "manual", 2), 2, 2)).toMatch(/— balanced by spoken length/u);
        expect(cutText("auto", splitScript(text, "auto", 0), 0, 2)).toMatch(
            /^Splitting on sentence endings and paragraph breaks — 1 scene, about 2.4s/u,
        );
    });

    it("round-trips the wizard defaults and ignores another version or bad JSON", () => {
        const p = {
            ...newProject(systemClock),
            aspectRatio: "9:16" as const,
            imageStyle: "anime",
            screenText: { mode: "translate", target: "German" },
        };
        const saved = JSON.parse(JSON.stringify(wizardDefaultsOf(p))) as Record<string, unknown>;
        const fresh = applyWizardDefaults(newProject(systemClock), saved);
        expect([fresh.aspectRatio, fresh.imageStyle, fresh.screenText]).toEqual([
            "9:16",
            "anime",
            { mode: "translate", target: "German" },
        ]);
        expect(applyWizardDefaults(newProject(systemClock), { ...saved, v: 2 }).aspectRatio).toBe("16:9");
        const store = createAppStore({
            inWindow: () => false,
            invoke: async () => null as never,
            storage: { ...memoryStorage(), getItem: () => "{not json" },
        });
        return store
            .getState()
            .newProject()
            .then(() => expect(store.getState().project?.aspectRatio).toBe("16:9"));
    });

    it("sets the language on screen, keeping the target only when translating", () => {
        expect(screenTextFor({ mode: "translate", target: "German" }, "roman")).toEqual({ mode: "roman" });
        expect(screenTextFor({ mode: "original" }, "translate", "  ")).toEqual({
            mode: "translate",
            target: "English",
        });
        expect(languageNote("translate", "German")).toMatch(
            /^Captions and graphics are translated into German\. The voice stays as it is\. This covers/u,
        );
    });
});

describe("caption and motion-graphics settings", () => {
    it("carry into the next project through the wizard defaults", () => {
        const base = newProject(systemClock);
        const themed = withCardTheme(
            base,
            CARD_THEMES.find((t) => t.id === "violet")!,
        );
        const p: Project = {
            ...base,
            ...themed,
            caption: {
                ...themed.caption,
                font: "Georgia",
                color: "#22D3EE",
                outlineColor: "#14B8A6",
                direction: "rtl",
                overGraphics: "graphics",
                highlightStyle: "background",
                highlightBg: "#7C5CFF",
            },
            cardBackdrop: "grid",
            mapTheme: "vintage",
            graphicsType: "editorial",
        };
        const fresh = applyWizardDefaults(newProject(systemClock), JSON.parse(JSON.stringify(wizardDefaultsOf(p))));
        expect(fresh.caption).toEqual(p.caption);
        expect([fresh.cardBackground, fresh.cardBackdrop, fresh.mapTheme, fresh.graphicsType]).toEqual([
            "#150F2E",
            "grid",
            "vintage",
            "editorial",
        ]);
        expect(activeCardTheme(fresh)?.id).toBe("violet");
        // A background of the user's own matches no theme; the theme keeps the other caption fields.
        expect(activeCardTheme({ ...fresh, cardBackground: "#123456" })).toBeUndefined();
        expect(themed.caption).toEqual({ ...base.caption, highlight: "#A855F7" });
    });

    it.each([
        // over graphics choice, hidden over a card, over a chart, over a plain picture
        ["show", false, false, false],
        ["cards", true, false, false],
        ["graphics", true, true, false],
    ] as const)("captions over graphics %s: card %s, chart %s, picture %s", (id, card, chart, picture) => {
        expect(OVER_GRAPHICS.find(([v]) => v === id)).toBeDefined();
        expect(
            [{ footage: "motion-graphic" }, { footage: "chart" }, { footage: "ai-image" }].map((shot) =>
                captionsHidden(shot, id),
            ),
        ).toEqual([card, chart, picture]);
    });

    it("shows unknown or missing stored values as their fallback choice", () => {
        expect(chosen(OVER_GRAPHICS, undefined, "show")).toBe("show");
        expect(chosen(OVER_GRAPHICS, "cards", "show")).toBe("cards");
        expect(chosen(CAPTION_DIRECTIONS, "sideways", "auto")).toBe("auto");
        expect(chosen(MAP_THEMES, "moon", "clean")).toBe("clean");
        expect([38, 81, 141, Number.NaN].map(captionSize)).toEqual([40, 82, 140, 80]);
    });

    it.each([
        ["clean", { bg: "#101018", ocean: "#1c1c24", land: "#313138", border: "#58585d", lit: "#ffe44d" }],
        ["moon", { bg: "#101018", ocean: "#1c1c24", land: "#313138", border: "#58585d", lit: "#ffe44d" }],
        ["vintage", { bg: "#f1e4c3", ocean: "#c2c8b0", land: "#ead8ae", border: "#9c7b52", lit: "#c68a32" }],
        ["blueprint", { bg: "#0f3c6b", ocean: "#154a80", land: "#1c578f", border: "#ffffff", lit: "#8eabc7" }],
    ])("the %s map style previews in its own colours", (theme, colours) => {
        expect(mapSwatch(theme, { bg: "#101018", ink: "#ffffff", accent: "#ffe44d" })).toEqual(colours);
    });
});

describe("the voiceover plan's edits", () => {
    const words = (text: string) =>
        text.split(/\s+/u).map((w, i) => ({ word: w, startMs: i * 500, endMs: i * 500 + 400 }));
    const transcript =
        "One two three four five six. Seven eight nine ten eleven twelve. Thirteen fourteen.\n\nFifteen sixteen seventeen eighteen nineteen twenty thirty forty.";
    const plan = recordingPlan(transcript, words(transcript.replace(/\n/gu, " ")), 15_000);

    it("join and split here rewrite the transcript with blank lines between scenes", () => {
        expect(plan.map((g) => g.narration)).toEqual([
            "One two three four five six. Seven eight nine ten eleven twelve. Thirteen fourteen.",
            "Fifteen sixteen seventeen eighteen nineteen twenty thirty forty.",
        ]);
        const split = splitSceneAt(plan, 0, 1);
        expect(split).toBe(
            "One two three four five six.\n\nSeven eight nine ten eleven twelve. Thirteen fourteen.\n\nFifteen sixteen seventeen eighteen nineteen twenty thirty forty.",
        );
        expect(canJoin(plan, 0)).toBe(true);
        expect(joinScenes(plan, 0)).toBe(
            "One two three four five six. Seven eight nine ten eleven twelve. Thirteen fourteen. Fifteen sixteen seventeen eighteen nineteen twenty thirty forty.",
        );
    });
});

describe("generating from the Script stage", () => {
    let store: AppStore;
    beforeEach(() => {
        store = createAppStore({
            inWindow: () => false,
            invoke: async () => null as never,
            storage: memoryStorage(),
            splitScript: (s, m, t) => splitScript(s, m, t).map((n) => ({ narration: n, visualPrompt: n })),
        });
    });
    afterEach(() => store.stopAutosave());

    const withWork = (): Project => {
        const scene = {
            ...newScene("Old line.", "a red door", 0, systemClock),
            audio: { path: "/a.mp3", durationMs: 900 },
        };
        return {
            ...newProject(systemClock),
            script: "New words here. And more.",
            scenes: [scene, newScene("Two.", "", 1, systemClock)],
        };
    };

    it("asks before replacing scenes that hold work; Cancel changes nothing", async () => {
        const p = withWork();
        store.setState({ project: p, view: "project", stage: "script" });
        const asked: string[] = [];
        const r = await generateFromSource(
            { store, slice: async () => [], clock: systemClock, confirm: async (t) => (asked.push(t), false) },
            p,
            0,
            5,
        );
        expect(asked).toEqual([REBUILD_WARNING(2)]);
        expect(asked[0]).toBe(
            "Rebuilds all 2 scenes from your script — visual prompts and per-scene edits are replaced.",
        );
        expect(r.ok).toBe(false);
        expect(store.getState().project).toBe(p);
    });

    it("rebuilds once agreed, and without asking when no scene holds work", async () => {
        const p = withWork();
        store.setState({ project: p, view: "project", stage: "script" });
        await generateFromSource(
            { store, slice: async () => [], clock: systemClock, confirm: async () => true },
            p,
            0,
            5,
        );
        expect(store.getState().project!.scenes.map((s) => s.narration)).toEqual(["New words here. And more."]);
        expect(store.getState().stage).toBe("scenes");
        const fresh = { ...newProject(systemClock), script: "Plain words." };
        store.setState({ project: fresh });
        let asked = false;
        await generateFromSource(
            { store, slice: async () => [], clock: systemClock, confirm: async () => (asked = true) },
            fresh,
            0,
            2,
        );
        expect(asked).toBe(false);
        expect(scenesHoldWork(store.getState().project!.scenes)).toBe(false);
    });

    it("checks the style, then the source, before anything", async () => {
        const p = { ...newProject(systemClock), imageStyle: "" };
        expect(
            await generateFromSource(
                { store, slice: async () => [], clock: systemClock, confirm: async () => true },
                p,
                0,
                3,
            ),
        ).toEqual({
            ok: false,
            message: "Pick a visual style — it shapes every image prompt.",
        });
        expect(
            await generateFromSource(
                { store, slice: async () => [], clock: systemClock, confirm: async () => true },
                newProject(systemClock),
                0,
                0,
            ),
        ).toEqual({
            ok: false,
            message: "Paste a script first — it is the source for every scene.",
        });
    });

    it("re-splitting is refused for scenes cut from a recording", async () => {
        const p = {
            ...newProject(systemClock),
            scriptSource: "voiceover" as const,
            script: "A. B.",
            scenes: [newScene("A.", "", 0, systemClock)],
        };
        store.setState({ project: p });
        await expect(store.getState().rechunk("auto", 0)).rejects.toThrow(RECHUNK_REFUSED);
        expect(store.getState().project).toBe(p);
    });

    it("manual cut sentences: asking for more scenes than sentences gives one per sentence", async () => {
        store.setState({ project: { ...newProject(systemClock), script: "One. Two. Three." } });
        await store.getState().rechunk("manual", 9);
        expect(store.getState().project!.scenes.map((s) => s.narration)).toEqual(["One.", "Two.", "Three."]);
        expect(store.getState().project!.targetScenes).toBe(9);
    });
});
