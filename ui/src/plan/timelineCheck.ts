// Keeping a planned timeline faithful to the narration: only events whose dates the narrator says
// are drawn, and a timeline needs two of them.
import { TIMELINE_LIMITS, type Timeline } from "../draw/timelines/timelineTypes";
import type { TimelineData } from "../project/document";
import { phraseSaid, readSaid } from "./narrationSaid";

const text = (value: unknown, limit: number): string =>
    typeof value === "string" ? value.trim().slice(0, limit).trim() : "";

/** The timeline as it may be drawn, or null when fewer than two of its dates are said. */
export function checkTimeline(data: TimelineData | undefined, narration: string): Timeline | null {
    const said = readSaid(narration);
    const events = (Array.isArray(data?.events) ? data.events : [])
        .map((e) => ({ when: text(e?.when, TIMELINE_LIMITS.when), label: text(e?.label, TIMELINE_LIMITS.label) }))
        .filter((e) => e.when && phraseSaid(e.when, said))
        .slice(0, TIMELINE_LIMITS.events);
    if (events.length < 2) return null;
    const title = text(data?.title, TIMELINE_LIMITS.title);
    return title ? { title, events } : { events };
}
