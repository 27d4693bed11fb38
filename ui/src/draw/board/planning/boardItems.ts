// The things a board scene draws, one per shot before any timing: a picture, a text, an icon, a
// shape or a chart, with the board settings of the shot and the start of its words.
import {
    splitWords,
    type ChartData as ShotChart,
    type Project,
    type Scene,
    type Shot,
} from "../../../project/document";
import { anchorsValid } from "../../../project/anchors";
import { sceneSpans } from "../../../project/shotSpans";
import { sceneLength, wordStarts } from "../../../project/timing";
import { clausePhrases } from "../../../readers/phrases";
import { saidIn } from "../../../readers/said";
import type { ChartData } from "../figures";
import { isIcon } from "../../icons/iconLookup";
import type { Hint } from "../boardTypes";
import { figuresNotSaid, isBrokenText } from "./boardText";

export type ItemKind = "picture" | "text" | "icon" | "shape" | "chart";

/** An item of the board plan. */
export interface BoardItem {
    /** The shot id; added notes "{id}~note", corner icons "{id}~icon", titles "{id}~title". */
    id: string;
    kind: ItemKind;
    picture?: string;
    frameMs?: number;
    text?: string;
    emphasis?: string;
    icon?: string;
    shape?: string;
    chart?: ChartData;
    page: number;
    slot: string;
    /** Start, drawing time and colouring time, in seconds. */
    at: number;
    draw: number;
    colourDur: number;
    enter?: "move" | "fade" | "pop";
    recipe?: "lineart" | "sketch";
    order?: { first?: Hint[]; last?: Hint[]; reverse?: Hint[] };
    /** Set on the notes, icons and titles the plan adds. */
    note?: boolean;
}

/** An item before timing, with what the timing reads from its shot. */
export interface RawItem extends Omit<BoardItem, "page" | "slot" | "at" | "draw" | "colourDur"> {
    /** Start of the shot's words, s. */
    start: number;
    shift: number;
    wait: number;
    share: boolean;
    drawTime?: number;
    ownPage?: number;
    ownSlot?: string;
    /** The text the shot asked for, to tell it from an emphasis put in its place. */
    asked?: string;
}

export type PlanProject = Pick<Project, "sourceMode" | "director">;

const UNCHARTED = new Set(["counter", "progress", "kpi", "scale", "pictogram"]);

/** A chart a board can draw: 2 to 6 points, every value finite and not negative, a kind with bars. */
export function usableChart(chart: ShotChart | undefined): ChartData | undefined {
    const points = chart?.points;
    if (!Array.isArray(points) || points.length < 2 || points.length > 6) return undefined;
    if (typeof chart!.kind === "string" && UNCHARTED.has(chart!.kind)) return undefined;
    if (!points.every((p) => typeof p?.value === "number" && Number.isFinite(p.value) && p.value >= 0))
        return undefined;
    const out: ChartData = { points: points.map((p) => ({ label: str(p.label), value: p.value! })) };
    if (str(chart!.prefix)) out.prefix = str(chart!.prefix);
    if (str(chart!.unit)) out.unit = str(chart!.unit);
    return out;
}

const str = (v: unknown): string => (typeof v === "string" ? v.trim() : "");
const num = (v: unknown): number | undefined => (typeof v === "number" && Number.isFinite(v) ? v : undefined);
const ENTERS = ["move", "fade", "pop"] as const;
const RECIPES = ["lineart", "sketch"] as const;
const oneOf = <T extends string>(list: readonly T[], v: unknown): T | undefined =>
    list.includes(v as T) ? (v as T) : undefined;

function kindOf(shot: Shot, wb: Record<string, unknown>): ItemKind {
    const asked = oneOf(["picture", "text", "icon", "shape", "chart"] as const, wb.kind);
    if (asked) return asked;
    if (shot.footage === "chart") return usableChart(shot.chart) ? "chart" : "text";
    if (shot.footage === "motion-graphic" || shot.footage === "map" || shot.footage === "timeline") return "text";
    return "picture";
}

const normaliseDashes = (t: string) => t.replace(/\s+[-–—]+\s+/gu, ", ").trim();

