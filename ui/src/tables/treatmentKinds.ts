// The 31 picture treatment kinds: how each shows its picture, how many pictures it uses, its text slots, the words
// that call for it, and its sound cues.

export interface Cue {
    id: string;
    ms: number;
    gain: number;
}

export type TextRole = "caption" | "headline" | "card" | "plate" | "date" | "heading" | "name" | "quote" | "figure";

export interface Slot {
    label: string;
    max: number;
}

export interface TreatmentKind {
    id: string;
    label: string;
    hint: string;
    mode: "drop" | "full";
    /** Pictures shown and pictures needed. */
    uses: number;
    needs: number;
    group: "photo" | "text";
    /** Chosen only when asked for, never automatically. */
    onRequest?: boolean;
    text?: Slot & { role: TextRole };
    kicker?: Slot & { numeral?: boolean };
    sub?: Slot;
    cues: Cue[];
}

const cue = (id: string, ms: number, gain: number): Cue => ({ id, ms, gain });
const drop = "drop" as const;
const full = "full" as const;
const photo = "photo" as const;
const textGroup = "text" as const;
const thud = [cue("swoosh-fast-with-thud", 50, 0.8)];

export const TREATMENT_KINDS: TreatmentKind[] = [
    {
        id: "print",
        label: "Framed print",
        hint: "A white-bordered print drops onto a wood desk",
        mode: drop,
        uses: 1,
        needs: 1,
        group: photo,
        cues: thud,
    },
    {
        id: "polaroid",
        label: "Polaroid",
        hint: "Lands on paper with a handwritten caption",
        mode: drop,
        uses: 1,
        needs: 1,
        group: photo,
        text: { role: "caption", label: "Caption", max: 5 },
        cues: [cue("shutter-zenit", 0, 0.8), cue("thump-soft-1", 700, 0.8)],
    },
    {
        id: "torn",
        label: "Torn paper",
        hint: "Torn, fibrous edges, on a wood desk",
        mode: drop,
        uses: 1,
        needs: 1,
        group: photo,
        cues: thud,
    },
    {
        id: "clipping",
        label: "Newspaper clipping",
        hint: "Newsprint photo under a headline",
        mode: drop,
        uses: 1,
        needs: 1,
        group: photo,
        text: { role: "headline", label: "Headline", max: 9 },
        cues: thud,
    },
    {
        id: "scrapbook",
        label: "Scrapbook",
        hint: "Three prints land one after another, taped down",
        mode: full,
        uses: 3,
        needs: 3,
        group: photo,
        cues: [cue("thump-soft-2", 50, 0.8), cue("thump-soft-2", 500, 0.8), cue("thump-soft-2", 950, 0.8)],
    },
    {
        id: "film-strip",
        label: "Film strip",
        hint: "A 35 mm strip slides in and stops on this picture",
        mode: full,
        uses: 5,
        needs: 3,
        group: photo,
        cues: [cue("swoosh-quick-low", 50, 0.9), cue("analog-shutter", 1250, 0.9)],
    },
    {
        id: "old-tv",
        label: "Old TV",
        hint: "A wooden set switches on, scan lines and flicker",
        mode: full,
        uses: 1,
        needs: 1,
        group: photo,
        cues: [cue("ui-sound-off", 150, 0.8), cue("vintage-flash", 300, 0.6)],
    },
    {
        id: "projector",
        label: "Projector",
        hint: "Projected on a dark wall, with a dusty beam",
        mode: full,
        uses: 1,
        needs: 1,
        group: photo,
        cues: [cue("analog-shutter", 200, 1), cue("camera-focus-and-shutter", 250, 0.4)],
    },
    {
        id: "magnifier",
        label: "Magnifier",
        hint: "A lens glides over the photo and enlarges it",
        mode: full,
        uses: 1,
        needs: 1,
        group: photo,
        cues: [cue("swoosh-2", 400, 0.8), cue("thump-soft-3", 1600, 0.6)],
    },
    {
        id: "evidence",
        label: "Evidence board",
        hint: "Photos and a card pinned to cork, red string between",
        mode: full,
        uses: 2,
        needs: 2,
        group: photo,
        text: { role: "card", label: "Card", max: 5 },
        cues: [
            cue("pop-sound", 550, 0.8),
            cue("pop-sound", 1050, 0.8),
            cue("pop-sound", 1550, 0.8),
            cue("swish-1", 1900, 0.7),
        ],
    },
    {
        id: "gallery",
        label: "Gallery frame",
        hint: "A spotlight clicks on over a gilt frame",
        mode: drop,
        uses: 1,
        needs: 1,
        group: photo,
        text: { role: "plate", label: "Plate", max: 5 },
        cues: [cue("click-button", 300, 1), cue("inception-thump", 320, 0.6)],
    },
    {
        id: "torn-reveal",
        label: "Torn reveal",
        hint: "The last picture tears apart to reveal this one",
        mode: full,
        uses: 2,
        needs: 2,
        group: photo,
        cues: [cue("swish-slicing", 950, 1), cue("swoosh-crash", 1050, 0.8)],
    },
    {
        id: "instant",
        label: "Instant develop",
        hint: "An instant photo slides in and develops",
        mode: full,
        uses: 1,
        needs: 1,
        group: photo,
        cues: [cue("shutter-zenit", 0, 0.9), cue("swoosh-quick-low", 150, 0.6)],
    },
    {
        id: "sketch-reveal",
        label: "Sketch reveal",
        hint: "A hand draws the picture, then its colour comes in",
        mode: full,
        uses: 1,
        needs: 1,
        group: photo,
        onRequest: true,
        cues: [cue("simple-whoosh-2", 150, 0.35)],
    },
    {
        id: "cctv",
        label: "CCTV camera",
        hint: "Grainy security-camera picture, REC blinking, the clock running",
        mode: full,
        uses: 1,
        needs: 1,
        group: photo,
        text: { role: "date", label: "Date", max: 6 },
        cues: [cue("ui-sound-off", 0, 0.5)],
    },
    {
        id: "phone",
        label: "Phone screen",
        hint: "A phone slides up with the picture as a post",
        mode: drop,
        uses: 1,
        needs: 1,
        group: photo,
        text: { role: "caption", label: "Caption", max: 8 },
        cues: [cue("swoosh-quick-low", 100, 0.8), cue("notification-1", 850, 0.45)],
    },
    {
        id: "viewfinder",
        label: "Camera viewfinder",
        hint: "Through a camera: the focus box snaps on, REC runs",
        mode: full,
        uses: 1,
        needs: 1,
        group: photo,
        cues: [cue("camera-focus-and-shutter", 250, 0.5), cue("ui-sound-4", 850, 0.5)],
    },
    {
        id: "browser",
        label: "Browser window",
        hint: "A browser window opens with the picture under a headline",
        mode: drop,
        uses: 1,
        needs: 1,
        group: photo,
        text: { role: "headline", label: "Headline", max: 8 },
        cues: [cue("click-button", 50, 0.7), cue("ui-sound", 150, 0.5)],
    },
    {
        id: "darkroom",
        label: "Darkroom developing",
        hint: "Under red light, the photo comes up in the developing tray",
        mode: full,
        uses: 1,
        needs: 1,
        group: photo,
        cues: [cue("made-rain", 0, 0.18)],
    },
    {
        id: "postcard",
        label: "Postcard",
        hint: "A stamped, postmarked postcard drops onto the desk",
        mode: drop,
        uses: 1,
        needs: 1,
        group: photo,
        text: { role: "caption", label: "Written line", max: 6 },
        cues: thud,
    },
    {
        id: "wanted",
        label: "Wanted poster",
        hint: "An old printed poster nailed to a plank wall, the picture in sepia",
        mode: drop,
        uses: 1,
        needs: 1,
        group: photo,
        text: { role: "headline", label: "Heading", max: 4 },
        cues: [cue("swoosh-2", 100, 0.7), cue("thump-soft-2", 600, 0.8)],
    },
    {
        id: "contact-sheet",
        label: "Contact sheet",
        hint: "Frames on a contact sheet; a red pencil rings this one",
        mode: full,
        uses: 6,
        needs: 1,
        group: photo,
        cues: [cue("made-marker-1", 500, 0.9), cue("swoosh-quick-low", 1600, 0.5)],
    },
    {
        id: "headline",
        label: "Headline",
        hint: "A big headline low on the picture, a slow push-in",
        mode: full,
        uses: 1,
        needs: 1,
        group: textGroup,
        text: { role: "heading", label: "Headline", max: 8 },
        kicker: { label: "Label above", max: 4 },
        sub: { label: "Line under", max: 14 },
        cues: [cue("swoosh-quick-low", 250, 0.55)],
    },
    {
        id: "chapter",
        label: "Chapter title",
        hint: "The picture fades to grey, a big number fills in",
        mode: full,
        uses: 1,
        needs: 1,
        group: textGroup,
        text: { role: "heading", label: "Title", max: 6 },
        kicker: { label: "Number", max: 1, numeral: true },
        sub: { label: "Line under", max: 8 },
        cues: [cue("deep-whoosh-2", 100, 0.6), cue("thump-soft-3", 900, 0.6)],
    },
    {
        id: "place-stamp",
        label: "Place stamp",
        hint: "A place or date typed in at the bottom, with a pin",
        mode: full,
        uses: 1,
        needs: 1,
        group: textGroup,
        text: { role: "date", label: "Place or date", max: 6 },
        sub: { label: "Line under", max: 8 },
        cues: [cue("ui-sound-4", 450, 0.45)],
    },
    {
        id: "point-label",
        label: "Pointing label",
        hint: "A handwritten label with an arrow to a spot on the picture",
        mode: full,
        uses: 1,
        needs: 1,
        group: textGroup,
        text: { role: "caption", label: "Label", max: 7 },
        sub: { label: "Second line", max: 8 },
        cues: [cue("pop-sound", 350, 0.4)],
    },
    {
        id: "lower-third",
        label: "Name tag",
        hint: "A name and a role slide in at the bottom",
        mode: full,
        uses: 1,
        needs: 1,
        group: textGroup,
        text: { role: "name", label: "Name", max: 4 },
        sub: { label: "Role", max: 7 },
        cues: [cue("swipe", 150, 0.5)],
    },
    {
        id: "pull-quote",
        label: "Quote",
        hint: "The picture darkens behind a quote in large type",
        mode: full,
        uses: 1,
        needs: 1,
        group: textGroup,
        text: { role: "quote", label: "Quote", max: 16 },
        sub: { label: "Who said it", max: 5 },
        cues: [cue("simple-whoosh-1", 300, 0.5)],
    },
    {
        id: "split-panel",
        label: "Split screen",
        hint: "The picture slides aside for a headline panel",
        mode: full,
        uses: 1,
        needs: 1,
        group: textGroup,
        text: { role: "heading", label: "Headline", max: 8 },
        kicker: { label: "Label above", max: 4 },
        sub: { label: "Line under", max: 14 },
        cues: [cue("swoosh-2", 50, 0.6)],
    },
    {
        id: "big-stat",
        label: "Big number",
        hint: "A figure counts up over the darkened picture",
        mode: full,
        uses: 1,
        needs: 1,
        group: textGroup,
        text: { role: "figure", label: "Figure", max: 2 },
        kicker: { label: "Label above", max: 5 },
        sub: { label: "Line under", max: 8 },
        cues: [cue("swoosh-quick-low", 150, 0.5), cue("thump-soft-1", 1450, 0.6)],
    },
    {
        id: "boxed-words",
        label: "Boxed headline",
        hint: "Each line of the headline on its own white box",
        mode: full,
        uses: 1,
        needs: 1,
        group: textGroup,
        text: { role: "heading", label: "Headline", max: 10 },
        kicker: { label: "Tab above", max: 3 },
        cues: [cue("pop-sound", 250, 0.5)],
    },
];

