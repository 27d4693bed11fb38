import { describe, expect, it } from "vitest";
import { lineRank } from "./lists";

describe("numbered list forms", () => {
    it("reads a bare number line followed by a capitalised line", () => {
        expect(lineRank("4", "The Vault")).toMatchObject({ rank: 4, rest: "The Vault" });
        expect(lineRank("4", "the vault")).toBeUndefined();
    });
});
