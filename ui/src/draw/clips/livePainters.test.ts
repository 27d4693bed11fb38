import { describe, expect, it } from "vitest";
import { newProject, newScene, type Project } from "../../project/document";
import type { ClipKindRow, ClipPlace, PaintDeps } from "./clipKinds";
import { LIVE_PAINTERS, LivePainters } from "./livePainters";

const clock = { now: () => 1, random: () => 0.5 };

function project(): Project {
    const p = newProject(clock);
    const s = newScene("Words.", "", 0, clock);
    s.shots = [
        { id: "a", footage: "motion-graphic", visualPrompt: "", weight: 1, graphicText: "one" },
        { id: "b", footage: "ai-image", visualPrompt: "", weight: 1 },
    ];
    p.scenes = [s];
    return p;
}

/** A drawn kind on the card shots, whose assets come when the test says so; counts its preparations. */
function fakeKind(kind: string) {
    const prepared: string[] = [];
    let release: (v: string) => void = () => undefined;
    const row = {
        kind,
        places: (p: Project) =>
            p.scenes.flatMap((scene) =>
                (scene.shots ?? [])
                    .filter((shot) => shot.footage === "motion-graphic")
                    .map((shot): ClipPlace => ({ scene, shot, durMs: 1000, at: [0, 0] })),
            ),
        inputs: (_: Project, place: ClipPlace) => String(place.shot?.graphicText),
        key: (spec: string) => spec,
        prepare: (_: PaintDeps, spec: string) => {
            prepared.push(spec);
            return new Promise<string>((r) => (release = r));
        },
        format: () => ({ width: 4, height: 4, clipMs: 1000 }),
    } as unknown as ClipKindRow;
    return { row, prepared, release: (v: string) => release(v) };
}

const deps = {} as PaintDeps;
const flush = () => new Promise((r) => setTimeout(r, 0));

describe("live painters", () => {
    it("a drawn kind paints its own shots once its inputs are ready; other shots keep their picture", async () => {
        const fake = fakeKind("card");
        let ready = 0;
        const painters = new LivePainters(deps, () => ready++, [{ kind: "card", role: "picture" }], [fake.row]);
        const p = project();
        const id = p.scenes[0]!.id;
        expect(painters.forShot(p, id, "a", "picture")).toEqual([]);
        expect(painters.forShot(p, id, "b", "picture")).toEqual([]);
        // Until then the stage can say it is drawing the card; the picture shot has nothing to wait for.
        expect([painters.preparing(p, id, "a", "picture"), painters.preparing(p, id, "b", "picture")]).toEqual([
            true,
            false,
        ]);
        fake.release("assets");
        await flush();
        expect(ready).toBe(1);
        expect(painters.preparing(p, id, "a", "picture")).toBe(false);
        expect(painters.forShot(p, id, "a", "picture")).toHaveLength(1);
        expect(painters.forShot(p, id, "a", "over")).toEqual([]);
        expect(painters.forShot(p, id, "a", "picture", (kind) => kind === "hook")).toEqual([]);
        // Prepared once for the same inputs; changed inputs prepare again.
        expect(fake.prepared).toEqual(["one"]);
        const edited = {
            ...p,
            scenes: [{ ...p.scenes[0]!, shots: [{ ...p.scenes[0]!.shots![0]!, graphicText: "two" }] }],
        };
        expect(painters.forShot(edited, id, "a", "picture")).toEqual([]);
        expect(fake.prepared).toEqual(["one", "two"]);
    });

    it("the kinds already drawn have rows", () => {
        expect(LIVE_PAINTERS.map((r) => r.kind)).toEqual(
            expect.arrayContaining(["card", "graphic", "hook", "treatment", "board", "host"]),
        );
    });
});
