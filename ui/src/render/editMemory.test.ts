import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project } from "../project/document";
import { KEYS, Prefs, type StorageLike } from "../store/storage";
import { prefsEditMemory } from "../wiring/editMemoryPrefs";
import { editMemoryEntry, recentEdits, rememberEdit, repeatsOfLastVideo, sameAsLastVideo } from "./editMemory";

const clock = { now: () => 1_700_000_000_000, random: () => 0.25 };

function memoryStorage(initial?: unknown): StorageLike & { data: Map<string, string> } {
    const data = new Map<string, string>();
    if (initial !== undefined) data.set(KEYS.editMemory, JSON.stringify(initial));
    return {
        data,
        getItem: (k) => data.get(k) ?? null,
        setItem: (k, v) => void data.set(k, v),
        removeItem: (k) => void data.delete(k),
    };
}

function project(id: string, extra: Partial<Project> = {}): Project {
    const p = newProject(clock);
    const a = newScene("First line.", "", 0, clock);
    const b = newScene("Second line.", "", 1, clock);
    a.transition = "none";
    a.hook = { style: "question", punch: "Why?" };
    b.transition = "dissolve";
    return {
        ...p,
        id,
        scenes: [a, b],
        look: { preset: "teal", strength: 1, grain: "off", vignette: "off", letterbox: false },
        music: { ...p.music, enabled: true, name: "Drive", path: "/m/drive.mp3" },
        editFamily: "documentary",
        ...extra,
    };
}

describe("edit memory", () => {
    it("records a video's choices", () => {
        expect(editMemoryEntry(project("p1"), 5)).toEqual({
            projectId: "p1",
            at: 5,
            family: "documentary",
            transitions: { dissolve: 1 },
            look: JSON.stringify({ preset: "teal", strength: 1, grain: "off", vignette: "off", letterbox: false }),
            hook: "question",
            music: "Drive",
            marks: "normal",
            style: "cinematic",
        });
        const quiet = editMemoryEntry(project("p1", { music: { ...project("x").music, enabled: false } }), 5);
        expect(quiet.music).toBeUndefined();
    });

    it("keeps 12 entries, newest first, one per project", () => {
        const older = Array.from({ length: 14 }, (_, i) => ({ projectId: `p${i}`, at: 100 - i }));
        const storage = memoryStorage([{ projectId: "p3", at: 200 }, ...older, { nonsense: true }]);
        const prefs = new Prefs(storage);
        // Reading keeps the newest entry of each project and the first 12.
        expect(prefs.editMemory().map((e) => e.projectId)).toEqual([
            "p3",
            "p0",
            "p1",
            "p2",
            "p4",
            "p5",
            "p6",
            "p7",
            "p8",
            "p9",
            "p10",
            "p11",
        ]);
        rememberEdit(prefsEditMemory(prefs), project("p5"), 300);
        const ids = prefs.editMemory().map((e) => e.projectId);
        expect(ids).toEqual(["p5", "p3", "p0", "p1", "p2", "p4", "p6", "p7", "p8", "p9", "p10", "p11"]);
        expect(JSON.parse(storage.data.get(KEYS.editMemory)!)).toHaveLength(12);
        expect(recentEdits(prefsEditMemory(prefs), { id: "p5" })[0]!.projectId).toBe("p3");
    });

    it("counts unreadable content as empty and ignores a storage that refuses writes", () => {
        const broken = memoryStorage();
        broken.data.set(KEYS.editMemory, "{not json");
        expect(new Prefs(broken).editMemory()).toEqual([]);
        const refusing: StorageLike = {
            getItem: () => null,
            setItem: () => {
                throw new Error("quota");
            },
            removeItem: () => undefined,
        };
        expect(() => rememberEdit(prefsEditMemory(new Prefs(refusing)), project("p1"), 1)).not.toThrow();
    });

    it("lists what the video repeats from the last export of another project", () => {
        const prefs = new Prefs(memoryStorage());
        expect(sameAsLastVideo(prefsEditMemory(prefs), project("p2"))).toEqual([]);
        rememberEdit(prefsEditMemory(prefs), project("p1"), 1);
        expect(sameAsLastVideo(prefsEditMemory(prefs), project("p2"))).toEqual([
            "colour look",
            "opening hook style",
            "music",
            "cut style",
        ]);
        const different = project("p2", {
            editFamily: "clean",
            look: undefined,
            music: { ...project("x").music, enabled: false },
        });
        expect(sameAsLastVideo(prefsEditMemory(prefs), different)).toEqual(["opening hook style"]);
        // Its own earlier export does not count.
        rememberEdit(prefsEditMemory(prefs), project("p2"), 2);
        expect(sameAsLastVideo(prefsEditMemory(prefs), project("p2"))).toHaveLength(4);
    });

    it("gives the check nothing to compare with until another project was exported", () => {
        const memory = prefsEditMemory(new Prefs(memoryStorage()));
        rememberEdit(memory, project("p2"), 1);
        expect(repeatsOfLastVideo(memory, project("p2"))).toBeUndefined();
        rememberEdit(memory, project("p1", { editFamily: "clean", look: undefined }), 2);
        expect(repeatsOfLastVideo(memory, project("p2"))).toEqual(["opening hook style", "music"]);
    });
});
