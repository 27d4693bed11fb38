// Things placed by the picture's own prompt: "a lighthouse on the left and a ship in the distance" says where two
// things stand without asking a vision model.

import type { Box, Thing } from "../../project/things";

/** Phrases that place a thing, each with the box it gives; the first found in a part wins. */
export const PLACE_PHRASES: readonly { re: RegExp; box: Box }[] = [
    { re: /\b(?:on|to) the left(?: side)?\b/u, box: [0.04, 0.2, 0.46, 0.92] },
    { re: /\b(?:on|to) the right(?: side)?\b/u, box: [0.54, 0.2, 0.96, 0.92] },
    { re: /\bin the (?:centre|center|middle)\b/u, box: [0.3, 0.2, 0.7, 0.9] },
    { re: /\bat the top\b|\bin the sky\b/u, box: [0.2, 0.04, 0.8, 0.44] },
    { re: /\bat the bottom\b/u, box: [0.2, 0.56, 0.8, 0.96] },
    { re: /\bin the foreground\b/u, box: [0.2, 0.5, 0.8, 0.96] },
    { re: /\bin the (?:background|distance)\b/u, box: [0.25, 0.15, 0.75, 0.55] },
];

/** Words left out of a placed thing's label. */
const NOT_LABEL = new Set(
    (
        "is are stand stands sit sits standing sitting lies lying seen placed " +
        "a an the and or of in on at to by for from into onto over under with this that these those its his her " +
        "their our your my one two some very"
    ).split(" "),
);

/** The label of the thing a part places: the last two words before the phrase that can name it. */
function labelBefore(text: string): string {
    const words = text.split(/\s+/u).filter((w) => w !== "" && /^[\p{L}-]+$/u.test(w) && !NOT_LABEL.has(w));
    return words.slice(-2).join(" ");
}

/** The things a prompt places, when it places at least two; else none. */
export function thingsFromPrompt(prompt: string): Thing[] {
    const parts = prompt.toLowerCase().split(/[,;.]| and | while | with /u);
    const out: Thing[] = [];
    for (const part of parts) {
        let best: { index: number; box: Box } | undefined;
        for (const p of PLACE_PHRASES) {
            const m = p.re.exec(part);
            if (m && (!best || m.index < best.index)) best = { index: m.index, box: p.box };
        }
        if (!best) continue;
        const label = labelBefore(part.slice(0, best.index));
        if (label) out.push({ label, box: [...best.box] });
    }
    return out.length >= 2 ? out : [];
}
