import { afterEach, describe, expect, it, vi } from "vitest";
import { newProject, type Project } from "../../project/document";
import { createClipRunner, REDRAW_DELAY_MS, type RunnerDeps } from "./clipRunner";

function project(drawn: boolean): Project {
    const p = newProject({ now: () => 1 } as never);
    p.id = "p1";
    p.scenes = [
        {
            id: "s",
            index: 0,
            narration: "Hi",
            visualPrompt: "",
            durationMs: 2000,
            shots: [{ id: "a", footage: drawn ? "ai-image" : "motion-graphic", visualPrompt: "Hi", weight: 1 }],
        },
    ];
    return p;
}

afterEach(() => vi.useRealTimers());

describe("watchForRedraw", () => {
    it.each([
        ["a pending card after 900 ms of quiet", false, false, 1],
        ["nothing while another pipeline is busy", false, true, 0],
        ["nothing when every clip is drawn", true, false, 0],
    ])("starts %s", async (_, drawn, busy, runs) => {
        vi.useFakeTimers();
        let listener = () => {};
        const state = { project: project(drawn) };
        // A run that starts tries the card and, with no faces to load here, warns about it.
        const warn = vi.fn();
        const runner = createClipRunner({
            project: () => state.project,
            loadFaces: () => Promise.reject(new Error("no faces here")),
            warn,
        } as unknown as RunnerDeps);
        const stop = runner.watchForRedraw(
            (fn) => {
                listener = fn;
                return () => (listener = () => {});
            },
            () => busy,
        );
        listener();
        vi.advanceTimersByTime(REDRAW_DELAY_MS - 1);
        listener();
        vi.advanceTimersByTime(REDRAW_DELAY_MS - 1);
        expect(warn).not.toHaveBeenCalled();
        await vi.runAllTimersAsync().catch(() => undefined);
        expect(warn).toHaveBeenCalledTimes(runs);
        stop();
        listener();
        vi.advanceTimersByTime(2 * REDRAW_DELAY_MS);
    });
});
