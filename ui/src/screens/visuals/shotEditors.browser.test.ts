// A data shot's editor and card rendered in the browser: the map editor's caption box and a map's or a figure
// scene's card show the title the shot draws, and a map offers the fields of its own move.

import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { newProject, type Project, type Shot } from "../../project/document";
import { SceneCard } from "./SceneCard";
import { GraphicEditor } from "./ShotEditors";

let root: Root | undefined;
afterEach(() => act(() => root?.unmount()));

async function render(element: ReturnType<typeof createElement>): Promise<HTMLElement> {
    const host = document.createElement("div");
    document.body.append(host);
    await act(async () => {
        root = createRoot(host);
        root.render(element);
    });
    return host;
}

const mapShot = (map: Record<string, unknown>): Shot => ({
    id: "m1",
    footage: "map",
    visualPrompt: "Around Africa",
    weight: 1,
    map: { places: ["Lisbon", "Cape Town", "Mumbai"], ...map },
});

const labels = (host: HTMLElement) =>
    [...host.querySelectorAll("[aria-label]")].map((e) => e.getAttribute("aria-label"));

describe("the map editor", () => {
    it("shows the caption the map draws, and a typed caption as typed", async () => {
        const edits: Partial<Shot>[] = [];
        const host = await render(
            createElement(GraphicEditor, { shot: mapShot({ kind: "route" }), update: (p) => edits.push(p) }),
        );
        const caption = host.querySelector<HTMLInputElement>('[aria-label="Caption"]')!;
        expect(caption.value).toBe("Around Africa");
        await act(async () => {
            Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(caption, "Round the Cape ");
            caption.dispatchEvent(new Event("input", { bubbles: true }));
        });
        expect(caption.value).toBe("Round the Cape ");
        expect(edits.at(-1)?.map).toMatchObject({ label: "Round the Cape " });
    });

    it.each([
        ["route", ["Vehicle"], ["Prefix", "Unit", "Distance"]],
        ["pins", [], ["Vehicle", "Prefix", "Unit", "Distance"]],
        ["shade", ["Prefix", "Unit"], ["Vehicle", "Distance"]],
        ["distance", ["Distance", "Prefix", "Unit"], ["Vehicle"]],
    ])("a %s map offers %j and not %j", async (kind, shown, hidden) => {
        const host = await render(createElement(GraphicEditor, { shot: mapShot({ kind }), update: () => {} }));
        for (const name of shown) expect(labels(host)).toContain(name);
        for (const name of hidden) expect(labels(host)).not.toContain(name);
    });
});

describe("a data shot's card", () => {
    it.each([
        ["a map without a caption", "Around Africa", mapShot({ kind: "route" })],
        ["a map with its caption", "The long way", mapShot({ kind: "route", label: "The long way" })],
        [
            "a stick-figure scene",
            "Day one",
            { id: "f1", footage: "figures", visualPrompt: "", weight: 1, figures: { tag: "Day one", groups: [] } },
        ],
        [
            "a stick-figure scene without a tag",
            "No title",
            { id: "f1", footage: "figures", visualPrompt: "", weight: 1 },
        ],
    ])("%s says %s", async (_, title, shot) => {
        const p: Project = newProject({ now: () => 1700000000000, random: () => 0.5 });
        p.sourceMode = "ai-director";
        p.scenes = [
            { id: "s1", index: 0, narration: "They sailed around Africa.", visualPrompt: "", shots: [shot as Shot] },
        ];
        const host = await render(
            createElement(SceneCard, {
                project: p,
                scene: p.scenes[0]!,
                busy: new Set<string>(),
                locked: false,
                onError: () => {},
                onEditor: () => {},
            }),
        );
        expect(host.querySelector("[data-shot-title]")?.textContent).toBe(title);
    });
});
