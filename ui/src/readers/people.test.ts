import { describe, expect, it } from "vitest";
import { peopleWithRoles, promptShowsPerson } from "./people";

const brief = (text: string) => peopleWithRoles(text).map((p) => [p.name, p.role, p.key]);

describe("peopleWithRoles", () => {
    it.each([
        ["President Harlan spoke first.", [["Harlan", "President", "harlan"]]],
        ["Mara Lind, the chief engineer at the plant, said no.", [["Mara Lind", "the chief", "lind"]]],
        [
            "It was the firm's chief executive officer, John Smith, who left.",
            [["John Smith", "the firm's chief executive officer", "smith"]],
        ],
        ["Then Dr. Ada K. Ruiz's lab closed.", [["Ada K. Ruiz", "Dr.", "ruiz"]]],
        ["Dr Ruiz came.", [["Ruiz", "Dr", "ruiz"]]],
        ["Vice President Ona Dahl agreed.", [["Ona Dahl", "Vice President", "dahl"]]],
        // one mention per key, the first one wins
        ["Judge Amos Reed ruled. Later Amos Reed, the judge, spoke.", [["Amos Reed", "Judge", "reed"]]],
        // a two-word form needs two words once the leading common words are gone
        ["When Lind, the engineer, came.", []],
        // no role word after the name
        ["Mara Lind, the woman in the red coat, left.", []],
        // a role word too far after the opener
        ["Mara Lind, the woman who worked for many years as the engineer, left.", []],
        // titles are read with their case as written
        ["the president harlan left.", []],
    ])("%s", (text, expected) => {
        expect(brief(text)).toEqual(expected);
    });

    it("cuts a long role before its last preposition", () => {
        const [p] = peopleWithRoles("Mara Lind, the head of the new engine design team in the north plant, said so.");
        expect(p?.role).toBe("the head");
    });

    it("looks for the key and the role word", () => {
        expect(peopleWithRoles("President Harlan spoke.")[0]!.looks).toEqual(["harlan", "president"]);
        expect(peopleWithRoles("Sultan Omar spoke.")[0]!.looks).toEqual(["omar"]);
    });
});

describe("promptShowsPerson", () => {
    const harlan = { key: "harlan", looks: ["harlan", "president"] };
    it.each([
        ["Harlan at a podium, flags behind him", true],
        ["the president waving from a balcony", true],
        ["Harlan's empty office at night", false],
        ["Harlan's desk covered in papers", false],
        ["a newspaper headline about Harlan", false],
        ['Harlan holding a sign reading "vote"', false],
        ["a crowd outside the palace", false],
        ["Harlan, no one else in the room", false],
        ["presidential seal on a wall", false],
    ])("%s", (prompt, shows) => {
        expect(promptShowsPerson(prompt, harlan)).toBe(shows);
    });
});
