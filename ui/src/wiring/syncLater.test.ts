import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { newProject, type Project } from "../project/document";
import { appStore } from "../store/instance";
import { closePage, fakePage, type FakePage } from "./page.fixture";
import { addPicturesLater, pickPictures, savedSyncSheet } from "./syncLater";

/** The native side answers through a page of the window; a window operation is asked under its own path. */
let page: FakePage;
const op = (name: string) => `/__native/${name}`;

/** A saved sync of three scenes cut from one recording, scene 2 already with its picture. */
function savedSync(): Project {
    const p = newProject({ now: () => 1_700_000_000_000, random: () => 0.5 });
    const scene = (n: number, startMs: number, narration: string) => ({
        id: `sc_${n}`,
        index: n - 1,
        narration,
        visualPrompt: "",
        audio: { path: `/lib/sync_1/audio/${n}.mp3`, durationMs: 2000, sourceInMs: startMs },
    });
    return {
        ...p,
        id: "sync_1",
        title: "Rivers",
        origin: "scenesync",
        scriptSource: "voiceover",
        voiceover: {
            path: "/lib/sync_1/audio/talk.mp3",
            label: "talk.mp3",
            durationMs: 6000,
            transcript: "",
            words: [],
        },
        scenes: [
            scene(1, 0, "The river rose."),
            { ...scene(2, 2000, "The fields drowned."), visual: { kind: "image", source: "upload", path: "/old.png" } },
            scene(3, 4000, "The mud stayed."),
        ],
    };
}

let saved: Project[] = [];

afterEach(() => closePage());

beforeEach(() => {
    page = fakePage();
    saved = [];
    appStore.setState({ project: undefined, view: "scenesync" });
    page.handle("project_load", () => savedSync());
    page.handle("project_save", (a) => void saved.push(a.project as Project));
    page.handle("project_list", () => []);
});

describe("pictures added to a saved sync", () => {
    it("copies them in number order and puts each on its scene, reporting those not used", async () => {
        page.handle("media_import", (a) => {
            const src = String(a.srcPath);
            if (src.endsWith(".mov")) throw "The file could not be read.";
            return { path: `/lib/sync_1/media/${src.split("/").pop()}`, kind: "image", label: "" };
        });
        const files = ["x.png", "07.png", "03.mov", "02.png"].map((name) => ({ path: `/home/me/${name}`, name }));
        const progress: string[] = [];
        const placement = await addPicturesLater("sync_1", files, (t) => progress.push(t));
        expect(page.args("media_import").map((a) => a.srcPath)).toEqual([
            "/home/me/02.png",
            "/home/me/03.mov",
            "/home/me/07.png",
            "/home/me/x.png",
        ]);
        expect(progress.at(-1)).toBe("Copying pictures 4/4…");
        expect(placement.placed).toBe(2);
        expect(placement.notUsed).toEqual(["03.mov (could not be read)", "07.png (there is no scene 7)"]);
        // Stored: the numbered picture replaces scene 2's, the unnumbered one fills the first scene without one.
        expect(saved.at(-1)!.scenes.map((s) => s.visual?.path)).toEqual([
            "/lib/sync_1/media/x.png",
            "/lib/sync_1/media/02.png",
            undefined,
        ]);
    });

    it("answers nothing when the dialog is cancelled, and a folder's pictures and clips without its other files", async () => {
        page.handle(op("dialog_open"), () => null);
        expect(await pickPictures("folder")).toBeUndefined();
        expect(await pickPictures("files")).toBeUndefined();
        page.handle(op("dialog_open"), () => "/home/me/pictures");
        page.handle("sync_folder_media", () => [
            { path: "/home/me/pictures/01.png", name: "01.png", kind: "image" },
            { path: "/home/me/pictures/cues.txt", name: "cues.txt", kind: "cues" },
            { path: "/home/me/pictures/02.mp4", name: "02.mp4", kind: "video" },
        ]);
        expect((await pickPictures("folder"))?.map((f) => f.name)).toEqual(["01.png", "02.mp4"]);
    });
});

describe("the scene sheet of a saved sync", () => {
    it("is written from the scenes' audio takes where the user picks, and its folder opened", async () => {
        page.handle(op("dialog_open"), () => "/home/me/sheets");
        page.handle("sync_write_sheet", (a) => `${String(a.dir)}/${String(a.folder)}`);
        expect(await savedSyncSheet("sync_1")).toBe("/home/me/sheets/Rivers scenes");
        const written = page.args("sync_write_sheet")[0]!;
        const csv = (written.files as Record<string, string>)["scene_sheet.csv"]!.split("\r\n");
        expect(csv.slice(0, 4)).toEqual([
            "Scene,Start,End,Seconds,Picture,Narration",
            "01,0:00,0:02,2.0,01.jpg,The river rose.",
            "02,0:02,0:04,2.0,02.jpg,The fields drowned.",
            "03,0:04,0:06,2.0,03.jpg,The mud stayed.",
        ]);
        expect(page.args(op("reveal_item_in_dir"))).toEqual([{ path: "/home/me/sheets/Rivers scenes" }]);
    });
});
