import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project } from "../../project/document";
import { systemClock } from "../../store/clock";
import { placementLines, placePictures, type AddedPicture } from "./placePictures";

function sync(count: number, withPicture: number[] = []): Project {
    const p = { ...newProject(systemClock), origin: "scenesync" as const };
    p.scenes = Array.from({ length: count }, (_, i) => {
        const s = newScene("", "", i, systemClock);
        if (withPicture.includes(i + 1)) s.visual = { kind: "image", source: "upload", path: `/old/${i + 1}.jpg` };
        return s;
    });
    return p;
}

const pic = (label: string, kind: AddedPicture["kind"] = "image"): AddedPicture => ({
    label,
    kind,
    path: `/new/${label}`,
});

describe("placing pictures into a saved sync", () => {
    it("picture 7 added later goes on scene 7", () => {
        const r = placePictures(sync(9), [pic("07.jpg")], () => 0.4);
        expect(r.project.scenes.map((s) => s.visual?.path ?? null)).toEqual([
            null,
            null,
            null,
            null,
            null,
            null,
            "/new/07.jpg",
            null,
            null,
        ]);
        expect(placementLines(r)).toEqual(["Placed 1 picture.", "1 of 9 scenes have a picture."]);
    });

    it("numbers replace, the unnumbered fill free scenes in turn, the rest are reported", () => {
        const r = placePictures(
            sync(3, [1, 3]),
            [
                pic("river.jpg"),
                pic("3.png"),
                pic("lake.jpg"),
                pic("9.jpg"),
                { label: "05.jpg", kind: "image" as const },
            ],
            () => 0.4,
        );
        expect(r.project.scenes.map((s) => s.visual?.path)).toEqual(["/old/1.jpg", "/new/lake.jpg", "/new/3.png"]);
        expect(r.notUsed).toEqual([
            "05.jpg (could not be read)",
            "9.jpg (there is no scene 9)",
            "river.jpg (every scene already has a picture)",
        ]);
        expect(placementLines(r)).toEqual([
            "Placed 2 pictures.",
            "All 3 scenes have a picture.",
            "Not used: 05.jpg (could not be read), 9.jpg (there is no scene 9), river.jpg (every scene already has a picture)",
        ]);
    });

    it("a clip stops the scene's move; a picture keeps it", () => {
        const p = sync(2);
        const moves = p.scenes.map((s) => s.animation!.kenBurns);
        const r = placePictures(p, [pic("1.mp4", "video"), pic("2.jpg")], () => 0.4);
        expect(r.project.scenes[0]!.animation!.kenBurns).toEqual({ ...moves[0], enabled: false });
        expect(r.project.scenes[1]!.animation!.kenBurns).toEqual(moves[1]);
        expect(r.project.scenes[0]!.visual).toEqual({ kind: "video", source: "upload", path: "/new/1.mp4" });
        expect(p.scenes[0]!.visual).toBeUndefined();
    });
});
