import { describe, expect, it } from "vitest";
import { yearsNamed } from "./genre";

describe("years named", () => {
    it("lists the distinct years 1000 to 2029", () => {
        expect(yearsNamed("In 1066, 1066 again, 2029, 2030, 999 and 1990s")).toEqual([1066, 2029]);
    });
});
