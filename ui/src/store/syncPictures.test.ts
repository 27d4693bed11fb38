import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { newProject, newScene, type Project } from "../project/document";
import { createAppStore, type AppStore } from "./appStore";
import { systemClock } from "./clock";

/** The native project store as far as these actions use it. */
function fakeDisk() {
    const disk = new Map<string, Project>();
    const calls: string[] = [];
    const invoke = async <T>(name: string, args: Record<string, unknown> = {}): Promise<T> => {
        calls.push(name);
        switch (name) {
            case "project_save": {
                const copy = JSON.parse(JSON.stringify(args)) as { id: string; project: Project };
                disk.set(copy.id, copy.project);
                return null as T;
            }
            case "project_load": {
                const p = disk.get(args.id as string);
                if (!p) throw new Error("project not found");
                return JSON.parse(JSON.stringify(p)) as T;
            }
            case "project_list":
                return [...disk.values()].map((p) => ({ id: p.id, title: p.title, updatedAt: p.updatedAt })) as T;
            case "library_info":
                return { root: "/lib" } as T;
            default:
                throw new Error("unknown command " + name);
        }
    };
    return { disk, calls, invoke };
}

function storedSync(native: ReturnType<typeof fakeDisk>, id: string, scenes: number): Project {
    const p: Project = { ...newProject(systemClock), id, origin: "scenesync", title: "Trip" };
    p.scenes = Array.from({ length: scenes }, (_, i) => newScene(`Scene ${i + 1}.`, "", i, systemClock));
    native.disk.set(id, JSON.parse(JSON.stringify(p)) as Project);
    return p;
}

const seven = [{ label: "07.jpg", kind: "image" as const, path: "/lib/proj_s/media/07.jpg" }];

let native: ReturnType<typeof fakeDisk>;
let store: AppStore;

beforeEach(() => {
    vi.useFakeTimers();
    native = fakeDisk();
    store = createAppStore({ invoke: native.invoke, inWindow: () => true, storage: null });
});

afterEach(() => {
    store.stopAutosave();
    vi.useRealTimers();
});

describe("pictures added to a saved sync", () => {
    it("a sync that is not open is loaded, changed and saved", async () => {
        storedSync(native, "proj_s", 9);
        const r = await store.getState().placeSyncPictures("proj_s", seven);
        expect(r.placed).toBe(1);
        expect(native.disk.get("proj_s")!.scenes[6]!.visual?.path).toBe("/lib/proj_s/media/07.jpg");
        expect(store.getState().summaries.map((s) => s.id)).toEqual(["proj_s"]);
    });

    it("the open sync keeps its unsaved edits and its next save keeps the pictures", async () => {
        storedSync(native, "proj_s", 9);
        await store.getState().openProject("proj_s");
        const first = store.getState().project!.scenes[0]!.id;
        store.getState().updateScene(first, { narration: "Edited, not saved yet." });
        await store.getState().placeSyncPictures("proj_s", seven);
        const onDisk = native.disk.get("proj_s")!;
        expect(onDisk.scenes[0]!.narration).toBe("Edited, not saved yet.");
        expect(onDisk.scenes[6]!.visual?.path).toBe("/lib/proj_s/media/07.jpg");
        // The editor goes on and saves again: the picture stays.
        store.getState().updateScene(first, { narration: "Edited again." });
        await store.getState().save();
        const again = native.disk.get("proj_s")!;
        expect(again.scenes[0]!.narration).toBe("Edited again.");
        expect(again.scenes[6]!.visual?.path).toBe("/lib/proj_s/media/07.jpg");
        expect(store.getState().project!.scenes[6]!.visual?.path).toBe("/lib/proj_s/media/07.jpg");
        expect(native.calls.filter((c) => c === "project_load")).toHaveLength(1);
    });
});
