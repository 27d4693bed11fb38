import { describe, expect, it } from "vitest";
import { checkTimeline } from "./timelineCheck";

const told = "The wall went up in 1961 and came down in November 1989; the Cold War ended soon after.";

describe("timeline check", () => {
    it("keeps the events whose dates are said, in order", () => {
        const timeline = checkTimeline(
            {
                title: "The wall",
                events: [
                    { when: "1961", label: "Built" },
                    { when: "1975", label: "Unsaid" },
                    { when: "Nov 1989", label: "Falls" },
                    { when: "the Cold War", label: "Ends" },
                    { when: "Space Race", label: "Unsaid words" },
                ],
            },
            told,
        );
        expect(timeline?.events.map((e) => e.when)).toEqual(["1961", "Nov 1989", "the Cold War"]);
        expect(timeline?.title).toBe("The wall");
    });

    it("gives no timeline with fewer than two said events", () => {
        expect(
            checkTimeline(
                {
                    title: "x",
                    events: [
                        { when: "1961", label: "a" },
                        { when: "1975", label: "b" },
                    ],
                },
                told,
            ),
        ).toBeNull();
        expect(checkTimeline(undefined, told)).toBeNull();
    });

    it("cuts dates and labels, keeps the first six", () => {
        const events = Array.from({ length: 8 }, (_, i) => ({ when: `${1961 + i}`, label: "x".repeat(70) }));
        const timeline = checkTimeline({ events }, "1961 1962 1963 1964 1965 1966 1967 1968");
        expect(timeline?.events).toHaveLength(6);
        expect(timeline?.events[0]?.label).toBe("x".repeat(60));
        const long = checkTimeline(
            {
                events: [
                    { when: "1961 and then a long tail of words", label: "" },
                    { when: "1962", label: "" },
                ],
            },
            "1961 1962",
        );
        expect(long?.events[0]?.when).toBe("1961 and then a long tai");
    });
});