export function treatmentKind(id: string | undefined): TreatmentKind | undefined {
    return TREATMENT_KINDS.find((k) => k.id === id);
}

/** "x(s)" stands for "x" and "xs". */
function forms(list: string): string[] {
    return list.split(",").flatMap((raw) => {
        const w = raw.trim();
        const m = /^([^()]{1,60})\((\w{1,4})\)$/.exec(w);
        return m ? [m[1]!, m[1]! + m[2]!] : [w];
    });
}

const CUE_LISTS: Record<string, string> = {
    cctv:
        "cctv, security camera(s), security footage, security video, surveillance, caught on camera, caught on tape, " +
        "caught on video, police, crime(s), robbery, robbed, burglar(s), burglary, thief, thieves, suspect(s), heist, " +
        "break-in, stolen, kidnapped, kidnapping, murder(ed), detective(s), investigator(s)",
    phone:
        "phone(s), smartphone(s), iphone(s), android, app(s), instagram, tiktok, facebook, twitter, youtube, social media, " +
        "posted, post(s), viral, text message(s), texted message(s), selfie(s), influencer(s), followers, likes, scroll, " +
        "scrolled, scrolling",
    viewfinder:
        "filmed, filming, film crew, camera(s), cameraman, camerawoman, recorded, recording, documentary, documentaries, " +
        "crew(s), vlog(s), vlogged, vlogging, lens, on tape, video, videoed",
    browser:
        "internet, online, website(s), webpage(s), web page(s), the web, google, googled, searched, searches, search for, " +
        "search online, browser(s), email(s), blog(s), reddit, wikipedia, hacker(s), hacked, download(s), downloaded, " +
        "forum(s), article(s)",
    darkroom:
        "photograph(s), photographed, photographer(s), darkroom, negative(s), developed, first photo, first photograph, " +
        "first picture, snapshot(s), old photo(s), took a photo, took a picture, took the photo, took the picture, " +
        "took this photo, took this picture",
    postcard:
        "postcard(s), travel, travelled, traveled, travelling, traveling, traveller(s), traveler(s), trip(s), holiday(s), " +
        "vacation(s), visit, visited, visiting, visitors, journey, arrived in, sailed to, sailed for, letter(s), wrote home, " +
        "mail, mailed, souvenir(s), tourist(s), tourism, abroad",
    wanted:
        "wanted, outlaw(s), bounty, bounties, reward(s), fugitive(s), bandit(s), gang(s), gangster(s), robbed, " +
        "desperado(s), manhunt, on the run, escaped, criminal(s)",
    "contact-sheet":
        "photographer(s), photojournalist(s), photos, photographs, roll of film, rolls of film, frames, snapped, shutter, " +
        "magazine(s), press photo(s), took the photo, took the picture, took the shot, took a photo, took a picture, " +
        "took a shot, took this photo, took this picture, took this shot, picture editor(s)",
};

