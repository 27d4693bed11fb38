// The dates a narration says ("March 4, 1945", "4 March", "March 1945", "1946", "the 1990s") and the timeline hints
// they give the director.

const MONTH = "(?:January|February|March|April|May|June|July|August|September|October|November|December)";
const DAY = String.raw`\d{1,2}(?:st|nd|rd|th)?`;
const YEAR = String.raw`\d{3,4}`;
const S = String.raw`\s{1,4}`;
const END = String.raw`(?![\p{L}\p{N}])`;
const START = String.raw`(?<![\p{L}\p{N}])`;

const DATE_FORMS = [
    new RegExp(`${START}${MONTH}${S}${DAY}(?:,?${S}${YEAR})?${END}`, "giu"),
    new RegExp(`${START}${DAY}${S}${MONTH}(?:,?${S}${YEAR})?${END}`, "giu"),
    new RegExp(`${START}${MONTH},?${S}${YEAR}${END}`, "giu"),
    new RegExp(`${START}(?:1\\d{3}|20\\d{2})s?${END}`, "gu"),
];

/** The dates said in a text in order; one inside or around a date already listed is left out. */
export function datesInText(text: string): string[] {
    const found: { at: number; end: number; text: string }[] = [];
    for (const form of DATE_FORMS) {
        for (const m of text.matchAll(form)) found.push({ at: m.index!, end: m.index! + m[0].length, text: m[0] });
    }
    found.sort((a, b) => a.at - b.at || b.end - a.end);
    const listed: typeof found = [];
    for (const f of found) {
        if (listed.some((l) => (f.at >= l.at && f.end <= l.end) || (f.at <= l.at && f.end >= l.end))) continue;
        listed.push(f);
    }
    return listed.map((l) => l.text);
}

/** Notes for the director: a scene naming two dates, 3 or more scenes after the last hint, gets a timeline note. */
export function timelineHints(scenes: readonly { narration: string; note?: string }[]): (string | undefined)[] {
    let last = -Infinity;
    return scenes.map((scene, i) => {
        if (scene.note) {
            if (scene.note.startsWith("timeline")) last = i;
            return scene.note;
        }
        if (i - last < 3) return undefined;
        const dates = datesInText(scene.narration);
        if (dates.length < 2) return undefined;
        last = i;
        return "timeline: " + dates.slice(0, 4).join(", ");
    });
}
