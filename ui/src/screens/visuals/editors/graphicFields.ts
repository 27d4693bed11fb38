// The card, chart and map editors' fields: the card's backdrops and its background for every graphic, a chart's
// race stages, pictogram icon, prefix and unit, and a map's move, vehicle, style and places with their values.

import type { Project, Scene, Shot } from "../../../project/document";
import { BACKDROPS } from "../../../draw/backdrops";
import { CARD_ICON_NAMES } from "../../../draw/icons/iconNames";
import { MAP_KINDS, VEHICLES, type MapKind } from "../../../draw/maps/mapKinds";

export { CARD_ICON_NAMES };

/** The card backdrops and their names. */
export const CARD_BACKDROPS: readonly [string, string][] = [
    ["plain", "Plain"],
    ["glow", "Soft glow"],
    ["gradient", "Moving gradient"],
    ["grain", "Film grain"],
    ["grid", "Drifting grid"],
    ["shapes", "Floating shapes"],
    ["sweep", "Light sweep"],
    ["footage", "Blurred picture"],
];

const backdropName = (id: string | undefined) => CARD_BACKDROPS.find(([k]) => k === id)?.[1] ?? "Plain";

/** The backdrop choices of a card: the project's first (its value empty), then each backdrop. */
export function backdropChoices(project: Pick<Project, "cardBackdrop">): [string, string][] {
    return [["", `Backdrop: project (${backdropName(project.cardBackdrop)})`], ...CARD_BACKDROPS];
}

/** A card edit: the fields, with the card's drawn clip cleared so it is drawn again. */
export function cardEdit(fields: Partial<Shot>): Partial<Shot> {
    return { ...fields, cardClip: undefined };
}

/** A card's backdrop: empty follows the project's; a known backdrop is the card's own. */
export function chooseBackdrop(id: string): Partial<Shot> {
    return cardEdit({ graphicBackdrop: (BACKDROPS as readonly string[]).includes(id) ? id : undefined });
}

const COLOURED = new Set(["motion-graphic", "chart", "map"]);
const sameColour = (a: string | undefined, b: string | undefined) =>
    (a ?? "").toLowerCase() === (b ?? "").toLowerCase();

/**
 * "Use on all": the colour becomes the project's card background; cards, charts and maps lose a background of
 * their own that differs, and those whose colour changes lose what was drawn so they are drawn again.
 */
export function backgroundOnAll(project: Project, colour: string): Pick<Project, "cardBackground" | "scenes"> {
    const repaint = (shot: Shot): Shot => {
        if (!COLOURED.has(shot.footage)) return shot;
        const own = typeof shot.graphicBg === "string" && shot.graphicBg !== "" ? shot.graphicBg : undefined;
        const was = own ?? project.cardBackground;
        const next: Shot = { ...shot };
        if (own !== undefined && !sameColour(own, colour)) delete next.graphicBg;
        if (sameColour(was, colour)) return own !== undefined && !sameColour(own, colour) ? next : shot;
        if (shot.footage === "motion-graphic") delete next.cardClip;
        else if (shot.visual?.source === "graphic") delete next.visual;
        return next;
    };
    const scenes: Scene[] = project.scenes.map((s) => {
        if (!s.shots || s.shots.length === 0) return s;
        const shots = s.shots.map(repaint);
        return shots.every((x, i) => x === s.shots![i]) ? s : { ...s, shots };
    });
    return { cardBackground: colour, scenes };
}

// ---- charts ----------------------------------------------------------------------------------------------------

export type ChartData = {
    kind?: string;
    title?: string;
    unit?: string;
    prefix?: string;
    icon?: string;
    stages?: [string, string];
    points?: { label?: string; value?: number; from?: number }[];
};

/** A race's two stage names as edited (the other kept). */
export function withStage(chart: ChartData, i: 0 | 1, name: string): ChartData {
    const stages: [string, string] = [chart.stages?.[0] ?? "", chart.stages?.[1] ?? ""];
    stages[i] = name;
    return { ...chart, stages };
}

/** A point's value or, for a race, the value it starts from, as typed (an empty box removes a start). */
export function withPointNumber(chart: ChartData, i: number, field: "value" | "from", typed: string): ChartData {
    const points = (chart.points ?? []).map((p, k) => {
        if (k !== i) return p;
        const next = { ...p };
        const n = Number(typed);
        if (typed.trim() === "" || !Number.isFinite(n)) {
            if (field === "from") delete next.from;
            else next.value = 0;
        } else next[field] = n;
        return next;
    });
    return { ...chart, points };
}

// ---- maps ------------------------------------------------------------------------------------------------------

