import { describe, expect, it } from "vitest";
import { newProject, type Project, type Scene } from "../../project/document";
import { assembleRequest, assembleSources } from "../../render/assemble";
import { hostBox } from "./hostBox";
import { hostOverlays } from "./hostClip";
import { hostClipInputs, hostKey } from "./hostInputs";

/** Scenes of the given lengths; a scene with a place shows the host there, with a current clip unless `stale`. */
function project(scenes: { ms: number; place?: string; character?: string; stale?: boolean }[], hook = false): Project {
    const p = newProject({ now: () => 1, random: () => 0.5 });
    p.id = "p1";
    p.caption.enabled = false;
    p.host = { characterId: "anchor", place: "left" };
    p.scenes = scenes.map((s, i): Scene => ({
        id: `sc${i + 1}`,
        index: i,
        narration: "",
        visualPrompt: "",
        durationMs: s.ms,
        shots: [
            {
                id: `sh${i + 1}`,
                footage: "ai-image",
                visualPrompt: "",
                weight: 1,
                visual: { kind: "image", source: "replicate", path: `/p/${i + 1}.png` },
                ...(i === 0 && hook ? { hook: { punch: "Why?" } } : {}),
            },
        ],
        ...(s.place
            ? { host: { on: true, place: s.place, ...(s.character ? { characterId: s.character } : {}) } }
            : {}),
    }));
    // Each hosted scene gets its clip, current unless asked otherwise.
    p.scenes = p.scenes.map((scene, i) =>
        scene.host
            ? {
                  ...scene,
                  hostClip: {
                      path: `/m/sc${i + 1}__host.webm`,
                      key: scenes[i]!.stale ? "old" : hostKey(hostClipInputs(p, scene)),
                  },
              }
            : scene,
    );
    return p;
}

const SIZE = { width: 1920, height: 1080 };

describe("host clips in the render request", () => {
    it("lays each current host clip over its scene, first among the overlays, fading only where the host comes and goes", () => {
        const p = project([
            { ms: 2000 },
            { ms: 3000, place: "left" },
            { ms: 2500, place: "left" }, // the same host at the same place: no blink between the two
            { ms: 1500, place: "right" },
            { ms: 1000, place: "right", character: "nova" },
            { ms: 1000, place: "left", stale: true },
        ]);
        const left = hostBox("left", "16:9");
        const right = hostBox("right", "16:9");
        const request = assembleRequest(p, { ...SIZE, sources: assembleSources(p) });
        const at = (o: { x: number; y: number; scale: number }) => [o.x, o.y, o.scale];
        expect(request.overlays.map((o) => [o.path, o.startMs, o.durationMs, o.sourceInMs, o.fadeMs, o.kind])).toEqual([
            ["/m/sc2__host.webm", 2000, 3000, 0, 0, "video"],
            ["/m/sc3__host.webm", 5000, 2500, 0, 0, "video"],
            ["/m/sc4__host.webm", 7500, 1500, 0, 220, "video"],
            ["/m/sc5__host.webm", 9000, 1000, 0, 220, "video"],
        ]);
        expect(request.overlays.map(at)).toEqual([at(left), at(left), at(right), at(right)]);
        expect(request.overlays.every((o) => o.opacity === 1)).toBe(true);
        expect(right.mirror).toBe(true);
    });

    it("cuts a host clip to the previewed scene, and counts the opening hook's lead-in", () => {
        const p = project([{ ms: 2000, place: "left" }, { ms: 3000, place: "corner" }, { ms: 2000 }], true);
        // Scene 2 alone: the window is its own stretch, after the 4 s lead-in and scene 1.
        const scene2 = assembleRequest(p, { ...SIZE, sceneIndices: [1], sources: assembleSources(p) });
        expect(scene2.overlays.map((o) => [o.path, o.startMs, o.durationMs, o.sourceInMs])).toEqual([
            ["/m/sc2__host.webm", 0, 3000, 0],
        ]);
        const whole = assembleRequest(p, { ...SIZE, sources: assembleSources(p) });
        expect(whole.overlays.map((o) => [o.startMs, o.durationMs])).toEqual([
            [4000, 2000],
            [6000, 3000],
        ]);
        // A window that starts inside a scene plays its clip from that point.
        const record = {
            path: (p.scenes[1]!.hostClip as { path: string }).path,
            key: (p.scenes[1]!.hostClip as { key: string }).key,
        };
        expect(hostOverlays(p, [record], { startMs: 7000, endMs: 8000 })).toMatchObject([
            { startMs: 0, durationMs: 1000, sourceInMs: 1000, fadeMs: 220 },
        ]);
        expect(hostOverlays(p, [], { startMs: 0, endMs: 99999 })).toEqual([]);
    });
});
