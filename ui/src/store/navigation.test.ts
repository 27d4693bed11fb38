import { describe, expect, it, vi } from "vitest";
import { railItems, themeSwitch } from "./navigation";
import { holdCloseForSave } from "./autosave";

describe("left rail", () => {
    it("highlights the shown view and offers Editing while a project is open", () => {
        const items = railItems({ view: "whiteboard-project", projectOpen: true, projectView: "whiteboard-project" });
        expect(items.map((i) => i.label)).toEqual(["Dashboard", "Projects", "SceneSync", "Doodle", "Hosts", "Editing"]);
        expect(items.filter((i) => i.active).map((i) => i.label)).toEqual(["Editing"]);
        expect(items[5]!.view).toBe("whiteboard-project");
        expect(railItems({ view: "projects", projectOpen: false }).map((i) => i.label)).not.toContain("Editing");
    });

    it.each([
        ["wizard", "Finish or cancel the new project first", []],
        ["whiteboard-wizard", "Finish or cancel the new doodle video first", ["Doodle"]],
        ["scenesync-wizard", "Finish or cancel the new sync first", ["SceneSync"]],
    ] as const)("disables every item during the %s", (view, tip, active) => {
        const items = railItems({ view, projectOpen: true });
        expect(items).toHaveLength(5);
        expect(items.every((i) => i.disabled && i.tooltip === tip)).toBe(true);
        expect(items.filter((i) => i.active).map((i) => i.label)).toEqual(active);
    });

    it("labels the theme switch", () => {
        expect(themeSwitch("dark")).toEqual({ label: "Switch to light theme", text: "Dark", checked: true });
        expect(themeSwitch("light").label).toBe("Switch to dark theme");
    });
});

describe("closing the window", () => {
    it("waits for the flushing save, but at most 4 seconds", async () => {
        vi.useFakeTimers();
        let onClose: (() => Promise<void>) | undefined;
        const never = { flush: () => new Promise<void>(() => undefined) };
        await holdCloseForSave(
            async (fn) => (onClose = fn),
            never,
            () => undefined,
        );
        let done = false;
        void onClose!().then(() => (done = true));
        await vi.advanceTimersByTimeAsync(3999);
        expect(done).toBe(false);
        await vi.advanceTimersByTimeAsync(1);
        expect(done).toBe(true);
        vi.useRealTimers();
    });

    it("logs when the close cannot be watched", async () => {
        const log = vi.fn();
        await holdCloseForSave(() => Promise.reject(new Error("no window")), { flush: async () => undefined }, log);
        expect(log).toHaveBeenCalledWith("could not watch for the window closing: no window");
    });
});