export const MAP_MOVES: readonly [MapKind, string][] = [
    ["focus", "Zoom to place"],
    ["pins", "Pins"],
    ["route", "Route"],
    ["spread", "Spread"],
    ["globe", "Globe"],
    ["shade", "Shaded by value"],
    ["dive", "Dive from globe"],
    ["flows", "Flows from first place"],
    ["arrows", "Campaign arrows"],
    ["truesize", "True size"],
    ["bubbles", "Bubbles by value"],
    ["distance", "Distance"],
];

/** Route vehicles: the arrow alone (nothing stored) or a vehicle. */
export const MAP_VEHICLES: readonly [string, string][] = [
    ["", "Arrow"],
    ...VEHICLES.map((v): [string, string] => [v, v.charAt(0).toUpperCase() + v.slice(1)]),
];

export type MapData = {
    kind?: string;
    places?: string[];
    values?: number[];
    label?: string;
    vehicle?: string;
    theme?: string;
    unit?: string;
    prefix?: string;
};

const VALUED = new Set(["shade", "bubbles"]);

/** Whether a move writes figures beside its places, and so reads a prefix and a unit: valued maps and distances. */
export const mapWritesFigures = (kind: string | undefined): boolean =>
    kind !== undefined && (VALUED.has(kind) || kind === "distance");

/** The label and hint of the places box for a move. */
export function placesField(kind: string | undefined): { label: string; hint?: string } {
    if (kind && VALUED.has(kind))
        return { label: "Countries and values", hint: "— e.g. Brazil: 42, India: 31, China: 18" };
    if (kind === "truesize") return { label: "Two countries" };
    if (kind === "distance") return { label: "Two places" };
    return { label: "Places" };
}

/** The places box's text: a comma list, with ": value" after each place on valued maps. */
export function placesText(map: MapData): string {
    const places = map.places ?? [];
    if (map.kind && VALUED.has(map.kind))
        return places.map((p, i) => (map.values?.[i] === undefined ? p : `${p}: ${map.values[i]}`)).join(", ");
    return places.join(", ");
}

const NUMBER = /^-?\d[\d,]*(?:\.\d+)?$/;

/** The places box read for a move: the places (at most the move's count) and, on valued maps, their values. */
export function readPlaces(kind: string | undefined, text: string): Pick<MapData, "places" | "values"> {
    const max = kind && kind in MAP_KINDS ? MAP_KINDS[kind as MapKind].max : 8;
    const parts = text
        .split(",")
        .map((s) => s.trim())
        .filter(Boolean);
    if (!kind || !VALUED.has(kind)) return { places: parts.slice(0, max) };
    // "Brazil: 42" — a value after the last colon; "1,200" split at its comma joins back onto the place before.
    const places: string[] = [];
    const values: number[] = [];
    for (const part of parts) {
        if (NUMBER.test(part) && places.length > 0 && values.length === places.length) {
            values[values.length - 1] = Number(`${values[values.length - 1]}${part.replaceAll(",", "")}`);
            continue;
        }
        const at = part.lastIndexOf(":");
        const name = (at < 0 ? part : part.slice(0, at)).trim();
        const value =
            at < 0
                ? NaN
                : Number(
                      part
                          .slice(at + 1)
                          .trim()
                          .replaceAll(",", ""),
                  );
        if (!name) continue;
        places.push(name);
        if (Number.isFinite(value)) values.push(value);
        else values.push(NaN);
    }
    const kept = places.slice(0, max);
    const out: Pick<MapData, "places" | "values"> = { places: kept };
    const vals = values.slice(0, kept.length);
    if (vals.every((v) => Number.isFinite(v)) && vals.length > 0) out.values = vals;
    return out;
}

/** What choosing a move writes: the kind, a vehicle only on routes, values only where the move reads them. */
export function chooseMove(map: MapData, kind: string): MapData {
    const next: MapData = { ...map, kind };
    if (kind !== "route") delete next.vehicle;
    if (!VALUED.has(kind) && kind !== "distance") delete next.values;
    if (kind === "distance" && map.kind !== "distance") delete next.values;
    if (VALUED.has(kind) && !VALUED.has(map.kind ?? "")) delete next.values;
    const max = kind in MAP_KINDS ? MAP_KINDS[kind as MapKind].max : 8;
    if (next.places && next.places.length > max) next.places = next.places.slice(0, max);
    return next;
}

/** A distance map's distance as typed (an empty box removes it). */
export function withDistance(map: MapData, typed: string): MapData {
    const n = Number(typed);
    const next = { ...map };
    if (typed.trim() === "" || !Number.isFinite(n)) delete next.values;
    else next.values = [n];
    return next;
}
