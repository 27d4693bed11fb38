import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project, type Shot } from "../../project/document";
import { sceneShots } from "../../project/timing";
import { createAppStore } from "../../store/appStore";
import {
    aimNote,
    placedNote,
    CAMERA_REFUSED,
    cameraRefusal,
    chooseDesign,
    costEstimate,
    coverage,
    cutsHint,
    cutsNote,
    dataEdit,
    fillLabel,
    graphicsLine,
    headerLine,
    listItemsEdit,
    missingKeyWarning,
    unplannedNote,
    redrawNote,
    shotTimeText,
    shotsReady,
    splitListItems,
    statusChip,
    switchSceneSource,
    switchSource,
} from "./visualsModel";
import { PromptPreview, type PromptPreviewState } from "./promptPreview";

const clock = { now: () => 1, random: () => 0.5 };

const picture = { kind: "image", source: "ai", path: "/v/a.png" };

function shot(id: string, fields: Partial<Shot> = {}): Shot {
    return { id, footage: "ai-image", visualPrompt: "a harbour at dawn", weight: 1, ...fields };
}

function project(mode: Project["sourceMode"], shots: Shot[][], voiced = true): Project {
    const p = newProject(clock);
    p.sourceMode = mode;
    p.scenes = shots.map((list, i) => {
        const s = newScene(`Scene ${i + 1} has some words to say here.`, "prompt", i, clock);
        if (voiced) s.audio = { path: `/a/${i}.mp3`, durationMs: 6000 };
        if (list.length > 0) s.shots = list;
        return s;
    });
    return p;
}

describe("stage header", () => {
    it.each([
        ["ai-director", [[shot("a"), shot("b")], [shot("c")]], "2 scenes cut into 3 shots by the director"],
        // A scene the director did not plan shows a picture of its own, which is no shot the director cut.
        ["ai-director", [[shot("a"), shot("b")], []], "1 of 2 scenes cut into 2 shots by the director"],
        ["ai-director", [[]], "1 scene, not planned by the director yet"],
        ["ai-director", [[], [], []], "3 scenes, not planned by the director yet"],
        ["ai-image", [[], []], "One AI image for each of 2 scenes"],
        ["stock-video", [[]], "Stock clips matched to 1 scene"],
        ["stock-image", [[], [], []], "Stock photos matched to 3 scenes"],
    ] as const)("%s: %s", (mode, shots, line) => {
        expect(
            headerLine(
                project(
                    mode,
                    shots.map((l) => [...l]),
                ),
            ),
        ).toBe(line);
    });

    // Picking a source writes the scene's own picture as one shot of its own: the user chose it, not the director.
    it("credits the director only with the scenes it planned once the user picks a source for another", () => {
        const p = project("ai-director", [[shot("a"), shot("b")], []]);
        const own = p.scenes[1]!;
        p.scenes[1] = { ...own, ...switchSceneSource(sceneShots(own, p.sourceMode)[0]!, "stock-image") };
        expect(p.scenes[1]!.shots).toHaveLength(1);
        expect(headerLine(p)).toBe("1 of 2 scenes cut into 2 shots by the director");
        // The note on scenes without a plan has said what it had to: the user picked this one's source.
        expect(unplannedNote(p, undefined)).toBeUndefined();
        const none = project("ai-director", [[]]);
        none.scenes[0] = {
            ...none.scenes[0]!,
            ...switchSceneSource(sceneShots(none.scenes[0]!, "ai-director")[0]!, "motion-graphic"),
        };
        expect(headerLine(none)).toBe("1 scene, not planned by the director yet");
    });

    it("counts shots with a picture or a card as ready, and offers to fill the ones with a prompt", () => {
        const p = project("ai-director", [
            [shot("a", { visual: picture }), shot("b", { footage: "motion-graphic" })],
            [shot("c"), shot("d", { visualPrompt: " " })],
        ]);
        expect(shotsReady(p).text).toBe("2 of 4 shots have a picture");
        expect(fillLabel(p)).toBe("Auto-fill 1");
        p.scenes[1]!.shots![0]!.visual = picture;
        expect(fillLabel(p)).toBe("Regenerate all");
    });

    it.each([
        [1, 1, "1 of 1 shot has a picture"],
        [0, 1, "0 of 1 shot has a picture"],
        [1, 3, "1 of 3 shots have a picture"],
    ])("with %i of %i drawn: %s", (done, n, text) => {
        const shots = Array.from({ length: n }, (_, i) => shot(`s${i}`, i < done ? { visual: picture } : {}));
        expect(shotsReady(project("ai-director", [shots])).text).toBe(text);
    });

    it.each([
        [3, 1.5, "<$0.01"],
        [6, 1.7, "~$0.01"],
        [40, 30, "~$1.20"],
        [3, 0, undefined],
        [0, 5, undefined],
        [3, null, undefined],
        [3, Number.NaN, undefined],
    ])("%d pictures at %s per thousand cost %s", (n, price, text) => {
        expect(costEstimate(n, price)).toBe(text);
    });
});

