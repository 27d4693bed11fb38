import { describe, expect, it } from "vitest";
import { recordingContext } from "../testing/recordingContext";
import { wrapLines } from "./wrap";

// The recording context measures 10 px per character.
const { ctx } = recordingContext();

describe("wrapLines", () => {
    it.each([
        ["fits on one line", "Moon landing", 200, 2, ["Moon landing"]],
        ["wraps at the width", "The first crewed landing", 120, 3, ["The first", "crewed", "landing"]],
        ["ends a cut text with an ellipsis", "The first crewed landing on the Moon", 120, 2, ["The first", "crewed…"]],
        ["drops the last word when the ellipsis would overflow", "aaaa bbbbb cc", 100, 1, ["aaaa…"]],
        ["keeps a single long word whole", "Supercalifragilistic", 50, 2, ["Supercalifragilistic"]],
        ["nothing for an empty text", "  ", 100, 2, []],
    ] as const)("%s", (_, text, width, lines, expected) => {
        expect(wrapLines(ctx, text, width, lines)).toEqual(expected);
    });
});
