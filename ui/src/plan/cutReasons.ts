// Why a cut might call for a transition, read from the first words of the new shot's line: a jump in time, a change
// of place, action, going inside, screens and signals, or a quiet line. English with a few Hindi and Urdu words.

export type CutReasonId = "time" | "place" | "action" | "inside" | "tech" | "quiet";

export interface CutReason {
    id: CutReasonId;
    strength: number;
    /** The words that matched, as they stand in the line. */
    words: string;
}

export const REASON_TEXTS: Record<CutReasonId | "plain", string> = {
    time: "a jump in time",
    place: "a change of place",
    action: "action",
    inside: "going inside",
    tech: "screens and signals",
    quiet: "a quiet line",
    plain: "a change of scene",
};

// Word edges that also hold for Devanagari and Arabic script (letters, marks and digits count as inside a word).
const START = String.raw`(?<![\p{L}\p{M}\p{N}])`;
const END = String.raw`(?![\p{L}\p{M}\p{N}])`;

const pattern = (body: string, atStart = false): RegExp =>
    new RegExp(`${atStart ? "^" : START}(?:${body})${END}`, "iu");

const UNITS = String.raw`years?|months?|weeks?|days?|hours?|decades?|century|centuries|moments?|minutes?`;
const YEAR = String.raw`\d{3,4}`;

const TIME = pattern(
    [
        String.raw`\S+\s+(?:${UNITS})\s+(?:later|after|passed|went\s+by)`,
        String.raw`the\s+(?:next|following)\s+(?:morning|day|night|week|month|year|spring|summer|winter)`,
        "meanwhile",
        String.raw`back\s+in\s+${YEAR}`,
        String.raw`in\s+the\s+year\s+${YEAR}`,
        String.raw`long\s+ago`,
        String.raw`once\s+upon\s+a\s+time`,
        String.raw`fast\s+forward`,
        String.raw`centuries\s+ago`,
        String.raw`decades\s+ago`,
        "साल बाद",
        "अगले दिन",
        "कई साल",
        "سال بعد",
        "اگلے دن",
    ].join("|"),
);

const TIME_AT_START = pattern(
    String.raw`(?:(?:and|but|then|so),?\s+)?(?:` +
        [
            String.raw`that\s+(?:night|evening|morning|day|winter|summer)`,
            String.raw`later(?:\s+that)?`,
            "today",
            "tonight",
            // "Now," opens a new time only when a comma follows.
            String.raw`now(?=,)`,
            String.raw`by\s+(?:morning|nightfall|dawn|noon|evening|the\s+next|the\s+end)`,
            String.raw`at\s+(?:dawn|daybreak|midnight)`,
            String.raw`(?:in|by)\s+(?:1\d{3}|20\d{2})`,
            String.raw`years\s+before`,
            String.raw`back\s+then`,
            String.raw`after\s+(?:the|that|years|months|weeks)`,
            "बाद में",
            "उस रात",
            "आज",
            "اس رات",
            "آج",
        ].join("|") +
        ")",
    true,
);

const PLACE = pattern(
    [
        String.raw`on\s+the\s+other\s+side\s+of`,
        String.raw`thousands\s+of\s+miles`,
        String.raw`halfway\s+(?:around|across)\s+the\s+world`,
        String.raw`far\s+away`,
        "elsewhere",
        String.raw`across\s+the\s+(?:ocean|sea|world|border|country)`,
        String.raw`back\s+home`,
        String.raw`at\s+the\s+same\s+time`,
    ].join("|"),
);

const ACTION = pattern(
    [
        "suddenly",
        "exploded",
        "explodes",
        "explosion",
        "blast",
        "crash(?:ed|es)?",
        "smash(?:ed)?",
        "burst",
        "attack(?:ed|s)?",
        "charged",
        "charges",
        "raced",
        "chased?",
        "fled",
        "struck",
        "slammed",
        "erupt(?:ed|s)?",
        "collapsed",
        "stormed",
        "ambush(?:ed)?",
        String.raw`opened\s+fire`,
        "fired",
        "rushed",
        "sprinted",
        "dived",
        "plunged",
        "launched",
        "अचानक",
        "धमाका",
        "اچانک",
        "دھماکہ",
    ].join("|"),
);

const INSIDE = pattern(
    [
        String.raw`inside\s+(?:the|a|his|her|their|it)`,
        String.raw`deep\s+(?:inside|within|beneath|underground|down)`,
        String.raw`beneath\s+the`,
        "underneath",
        String.raw`look\s+closer`,
        String.raw`zoom(?:ed)?\s+in`,
        String.raw`closer\s+look`,
        String.raw`the\s+heart\s+of`,
        String.raw`under\s+the\s+surface`,
        String.raw`into\s+the\s+(?:cave|tunnel|machine|body|brain|cell|core)`,
        String.raw`microscop[\p{L}]*`,
        "के अंदर",
        "کے اندر",
    ].join("|"),
);

const TECH = pattern(
    "(?:" +
        [
            "hack(?:ed|ers?|ing)?",
            "computers?",
            "signals?",
            "glitch(?:es)?",
            "digital",
            "virus",
            "malware",
            String.raw`cyber[\p{L}]*`,
            "algorithms?",
            "internet",
            "online",
            "encrypted",
            "servers?",
            "software",
            "code",
            "data",
            "screens?",
            "transmission",
        ].join("|") +
        // A signal tower, a fire box or a post house are things, not screens.
        String.raw`)(?!\s+(?:tower|box|lamp|fire|post|house|man|bell|flag)${END})`,
);

const QUIET = pattern(
    [
        "died",
        "death",
        "dead",
        "funeral",
        "grave",
        "tears?",
        "cried",
        "wept",
        String.raw`mourn[\p{L}]*`,
        "grief",
        "alone",
        "lonely",
        "loved?",
        "remembered",
        "farewell",
        "goodbye",
        "silence",
        "silent",
        "quiet(?:ly)?",
        "peace(?:ful)?",
        "forever",
        String.raw`never\s+(?:again|came\s+back|came\s+home|returned|found|seen\s+again)`,
        String.raw`the\s+last\s+time`,
        "heart(?:broken)?",
        "vanished",
        "disappeared",
        "missing",
        String.raw`lost\s+forever`,
        String.raw`was\s+lost`,
        "मौत",
        "आंसू",
        "अकेला",
        "موت",
        "آنسو",
        "اکیلا",
    ].join("|"),
);

const firstWords = (words: readonly string[], n: number): string => words.slice(0, n).join(" ");

/**
 * The strongest reason in a line's words. Time looks at the first 9 words (its line-start forms at the first 4),
 * quiet at the whole line, the others at the first 9; action, going inside or screens in a line that is also quiet
 * count as quiet.
 */
export function cutReason(words: readonly string[]): CutReason | undefined {
    const nine = firstWords(words, 9);
    const quietMatch = QUIET.exec(words.join(" "));
    const time = TIME_AT_START.exec(firstWords(words, 4)) ?? TIME.exec(nine);
    if (time) return { id: "time", strength: 3, words: time[0] };
    const place = PLACE.exec(nine);
    if (place) return { id: "place", strength: 2, words: place[0] };
    for (const [id, re] of [
        ["action", ACTION],
        ["inside", INSIDE],
        ["tech", TECH],
    ] as const) {
        const m = re.exec(nine);
        if (!m) continue;
        if (quietMatch) return { id: "quiet", strength: 1, words: quietMatch[0] };
        return { id, strength: 2, words: m[0] };
    }
    if (quietMatch) return { id: "quiet", strength: 1, words: quietMatch[0] };
    return undefined;
}