describe("graphics drawn", () => {
    const p = project("ai-director", [
        [shot("a", { footage: "chart" }), shot("b", { footage: "motion-graphic" })],
        [shot("c", { footage: "figures" }), shot("d", { footage: "map" }), shot("e", { footage: "timeline" })],
    ]);
    p.scenes.forEach((scene, i) => (scene.id = `scene${i + 1}`));
    const jobs = [{ drawn: true }, { drawn: false }, { drawn: true }];
    it.each([
        ["graphic", 1, "a", "Drawing scene 1 chart"],
        ["card", 1, "b", "Drawing scene 1 text card"],
        ["graphic", 2, "c", "Drawing scene 2 stick figures"],
        ["graphic", 2, "d", "Drawing scene 2 map"],
        ["graphic", 2, "e", "Drawing scene 2 timeline"],
        ["board", 2, undefined, "Drawing scene 2 whiteboard"],
    ])("names the %s being drawn in scene %i (shot %s): %s", (kind, n, shotId, line) => {
        const current = { kind, sceneId: `scene${n}`, shotId, sceneNumber: n };
        expect(graphicsLine(p, jobs, { current, failed: new Set() })).toBe(line);
    });

    it("counts the drawn items and the failures when nothing is being drawn", () => {
        expect(graphicsLine(p, jobs, { current: null, failed: new Set() })).toBe("2 of 3 drawn");
        const failed = new Set(["scene1/b/card"]);
        expect(graphicsLine(p, jobs, { current: null, failed })).toBe("2 of 3 drawn · 1 could not be drawn");
    });
});

describe("coverage and status", () => {
    it("splits each scene by its length into shots coloured by state", () => {
        const p = project("ai-director", [
            [shot("a", { visual: picture }), shot("b")],
            [shot("c", { footage: "chart" })],
        ]);
        p.scenes[1]!.audio!.durationMs = 2000;
        const strip = coverage(p, new Set([`${p.scenes[0]!.id}/b`]));
        expect(strip.map((s) => s.share)).toEqual([0.75, 0.25]);
        expect(strip[0]!.shots.map((s) => s.state)).toEqual(["ready", "working"]);
        expect(strip[0]!.shots.reduce((a, s) => a + s.share, 0)).toBeCloseTo(1);
        expect(strip[1]!.shots.map((s) => s.state)).toEqual(["draw"]);
    });

    it.each([
        [[shot("a", { visual: picture }), shot("b")], 0, [], "1 of 2 missing"],
        [[shot("a")], 0, [], "No picture"],
        [[shot("a", { visual: picture })], 0, [], undefined],
        [[shot("a")], 0, ["a"], "Working…"],
        [[shot("a", { footage: "map" })], 0, [], "To draw"],
        [[shot("a", { footage: "map", visual: { kind: "video", source: "graphic", path: "/m.mp4" } })], 0, [], "Drawn"],
    ])("chip %#", (shots, k, busy, chip) => {
        const p = project("ai-director", [shots]);
        const scene = p.scenes[0]!;
        const keys = new Set(busy.map((id) => `${scene.id}/${id}`));
        expect(statusChip(scene, shots[k]!, shots, keys)).toBe(chip);
    });

    it("tells a shot's time, the scene's alone, or that the voice is not made yet", () => {
        const two = project("ai-director", [[shot("a", { weight: 1 }), shot("b", { weight: 1 })]]);
        expect(shotTimeText(two, two.scenes[0]!, "a")).toMatch(/^\d+\.\ds of 6\.0s$/);
        const one = project("ai-director", [[shot("a")]]);
        expect(shotTimeText(one, one.scenes[0]!, "a")).toBe("6.0s");
        const silent = project("ai-director", [[shot("a")]], false);
        expect(shotTimeText(silent, silent.scenes[0]!, "a")).toBe("waiting for voice");
    });
});

