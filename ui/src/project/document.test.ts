import { describe, expect, it } from "vitest";
import { newClip, newProject, newShot, newTrack } from "./document";
import { mediaId, newId, soloShotId } from "./ids";
import { systemClock } from "../store/clock";

describe("new documents and records", () => {
    it("makes ids from a prefix, random base-36 characters and the clock", () => {
        const id = newId(
            "scene_",
            () => 0.123456789,
            () => 1_700_000_000_000,
        );
        expect(id).toMatch(/^scene_[0-9a-z]{1,8}[0-9a-z]{4}$/);
        expect(id.endsWith((1_700_000_000_000).toString(36).slice(-4))).toBe(true);
        expect(mediaId("scene_a")).toBe("scene_a");
        expect(mediaId("scene_a", soloShotId("scene_a"))).toBe("scene_a");
        expect(mediaId("scene_a", "shot_b")).toBe("scene_a__shot_b");
    });

    it("creates a project with the creation defaults", () => {
        const p = newProject({ now: () => 5000, random: () => 0.5 });
        expect(p).toMatchObject({
            schemaVersion: 1,
            title: "",
            createdAt: 5000,
            updatedAt: 5000,
            chunkMode: "auto",
            targetScenes: 0,
            imageStyle: "cinematic",
            aspectRatio: "16:9",
            sourceMode: "ai-image",
            transcription: "groq",
            fps: 30,
            cardBackground: "#101018",
            llm: { provider: "groq", model: "openai/gpt-oss-120b" },
        });
        expect(p.voice).toEqual({
            provider: "edge",
            model: "",
            name: "en-US-AndrewMultilingualNeural",
            rate: "+0%",
            pitch: "+0Hz",
            stability: 0.5,
            similarity: 0.75,
            style: 0,
            speakerBoost: true,
            temperature: 0.7,
        });
        expect(p.id.startsWith("proj_")).toBe(true);
    });

    it("creates shots, tracks and clips with their defaults", () => {
        const card = newShot({ footage: "motion-graphic", prompt: "Big news", weight: 0 }, systemClock);
        expect(card).toMatchObject({ weight: 0.01, graphicText: "Big news", graphicTemplate: "statement" });
        expect(card.animation!.kenBurns.enabled).toBe(true);
        expect(newShot({ footage: "ai-image", prompt: "x" }, systemClock).graphicText).toBeUndefined();
        const a1 = newTrack("audio", [], systemClock);
        expect(newTrack("audio", [a1, newTrack("overlay", [], systemClock)], systemClock).name).toBe("Audio 2");
        expect(
            newClip({ kind: "audio", path: "/m/song.mp3", durationMs: 0.2, sourceMs: 9000 }, systemClock),
        ).toMatchObject({
            label: "song.mp3",
            volume: 0.8,
            fadeMs: 400,
            scale: 0.35,
            durationMs: 1,
            sourceMs: 9000,
            sourceInMs: 0,
        });
        expect(newClip({ kind: "shape", durationMs: 1000 }, systemClock)).toMatchObject({
            label: "Shape",
            shapeKind: "box",
            thickness: 6,
        });
    });
});
