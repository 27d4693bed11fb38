// Where a mystery reveals its answer: the first scene, from the end of the first third on, whose narration holds a
// reveal phrase ("the truth was", "investigators later found", "it was a hoax" ...).

const W = String.raw`\s{1,8}`;
const REVEAL = new RegExp(
    String.raw`(?<![\p{L}\p{N}])(?:` +
        [
            `the${W}truth${W}(?:was|is|finally|came)`,
            `(?:it${W}turned|turns)${W}out`,
            `the${W}answer${W}(?:was|is|came|finally)`,
            `(?:was(?:${W}(?:finally|later))?|finally)${W}revealed`,
            `we${W}now${W}know`,
            `now${W}we${W}know`,
            `the${W}real${W}(?:reason|answer|killer|culprit|cause|story)`,
            `in${W}reality`,
            `it${W}was${W}later${W}(?:discovered|found|revealed|confirmed)`,
            `(?:investigators|police|detectives|scientists|researchers)(?:${W}(?:later|finally|eventually))?${W}(?:discovered|found|concluded|determined|identified|confirmed)`,
            `the${W}mystery${W}was(?:${W}finally)?${W}solved`,
            `(?:dna|evidence|tests?|records)(?:${W}(?:later|finally))?${W}(?:revealed|showed|proved|matched|confirmed)`,
            `was${W}identified${W}as`,
            `confessed`,
            `the${W}(?:culprit|killer)${W}was`,
            `it${W}was${W}(?:all${W})?a${W}hoax`,
        ].join("|") +
        String.raw`)(?![\p{L}\p{N}])`,
    "iu",
);

const ENDS = new Set([".", "!", "?"]);

/** A text cut into sentences after ".", "!" or "?" (a run of them stays together), each trimmed, empty ones left out. */
export function plainSentences(text: string): string[] {
    const out: string[] = [];
    let start = 0;
    for (let i = 0; i < text.length; i++) {
        if (!ENDS.has(text[i]!) || ENDS.has(text[i + 1] ?? "")) continue;
        const s = text.slice(start, i + 1).trim();
        if (s) out.push(s);
        start = i + 1;
    }
    const rest = text.slice(start).trim();
    if (rest) out.push(rest);
    return out;
}

export function hasRevealPhrase(sentence: string): boolean {
    return REVEAL.test(sentence);
}

export interface Reveal {
    /** Index of the revealing scene. */
    scene: number;
    /** The revealing sentence and the one after it. */
    line: string;
}

/** The scene where the answer is revealed and its line, searched from scene floor(n / 3) (at least the second). */
export function mysteryReveal(scenes: readonly { narration: string }[]): Reveal | undefined {
    for (let i = Math.max(1, Math.floor(scenes.length / 3)); i < scenes.length; i++) {
        const sentences = plainSentences(scenes[i]!.narration);
        const k = sentences.findIndex(hasRevealPhrase);
        if (k >= 0) return { scene: i, line: sentences.slice(k, k + 2).join(" ") };
    }
    return undefined;
}
