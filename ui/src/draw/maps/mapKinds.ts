// The twelve kinds of animated map, how many places each shows, and the map of a shot once checked.
import type { ResolvedPlace } from "./places";

export const MAP_KINDS = {
    focus: { min: 1, max: 1 },
    pins: { min: 1, max: 8 },
    route: { min: 2, max: 8 },
    spread: { min: 1, max: 8 },
    globe: { min: 1, max: 1 },
    shade: { min: 2, max: 8 },
    dive: { min: 1, max: 1 },
    flows: { min: 2, max: 8 },
    arrows: { min: 2, max: 6 },
    truesize: { min: 2, max: 2 },
    bubbles: { min: 2, max: 8 },
    distance: { min: 2, max: 2 },
} as const satisfies Record<string, { min: number; max: number }>;

export type MapKind = keyof typeof MAP_KINDS;

export function isMapKind(value: unknown): value is MapKind {
    return typeof value === "string" && Object.hasOwn(MAP_KINDS, value);
}

export const VEHICLES = ["plane", "ship", "car", "train"] as const;
export type Vehicle = (typeof VEHICLES)[number];

export function isVehicle(value: unknown): value is Vehicle {
    return (VEHICLES as readonly unknown[]).includes(value);
}

/**
 * The map of a shot: the kind, the places as written, and what some kinds add. (A type rather than
 * an interface, so that it fits the document's open map record.)
 */
export type MapSpec = {
    kind: MapKind;
    places: string[];
    /** One value per place ("shade", "bubbles") or the one distance ("distance"). */
    values?: number[];
    unit?: string;
    prefix?: string;
    /** The map's title; the shot's visual prompt stands in when there is none. */
    label?: string;
    /** "route" only. */
    vehicle?: Vehicle;
    /** This map's theme, in place of the project's. */
    theme?: string;
};

/** A map ready to draw: its places resolved, the written names kept for the labels. */
export interface ResolvedMap {
    spec: MapSpec;
    places: ResolvedPlace[];
    names: string[];
    /** One per place for "shade" and "bubbles"; empty otherwise. */
    values: number[];
}
