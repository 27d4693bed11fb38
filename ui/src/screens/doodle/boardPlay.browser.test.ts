// The Boards stage's Play rendered in the browser over the application's store: each press plays the board's
// narration on an element of its own, and stopping lets go of what that element holds.

import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { newProject, type Project } from "../../project/document";
import { appStore } from "../../store/instance";
import { BoardsStage } from "./BoardsStage";

let root: Root | undefined;
afterEach(() => {
    act(() => root?.unmount());
    vi.unstubAllGlobals();
    appStore.setState({ project: undefined });
});

function boardVideo(): Project {
    const p = newProject({ now: () => 1700000000000, random: () => 0.5 });
    p.origin = "whiteboard";
    p.whiteboardStage = "making";
    p.scenes = [
        {
            id: "b1",
            index: 0,
            narration: "Two boxes sat on the shelf.",
            visualPrompt: "",
            audio: { path: "/a/b1.wav", durationMs: 3000 },
            board: { on: true },
            shots: [{ id: "t1", footage: "ai-image", visualPrompt: "two boxes", weight: 1, fromWord: 0 }],
        },
    ];
    return p;
}

describe("the board's Play", () => {
    it("lets go of each press's narration when it stops, by a press or by leaving the stage", async () => {
        const made: HTMLAudioElement[] = [];
        const RealAudio = window.Audio;
        vi.stubGlobal("Audio", function (src?: string) {
            const el = new RealAudio(src);
            el.play = () => Promise.resolve();
            made.push(el);
            return el;
        });
        const project = boardVideo();
        appStore.setState({ project });
        const host = document.createElement("div");
        document.body.append(host);
        await act(async () => {
            root = createRoot(host);
            root.render(createElement(BoardsStage, { project }));
        });
        const press = () => act(async () => host.querySelector<HTMLButtonElement>("#board-play")!.click());
        await press();
        expect(made).toHaveLength(1);
        expect(made[0]!.getAttribute("src")).not.toBeNull();
        await press();
        expect(made[0]!.getAttribute("src")).toBeNull();
        await press();
        expect(made).toHaveLength(2);
        act(() => root?.unmount());
        root = undefined;
        expect(made[1]!.getAttribute("src")).toBeNull();
    });
});
