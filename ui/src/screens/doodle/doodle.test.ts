import { afterEach, describe, expect, it } from "vitest";
import { newProject, type Project } from "../../project/document";
import type { ProjectSummary } from "../../project/summary";
import { createAppStore, type AppStore } from "../../store/appStore";
import { systemClock } from "../../store/clock";
import type { StorageLike } from "../../store/storage";
import {
    BOARD_SETTINGS,
    boardSettingStored,
    boardSettingsShown,
    boardSettingValue,
    doodleState,
    filterCount,
    leaveDoodle,
} from "./doodleScreens";
import { handTip } from "../../wiring/doodle";

function memoryStorage(): StorageLike {
    const data = new Map<string, string>();
    return {
        getItem: (k) => data.get(k) ?? null,
        setItem: (k, v) => void data.set(k, v),
        removeItem: (k) => void data.delete(k),
    };
}

describe("back to the Doodle Maker", () => {
    let store: AppStore | undefined;
    afterEach(() => store?.stopAutosave());

    it.each([
        [
            "a failed save keeps the video open with the error",
            true,
            "whiteboard-project",
            "The video could not be saved: disk full",
        ],
        ["a save leads back", false, "whiteboard", undefined],
    ])("%s", async (_, fail, view, message) => {
        const saved: string[] = [];
        store = createAppStore({
            inWindow: () => true,
            storage: memoryStorage(),
            invoke: async <T>(name: string, args: Record<string, unknown> = {}) => {
                if (name === "project_save") {
                    if (fail) throw new Error("disk full");
                    saved.push((args.project as Project).title);
                }
                if (name === "project_list") return [] as T;
                return null as T;
            },
        });
        const p = { ...newProject(systemClock), origin: "whiteboard" as const, title: "Doodle", script: "Words." };
        store.setState({ project: p, view: "whiteboard-project" });
        expect(await leaveDoodle(store)).toBe(message);
        expect(store.getState().view).toBe(view);
        expect(saved).toEqual(fail ? [] : ["Doodle"]);
    });
});

describe("the doodle list", () => {
    const summary = (extra: Partial<ProjectSummary>): ProjectSummary =>
        ({
            id: "x",
            title: "",
            createdAt: 0,
            updatedAt: 0,
            origin: "whiteboard",
            sceneCount: 0,
            ...extra,
        }) as ProjectSummary;

    it.each([
        [{ whiteboardStage: "voice" }, "Voice"],
        [{ whiteboardStage: "plan" }, "Plan"],
        [{ whiteboardStage: "making" }, "Making"],
        [{}, "Ready"],
        [{ whiteboardStage: "plan", renderedAt: 5 }, "Exported"],
    ] as const)("%j shows %s", (extra, state) => expect(doodleState(summary(extra))).toBe(state));

    it("counts each filter", () => {
        const list = [
            summary({ whiteboardStage: "plan" }),
            summary({ whiteboardStage: "plan" }),
            summary({ renderedAt: 1 }),
        ];
        expect([
            filterCount(list, "All"),
            filterCount(list, "Plan"),
            filterCount(list, "Exported"),
            filterCount(list, "Voice"),
        ]).toEqual([3, 2, 1, 0]);
    });
});

describe("the own hand's pen tip", () => {
    it.each([
        [0.12345, 0.1, { tipX: 0.123, tipY: 0.1 }],
        [1.4, -0.2, { tipX: 1, tipY: 0 }],
        [0.9996, 0.5004, { tipX: 1, tipY: 0.5 }],
    ])("a click at (%f, %f) sets %j", (x, y, want) => expect(handTip(x, y)).toEqual(want));
});

describe("the board settings shown beside a board", () => {
    it.each([
        ["a hand draws by default: its skin and sleeve", {}, true],
        ["a hand chosen", { draws: "hand" }, true],
        ["the pen alone: no skin or sleeve", { draws: "tool" }, false],
        ["nothing draws: no skin or sleeve", { draws: "none" }, false],
    ])("%s", (_why, look, hand) => {
        const keys = boardSettingsShown(look).map((s) => s.key);
        expect(keys).not.toContain("sounds");
        expect(keys.includes("skin") && keys.includes("sleeve")).toBe(hand);
        expect(keys).toEqual(
            expect.arrayContaining([
                "board",
                "draws",
                "colour",
                "camera",
                "pageTurn",
                "writing",
                "wobble",
                "notes",
                "pullBack",
            ]),
        );
        // The wizard leaves the notes out as well.
        const wizard = boardSettingsShown(look, true).map((s) => s.key);
        expect(wizard).toEqual(keys.filter((k) => k !== "notes"));
    });

    const row = (key: string) => BOARD_SETTINGS.find((s) => s.key === key)!;
    it.each([
        ["letters even when nothing is stored", {}, "wobble", "off"],
        ["letters natural", { wobble: true }, "wobble", "on"],
        ["pulls back when nothing is stored", {}, "pullBack", "on"],
        ["stays at the end", { pullBack: false }, "pullBack", "off"],
        ["notes written when nothing is stored", {}, "notes", "auto"],
        ["a subtle drawing sound when nothing is stored", {}, "sounds", "subtle"],
        ["a stored surface", { board: "chalk" }, "board", "chalk"],
    ])("shows %s", (_why, look, key, want) => {
        expect(boardSettingValue(look, row(key))).toBe(want);
    });

    it("says what every value does, each value of a setting in its own words", () => {
        for (const r of BOARD_SETTINGS) {
            const hints = r.values.map(([, , hint]) => hint);
            expect(
                hints.every((h) => h.trim().length > 0),
                r.key,
            ).toBe(true);
            expect(new Set(hints).size, r.key).toBe(hints.length);
        }
        expect(row("board").values[0]).toEqual(["whiteboard", "Whiteboard", "Black marker on a whiteboard"]);
        expect(row("pageTurn").values.find(([v]) => v === "erase")?.[2]).toBe(
            "A felt eraser wipes the board clean, and the next page is drawn in the same place",
        );
    });

    it.each([
        ["wobble", "on", true],
        ["pullBack", "off", false],
        ["notes", "off", "off"],
        ["camera", "focus", "focus"],
    ])("stores %s %s as %s", (key, value, want) => {
        expect(boardSettingStored(row(key), value)).toBe(want);
    });
});
