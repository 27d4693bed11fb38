import { beforeAll, describe, expect, it, vi } from "vitest";
import { newProject, type DrawnClip, type Project, type Scene, type Shot } from "../../project/document";
import { clipKind } from "../clips/clipKinds";
import { createClipRunner } from "../clips/clipRunner";
import { recordingRunner } from "../testing/runnerDeps";
import { RecordingCanvas, recordingContext } from "../testing/recordingContext";
import {
    clockText,
    countdownSeconds,
    countedPunch,
    drawHook,
    HOOK_PICTURE_FAILED,
    hookFaces,
    loadHookPictures,
    rapidShot,
} from "./drawHook";
import { hookInputs, hookKey } from "./hookInputs";

/** The shot's hook clip when it was drawn from the hook's inputs as they stand. */
function hookClipPath(project: Project, scene: Scene, shot: Shot): string | undefined {
    const clip = shot.hookClip as DrawnClip | undefined;
    return clip?.path && clip.key === hookKey(hookInputs(project, scene, shot)) ? clip.path : undefined;
}

const shot = (id: string, over: Partial<Shot> = {}): Shot => ({
    id,
    footage: "ai-image",
    visualPrompt: "",
    weight: 1,
    visual: { kind: "image", source: "ai", path: `/media/${id}.png` },
    ...over,
});

function hooked(hook: Record<string, unknown>, firstShots?: Shot[]): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.fps = 30;
    p.cardBackground = "#101018";
    p.caption = { ...p.caption, highlight: "#ffcc00", font: " " };
    const scene = (id: string, index: number, shots: Shot[]) => ({
        id,
        index,
        narration: "one two three four five six seven eight nine ten",
        visualPrompt: "",
        durationMs: 8000,
        shots,
    });
    p.scenes = [
        scene(
            "s1",
            0,
            firstShots ?? [
                shot("a", { hook }),
                shot("card", {
                    footage: "motion-graphic",
                    visual: { kind: "image", source: "graphic", path: "/m/card.png" },
                }),
                shot("b", { visual: { kind: "image", source: "ai", path: "/media/a.png" } }),
            ],
        ),
        scene("s2", 1, [
            shot("chart", { footage: "chart" }),
            shot("c", { visual: { kind: "video", source: "stock", path: "/media/c.mp4" }, sourceInMs: 2500 }),
        ]),
        scene("s3", 2, [shot("d")]),
        scene("s4", 3, [shot("e")]),
    ];
    return p;
}

// Glows are drawn from blurred copies on canvases of their own: here they record like the frame.
beforeAll(() => {
    vi.stubGlobal("OffscreenCanvas", RecordingCanvas);
});

const inputsOf = (p: Project) => hookInputs(p, p.scenes[0]!, p.scenes[0]!.shots![0]!);

describe("hook inputs", () => {
    it("are the key of the clip, written in a fixed order with trimmed words and the card colours", () => {
        const p = hooked({ style: "statement", lead: " It took ", punch: " 40 years ", sub: "  " });
        expect(hookKey(inputsOf(p))).toBe(
            '{"v":2,"style":"statement","lead":"It took","punch":"40 years","pictures":["/media/a.png"],' +
                '"accent":"#ffcc00","bg":"#101018","latin":true,"rtl":false,"font":"Arial","w":1920,"h":1080,"clipMs":4000}',
        );
        const drawn = { path: "/v/s1__a_hook.mp4", key: hookKey(inputsOf(p)) };
        p.scenes[0]!.shots![0]!.hookClip = drawn;
        expect(hookClipPath(p, p.scenes[0]!, p.scenes[0]!.shots![0]!)).toBe(drawn.path);
        p.scenes[0]!.shots![0]!.hook!.punch = "41 years";
        expect(hookClipPath(p, p.scenes[0]!, p.scenes[0]!.shots![0]!)).toBeUndefined();
    });

    it("give rapid fire up to three distinct pictures of the next scenes, leaving out cards and drawn footage", () => {
        const p = hooked({ style: "rapid-fire", punch: "Gone", beats: [" one ", "", "two", "three"] });
        const i = inputsOf(p);
        expect(i.pictures).toEqual(["/media/a.png", { path: "/media/c.mp4", atMs: 2500 }, "/media/d.png"]);
        expect(i.beats).toEqual(["one", "two", "three"]);
        // Other styles take one picture: the shot's own, else the first of the next shots that has one.
        expect(inputsOf(hooked({ style: "glitch", punch: "Gone", beats: ["x", "y"] }))).not.toHaveProperty("beats");
        const card = hooked({}, [shot("m", { footage: "motion-graphic", hook: { style: "statement", punch: "Go" } })]);
        expect(inputsOf(card).pictures).toEqual([{ path: "/media/c.mp4", atMs: 2500 }]);
        expect(clipKind("hook")!.places(card)).toHaveLength(1);
        expect(clipKind("hook")!.places(hooked({ style: "statement", punch: " " }))).toEqual([]);
    });

    it("keep the case of text outside the Latin script and paint it in the caption font", () => {
        const p = hooked({ style: "statement", lead: "Он ждал", punch: "Сорок лет" });
        p.caption.font = "Noto Sans";
        const i = inputsOf(p);
        expect([i.latin, i.font]).toEqual([false, "Noto Sans"]);
        expect(hookFaces(i)).toEqual([{ family: "Noto Sans", weight: 700 }]);
        const { ctx, log } = recordingContext();
        drawHook(ctx, i, 2500, { pictures: [] });
        const texts = log.filter((c) => c[0] === "fillText").map((c) => c[1]);
        expect(texts).toContain("Сорок лет");
        expect(log.some((c) => c[0] === "font=" && String(c[1]).includes('"Noto Sans"'))).toBe(true);
        expect(log.some((c) => c[0] === "font=" && String(c[1]).includes("Anton"))).toBe(false);
    });
});

