// The director's map made safe to draw: every place must be one the map knows, every figure one the
// narration says. A map that cannot hold its kind becomes a simpler kind of the same places, or
// nothing (the shot then falls back to a card).
import { MAP_KINDS, type MapKind, type MapSpec, isMapKind, isVehicle } from "../../draw/maps/mapKinds";
import type { PlaceLookup } from "../../draw/maps/places";
import { numbersInText, sameNumber } from "../../project/numbers";
import { MAP_THEME_IDS } from "../../draw/card/palette";

const LABEL_CHARS = 40;
const PLACE_CHARS = 60;
const UNIT_CHARS = 12;
const PREFIX_CHARS = 4;

const text = (value: unknown, chars: number): string =>
    typeof value === "string" ? value.trim().slice(0, chars).trimEnd() : "";

/** A number as the director may write it: a number, or a text that reads as one. */
function numberOf(value: unknown): number {
    if (typeof value === "number") return value;
    if (typeof value === "string" && value.trim() !== "") return Number(value);
    return NaN;
}

interface Checked {
    places: string[];
    values: unknown[];
    label: string;
    unit: string;
    prefix: string;
    vehicle: unknown;
    theme: unknown;
}

function withLabel(map: MapSpec, checked: Checked): MapSpec {
    if (checked.label) map.label = checked.label;
    if ((MAP_THEME_IDS as readonly unknown[]).includes(checked.theme)) map.theme = checked.theme as string;
    return map;
}

function withFigures(map: MapSpec, checked: Checked): MapSpec {
    if (checked.unit) map.unit = checked.unit;
    if (checked.prefix) map.prefix = checked.prefix;
    return withLabel(map, checked);
}

/**
 * The planned map checked against the world and the narration, or undefined when it cannot be
 * drawn.
 */
export function checkPlannedMap(planned: unknown, world: PlaceLookup, narration: string): MapSpec | undefined {
    if (typeof planned !== "object" || planned === null) return undefined;
    const raw = planned as Record<string, unknown>;
    if (!isMapKind(raw.kind)) return undefined;
    const label = text(raw.label, LABEL_CHARS);
    const checked: Checked = {
        places: Array.isArray(raw.places) ? raw.places.map((p) => text(p, PLACE_CHARS)) : [],
        values: Array.isArray(raw.values) ? raw.values : [],
        label: label.includes("%") ? "" : label,
        unit: text(raw.unit, UNIT_CHARS),
        prefix: text(raw.prefix, PREFIX_CHARS),
        vehicle: raw.vehicle,
        theme: raw.theme,
    };
    const said = numbersInText(narration);
    const isSaid = (value: number) => Number.isFinite(value) && said.some((n) => sameNumber(n, value));
    return checkAs(raw.kind, checked, world, isSaid);
}

function checkAs(
    kind: MapKind,
    checked: Checked,
    world: PlaceLookup,
    isSaid: (value: number) => boolean,
): MapSpec | undefined {
    const resolves = (name: string) => name !== "" && world.resolve(name) !== undefined;
    const isCountry = (name: string) => name !== "" && world.resolve(name)?.kind === "country";

    if (kind === "shade" || kind === "bubbles") {
        const places: string[] = [];
        const values: number[] = [];
        checked.places.forEach((name, i) => {
            const value = numberOf(checked.values[i]);
            const placeOk = kind === "shade" ? isCountry(name) : resolves(name);
            if (places.length < MAP_KINDS[kind].max && placeOk && isSaid(value) && (kind === "shade" || value > 0)) {
                places.push(name);
                values.push(value);
            }
        });
        if (places.length >= MAP_KINDS[kind].min) return withFigures({ kind, places, values }, checked);
        return checkAs(kind === "shade" ? "spread" : "pins", checked, world, isSaid);
    }
    if (kind === "distance") {
        const places = checked.places.filter(resolves).slice(0, 2);
        if (places.length < 2) return undefined;
        const value = numberOf(checked.values[0]);
        if (value > 0 && isSaid(value)) return withFigures({ kind, places, values: [value] }, checked);
        return withLabel({ kind: "route", places }, checked);
    }
    if (kind === "truesize") {
        const countries = checked.places.filter(isCountry).slice(0, 2);
        const [first, second] = countries.map((name) => world.resolve(name)?.name);
        if (first !== undefined && second !== undefined && first !== second)
            return withLabel({ kind, places: countries }, checked);
        return checkAs("spread", checked, world, isSaid);
    }
    const places = checked.places.filter(resolves).slice(0, MAP_KINDS[kind].max);
    if (places.length < MAP_KINDS[kind].min) return undefined;
    const map: MapSpec = { kind, places };
    if (kind === "route" && isVehicle(checked.vehicle)) map.vehicle = checked.vehicle;
    return withLabel(map, checked);
}
