import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project, type Scene } from "../../../project/document";
import { HOST_LIBRARY } from "../../../tables/hostLibrary";
import { HOST_PRESETS, type HostCharacter } from "../../../tables/characters";
import {
    changedOnHostsScreen,
    characterGroups,
    editHost,
    hostOnEveryScene,
    hostView,
    switchEverywhere,
    withBeat,
    withCharacterCopy,
} from "./hostEditor";

const clock = { now: () => 1, random: () => 0.5 };

function project(narrations: string[], hosts: (Scene["host"] & { characterId?: string })[] = []): Project {
    const p = newProject(clock);
    p.host = { characterId: "anchor", place: "left" };
    p.scenes = narrations.map((n, i) => {
        const s = newScene(n, "prompt", i, clock);
        s.id = `scene_${i + 1}`;
        if (hosts[i]) s.host = hosts[i];
        return s;
    });
    return p;
}

describe("a scene's host", () => {
    it("shows the automatic beats until some are set, one per sentence", () => {
        const p = project(["Hello there. Why did it sink? It was 1912.", "The end came fast."]);
        const view = hostView(p, p.scenes[0]!);
        expect(view).toMatchObject({ on: false, characterId: "anchor", place: "left", automatic: true });
        // the video's first sentence waves; a question in the second sentence explains; a figure points
        expect(view.beats.map((b) => [b.word, b.pose])).toEqual([
            [0, "wave"],
            [2, "explain"],
            [6, "point"],
        ]);
        const set = project(
            ["Hello there. It sank."],
            [{ on: true, beats: [{ word: 2, pose: "shrug", mood: "sad" }] }],
        );
        const own = hostView(set, set.scenes[0]!);
        expect(own.automatic).toBe(false);
        expect(own.beats.map((b) => [b.pose, b.mood])).toEqual([
            ["idle", "neutral"],
            ["shrug", "sad"],
        ]);
    });

    it.each<[string, Parameters<typeof editHost>[2], object]>([
        ["switching on", { on: true }, { on: true, by: "user" }],
        // the project's place and character are not kept as the scene's own
        ["the project's place", { on: true, place: "left" }, { on: true, by: "user" }],
        ["its own place", { place: "corner" }, { on: false, place: "corner", by: "user" }],
        ["its own character", { characterId: "pilot" }, { on: false, characterId: "pilot", by: "user" }],
        ["the project's character", { characterId: "anchor" }, { on: false, by: "user" }],
    ])("%s is set by the user", (_name, change, host) => {
        const p = project(["One line."], [{ on: false, by: "director" }]);
        expect(editHost(p, p.scenes[0]!, change)).toEqual({ host });
    });

    it("one sentence's gesture changes, the others keep what was shown", () => {
        const p = project(["Hello there. It sank."]);
        const view = hostView(p, p.scenes[0]!);
        expect(withBeat(view, 2, { pose: "shrug" })).toEqual([
            { word: 0, pose: "wave", mood: "neutral" },
            { word: 2, pose: "shrug", mood: view.beats[1]!.mood },
        ]);
    });
});

describe("every scene", () => {
    it("this scene's host becomes the project's and no scene keeps its own", () => {
        const p = project(
            ["One.", "Two.", "Three."],
            [
                { on: true, characterId: "pilot", place: "corner", by: "director" },
                { on: false, place: "right", by: "user" },
            ],
        );
        const out = hostOnEveryScene(p, p.scenes[0]!);
        expect(out.host).toEqual({ characterId: "pilot", place: "corner" });
        expect(out.scenes.map((s) => s.host)).toEqual([{ on: true, by: "user" }, { on: false, by: "user" }, undefined]);
    });

    it.each([true, false])("switched %s on every narrated scene", (on) => {
        const p = project(["One.", "  ", "Three."], [{ on: !on, place: "corner", by: "director" }]);
        expect(switchEverywhere(p, on).map((s) => s.host)).toEqual([
            { on, place: "corner", by: "user" },
            undefined,
            { on, by: "user" },
        ]);
    });
});

describe("characters", () => {
    const mine: HostCharacter = { ...HOST_PRESETS[1]!, id: "own:1", name: "Captain" };

    it("lists the user's own, the ready-made ones and the library's groups", () => {
        const groups = characterGroups([mine]);
        expect(groups.map((g) => g.label)).toEqual([
            "Your characters",
            "Ready-made",
            `More characters (${HOST_LIBRARY.length}): history, jobs, everyday, story`,
        ]);
        expect(groups[2]!.characters).toHaveLength(HOST_LIBRARY.length);
        expect(characterGroups([])[0]!.label).toBe("Ready-made");
    });

    it("an own character is copied into the video once, and a later change on the Hosts screen is told", () => {
        const p = project(["One."]);
        const characters = withCharacterCopy(p, [mine], "own:1")!;
        expect(characters).toEqual([mine]);
        expect(withCharacterCopy({ characters }, [mine], "own:1")).toBe(characters);
        expect(withCharacterCopy(p, [mine], "pilot")).toEqual([]);
        expect(changedOnHostsScreen({ characters }, [mine], "own:1")).toBeUndefined();
        const changed = { ...mine, color: "#123456" };
        expect(changedOnHostsScreen({ characters }, [changed], "own:1")).toBe(
            "Captain was changed on the Hosts screen. This video still has the old look.",
        );
    });
});
