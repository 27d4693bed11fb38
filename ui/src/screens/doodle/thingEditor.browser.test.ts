// The thing editor rendered in the browser over the application's store: a click on a picture thing's picture, with
// a list of the drawing order chosen, writes that point into the thing's order.

import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { newProject, type Scene, type Shot } from "../../project/document";
import { appStore } from "../../store/instance";
import { ThingEditor } from "./ThingEditor";

let root: Root | undefined;
afterEach(() => {
    act(() => root?.unmount());
    appStore.setState({ project: undefined });
});

const shot: Shot = {
    id: "t1",
    footage: "ai-image",
    visualPrompt: "two boxes",
    weight: 1,
    fromWord: 0,
    visual: { kind: "image", source: "upload", path: "/v/boxes.png" },
};

describe("a picture thing's drawing order", () => {
    it.each([
        ["first", undefined, { first: [[0.25, 0.75]] }],
        ["last", '[data-order-list="last"]', { last: [[0.25, 0.75]] }],
        ["reverse", '[data-order-list="reverse"]', { reverse: [[0.25, 0.75]] }],
    ])("a click on the picture puts the point in the %s list", async (_, list, order) => {
        const p = newProject({ now: () => 1700000000000, random: () => 0.5 });
        const scene: Scene = { id: "b1", index: 0, narration: "Two boxes.", visualPrompt: "", shots: [shot] };
        p.scenes = [scene];
        appStore.setState({ project: p });
        const host = document.createElement("div");
        document.body.append(host);
        await act(async () => {
            root = createRoot(host);
            root.render(createElement(ThingEditor, { scene, shot, items: [], durMs: 3000, open: true, busy: false }));
        });
        if (list) await act(async () => host.querySelector<HTMLButtonElement>(list)!.click());
        const picture = host.querySelector<HTMLImageElement>("#thing-order-picture")!;
        // The picture's box, whatever the picture file: 200 × 100 px.
        Object.assign(picture.style, { width: "200px", height: "100px", display: "block" });
        const r = picture.getBoundingClientRect();
        await act(async () => {
            picture.dispatchEvent(
                new MouseEvent("click", { bubbles: true, clientX: r.left + 50, clientY: r.top + 75 }),
            );
        });
        expect(appStore.getState().project!.scenes[0]!.shots![0]!.wb).toEqual({ order });
    });
});
