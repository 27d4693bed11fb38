// Opening a stored project in the page's own engine: the stored text is parsed and opened in a worker, and the page
// receives only what opening kept.

import { afterEach, describe, expect, it } from "vitest";
import { closePage, fakePage } from "../wiring/page.fixture";
import { appStore } from "./instance";

const said = "In 1900 the river rose by 12 metres and 40 towns were flooded.";

/** A stored document of sizes no screen shows: 300,000 chart points and a 2 MB script. */
function huge(): Record<string, unknown> {
    return {
        id: "huge",
        title: "Huge",
        schemaVersion: 1,
        sourceMode: "ai-director",
        script: "word ".repeat(400_000),
        scenes: [
            {
                id: "scene_a",
                index: 0,
                narration: said,
                visualPrompt: "a flood",
                shots: [
                    {
                        id: "chart",
                        footage: "chart",
                        weight: 1,
                        visualPrompt: "",
                        chart: {
                            kind: "bar",
                            points: Array.from({ length: 300_000 }, (_, i) => ({ label: `p${i}`, value: i })),
                        },
                    },
                ],
            },
        ],
    };
}

afterEach(() => {
    appStore.setState({ project: undefined, openNotes: [] });
    closePage();
});

describe("opening a stored project (fault: a huge project's memory stayed on the page after it was left)", () => {
    it("parses and opens the stored text in a worker: the page never parses it and holds only what opening kept", async () => {
        const stored = huge();
        const storedChars = JSON.stringify(stored).length;
        fakePage({ project_load: () => stored });
        const parsed: number[] = [];
        const parse = JSON.parse;
        JSON.parse = ((text: string, reviver?: (key: string, value: unknown) => unknown) => {
            parsed.push(String(text).length);
            return parse(text, reviver);
        }) as typeof JSON.parse;
        try {
            await appStore.getState().openProject("huge");
        } finally {
            JSON.parse = parse;
        }
        const p = appStore.getState().project!;
        expect(p.id).toBe("huge");
        expect(p.script).toHaveLength(250_000);
        expect(p.scenes[0]!.shots![0]!.chart!.points).toHaveLength(8);
        expect(appStore.getState().openNotes).toEqual([
            "Project: the script was 2,000,000 characters long; only its first 250,000 are kept.",
            "Scene 1, shot 1: the chart had 300,000 points; it draws at most 8, so the rest were left out.",
        ]);
        // The page parsed nothing near the size of the stored text (only small answers of other commands).
        expect(Math.max(0, ...parsed)).toBeLessThan(storedChars / 100);
    });

    it("refuses a newer format with its numbers, as opening on the page does", async () => {
        const page = fakePage({ project_load: () => ({ ...huge(), schemaVersion: 7 }) });
        await appStore.getState().openProject("huge");
        expect(appStore.getState().project).toBeUndefined();
        // The warning the user reads says which format the project has and which this app reads.
        expect(page.logs).toContain(
            "project huge: This project was saved by a newer version of Lumarro (project format 7; this app reads " +
                "up to 1). Update the app to open it. Opening it here could lose what the newer version added.",
        );
    });
});
