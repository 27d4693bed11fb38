// Keeping a planned chart faithful to the narration: every value on screen is one the narrator says.
// Points whose values are not said are dropped, and a chart left without enough points is no chart.
import { CHART_TEXT_LIMITS, isChartKind, POINT_COUNTS, type Chart, type ChartPoint } from "../draw/charts/chartTypes";
import { isCardIcon } from "../draw/icons/iconLookup";
import type { ChartData } from "../project/document";
import { numberSaid, phraseSaid, readSaid, type SaidNumbers } from "./narrationSaid";

const text = (value: unknown, limit: number): string =>
    typeof value === "string" ? value.trim().slice(0, limit).trim() : "";
const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

// "10-20" says neither 10 nor 20 as a single figure: a counter or a progress ring must not show either.
const NUMBER_RANGE = /\d[\d,.]*\s*[-–—]\s*\d[\d,.]*/g;

/** Points of a pictogram: a share of 100, or a count out of a small whole ("3 in 10"). */
function pictogramPoints(points: ChartPoint[]): ChartPoint[] {
    const share = (p: ChartPoint | undefined) => (p && p.value >= 0 && p.value <= 100 ? [p] : []);
    const [first, second] = points;
    if (!second) return share(first);
    const whole = Number.isInteger(first!.value) && Number.isInteger(second.value);
    if (whole && first!.value >= 0 && first!.value <= second.value && second.value >= 2 && second.value <= 20)
        return [first!, second];
    return share(first);
}

/** The said points of a planned chart with its kind's own rules; the kind may change (race to hbar). */
function keptPoints(kind: Chart["kind"], data: ChartData, said: SaidNumbers, narration: string) {
    const timesSaid = /\btimes\b|×/i.test(narration);
    let points: ChartPoint[] = [];
    for (const p of Array.isArray(data.points) ? data.points : []) {
        if (!p || !finite(p.value)) continue;
        const oneTimes = kind === "scale" && p.value === 1 && timesSaid;
        if (!numberSaid(p.value, said) && !oneTimes) continue;
        const point: ChartPoint = { label: text(p.label, CHART_TEXT_LIMITS.label), value: p.value };
        if (kind === "race" && finite(p.from) && numberSaid(p.from, said)) point.from = p.from;
        points.push(point);
    }
    if (kind === "race" && points.filter((p) => p.from !== undefined).length < 2) {
        kind = "hbar";
        points = points.map(({ label, value }) => ({ label, value }));
    }
    if (kind === "split" || kind === "donut") points = points.filter((p) => p.value >= 0);
    if (kind === "progress") points = points.filter((p) => p.value >= 0 && p.value <= 100);
    if (kind === "donut" && points.length === 1 && points[0]!.value > 100) points = [];
    if (kind === "pictogram") points = pictogramPoints(points);
    if (kind === "scale") points = points.filter((p) => p.value > 0);
    return { kind, points };
}

/** The chart as it may be drawn, or null when the planned data does not hold up against the narration. */
export function checkChart(data: ChartData | undefined, narration: string): Chart | null {
    if (!data || !isChartKind(data.kind)) return null;
    const counting = data.kind === "counter" || data.kind === "progress";
    const heard = counting ? narration.replace(NUMBER_RANGE, " ") : narration;
    const said = readSaid(heard);
    const { kind, points } = keptPoints(data.kind, data, said, heard);
    const [fewest, most] = POINT_COUNTS[kind];
    if (points.length < fewest) return null;
    const chart: Chart = { kind, points: points.slice(0, most) };
    const title = text(data.title, CHART_TEXT_LIMITS.title);
    const unit = text(data.unit, CHART_TEXT_LIMITS.unit);
    const prefix = text(data.prefix, CHART_TEXT_LIMITS.prefix);
    if (title) chart.title = title;
    if (unit) chart.unit = unit;
    if (prefix) chart.prefix = prefix;
    if (kind === "race" && Array.isArray(data.stages)) {
        const stages = data.stages.slice(0, 2).map((s) => text(s, CHART_TEXT_LIMITS.stage));
        if (stages.length === 2 && stages.every((s) => s && phraseSaid(s, said)))
            chart.stages = [stages[0]!, stages[1]!];
    }
    if (kind === "pictogram") chart.icon = typeof data.icon === "string" && isCardIcon(data.icon) ? data.icon : "user";
    return chart;
}
