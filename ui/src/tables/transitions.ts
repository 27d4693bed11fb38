// Transitions between shots: the table of ids with their labels, whether the two shots overlap, their standard
// lengths and hints, and the rule that fits a transition's length to the two shots around the cut.

export interface Transition {
    id: string;
    label: string;
    overlap: boolean;
    ms: number;
    hint: string;
}

export const TRANSITIONS: Transition[] = [
    {
        id: "none",
        label: "Hard cut",
        overlap: false,
        ms: 0,
        hint: "Straight to the next shot — what an editor does on most cuts.",
    },
    {
        id: "fade",
        label: "Dip to black",
        overlap: false,
        ms: 350,
        hint: "The picture darkens and the next one brightens up.",
    },
    {
        id: "slide",
        label: "Slide",
        overlap: false,
        ms: 350,
        hint: "The next shot travels in from the left over black.",
    },
    {
        id: "slide-right",
        label: "Slide (other way)",
        overlap: false,
        ms: 350,
        hint: "The next shot travels in from the right over black.",
    },
    { id: "rise", label: "Rise", overlap: false, ms: 350, hint: "The next shot climbs in from the bottom." },
    { id: "zoom", label: "Zoom", overlap: false, ms: 350, hint: "The next shot lands pushed in and settles." },
    {
        id: "dissolve",
        label: "Dissolve",
        overlap: true,
        ms: 600,
        hint: "The shots blend into each other: time passing, a change of place, a quiet line.",
    },
    {
        id: "whip",
        label: "Whip pan",
        overlap: true,
        ms: 280,
        hint: "A fast blurred pan to the next shot: energy, action, 'meanwhile'.",
    },
    {
        id: "whip-right",
        label: "Whip pan (other way)",
        overlap: true,
        ms: 280,
        hint: "A fast blurred pan the other way.",
    },
    {
        id: "zoom-through",
        label: "Zoom through",
        overlap: true,
        ms: 450,
        hint: "The camera pushes into the shot and comes out in the next: going inside, closer, deeper.",
    },
    {
        id: "slice",
        label: "Glitch slices",
        overlap: true,
        ms: 260,
        hint: "The picture tears into bands: screens, signals, hacking, a jolt.",
    },
    {
        id: "scribble",
        label: "Scribble wipe",
        overlap: true,
        ms: 800,
        hint: "Pencil scribbles cover the frame and clear off the next shot.",
    },
    {
        id: "marker",
        label: "Marker swipe",
        overlap: true,
        ms: 800,
        hint: "Thick marker strokes sweep across and away.",
    },
    {
        id: "ink",
        label: "Ink splat",
        overlap: true,
        ms: 800,
        hint: "An ink blot bursts over the frame and drains off.",
    },
];

export const DRAWN_WIPES = ["scribble", "marker", "ink"];

/** Shortest overlapping transition worth showing; anything shorter becomes a hard cut. */
const MIN_OVERLAP_MS = 120;

export function transitionOf(id: string | undefined): Transition | undefined {
    return TRANSITIONS.find((t) => t.id === id);
}

export function isOverlapTransition(id: string | undefined): boolean {
    return transitionOf(id)?.overlap === true;
}

export function isDrawnWipe(id: string | undefined): boolean {
    return id !== undefined && DRAWN_WIPES.includes(id);
}

/**
 * Length of an overlapping transition between two shots, or 0 when it does not fit. The room is half the next
 * shot, at most the whole previous one; a drawn wipe plays whole or not at all, the others shrink to the room
 * and are dropped under 120 ms.
 */
export function fittedTransitionMs(id: string, previousMs: number, nextMs: number): number {
    const t = transitionOf(id);
    if (!t || !t.overlap) return 0;
    const room = Math.min(nextMs / 2, previousMs);
    if (!(room > 0)) return 0;
    if (isDrawnWipe(id)) return t.ms <= room ? t.ms : 0;
    const ms = Math.min(t.ms, room);
    return ms < MIN_OVERLAP_MS ? 0 : Math.round(ms);
}

/** Length of the transition on a cut: 0 for a hard cut, the fitted length for overlapping kinds, else at most 350 ms and a third of the next shot. */
export function cutTransitionMs(id: string, previousMs: number, nextMs: number): number {
    if (id === "none") return 0;
    if (isOverlapTransition(id)) return fittedTransitionMs(id, previousMs, nextMs);
    return plainTransitionMs(nextMs);
}

/** A non-overlapping transition into a shot: 350 ms, at most a third of the shot. */
export function plainTransitionMs(nextMs: number): number {
    return Math.max(0, Math.min(350, Math.floor(nextMs / 3)));
}
