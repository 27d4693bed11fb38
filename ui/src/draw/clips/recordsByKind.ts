// Drawn clip records kept on the project in a map by kind (wipes, atmosphere loops), read from the stored
// document: entries that are not a record with a path and a key are left out.
import type { DrawnClip } from "../../project/document";

export function recordsByKind(clips: unknown): Record<string, DrawnClip> {
    if (!clips || typeof clips !== "object") return {};
    const out: Record<string, DrawnClip> = {};
    for (const [kind, r] of Object.entries(clips as Record<string, unknown>)) {
        const rec = r as Partial<DrawnClip> | null;
        if (rec && typeof rec.path === "string" && rec.path !== "" && typeof rec.key === "string")
            out[kind] = { path: rec.path, key: rec.key };
    }
    return out;
}
