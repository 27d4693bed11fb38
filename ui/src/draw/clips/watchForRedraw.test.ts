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

/** A runner over `p` whose runs, when they start, try the card and, with no faces to load here, call `warn`. */
const warningRunner = (p: Project, warn: () => void) =>
    createClipRunner({
        project: () => p,
        loadFaces: () => Promise.reject(new Error("no faces here")),
        warn,
    } as unknown as RunnerDeps);

describe("watchForRedraw", () => {
    it.each([
        ["a pending card after 900 ms of quiet", false, false, 1],
        ["nothing while another pipeline is busy", false, true, 0],
        ["nothing when every clip is drawn", true, false, 0],
    ])("starts %s", async (_, drawn, busy, runs) => {
        vi.useFakeTimers();
        let listener = () => {};
        const warn = vi.fn();
        const runner = warningRunner(project(drawn), warn);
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

    it("starts only once the page has drawn the change, and not for a change the quiet time now waits on", async () => {
        vi.useFakeTimers();
        let listener = () => {};
        const held: (() => void)[] = [];
        const warn = vi.fn();
        const runner = warningRunner(project(false), warn);
        const stop = runner.watchForRedraw(
            (fn) => {
                listener = fn;
                return () => {};
            },
            () => false,
            (go) => held.push(go),
        );
        listener();
        await vi.advanceTimersByTimeAsync(REDRAW_DELAY_MS);
        expect(held).toHaveLength(1);
        expect(warn).not.toHaveBeenCalled();
        // Drawn, but the project changed again meanwhile: its own quiet time starts the drawing.
        listener();
        held.shift()!();
        await vi.advanceTimersByTimeAsync(0);
        expect(warn).not.toHaveBeenCalled();
        await vi.advanceTimersByTimeAsync(REDRAW_DELAY_MS);
        held.shift()!();
        await vi.runAllTimersAsync().catch(() => undefined);
        expect(warn).toHaveBeenCalledTimes(1);
        // Stopped while the page had not yet drawn: nothing starts.
        listener();
        await vi.advanceTimersByTimeAsync(REDRAW_DELAY_MS);
        stop();
        held.shift()!();
        await vi.runAllTimersAsync().catch(() => undefined);
        expect(warn).toHaveBeenCalledTimes(1);
    });

    it("converts the on-screen words alone when they are due, and before a redraw draws anything", async () => {
        vi.useFakeTimers();
        let listener = () => {};
        const order: string[] = [];
        const state = { project: project(false), due: true };
        const runner = createClipRunner({
            project: () => state.project,
            loadFaces: () => Promise.reject(new Error("no faces here")),
            warn: () => order.push("draw"),
            missingFiles: async () => [],
            screenText: {
                due: () => state.due,
                convert: async () => {
                    order.push("convert");
                    state.due = false;
                },
            },
        } as unknown as RunnerDeps);
        runner.watchForRedraw(
            (fn) => {
                listener = fn;
                return () => {};
            },
            () => false,
        );
        listener();
        await vi.runAllTimersAsync().catch(() => undefined);
        expect(order).toEqual(["convert"]);
        // The next change draws the card, now that nothing waits to be converted.
        listener();
        await vi.runAllTimersAsync().catch(() => undefined);
        expect(order).toEqual(["convert", "draw"]);

        order.length = 0;
        state.due = true;
        vi.useRealTimers();
        await runner.redrawClips();
        expect(order).toEqual(["convert", "draw"]);
    });
});
