// The words on screen in another language or in Latin letters: the project's stored conversions, applying them
// to shots, scenes' caption words and text layers, and what still needs converting.

import type { Project, Scene, Shot, WordTiming } from "./document";

export type ScreenTextMode = "original" | "roman" | "translate";

export interface ScreenText {
    mode: string;
    target?: string;
    /** The conversion the stored answers belong to. */
    madeFor?: string;
    strings?: Record<string, string>;
    captions?: Record<string, { sig: string; words: WordTiming[] }>;
}

export const SCREEN_LANGUAGES = [
    "English",
    "Hindi",
    "Urdu",
    "Arabic",
    "Bengali",
    "Punjabi",
    "Tamil",
    "Telugu",
    "Marathi",
    "Gujarati",
    "Spanish",
    "French",
    "German",
    "Portuguese",
    "Italian",
    "Indonesian",
    "Turkish",
    "Russian",
    "Persian",
    "Japanese",
    "Korean",
    "Chinese",
];

/** The languages offered to translate into: these, with a stored target of another name kept first. */
export function screenTargets(target?: string): string[] {
    const stored = target?.trim();
    return stored && !SCREEN_LANGUAGES.includes(stored) ? [stored, ...SCREEN_LANGUAGES] : [...SCREEN_LANGUAGES];
}

const settingOf = (p: Pick<Project, "screenText">): ScreenText | undefined => p.screenText as ScreenText | undefined;

/** "" for the words as spoken, "roman", or "translate:" and the target. */
export function conversionKey(p: Pick<Project, "screenText">): string {
    const st = settingOf(p);
    if (st?.mode === "roman") return "roman";
    if (st?.mode === "translate") return `translate:${st.target?.trim() || "English"}`;
    return "";
}

/** The project shown in another mode; the stored conversions are kept, the target only for "translate". */
export function setScreenTextMode<P extends Pick<Project, "screenText">>(
    p: P,
    mode: ScreenTextMode,
    target?: string,
): P {
    const { target: _old, ...rest } = settingOf(p) ?? { mode: "original" };
    void _old;
    const screenText: ScreenText =
        mode === "translate" ? { ...rest, mode, target: target?.trim() || "English" } : { ...rest, mode };
    return { ...p, screenText };
}

/** The stored conversion table, when it belongs to the current conversion. */
function table(p: Pick<Project, "screenText">): Record<string, string> | undefined {
    const key = conversionKey(p);
    const st = settingOf(p);
    return key && st?.madeFor === key ? (st.strings ?? {}) : undefined;
}

/** Whether a string needs converting: it holds a letter; for "roman" a letter outside the Latin script. */
export function needsConverting(text: string, key: string): boolean {
    if (key === "roman") return /[^\P{L}\p{Script=Latin}]/u.test(text);
    return /\p{L}/u.test(text);
}

/** FNV-1a (32-bit) of a text's UTF-8 bytes. */
function fnv1a(text: string): number {
    let h = 0x811c9dc5;
    for (const byte of new TextEncoder().encode(text)) h = Math.imul(h ^ byte, 0x01000193) >>> 0;
    return h >>> 0;
}

/** The signature of a scene's words: their count, ":" and the hash of every word with its times. */
export function wordsSig(words: readonly WordTiming[]): string {
    const text = words.map((w) => `${w.word}@${w.startMs}-${w.endMs}`).join("|");
    return `${words.length}:${fnv1a(text).toString(36)}`;
}

type Convert = (s: string) => string;

const str = (v: unknown, c: Convert) => (typeof v === "string" ? c(v) : v);
const strs = (v: unknown, c: Convert) => (Array.isArray(v) ? v.map((x) => str(x, c)) : v);
const rec = (v: unknown): Record<string, unknown> | undefined =>
    v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : undefined;

function withFields(v: unknown, fields: readonly string[], c: Convert): unknown {
    const r = rec(v);
    if (!r) return v;
    const out: Record<string, unknown> = { ...r };
    for (const f of fields) if (f in out) out[f] = str(out[f], c);
    return out;
}

function listOf(v: unknown, fields: readonly string[], c: Convert): unknown {
    return Array.isArray(v) ? v.map((x) => withFields(x, fields, c)) : v;
}

