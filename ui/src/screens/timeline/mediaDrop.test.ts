import { describe, expect, it, vi } from "vitest";
import { newClip, newProject, type Clip, type Project, type Track } from "../../project/document";
import { nearestFreeStart } from "../../timeline/trackPlacement";
import {
    dropFiles,
    dropTargetAt,
    firstFreeStart,
    layerFileFilter,
    layerRefusal,
    mediaKindOf,
    MUSIC_TAKES_AUDIO,
    NARRATION_REFUSES,
    SCENE_TAKES_PICTURES,
    type MediaDropDeps,
} from "./mediaDrop";
import { systemClock } from "../../store/clock";

const track = (id: string, kind: Track["kind"], clips: Clip[] = [], locked = false): Track => ({
    id,
    kind,
    name: id,
    muted: false,
    locked,
    clips,
});
const placed = (startMs: number, durationMs: number) => ({
    ...newClip({ kind: "image", path: "/x.png", startMs, durationMs }, systemClock),
});

function setup() {
    const p: Project = newProject({ now: () => 1, random: () => 0.5 });
    p.id = "proj";
    p.scenes = [
        { id: "a", index: 0, narration: "x", visualPrompt: "", durationMs: 4000 },
        {
            id: "b",
            index: 1,
            narration: "x",
            visualPrompt: "",
            durationMs: 4000,
            shots: [{ id: "b1", footage: "ai-image", visualPrompt: "", weight: 1 }],
        },
    ];
    p.tracks = [
        track("over", "overlay", [placed(5000, 1000)]),
        track("sound", "audio"),
        track("locked", "overlay", [], true),
    ];
    const notes: string[] = [];
    const lengths: Record<string, number> = { "/proj/media/song.mp3": 4000, "/proj/media/clip.mp4": 2500 };
    const deps: MediaDropDeps = {
        inWindow: () => true,
        project: () => p,
        importMedia: vi.fn(async (_id: string, src: string) => {
            if (src.includes("broken")) throw "could not copy broken.png: no such file";
            const name = src.split("/").pop()!;
            return { path: `/proj/media/${name}`, label: name, kind: mediaKindOf(src) ?? "image" };
        }),
        importVisual: vi.fn(async (_id: string, _scene: string, src: string) => ({
            kind: "image",
            source: "upload",
            path: `/proj/visuals/${src.split("/").pop()}`,
        })),
        mediaLength: vi.fn(async (path: string) => lengths[path]),
        allowMusic: vi.fn(async () => null),
        addClip: (trackId, clip) => {
            const t = p.tracks.find((x) => x.id === trackId)!;
            t.clips = [...t.clips, { ...clip, startMs: nearestFreeStart(t.clips, clip.durationMs, clip.startMs) }];
        },
        setMusic: (music) => (p.music = music),
        setVisual: vi.fn(),
        notify: (m) => notes.push(m),
    };
    return { p, deps, notes };
}

