import { describe, expect, it } from "vitest";
import type { ChartData } from "../project/document";
import { checkChart } from "./chartCheck";

const pts = (...values: number[]) => values.map((value, i) => ({ label: `P${i}`, value }));
const racers = [
    { label: "A", value: 9, from: 2 },
    { label: "B", value: 7, from: 5 },
];
const values = (chart: ReturnType<typeof checkChart>) => chart?.points.map((p) => p.value);

describe("chart check", () => {
    // [case, planned chart, narration, expected kind or null, expected values]
    const cases: [string, ChartData, string, string | null, number[]?][] = [
        ["bar with both values said", { kind: "bar", points: pts(12, 30) }, "from 12 to 30 tonnes", "bar", [12, 30]],
        ["bar with one of two values unsaid", { kind: "bar", points: pts(12, 31) }, "from 12 to 30 tonnes", null],
        ["unknown kind", { kind: "radar", points: pts(1, 2) }, "1 and 2", null],
        [
            "values said in words",
            { kind: "bar", points: pts(21, 2500000) },
            "twenty one, then 2.5 million",
            "bar",
            [21, 2500000],
        ],
        [
            "pictogram 3 in 25 keeps 3 of 100",
            { kind: "pictogram", points: pts(3, 25) },
            "3 in 25 people",
            "pictogram",
            [3],
        ],
        ["pictogram 3 in 10", { kind: "pictogram", points: pts(3, 10) }, "3 in 10 people", "pictogram", [3, 10]],
        [
            "pictogram of a non-integer pair keeps the share",
            { kind: "pictogram", points: pts(2.5, 10) },
            "2.5 of 10",
            "pictogram",
            [2.5],
        ],
        ["pictogram above 100", { kind: "pictogram", points: pts(130) }, "130 of them", null],
        ["race whose starts are unsaid becomes hbar", { kind: "race", points: racers }, "9 and 7", "hbar", [9, 7]],
        ["race whose starts are said", { kind: "race", points: racers }, "from 2 and 5 to 9 and 7", "race", [9, 7]],
        ["single donut value over 100", { kind: "donut", points: pts(120) }, "120 percent", null],
        ["single donut value", { kind: "donut", points: pts(64) }, "64 percent", "donut", [64]],
        ["donut drops negatives", { kind: "donut", points: pts(-5, 40, 60) }, "-5, 40 and 60", "donut", [40, 60]],
        ["split drops negatives then lacks points", { kind: "split", points: pts(-5, 40) }, "-5 and 40", null],
        ["progress above 100", { kind: "progress", points: pts(140) }, "140 of it", null],
        ["progress of 0", { kind: "progress", points: pts(0) }, "zero done", "progress", [0]],
        ["progress ignores a range", { kind: "progress", points: pts(20) }, "between 10-20 percent", null],
        ["counter ignores a range", { kind: "counter", points: pts(10) }, "10–20 people", null],
        ["scale with 1 and times", { kind: "scale", points: pts(1, 11) }, "11 times wider", "scale", [1, 11]],
        ["scale with 1 without times", { kind: "scale", points: pts(1, 11) }, "11 wider", null],
        ["scale with a value of 0", { kind: "scale", points: pts(0, 11) }, "0 and 11 times", null],
        ["line needs three points", { kind: "line", points: pts(1, 2) }, "1 and 2", null],
        ["counter keeps one point", { kind: "counter", points: pts(5, 6) }, "5 and 6", "counter", [5]],
        ["versus keeps two", { kind: "versus", points: pts(5, 6, 7) }, "5, 6 and 7", "versus", [5, 6]],
        ["kpi keeps four", { kind: "kpi", points: pts(1, 2, 3, 4, 5) }, "1 2 3 4 5", "kpi", [1, 2, 3, 4]],
        [
            "bar keeps eight",
            { kind: "bar", points: pts(1, 2, 3, 4, 5, 6, 7, 8, 9) },
            "1 2 3 4 5 6 7 8 9",
            "bar",
            [1, 2, 3, 4, 5, 6, 7, 8],
        ],
        ["infinite values are not points", { kind: "bar", points: pts(Infinity, 2, 3) }, "2 3", "bar", [2, 3]],
    ];
    it.each(cases)("%s", (_, data, narration, kind, expected) => {
        const chart = checkChart(data, narration);
        expect(chart?.kind ?? null).toBe(kind);
        if (expected) expect(values(chart)).toEqual(expected);
    });

    it("keeps race stages only when both are said", () => {
        const race = (stages: unknown): ChartData => ({ kind: "race", points: racers, stages });
        const told = "In 1990 it was 2 and 5; by 2020, 9 and 7, in the Bronze Age";
        expect(checkChart(race(["1990", "2020"]), told)?.stages).toEqual(["1990", "2020"]);
        expect(checkChart(race(["1990", "2021"]), told)?.stages).toBeUndefined();
        expect(checkChart(race(["The Bronze Age", "2020"]), told)?.stages).toEqual(["The Bronze Age", "2020"]);
        expect(checkChart(race(["Iron Age", "2020"]), told)?.stages).toBeUndefined();
        expect(checkChart(race(["1990", ""]), told)?.stages).toBeUndefined();
    });

    it("cuts texts to their lengths and gives a pictogram a card icon", () => {
        const chart = checkChart(
            {
                kind: "pictogram",
                title: "t".repeat(80),
                unit: "u".repeat(20),
                prefix: "$$$$$$",
                icon: "not-an-icon",
                points: [{ label: "l".repeat(40), value: 3 }],
            },
            "3 people",
        );
        expect(chart).toMatchObject({ title: "t".repeat(60), unit: "u".repeat(12), prefix: "$$$$", icon: "user" });
        expect(chart?.points[0]?.label).toBe("l".repeat(32));
        expect(checkChart({ kind: "pictogram", icon: "trophy", points: pts(3) }, "3")?.icon).toBe("trophy");
        expect(checkChart({ kind: "bar", icon: "trophy", points: pts(3, 4) }, "3 4")?.icon).toBeUndefined();
    });
});