/** Every place of a shot that shows words, with how to convert it; `board` shots keep only their hook. */
function convertShot(shot: Shot, c: Convert, board: boolean): Shot {
    const out: Shot = { ...shot };
    const hook = rec(shot.hook);
    if (hook)
        out.hook = {
            ...hook,
            lead: str(hook.lead, c),
            punch: str(hook.punch, c),
            sub: str(hook.sub, c),
            beats: strs(hook.beats, c),
        };
    if (hook && hook.beats === undefined) delete out.hook!.beats;
    if (board) return out;
    for (const f of ["graphicText", "graphicKicker", "graphicSub"])
        if (typeof out[f] === "string") out[f] = c(out[f] as string);
    if (Array.isArray(out.graphicItems)) out.graphicItems = strs(out.graphicItems, c);
    if (typeof shot.graphicEmphasis === "string" && shot.graphicEmphasis) {
        // An emphasis the conversion dropped from the card is no longer highlighted.
        const emphasis = c(shot.graphicEmphasis);
        const shown = [out.graphicText, ...(Array.isArray(out.graphicItems) ? out.graphicItems : [])].join(" ");
        if (shown.toLowerCase().includes(emphasis.toLowerCase())) out.graphicEmphasis = emphasis;
        else delete out.graphicEmphasis;
    }
    if (shot.chart) {
        const chart = withFields(shot.chart, ["title", "unit"], c) as Record<string, unknown>;
        chart.points = listOf(chart.points, ["label"], c);
        if (chart.stages !== undefined)
            chart.stages =
                Array.isArray(chart.stages) && chart.stages.every((s) => typeof s === "string")
                    ? strs(chart.stages, c)
                    : listOf(chart.stages, ["label"], c);
        out.chart = chart;
    }
    if (shot.map) out.map = withFields(shot.map, ["label", "unit"], c) as Shot["map"];
    if (shot.timeline) {
        const tl = withFields(shot.timeline, ["title"], c) as Record<string, unknown>;
        tl.events = listOf(tl.events, ["when", "label"], c);
        out.timeline = tl;
    }
    if (shot.figures) {
        const fig = withFields(shot.figures, ["tag"], c) as Record<string, unknown>;
        fig.labels = listOf(fig.labels, ["text"], c);
        out.figures = fig;
    }
    if (shot.photoTreatment)
        out.photoTreatment = withFields(shot.photoTreatment, ["text", "kicker", "sub"], c) as Record<string, unknown>;
    return out;
}

const isBoardScene = (scene: Scene) => scene.board?.on === true;

/** How a string shows on screen under the stored current conversion (none when nothing is converted). */
export function screenConverter(p: Pick<Project, "screenText">): Convert | undefined {
    const t = table(p);
    if (!t) return undefined;
    return (s) => {
        const hit = t[s.trim()];
        return typeof hit === "string" && hit.trim() !== "" ? hit : s;
    };
}

// The stored conversions read backwards, one map per stored table.
const inverses = new WeakMap<Record<string, string>, Map<string, string[]>>();

/** The texts a string shown on screen may have been converted from under the stored current conversion. */
export function screenSources(p: Pick<Project, "screenText">): (shown: string) => readonly string[] {
    const t = table(p);
    if (!t) return () => [];
    let back = inverses.get(t);
    if (!back) {
        back = new Map();
        for (const [from, to] of Object.entries(t))
            if (typeof to === "string") back.set(to.trim(), [...(back.get(to.trim()) ?? []), from]);
        inverses.set(t, back);
    }
    const found = back;
    return (shown) => found.get(shown.trim()) ?? [];
}

/** The texts of a picture mark: its words, sub-line and the words of each of its lines. */
export interface MarkText {
    text?: string;
    sub?: string;
    lines?: readonly { text: string }[];
}

/** A picture mark's texts as they show on screen. */
export function screenMark<M extends MarkText>(project: Pick<Project, "screenText">, mark: M): M {
    const c = screenConverter(project);
    return c ? convertMark(mark, c) : mark;
}

function convertMark<M extends MarkText>(mark: M, c: Convert): M {
    const out: M = { ...mark };
    if (typeof mark.text === "string") out.text = c(mark.text);
    if (typeof mark.sub === "string") out.sub = c(mark.sub);
    if (Array.isArray(mark.lines)) out.lines = mark.lines.map((l) => ({ ...l, text: str(l.text, c) as string }));
    return out;
}

/** The texts of an item a board draws: a text with its emphasis, or a chart with its labels and unit. */
export interface BoardText {
    text?: string;
    emphasis?: string;
    chart?: { unit?: string; points: readonly { label: string }[] };
}

/** A board's items with their texts as they show on screen. */
export function screenBoardItems<B extends BoardText>(project: Pick<Project, "screenText">, items: readonly B[]): B[] {
    const c = screenConverter(project);
    return c ? items.map((it) => convertBoardItem(it, c)) : [...items];
}

