import { describe, expect, it } from "vitest";
import { cardFromDirector, cardWordsSaid, type PlannedCard } from "./cardPlan";

const NARRATION =
    "In 1776 the colonies declared independence. Seven wonders of the ancient world drew travellers, and $1,250,000 was raised by the founders in Philadelphia.";

describe("cardWordsSaid", () => {
    it.each([
        ["said words and numbers", { visualPrompt: "Colonies declared independence in 1776" }, true],
        ["stems match (travellers ~ travel)", { visualPrompt: "Ancient travel" }, true],
        ["a number not said", { visualPrompt: "1812 independence" }, false],
        ["a word not said", { visualPrompt: "Colonies rebelled" }, false],
        ["small words do not count", { visualPrompt: "How the colonies declared it" }, true],
        ["list items are tested one by one", { template: "list", items: ["Ancient world", "Founders"] }, true],
        ["one list item unsaid fails", { template: "list", items: ["Ancient world", "Kings"] }, false],
    ] as [string, PlannedCard, boolean][])("%s", (_, plan, said) => {
        expect(cardWordsSaid(plan, NARRATION)).toBe(said);
    });
});

describe("cardFromDirector", () => {
    it.each([
        [
            "list of one item becomes a statement",
            { template: "list", visualPrompt: "Rivers", items: ["Only"] },
            { graphicTemplate: "statement", graphicText: "Rivers" },
        ],
        [
            "list items cut and joined",
            { template: "flow", items: ["Seed", " ", "x".repeat(60), "Harvest"] },
            {
                graphicTemplate: "flow",
                graphicText: `Seed · ${"x".repeat(48)} · Harvest`,
                graphicItems: ["Seed", "x".repeat(48), "Harvest"],
            },
        ],
        [
            "said figure stays",
            { template: "number-label", visualPrompt: "$1,250,000 raised" },
            { graphicTemplate: "number-label", graphicText: "$1,250,000 raised" },
        ],
        [
            "unsaid figure becomes a statement",
            { template: "number-label", visualPrompt: "$9 raised" },
            { graphicTemplate: "statement", graphicText: "$9 raised" },
        ],
        [
            "said rank stays",
            { template: "rank", visualPrompt: "7 Wonders" },
            { graphicTemplate: "rank", graphicText: "7 Wonders" },
        ],
        [
            "unsaid rank keeps its title",
            { template: "rank", visualPrompt: "3 Wonders" },
            { graphicTemplate: "statement", graphicText: "Wonders" },
        ],
        [
            "said date stays",
            { template: "date", visualPrompt: "July 4, 1776" },
            { graphicTemplate: "date", graphicText: "July 4, 1776" },
        ],
        [
            "date as words said",
            { template: "date", visualPrompt: "The Philadelphia" },
            { graphicTemplate: "date", graphicText: "The Philadelphia" },
        ],
        [
            "unsaid date",
            { template: "date", visualPrompt: "Boston" },
            { graphicTemplate: "statement", graphicText: "Boston" },
        ],
        [
            "emphasis, icon, backdrop, entrance, kicker and sub kept when they hold up",
            {
                visualPrompt: "Seven wonders of old",
                emphasis: "wonders",
                icon: "trophy",
                backdrop: "grid",
                entrance: "words",
                kicker: "Since 1776",
                sub: "Raised $1,250,000",
            },
            {
                graphicTemplate: "statement",
                graphicText: "Seven wonders of old",
                graphicEmphasis: "wonders",
                graphicIcon: "trophy",
                graphicBackdrop: "grid",
                graphicEntrance: "words",
                graphicKicker: "Since 1776",
                graphicSub: "Raised $1,250,000",
            },
        ],
        [
            "and dropped when they do not",
            {
                visualPrompt: "Seven wonders",
                emphasis: "ancient wonders",
                icon: "wine",
                backdrop: "lava",
                entrance: "spin",
                kicker: "Since 1812",
                sub: "a b c d e f g h i j k l m n o",
            },
            { graphicTemplate: "statement", graphicText: "Seven wonders" },
        ],
    ] as [string, PlannedCard, object][])("%s", (_, plan, fields) => {
        expect(cardFromDirector(plan, NARRATION)).toEqual(fields);
    });

    it("leaves the backdrop to a project that sets one", () => {
        expect(
            cardFromDirector({ visualPrompt: "Wonders", backdrop: "grid" }, NARRATION, true).graphicBackdrop,
        ).toBeUndefined();
    });
});
