// The checked data of a timeline shot: a title and two to six dated events.
import type { Shot } from "../../project/document";

export const TIMELINE_LIMITS = { title: 60, when: 24, label: 60, events: 6 } as const;

export interface TimelineEvent {
    when: string;
    label: string;
}

export type Timeline = { title?: string; events: TimelineEvent[] };

const text = (value: unknown): string => (typeof value === "string" ? value.trim() : "");

/**
 * The timeline a shot draws, read without trusting its shape: its dated events, up to the most a timeline shows;
 * null when it has no event with a date.
 */
export function shotTimeline(shot: Pick<Shot, "timeline">): Timeline | null {
    const data = shot.timeline;
    const events = (Array.isArray(data?.events) ? data.events : [])
        .filter((e) => e && text(e.when))
        .slice(0, TIMELINE_LIMITS.events)
        .map((e) => ({ when: text(e.when), label: text(e.label) }));
    if (events.length === 0) return null;
    const title = text(data?.title);
    return title ? { title, events } : { events };
}