function convertBoardItem<B extends BoardText>(item: B, c: Convert): B {
    const out: B = { ...item };
    if (typeof item.text === "string") out.text = c(item.text);
    if (typeof item.emphasis === "string") out.emphasis = c(item.emphasis);
    if (item.chart) {
        const chart = { ...item.chart, points: item.chart.points.map((pt) => ({ ...pt, label: c(pt.label) })) };
        if (typeof item.chart.unit === "string") chart.unit = c(item.chart.unit);
        out.chart = chart;
    }
    return out;
}

/** The shot with its on-screen words converted (unchanged when no current conversion is stored). */
export function screenShot(project: Project, shot: Shot): Shot {
    const c = screenConverter(project);
    if (!c) return shot;
    const scene = project.scenes.find((s) => (s as unknown) === shot || s.shots?.some((x) => x.id === shot.id));
    return convertShot(shot, c, scene ? isBoardScene(scene) : false);
}

const projected = new WeakMap<Project, Project>();

/** The project with every scene's shots and every text layer converted; the same copy for the same project. */
export function screenProject(project: Project): Project {
    const c = screenConverter(project);
    if (!c) return project;
    const known = projected.get(project);
    if (known) return known;
    const out: Project = {
        ...project,
        scenes: project.scenes.map((scene) => {
            const board = isBoardScene(scene);
            const s = convertShot(scene as unknown as Shot, c, board) as unknown as Scene;
            if (scene.shots) s.shots = scene.shots.map((shot) => convertShot(shot, c, board));
            return s;
        }),
        tracks: project.tracks.map((t) => ({
            ...t,
            clips: t.clips.map((clip) =>
                clip.kind === "text" && typeof clip.text === "string" ? { ...clip, text: c(clip.text) } : clip,
            ),
        })),
    };
    projected.set(project, out);
    return out;
}

/** The caption words of a scene: the converted ones while they are current and made from these words. */
export function captionWords(project: Project, scene: Scene): WordTiming[] {
    const words = scene.words ?? [];
    const key = conversionKey(project);
    const st = settingOf(project);
    if (!key || st?.madeFor !== key) return words;
    const stored = st.captions?.[scene.id];
    return stored && stored.sig === wordsSig(words) ? stored.words : words;
}

/**
 * Every on-screen string of the project (trimmed, once each, in order). What board scenes draw is planned outside
 * the document: `boards` gives those items.
 */
export function screenStrings(project: Project, boards: readonly BoardText[] = []): string[] {
    const out = new Set<string>();
    const collect: Convert = (s) => {
        const t = s.trim();
        if (t) out.add(t);
        return s;
    };
    for (const scene of project.scenes) {
        const board = isBoardScene(scene);
        for (const shot of scene.shots && scene.shots.length > 0 ? scene.shots : [scene as unknown as Shot]) {
            convertShot(shot, collect, board);
            if (Array.isArray(shot.marks)) for (const m of shot.marks) if (rec(m)) convertMark(m as MarkText, collect);
        }
    }
    for (const item of boards) convertBoardItem(item, collect);
    for (const t of project.tracks)
        for (const clip of t.clips) if (clip.kind === "text" && clip.text) collect(clip.text);
    return [...out];
}

/** The strings still to convert for the current conversion. */
export function pendingStrings(project: Project, boards: readonly BoardText[] = []): string[] {
    const key = conversionKey(project);
    if (!key) return [];
    const st = settingOf(project);
    const done = st?.madeFor === key ? (st.strings ?? {}) : {};
    return screenStrings(project, boards).filter((s) => needsConverting(s, key) && done[s] === undefined);
}

/** The scenes whose caption words still need converting. */
export function pendingCaptionScenes(project: Project): Scene[] {
    const key = conversionKey(project);
    if (!key) return [];
    const st = settingOf(project);
    const stored = st?.madeFor === key ? (st.captions ?? {}) : {};
    return project.scenes.filter((s) => {
        const words = s.words ?? [];
        if (!words.some((w) => needsConverting(w.word, key))) return false;
        return stored[s.id]?.sig !== wordsSig(words);
    });
}

/** Whether some string or caption still needs converting (`boards`: the items board scenes draw). */
export function screenTextPending(project: Project, boards: readonly BoardText[] = []): boolean {
    return pendingStrings(project, boards).length > 0 || pendingCaptionScenes(project).length > 0;
}
