// Pacings of the director: target and largest shot lengths, and the shot counts derived from them.

export interface Pacing {
    id: string;
    label: string;
    target: number;
    largest: number;
    hint: string;
}

export const PACINGS: Pacing[] = [
    {
        id: "documentary",
        label: "Documentary",
        target: 5500,
        largest: 7000,
        hint: "~11 cuts / min — wide establishing shots, slow drifting motion, maps and timelines held 5–12s while spoken",
    },
    {
        id: "calm",
        label: "Calm",
        target: 4000,
        largest: 4000,
        hint: "~15 cuts / min — spacious pictures, gentle motion; meditation, long-form",
    },
    {
        id: "standard",
        label: "Standard",
        target: 3000,
        largest: 4000,
        hint: "~20 cuts / min — wide, medium and close in turn; explainer, storytelling",
    },
    {
        id: "punchy",
        label: "Punchy",
        target: 2200,
        largest: 4000,
        hint: "~27 cuts / min — close-ups, strong push-ins, key lines as cards; shorts, reels",
    },
];

/** How many shots the director asks for in a scene of length L with a wish of at most n (n capped at 6). */
export function directorShotCount(L: number, wish: number, pacingId?: string): number {
    const n = Math.min(6, wish);
    const p = PACINGS.find((x) => x.id === pacingId);
    if (!p) return Math.max(1, Math.min(Math.ceil(L / 4000), n));
    return Math.max(1, Math.min(Math.max(Math.round(L / p.target), Math.ceil(L / p.largest)), Math.floor(L / 1200), n));
}

/** How many visual prompts are written for a scene of length L. */
export function visualPromptCount(L: number): number {
    return Math.max(1, Math.min(Math.max(Math.round(L / 2600), Math.ceil(L / 4000)), Math.floor(L / 1200)));
}