describe("hook drawing", () => {
    it("warns of a picture that fails and draws on the card background", async () => {
        const warned: string[] = [];
        const i = inputsOf(hooked({ style: "focus", punch: "Gone" }));
        const loaded = await loadHookPictures(
            i,
            async () => {
                throw new Error("the file could not be read (404)");
            },
            (m) => warned.push(m),
        );
        expect(loaded).toEqual({ pictures: [] });
        expect(warned).toEqual([`${HOOK_PICTURE_FAILED} (Error: the file could not be read (404))`]);
        const { ctx, log } = recordingContext();
        drawHook(ctx, i, 1000, loaded);
        expect(log.find((c) => c[0] === "fillStyle=")).toEqual(["fillStyle=", "#101018"]);
        expect(log).toContainEqual(["addColorStop", 0, "rgba(255,255,255,.10)"]);
    });

    it.each([
        ["", 60],
        ["15 minutes", 900],
        ["90 seconds", 90],
        ["fifteen minutes left", 900],
        ["1 hour 30 minutes", 5400],
    ])("a countdown of %j starts at %i s", (punch, seconds) => {
        expect(countdownSeconds(punch)).toBe(seconds);
    });

    it.each([
        [59.5, 60, "00:59.50"],
        [0.004, 60, "00:00.00"],
        [-1, 60, "00:00.00"],
        [3599.25, 3600, "00:59:59"],
        [7325, 7325, "02:02:05"],
    ])("the clock at %f s of %i reads %s", (left, start, text) => {
        expect(clockText(left, start)).toBe(text);
    });

    it.each([
        ["1,500 DEAD", 0.5, "750 DEAD"],
        ["1,500 DEAD", 0, "1 DEAD"],
        ["2.5 TONS", 0.5, "1.3 TONS"],
        ["0.4 SECONDS", 0, "0.0 SECONDS"],
        ["NO FIGURE", 0.5, "NO FIGURE"],
    ])("the number %j at %f counts as %j", (punch, p, text) => {
        expect(countedPunch(punch, p)).toBe(text);
    });

    it("loads Inter italic 500 for Latin text, the cold open's line under its title", () => {
        const i = inputsOf(hooked({ style: "cold-open", punch: "Gone", sub: "and nobody came" }));
        expect(hookFaces(i)).toContainEqual({ family: "Inter", weight: 500, style: "italic" });
    });

    it("reveals focus without a shake: the picture stays centred through the hit", () => {
        const i = inputsOf(hooked({ style: "focus", punch: "Gone" }));
        const sharp = new RecordingCanvas(640, 360);
        const soft = new RecordingCanvas(160, 90);
        for (const t of [1500, 1800, 1900, 2200]) {
            const { ctx, log } = recordingContext();
            drawHook(ctx, i, t, { pictures: [sharp as never], soft: soft as never });
            const drawn = log.filter((c) => c[0] === "drawImage" && (c[1] === sharp || c[1] === soft));
            expect(drawn.length, `${t} ms`).toBeGreaterThan(0);
            for (const [, , x, y, dw, dh] of drawn as [string, unknown, number, number, number, number][]) {
                expect(x + dw / 2, `${t} ms`).toBeCloseTo(i.w / 2, 6);
                expect(y + dh / 2, `${t} ms`).toBeCloseTo(i.h / 2, 6);
            }
        }
    });

    it("zooms and pans the repeats of rapid fire's one picture", () => {
        expect([0, 1, 2].map((k) => rapidShot(k, 1))).toEqual([
            { picture: 0, zoom: 0, pan: 0 },
            { picture: 0, zoom: 0.15, pan: 0.6 },
            { picture: 0, zoom: 0.15, pan: -0.6 },
        ]);
    });

    it("becomes a clip of 121 frames under the shot's media id with _hook, keeping its old clip", async () => {
        const p = hooked({ style: "statement", punch: "Gone" });
        p.scenes[0]!.shots![0]!.hookClip = { path: "/v/old_hook.mp4", key: "old" };
        const { state, deps } = recordingRunner(p, [clipKind("hook")!]);
        await createClipRunner(deps).drawPendingClips();
        expect(state.frames).toEqual(Array.from({ length: 121 }, (_, i) => i));
        expect(state.finished).toEqual([["s1__a_hook", 30, ["/v/old_hook.mp4"], false]]);
        expect(state.project.scenes[0]!.shots![0]!.hookClip).toEqual({
            path: "/v/s1__a_hook-g1.mp4",
            key: hookKey(inputsOf(state.project)),
        });
    });
});