describe("the note on scenes the Director has not planned", () => {
    it("says what such a scene can still show, and why not an AI image", () => {
        const p = project("ai-director", [[], [shot("a")], []]);
        p.auto = { ...p.auto, imageProvider: "replicate" };
        expect(unplannedNote(p, new Set())).toBe(
            "2 scenes have no shot plan from the Director. Without one a scene can still show a text card, a stock " +
                "photo or clip or a file from your disk: pick its source on the scene, or plan it again. An AI image " +
                "needs a key for Replicate in Settings.",
        );
        expect(unplannedNote(p, new Set(["REPLICATE_API_TOKEN"]))).toMatch(
            /^2 scenes .* a text card, a stock photo or clip, an AI image or a file from your disk: .* again\.$/,
        );
        expect(unplannedNote(project("ai-director", [[shot("a")]]), new Set())).toBeUndefined();
        expect(unplannedNote(project("ai-image", [[]]), new Set())).toBeUndefined();
    });
});

describe("the header's key warning", () => {
    const p = project("ai-director", [[shot("a"), shot("b", { footage: "stock-image" })]]);
    p.auto = { ...p.auto, imageProvider: "runware", stockProvider: "pexels" };
    it.each([
        [undefined, undefined],
        [["RUNWARE_API_KEY", "PEXELS_API_KEY"], undefined],
        [["PEXELS_API_KEY"], "No API key for Runware. Add it in Settings, or pick another provider in the sidebar."],
        [["RUNWARE_API_KEY"], "No API key for Pexels. Add it in Settings, or pick another provider in the sidebar."],
    ])("keys %j", (keys, warning) => expect(missingKeyWarning(p, keys && new Set(keys))).toBe(warning));

    it("asks only for the services the shots are filled from", () => {
        const stockOnly = project("ai-director", [[shot("a", { footage: "stock-video" })]]);
        stockOnly.auto = { ...stockOnly.auto, imageProvider: "runware", stockProvider: "auto" };
        expect(missingKeyWarning(stockOnly, new Set())).toBeUndefined();
    });
});

