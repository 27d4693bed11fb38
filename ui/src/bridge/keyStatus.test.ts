import { describe, expect, it } from "vitest";
import { keyStatusOf } from "./keyStatus";

describe("key store status answer", () => {
    it.each([
        [
            "a list of rows",
            [
                { key: "A_KEY", isSet: true },
                { key: "B_KEY", isSet: false },
            ],
            { A_KEY: true, B_KEY: false },
        ],
        [
            "rows without a name or with a loose flag",
            [null, 3, { isSet: true }, { key: "C_KEY", isSet: "yes" }],
            { C_KEY: false },
        ],
        ["an empty list", [], {}],
        ["a map (not the answer's shape)", { A_KEY: true }, undefined],
        ["nothing", null, undefined],
    ])("reads %s", (_, answer, want) => {
        expect(keyStatusOf(answer)).toEqual(want);
    });
});
