import { describe, expect, it } from "vitest";
import { listEntries } from "../readers/formatBrief";
import { readNarrationList } from "./lists";

/** The list read from scene narrations (joined as a video's narration is) and where each entry starts. */
function read(scenes: string[]) {
    const list = readNarrationList(scenes.join("\n\n"));
    if (!list) return undefined;
    const at = listEntries(
        list,
        scenes.map((narration) => ({ narration })),
    );
    return {
        order: list.order,
        count: list.count,
        promise: list.promise,
        entries: at.map((e) => [e.rank, e.title, e.scene + 1]),
    };
}

describe("the list a narration holds", () => {
    it.each([
        {
            name: "a countdown with its promise, one entry a scene",
            scenes: [
                "Here are the top 3 ships that vanished at sea. Each one left a riddle behind.",
                "Number 3: The Ghost Ship. It drifted for months with its table still laid.",
                "Number 2: The Iron Duke. Its crew was never found.",
                "Number 1: The Silent Queen. She sailed into fog and was gone.",
            ],
            want: {
                order: "down",
                count: 3,
                promise: "Here are the top 3 ships that vanished at sea.",
                entries: [
                    [3, "The Ghost Ship", 2],
                    [2, "The Iron Duke", 3],
                    [1, "The Silent Queen", 4],
                ],
            },
        },
        {
            name: "an entry that starts mid-scene is found in the scene that says it",
            scenes: [
                "Number 3: The Ghost Ship. It drifted for months. Number 2: The Iron Duke.",
                "Its crew was never found, and the log stopped on a Tuesday.",
                "Number 1: The Silent Queen. She sailed into fog and was gone.",
            ],
            want: {
                order: "down",
                count: 3,
                promise: undefined,
                entries: [
                    [3, "The Ghost Ship", 1],
                    [2, "The Iron Duke", 1],
                    [1, "The Silent Queen", 3],
                ],
            },
        },
        {
            name: "a countdown whose last entry opens with finally",
            scenes: [
                "Number 5: The Mary Celeste. Found empty in 1872.",
                "Number 4: The Baychimo. Seen for decades off Alaska.",
                "Number 3: The Octavius. Frozen with its captain at his desk.",
                "Finally, the Carroll Deering ran aground with no one aboard.",
            ],
            want: {
                order: "down",
                count: 5,
                promise: undefined,
                entries: [
                    [5, "The Mary Celeste", 1],
                    [4, "The Baychimo", 2],
                    [3, "The Octavius", 3],
                    [1, expect.any(String), 4],
                ],
            },
        },
        {
            name: "a list counting up",
            scenes: [
                "Number 1: Keep a logbook. Write down every change of wind.",
                "Number 2: Check the charts. Reefs move less than you think.",
                "Number 3: Trust the barometer. It sees the storm before you do.",
            ],
            want: {
                order: "up",
                count: 3,
                promise: undefined,
                entries: [
                    [1, "Keep a logbook", 1],
                    [2, "Check the charts", 2],
                    [3, "Trust the barometer", 3],
                ],
            },
        },
    ])("$name", ({ scenes, want }) => {
        expect(read(scenes)).toEqual(want);
    });

    it.each([
        ["a story without ranks", ["The harbour woke before dawn.", "By noon a storm rolled in from the west."]],
        ["two ranks are not a list", ["Number 2: The Iron Duke sank.", "Number 1: The Silent Queen sailed on."]],
        ["ranks that skip too much", ["Number 9 came first.", "Number 5 was later.", "Number 1 was last."]],
    ])("holds no list: %s", (_name, scenes) => {
        expect(read(scenes)).toBeUndefined();
    });
});