describe("what the controls write", () => {
    it("an AI picture switched to a stock photo loses its picture and shows No picture", () => {
        const s = shot("a", { visual: picture, cardClip: { path: "/c.mp4", key: "k" } });
        const p = project("ai-director", [[s]]);
        const store = createAppStore({ invoke: async () => undefined as never, inWindow: () => false });
        store.setState({ project: p });
        store.getState().updateShot(p.scenes[0]!.id, "a", switchSource(s, "stock-image"));
        const after = store.getState().project!.scenes[0]!.shots![0]!;
        expect(after.footage).toBe("stock-image");
        expect(after.visual).toBeUndefined();
        expect(after.cardClip).toBeUndefined();
        expect(statusChip(p.scenes[0]!, after, [after], new Set())).toBe("No picture");
        store.stopAutosave();
    });

    it("a scene without shots switched to a stock photo gets its one shot of its own, without the old picture", () => {
        const p = project("ai-image", [[]]);
        const scene = { ...p.scenes[0]!, visual: picture };
        const implicit = sceneShots(scene, p.sourceMode)[0]!;
        const store = createAppStore({ invoke: async () => undefined as never, inWindow: () => false });
        store.setState({ project: { ...p, scenes: [scene] } });
        store.getState().updateScene(scene.id, switchSceneSource(implicit, "stock-image"));
        const after = store.getState().project!.scenes[0]!;
        expect(after.visual).toBeUndefined();
        expect(after.shots).toHaveLength(1);
        expect(after.shots![0]).toMatchObject({ id: implicit.id, footage: "stock-image", visualPrompt: "prompt" });
        expect(after.shots![0]!.visual).toBeUndefined();
        expect(switchSceneSource(implicit, "ai-image")).toEqual({});
        store.stopAutosave();
    });

    it("a switch to a card takes the prompt as its text in the statement design; the same source writes nothing", () => {
        expect(switchSource(shot("a"), "motion-graphic")).toMatchObject({
            footage: "motion-graphic",
            graphicText: "a harbour at dawn",
            graphicTemplate: "statement",
        });
        expect(switchSource(shot("a"), "ai-image")).toEqual({});
    });

    it("a chart edit clears the drawn chart so it is drawn again, and leaves other pictures", () => {
        const drawn = shot("a", { footage: "chart", visual: { kind: "video", source: "graphic", path: "/g.mp4" } });
        const edit = dataEdit(drawn, "chart", { kind: "bar", points: [{ label: "A", value: 2 }] });
        expect("visual" in edit && edit.visual === undefined).toBe(true);
        expect(edit.chart).toEqual({ kind: "bar", points: [{ label: "A", value: 2 }] });
        expect("visual" in dataEdit(shot("b", { visual: picture }), "map", { places: ["Peru"] })).toBe(false);
    });

    it.each([
        ["Speed · Price · Range", ["Speed", "Price", "Range"]],
        ["one, two; three\nfour, five", ["one", "two", "three", "four"]],
        ["before — after - later", ["before", "after", "later"]],
        ["well-known co-op", ["well-known co-op"]],
        ["", []],
    ])("List splits %j", (text, items) => {
        expect(splitListItems(text)).toEqual(items);
        expect(chooseDesign(shot("a", { graphicText: text }), "list").graphicItems).toEqual(items);
    });

    it("List keeps items it already has; edited items become the card text", () => {
        expect("graphicItems" in chooseDesign(shot("a", { graphicItems: ["x", "y"] }), "list")).toBe(false);
        expect(listItemsEdit("A\n\nB\nC\nD\nE")).toMatchObject({
            graphicItems: ["A", "B", "C", "D"],
            graphicText: "A · B · C · D",
        });
    });

    it.each([
        [shot("a", { visual: picture }), undefined],
        [shot("a", { visual: { kind: "video", source: "pexels", path: "/c.mp4" } }), CAMERA_REFUSED],
        [shot("a", { footage: "chart", visual: { kind: "video", source: "graphic", path: "/g.mp4" } }), CAMERA_REFUSED],
        [shot("a", { footage: "motion-graphic" }), CAMERA_REFUSED],
        [shot("a", { visual: picture, photoTreatment: { kind: "sketch" } }), CAMERA_REFUSED],
        [shot("a", { visual: picture, photoTreatment: { kind: "none" } }), undefined],
        [shot("a"), CAMERA_REFUSED],
    ])("camera editor %#", (s, refusal) => {
        expect(cameraRefusal(s)).toBe(refusal);
    });
});

