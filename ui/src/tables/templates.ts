// Genre templates that preset a whole project in the new-project wizard.

export interface Template {
    id: string;
    label: string;
    frame: "16:9" | "9:16";
    pacing: string;
    graphicKinds: string[];
    hookStyles: string[];
    chapterTitles: boolean;
    timeJumps: boolean;
    reHooks: boolean;
    reHookEverySec: number;
    nameTags: boolean;
    treatments: string[];
    look: string;
    mapTheme: string;
    cardType: string;
    captionsOverGraphics: string;
    sfx: { enabled: boolean; density: string };
    lightOnCuts: boolean;
    host?: { characterId: string; place: string };
    headings: boolean;
    transitions: boolean;
    letterbox: boolean;
    /** Picture sources the template leaves out of the director's palette. */
    excludeSources: string[];
    blurb: string;
    forWhat: string;
    brief: string;
}

export const CUSTOM_TEMPLATE = {
    id: "custom",
    label: "Your own settings",
    blurb: "Start from the app defaults, or what you used last time, and choose everything yourself.",
    forWhat: "Anything else",
};

const common = { headings: true, transitions: true, letterbox: false, excludeSources: [] as string[] };

export const TEMPLATES: Template[] = [
    {
        ...common,
        id: "documentary",
        label: "Documentary",
        frame: "16:9",
        pacing: "documentary",
        graphicKinds: ["chart", "map", "timeline", "motion-graphic"],
        hookStyles: ["cold-open", "focus", "highlighter"],
        chapterTitles: true,
        timeJumps: true,
        reHooks: true,
        reHookEverySec: 75,
        nameTags: true,
        treatments: [
            "print",
            "gallery",
            "film-strip",
            "instant",
            "viewfinder",
            "contact-sheet",
            "postcard",
            "darkroom",
        ],
        look: "warm-doc",
        mapTheme: "relief",
        cardType: "editorial",
        captionsOverGraphics: "graphics",
        sfx: { enabled: true, density: "subtle" },
        lightOnCuts: false,
        blurb: "Calm, held pictures, maps and charts that stay while they are spoken, chapter titles.",
        forWhat: "Long-form YouTube explainers and story documentaries",
        brief:
            "A documentary: calm and observational. Real places, people at work, landscapes and telling details, " +
            "framed like a camera crew would film them. Open each stretch of the story on a wide establishing picture, " +
            "then move closer. A chart where a figure is said, a map where places are named; cards are rare.",
    },
    {
        ...common,
        id: "history",
        label: "History",
        frame: "16:9",
        pacing: "documentary",
        graphicKinds: ["chart", "map", "timeline", "motion-graphic"],
        hookStyles: ["cold-open", "highlighter"],
        chapterTitles: true,
        timeJumps: true,
        reHooks: true,
        reHookEverySec: 90,
        nameTags: true,
        treatments: ["clipping", "print", "gallery", "projector", "old-tv", "wanted", "darkroom", "postcard"],
        look: "vintage",
        mapTheme: "vintage",
        cardType: "typewriter",
        captionsOverGraphics: "graphics",
        sfx: { enabled: true, density: "subtle" },
        lightOnCuts: false,
        host: { characterId: "historian", place: "left" },
        blurb: "Period pictures, old maps and timelines of dates, a narrator who has read the sources.",
        forWhat: "History channels, biographies and stories of wars, empires and inventions",
        brief:
            "A history film: the past shown as it looked. Period costume, buildings, tools and streets of the time, " +
            "painted or photographed as the era would have recorded them, never modern things in old scenes. " +
            "A map whenever armies move or borders change, a timeline where the story jumps between dates, a chart " +
            "where numbers of people, money or losses are said. Name people when they first appear; cards are rare.",
    },
    {
        ...common,
        id: "mystery",
        label: "Mystery",
        frame: "16:9",
        pacing: "standard",
        graphicKinds: ["map", "timeline", "motion-graphic"],
        hookStyles: ["redacted", "focus", "question"],
        chapterTitles: true,
        timeJumps: true,
        reHooks: true,
        reHookEverySec: 60,
        nameTags: true,
        treatments: ["evidence", "magnifier", "clipping", "torn-reveal", "cctv", "wanted"],
        look: "cold",
        mapTheme: "dark",
        cardType: "condensed",
        captionsOverGraphics: "cards",
        sfx: { enabled: true, density: "balanced" },
        lightOnCuts: false,
        blurb: "Dark, cold pictures, evidence close-ups and a question that keeps coming back.",
        forWhat: "True crime, unsolved cases, disappearances and strange events",
        brief:
            "A mystery: tense and withheld. Empty rooms, night roads, rain on windows, objects left behind, files and " +
            "photographs on a desk, framed close and low-lit so that something always seems just out of view. Show the " +
            "places on a map as the case moves, a timeline when the order of events matters. Keep the open question " +
            "alive; a card only for a key line, a date or a name.",
    },
    {
        ...common,
        id: "top10",
        label: "Top 10",
        frame: "9:16",
        pacing: "punchy",
        graphicKinds: ["chart", "map", "motion-graphic"],
        hookStyles: ["number", "rapid-fire"],
        chapterTitles: true,
        timeJumps: false,
        reHooks: true,
        reHookEverySec: 0,
        nameTags: false,
        treatments: ["torn-reveal", "polaroid"],
        look: "punchy",
        mapTheme: "clean",
        cardType: "impact",
        captionsOverGraphics: "cards",
        sfx: { enabled: true, density: "punchy" },
        lightOnCuts: true,
        blurb: "A countdown with big numbers, fast cuts and a reveal for every entry.",
        forWhat: 'Ranked lists, countdowns and "things you didn\'t know" shorts',
        brief:
            "A countdown: fast and bright. Each entry opens on its number as a card, then the thing itself, big and " +
            "close, filling the tall frame. One clear subject per picture, strong colour, no clutter. A chart when " +
            "entries are compared by a number, a map when the entry is a place. Cut on every new fact and save the best " +
            "picture for number one.",
    },
    {
        ...common,
        id: "shorts-explainer",
        label: "Shorts explainer",
        frame: "9:16",
        pacing: "punchy",
        graphicKinds: ["chart", "map", "motion-graphic"],
        hookStyles: ["statement", "glitch", "question"],
        chapterTitles: false,
        timeJumps: false,
        reHooks: true,
        reHookEverySec: 0,
        nameTags: false,
        treatments: ["polaroid", "torn", "phone", "browser"],
        look: "punchy",
        mapTheme: "clean",
        cardType: "heavy",
        captionsOverGraphics: "cards",
        sfx: { enabled: true, density: "punchy" },
        lightOnCuts: true,
        host: { characterId: "teacher", place: "corner" },
        blurb: "One idea in under a minute: a bold opening line, quick pictures and a host in the corner.",
        forWhat: "Shorts, Reels and TikToks that explain one thing",
        brief:
            "A short explainer: one idea, told fast. Open on the surprising claim as a card, then show the thing being " +
            "explained, close and simple, one subject per picture in the tall frame. Everyday objects and people stand " +
            "in for abstract ideas. A chart when a number makes the point, a map when a place does. Cut every two or " +
            "three seconds and end on the answer.",
    },
    {
        ...common,
        id: "news-explainer",
        label: "News explainer",
        frame: "16:9",
        pacing: "standard",
        graphicKinds: ["chart", "map", "timeline", "motion-graphic"],
        hookStyles: ["countdown", "number", "statement"],
        chapterTitles: true,
        timeJumps: true,
        reHooks: true,
        reHookEverySec: 75,
        nameTags: true,
        treatments: ["clipping", "old-tv", "cctv", "browser", "phone"],
        look: "cinematic",
        mapTheme: "clean",
        cardType: "clean",
        captionsOverGraphics: "cards",
        sfx: { enabled: true, density: "balanced" },
        lightOnCuts: false,
        host: { characterId: "anchor", place: "corner" },
        blurb: "Clear and current: the key facts as cards, maps of where it happens, charts of what changed.",
        forWhat: "Explainers of current events, economics and politics",
        brief:
            "A news explainer: clear, current and even-handed. Real places, buildings, crowds and officials at work, " +
            "framed as a news camera would, with screens and documents where the story is about them. A map where the " +
            "story happens, a chart for every figure that changed, a timeline for how it unfolded. Name the people " +
            "who speak; a card for the one fact the viewer must remember.",
    },
];

/** The picture sources a template may leave in the director's palette. */
export const PICTURE_SOURCES = ["ai-image", "stock-image", "stock-video"];

export function findTemplate(id: string | undefined): Template | undefined {
    return TEMPLATES.find((t) => t.id === id);
}
