// The Plan stage rendered over the application's store: a plan already under way is not started a second time,
// whether by a quick second press of "Plan all" or by the press landing while the stage plans a new project's gaps
// by itself.

import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { newProject, type Project } from "../../project/document";
import { initialRunState } from "../../plan/director/run/runState";
import { appStore } from "../../store/instance";
import { director } from "../../wiring/director";
import { PlanStage } from "./PlanStage";

function project(id: string): Project {
    const p = newProject({ now: () => 1700000000000, random: () => 0.5 });
    p.id = id;
    p.scenes = ["The harbour woke before dawn.", "Boats left one by one."].map((narration, index) => ({
        id: `s${index + 1}`,
        index,
        narration,
        visualPrompt: "",
        audio: { path: `/a/s${index + 1}.mp3`, durationMs: 3000 },
    }));
    return p;
}

let root: Root | undefined;
afterEach(() => {
    act(() => root?.unmount());
    vi.restoreAllMocks();
    delete window.__LUMARRO_IPC__;
    appStore.setState({ project: undefined, autoRun: initialRunState(), pendingVisuals: false });
});

const pressPlanAll = (host: HTMLElement) => host.querySelector<HTMLButtonElement>("#plan-all")?.click();

describe("Plan all while a plan is under way", () => {
    it.each([
        // Two presses in one moment, before the page shows the stage busy.
        ["pressed twice at once", "proj_twice", false, (host: HTMLElement) => (pressPlanAll(host), pressPlanAll(host))],
        // The stage's own plan of a new project's gaps has started, and the press comes before the page shows it.
        ["pressed as the stage plans the new project's gaps", "proj_gaps", true, () => {}],
    ])("%s: the scenes are planned once", async (_, id, pendingVisuals, press) => {
        window.__LUMARRO_IPC__ = { key: "k", automation: false, media: "" };
        const host = document.createElement("div");
        document.body.append(host);
        let release = () => {};
        const held = new Promise<string[]>((resolve) => (release = () => resolve([])));
        const plans = vi.spyOn(director, "planScenes").mockImplementation(() => {
            if (pendingVisuals && plans.mock.calls.length === 1) pressPlanAll(host);
            return held;
        });
        appStore.setState({ project: project(id), autoRun: initialRunState(), pendingVisuals });
        await act(async () => {
            root = createRoot(host);
            root.render(createElement(PlanStage));
        });
        act(() => press(host));
        await act(async () => release());
        expect(plans).toHaveBeenCalledTimes(1);
    });
});