describe("tool notes", () => {
    it.each([
        [0, [], false, "Nothing drawn to redraw yet."],
        [1, [], false, "Redrew 1 graphic."],
        [3, [], false, "Redrew 3 graphics."],
        [
            3,
            [
                { scene: 2, kind: "text card" },
                { scene: 4, kind: "photo treatment" },
            ],
            true,
            "2 of 3 could not be drawn: scene 2 text card, scene 4 photo treatment. A photo treatment whose picture will not load plays as the plain picture — replace the picture, then redraw.",
        ],
    ])("redraw %#", (n, failed, treatment, note) => {
        expect(redrawNote(n, failed, treatment)).toBe(note);
    });

    it.each([
        [1, undefined, ["Camera aimed on 1 shot"]],
        [
            3,
            "The vision service refused the key.",
            [
                "Camera aimed on 3 shots",
                "Some pictures could not be looked at, so their shots keep a plain move: The vision service refused the key.",
            ],
        ],
    ])("aim note %#", (n, error, note) => {
        expect(aimNote(n, error)).toEqual(note);
    });

    it.each([
        ["Words & marks", 4, 0, "Words & marks on 4 shots"],
        ["Words & marks", 1, 2, "Words & marks on 1 shot · 2 kept as you set them"],
        ["Atmosphere", 0, 1, "Atmosphere on 0 shots · 1 kept as you set them"],
    ] as const)("%s note with %d placed and %d kept", (what, n, kept, note) => {
        expect(placedNote(what, n, kept)).toBe(note);
    });

    it("cut notes count, name the style and what repeats the last video", () => {
        const r = { transitions: 1, jl: 2, beat: 3, kept: 1, vary: 2, family: "documentary" };
        expect(cutsNote(r, "normal", ["colour look", "opening hook style"])).toBe(
            "1 transition · 2 J/L cuts · 3 on the beat · 1 kept as you set them · Documentary style · same colour look and opening hook style as your last video",
        );
        expect(cutsNote(r, "off", [])).toBe("Plain cuts");
        expect(cutsHint(r, "auto", [])).toBe("Cut style Documentary, picked so it differs from your last videos.");
        expect(cutsHint(r, "clean", [])).toBe("2 cuts moved so the shots are not all one length.");
    });
});

describe("busy set", () => {
    it("is one set every view shares: a second mark of the same shot is refused until it clears", () => {
        const store = createAppStore({ invoke: async () => undefined as never, inWindow: () => false });
        expect(store.getState().markShotBusy("s/a")).toBe(true);
        expect(store.getState().markShotBusy("s/a")).toBe(false);
        expect(store.getState().busyShots.has("s/a")).toBe(true);
        store.getState().clearShotBusy("s/a");
        expect(store.getState().busyShots.size).toBe(0);
        store.stopAutosave();
    });
});

describe("full prompt preview", () => {
    function fakeTimers() {
        let now = 0;
        const due: { at: number; fn: () => void; id: number }[] = [];
        let id = 0;
        return {
            timers: {
                set: (fn: () => void, ms: number) => {
                    due.push({ at: now + ms, fn, id: ++id });
                    return id;
                },
                clear: (h: unknown) => {
                    const k = due.findIndex((d) => d.id === h);
                    if (k >= 0) due.splice(k, 1);
                },
            },
            advance(ms: number) {
                now += ms;
                for (const d of due.filter((x) => x.at <= now)) {
                    due.splice(due.indexOf(d), 1);
                    d.fn();
                }
            },
        };
    }

    it("builds 350 ms after the last edit, once, and never shows an older answer over a newer one", async () => {
        const t = fakeTimers();
        const asked: string[] = [];
        const answers: ((s: string) => void)[] = [];
        const shown: PromptPreviewState[] = [];
        const preview = new PromptPreview(
            (p) => {
                asked.push(p);
                return new Promise<string>((r) => answers.push(r));
            },
            (s) => shown.push(s),
            t.timers,
        );
        preview.edited("a");
        t.advance(349);
        preview.edited("ab");
        t.advance(349);
        expect(asked).toEqual([]);
        t.advance(1);
        expect(asked).toEqual(["ab"]);
        preview.edited("abc");
        t.advance(350);
        answers[0]!("full ab");
        answers[1]!("full abc");
        await Promise.resolve();
        await Promise.resolve();
        expect(shown.filter((s) => s.text).map((s) => s.text)).toEqual(["full abc"]);
    });

    it("says why the prompt could not be built", async () => {
        const t = fakeTimers();
        const shown: PromptPreviewState[] = [];
        const preview = new PromptPreview(
            () => Promise.reject(new Error("no key")),
            (s) => shown.push(s),
            t.timers,
        );
        preview.edited("x");
        t.advance(350);
        await new Promise((r) => setTimeout(r, 0));
        expect(shown.at(-1)).toEqual({ error: "Could not build the prompt: no key", building: false });
    });
});
