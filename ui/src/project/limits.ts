// The most a project holds of what a person sees and edits on screen. The drawn limits are those of the drawings
// themselves (no chart draws more than 8 points, no timeline more than 6 events, no map more than 8 places, no
// stick-figure scene more than 2 groups of 12 figures, no board more than its 20 pages of 7 things, no page more
// things than it has slots); the text limits are far above any real script, narration, prompt or card, and only
// keep a damaged or pasted-in document from stalling the page. Opening a project cuts to them (with a note), and
// the editors stop there.

export const LIMITS = {
    /** Points of a chart: the most any chart kind draws. */
    chartPoints: 8,
    /** Events of a timeline graphic. */
    timelineEvents: 6,
    /** Places of a map: the most any map kind shows. */
    mapPlaces: 8,
    /** A stick-figure scene: its groups, the figures of a group, its props and its labels. */
    figureGroups: 2,
    figuresInGroup: 12,
    figureObjects: 3,
    figureLabels: 3,
    /** Things drawn on one board (its elements, or the shots of a board scene): 20 pages of at most 7 things. */
    boardThings: 140,
    /** Things one page of a board shows: one in each of the 19 slots of its layout. */
    pageThings: 19,
    /** Points of one list of a picture's drawing order, each naming a part of the picture. */
    orderPoints: 40,
    /** Frames a second of a video: every drawn clip is drawn at the project's rate. */
    fps: 120,
    /** The longest scene, narration take or recording, in ms: a day. */
    mediaMs: 86_400_000,
    /** The script, about four and a half hours of narration. */
    scriptChars: 250_000,
    /** One scene's narration (or the text of a recording's transcript slice). */
    narrationChars: 10_000,
    /** A picture prompt. */
    promptChars: 4_000,
    /** The words of a card, a text clip or a heading. */
    cardChars: 500,
    /** A short text of a drawn record: a label, a title, a place name, a date. */
    labelChars: 200,
    /** A project's title. */
    titleChars: 200,
    /** Timed words of one scene. */
    sceneWords: 5_000,
    /** Timed words of a whole recording. */
    recordingWords: 100_000,
    /** Marks laid over one picture: ten times the most the automatic marks put on a shot. */
    shotMarks: 20,
    /** Lines of a key word shown line by line: as many as stand one above another on a frame. */
    markLines: 10,
    /** Beats of a scene's host: one a sentence, and a scene has at most as many sentences as timed words. */
    hostBeats: 5_000,
    /** The least time between two of the music's beats, ms: they are found at least half a beat apart at 180 bpm. */
    musicBeatGapMs: 100,
} as const;

const count = (n: number) => n.toLocaleString("en-US");

/** The sentence for a list cut to its limit: "Scene 3, shot 2: the chart had 10,000 points; it draws at most 8, …". */
export function cutListSentence(where: string, record: string, items: string, had: number, max: number, verb: string) {
    return `${where}: the ${record} had ${count(had)} ${items}; it ${verb} at most ${count(max)}, so the rest were left out.`;
}

/** The sentence for a text cut to its limit. */
export function cutTextSentence(where: string, what: string, had: number, max: number): string {
    return `${where}: the ${what} was ${count(had)} characters long; only its first ${count(max)} are kept.`;
}

/** A text cut to `max` UTF-16 units without splitting a character made of two. */
export function cutText(text: string, max: number): string {
    if (text.length <= max) return text;
    const end = /[\uD800-\uDBFF]/.test(text[max - 1] ?? "") ? max - 1 : max;
    return text.slice(0, end);
}

/** What an editor shows when a typed or pasted text reached its limit. */
export function textLimitNote(what: string, max: number): string {
    return `The ${what} holds at most ${count(max)} characters; the rest was cut.`;
}