export const CUE_WORDS: Record<string, string[]> = Object.fromEntries(
    Object.entries(CUE_LISTS).map(([kind, list]) => [kind, forms(list)]),
);

const TOKEN = /[\p{L}\p{N}]{1,100}(?:-[\p{L}\p{N}]{1,100}){0,5}/gu;

interface CueMatcher {
    words: Set<string>;
    phrases: string[];
}

const MATCHERS: Record<string, CueMatcher> = Object.fromEntries(
    Object.entries(CUE_WORDS).map(([kind, list]) => [
        kind,
        {
            words: new Set(list.filter((w) => !w.includes(" "))),
            phrases: list.filter((w) => w.includes(" ")).map((w) => ` ${w} `),
        },
    ]),
);

/** The words of a text as cue words are looked up: lower case, hyphenated words also in their parts. */
export class CueText {
    readonly tokens: Set<string>;
    readonly joined: string;
    constructor(text: string) {
        const found = text.toLowerCase().match(TOKEN) ?? [];
        this.joined = ` ${found.join(" ")} `;
        this.tokens = new Set(found);
        for (const t of found) if (t.includes("-")) for (const part of t.split("-")) this.tokens.add(part);
    }
}

/** Whether a kind has cue words. */
export function hasCueWords(kind: string): boolean {
    return kind in MATCHERS;
}

/** Whether the words call for the kind (always false for a kind without cue words). */
export function cueWordsHeld(kind: string, words: string | CueText): boolean {
    const m = MATCHERS[kind];
    if (!m) return false;
    const text = typeof words === "string" ? new CueText(words) : words;
    for (const t of text.tokens) if (m.words.has(t)) return true;
    return m.phrases.some((ph) => text.joined.includes(ph));
}
