// The Visuals stage rendered over the application's store: whether "Auto-fill" can start the pictures while an
// automatic run is busy.

import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { newProject, type Project } from "../../project/document";
import { initialRunState, type AutoRunState } from "../../plan/director/run/runState";
import { appStore } from "../../store/instance";
import { VisualsStage } from "./VisualsStage";

function project(): Project {
    const p = newProject({ now: () => 1700000000000, random: () => 0.5 });
    p.id = "proj_fill";
    p.scenes = [
        {
            id: "s1",
            index: 0,
            narration: "The harbour woke before dawn.",
            visualPrompt: "a harbour at dawn",
            audio: { path: "/a/s1.mp3", durationMs: 3000 },
        },
    ];
    return p;
}

let root: Root | undefined;
afterEach(() => {
    act(() => root?.unmount());
    appStore.setState({ project: undefined, autoRun: initialRunState() });
});

describe("Auto-fill on the Visuals stage", () => {
    it.each([
        ["no run is busy", true, {}],
        [
            "another project's run is busy",
            false,
            { phase: "media", projectId: "proj_other", lanes: { voice: true, visual: false } },
        ],
        [
            "this project's run voices only",
            true,
            { phase: "media", projectId: "proj_fill", lanes: { voice: true, visual: false } },
        ],
        [
            "this project's run fills the pictures",
            false,
            { phase: "media", projectId: "proj_fill", lanes: { voice: false, visual: true } },
        ],
        [
            "this project's run is planning",
            false,
            { phase: "directing", projectId: "proj_fill", lanes: { voice: true, visual: true } },
        ],
    ] as const)("when %s, it can start: %s", async (_, enabled, run) => {
        appStore.setState({ project: project(), autoRun: { ...initialRunState(), ...(run as Partial<AutoRunState>) } });
        const host = document.createElement("div");
        document.body.append(host);
        await act(async () => {
            root = createRoot(host);
            root.render(createElement(VisualsStage));
        });
        const button = host.querySelector<HTMLButtonElement>("#auto-fill");
        expect(button).not.toBeNull();
        expect(button!.disabled).toBe(!enabled);
    });
});