/** The card texts of a shot, in order: its text (up to 10 words), emphasis, items, kicker (up to 6 words). */
function cardTexts(shot: Shot): string[] {
    const f = shot as Record<string, unknown>;
    const out: string[] = [];
    const text = str(f.graphicText);
    if (text && splitWords(text).length <= 10) out.push(text);
    if (str(f.graphicEmphasis)) out.push(str(f.graphicEmphasis));
    if (Array.isArray(f.graphicItems)) for (const it of f.graphicItems) if (str(it)) out.push(str(it));
    const kicker = str(f.graphicKicker);
    if (kicker && splitWords(kicker).length <= 6) out.push(kicker);
    return out.map(normaliseDashes);
}

/** A text a shot can write in its own words: a card text, else a short clause phrase it says. */
function foundText(shot: Shot, words: readonly string[], narration: string, used: Set<string>): string | undefined {
    const fresh = (t: string) => !used.has(t.toLowerCase()) && !isBrokenText(t);
    const card = cardTexts(shot).find((t) => fresh(t) && saidIn(t, narration));
    if (card) return card;
    return clausePhrases(words, 5).find(fresh);
}

/**
 * Each shot with the start of its words (ms) and the words it says: a board draws a thing when its
 * word is spoken, so anchored shots start at their words; others follow the scene's shot timing.
 */
function shotWords(scene: Scene, project: PlanProject): { shot: Shot; startMs: number; words: string[] }[] {
    const shots = scene.shots ?? [];
    const words = splitWords(scene.narration);
    if (shots.length > 0 && anchorsValid(shots, words.length)) {
        const starts = wordStarts(scene, sceneLength(scene));
        return shots.map((shot, k) => ({
            shot,
            startMs: starts[shot.fromWord!] ?? 0,
            words: words.slice(shot.fromWord!, shots[k + 1]?.fromWord ?? words.length),
        }));
    }
    return sceneSpans(project, scene, 0, 0);
}

/** The items of a board scene before timing, in shot order. */
export function boardItems(scene: Scene, project: PlanProject): RawItem[] {
    const narration = scene.narration;
    const used = new Set<string>();
    const out: RawItem[] = [];
    for (const span of shotWords(scene, project)) {
        const { shot } = span;
        const wb = (shot.wb ?? {}) as Record<string, unknown>;
        let kind = kindOf(shot, wb);
        const item: RawItem = {
            id: shot.id,
            kind,
            start: span.startMs / 1000,
            shift: num(wb.shift) ?? 0,
            wait: num(wb.wait) ?? 0,
            share: wb.share === true,
        };
        if (kind === "picture") {
            const visual = shot.visual;
            if (visual?.path) {
                item.picture = visual.path;
                if (visual.kind === "video") item.frameMs = (num(visual.sourceInMs) ?? 0) + 1500;
            } else kind = item.kind = "text";
        }
        if (kind === "icon") {
            const icon = str(wb.icon);
            if (!isIcon(icon)) continue;
            item.icon = icon;
        } else if (kind === "shape") item.shape = str(wb.shape) || "arrow";
        else if (kind === "chart") {
            const chart = usableChart((wb.chart ?? shot.chart) as ShotChart | undefined);
            if (!chart) continue;
            item.chart = chart;
        } else if (kind === "text") {
            const asked = normaliseDashes(str(wb.text));
            const unsaid = asked ? figuresNotSaid(asked, narration).length > 0 : false;
            if (unsaid) continue;
            let text = asked && !isBrokenText(asked) ? asked : undefined;
            text ??= foundText(shot, span.words, narration, used);
            if (!text) continue;
            used.add(text.toLowerCase());
            item.text = text;
            if (asked) item.asked = asked;
            const emphasis = str((shot as Record<string, unknown>).graphicEmphasis);
            if (emphasis && text.toLowerCase().includes(emphasis.toLowerCase())) item.emphasis = emphasis;
        }
        const enter = oneOf(ENTERS, wb.enter);
        if (enter) item.enter = enter;
        const recipe = oneOf(RECIPES, wb.recipe);
        if (recipe && kind === "picture") item.recipe = recipe;
        if (wb.order && typeof wb.order === "object" && kind !== "text") item.order = wb.order as RawItem["order"];
        const drawTime = num(wb.drawTime);
        if (drawTime !== undefined) item.drawTime = drawTime;
        const page = num(wb.page);
        if (page !== undefined) item.ownPage = Math.round(page);
        if (str(wb.slot)) item.ownSlot = str(wb.slot);
        out.push(item);
    }
    return out;
}
