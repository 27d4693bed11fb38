// A shot's atmosphere as stored: one object {kind, strength, flip, why}. Documents written before it was one
// object hold a list; a list is read as its first entry.

export interface ShotAtmos {
    kind: string;
    strength: "light" | "medium" | "heavy";
    /** The loop is drawn mirrored. */
    flip: boolean;
    why: string;
}

const STRENGTHS = ["light", "medium", "heavy"];

/** The atmosphere a stored value holds, or none; an unknown strength reads as "medium". */
export function readAtmos(value: unknown): ShotAtmos | undefined {
    const entry: unknown = Array.isArray(value) ? value[0] : value;
    if (typeof entry !== "object" || entry === null) return undefined;
    const a = entry as Record<string, unknown>;
    if (typeof a.kind !== "string" || a.kind === "") return undefined;
    return {
        kind: a.kind,
        strength: STRENGTHS.includes(a.strength as string) ? (a.strength as ShotAtmos["strength"]) : "medium",
        flip: a.flip === true,
        why: typeof a.why === "string" ? a.why : "",
    };
}