describe("files dropped on the timeline", () => {
    it("places files one after another from the drop time, past clips in the way", async () => {
        const { p, deps, notes } = setup();
        await dropFiles(deps, { lane: "layer", trackId: "over", atMs: 3000 }, [
            "/home/u/a.png",
            "/home/u/song.mp3",
            "/home/u/broken.png",
            "/home/u/clip.mp4",
        ]);
        const clips = p.tracks[0]!.clips.map((c) => [c.label, c.startMs, c.durationMs]);
        // a.png (3000 ms) does not fit before the clip at 5000, so it follows it; the song is refused.
        expect(clips).toEqual([
            ["x.png", 5000, 1000],
            ["a.png", 6000, 3000],
            ["clip.mp4", 9000, 2500],
        ]);
        expect(notes).toEqual([
            "“song.mp3” is audio — drop it on an audio layer.",
            "could not copy broken.png: no such file",
        ]);
        expect(p.tracks[0]!.clips[2]).toMatchObject({
            kind: "video",
            sourceMs: 2500,
            volume: 1,
            fadeMs: 0,
            scale: 0.35,
        });
    });

    it("places a file longer than a day for its first day, the longest a clip is read at", async () => {
        const { p, deps } = setup();
        deps.mediaLength = vi.fn(async () => 90_000_000);
        await dropFiles(deps, { lane: "layer", trackId: "sound", atMs: 0 }, ["/m/long.mp3"]);
        expect(p.tracks[1]!.clips.map((c) => [c.startMs, c.durationMs, c.sourceMs])).toEqual([
            [0, 86_400_000, 86_400_000],
        ]);
    });

    it("takes only audio on an audio layer, and nothing on a locked one", async () => {
        const { p, deps, notes } = setup();
        await dropFiles(deps, { lane: "layer", trackId: "sound", atMs: 1234 }, ["/m/song.mp3", "/m/a.png"]);
        await dropFiles(deps, { lane: "layer", trackId: "locked", atMs: 0 }, ["/m/b.png"]);
        expect(p.tracks[1]!.clips.map((c) => [c.kind, c.startMs, c.durationMs, c.volume, c.fadeMs])).toEqual([
            ["audio", 1234, 4000, 0.8, 400],
        ]);
        expect(p.tracks[2]!.clips).toEqual([]);
        expect(notes).toEqual(["“a.png” is not an audio file."]);
    });

    it.each<[string, "music" | "scene" | "narration", string[], string[]]>([
        ["music takes the first audio file", "music", ["/m/a.png", "/m/My Song.mp3"], []],
        ["music refuses pictures", "music", ["/m/a.png"], [MUSIC_TAKES_AUDIO]],
        ["a scene refuses audio", "scene", ["/m/song.mp3"], [SCENE_TAKES_PICTURES]],
        ["narration refuses everything", "narration", ["/m/song.mp3"], [NARRATION_REFUSES]],
    ])("%s", async (_, lane, paths, notes) => {
        const s = setup();
        await dropFiles(s.deps, { lane, atMs: 0 }, paths);
        expect(s.notes).toEqual(notes);
        if (lane === "music" && notes.length === 0)
            expect(s.p.music).toMatchObject({ enabled: true, path: "/m/My Song.mp3", name: "My Song.mp3" });
    });

    it("replaces the visual of the scene under the drop, the first shot of a cut scene", async () => {
        const { deps } = setup();
        await dropFiles(deps, { lane: "scene", atMs: 1000 }, ["/m/song.mp3", "/m/new.jpg"]);
        await dropFiles(deps, { lane: "scene", atMs: 6000 }, ["/m/clip.mp4"]);
        expect(deps.importVisual).toHaveBeenNthCalledWith(1, "proj", "a", "/m/new.jpg");
        expect(vi.mocked(deps.setVisual).mock.calls.map((c) => [c[0], c[1]])).toEqual([
            ["a", undefined],
            ["b", "b1"],
        ]);
    });

    it("finds the first free start at or after a time", () => {
        const clips = [placed(1000, 1000), placed(2100, 900), placed(5000, 500)];
        expect([
            firstFreeStart(clips, 500, 0),
            firstFreeStart(clips, 1500, 0),
            firstFreeStart(clips, 100, 2000),
            firstFreeStart(clips, 3000, 1500),
        ]).toEqual([0, 3000, 3000, 5500]);
    });

    it("offers a layer's open dialog only the files the layer takes", () => {
        const audio = layerFileFilter("audio").extensions;
        const overlay = layerFileFilter("overlay").extensions;
        for (const [name, kind] of [
            ["a.mp3", "audio"],
            ["a.wav", "audio"],
            ["a.png", "overlay"],
            ["a.mp4", "overlay"],
        ] as const) {
            const ext = name.split(".")[1]!;
            expect([name, audio.includes(ext), overlay.includes(ext)]).toEqual([
                name,
                kind === "audio",
                kind !== "audio",
            ]);
            expect(layerRefusal({ kind }, mediaKindOf(name)!, name)).toBeUndefined();
        }
    });

    it("reads the lane and the time under the drop point", () => {
        const lane = {
            dataset: { dropLane: "layer", trackId: "t1", pxPerSecond: "60" },
            getBoundingClientRect: () => ({ left: 200 }),
        };
        const inside = { closest: () => lane };
        const outside = { closest: () => null };
        const doc = { elementFromPoint: (x: number) => (x >= 200 ? inside : outside) } as unknown as Document;
        expect(dropTargetAt(doc, { x: 290, y: 10 })).toEqual({ lane: "layer", trackId: "t1", atMs: 1500 });
        expect(dropTargetAt(doc, { x: 100, y: 10 })).toBeUndefined();
    });
});
