// From a shot's marks to their clips: when each mark shows (on-thing marks wait for the camera to hold still), the
// inputs a mark clip is drawn from (their JSON text is its key), the overlays the render request lays over the
// picture, and which marks must be drawn again.

import { splitWords, type DrawnClip, type Project, type Scene, type Shot } from "../../project/document";
import { cameraFor, type CameraTimes } from "../../project/camera";
import { screenMark } from "../../project/screenText";
import { sceneLength, wordStarts } from "../../project/timing";
import { sceneSpans } from "../../project/shotSpans";
import { isPlainPicture, thingBox, type Box } from "../../project/things";
import { cardTypeStyle } from "../card/cardInputs";
import { FREE_KINDS, drawTime, isOnThing, markKind, type Mark, type MarkKind } from "./markKinds";
import { clipRect, keptInside, type LayoutInputs, type MarkInputs, type PxBox } from "./markLayout";

export type { MarkInputs } from "./markLayout";

const DEFAULT_ACCENT = "#8b5cf6";

/** The marks stored on a shot, leaving out entries that are not marks. */
export function marksOf(shot: Pick<Shot, "marks">): Mark[] {
    const list = shot.marks;
    if (!Array.isArray(list)) return [];
    return list.filter(
        (m): m is Mark =>
            typeof m === "object" && m !== null && typeof (m as Mark).id === "string" && !!markKind((m as Mark).kind),
    );
}

/** A shot in its scene: its words (scene indices), their starts relative to the shot, start and length. */
export interface ShotSpanOfMarks {
    scene: Scene;
    shot: Shot;
    /** First word index and one past the last. */
    from: number;
    to: number;
    words: string[];
    /** A scene word's start relative to the shot's start. */
    at: (word: number) => number;
    /** Start in the scene and length. */
    startMs: number;
    durationMs: number;
    sceneIndex: number;
    shotIndex: number;
}

/** The span of a shot of the project, when it is timed. */
export function shotSpanOf(project: Project, scene: Scene, shot: Shot): ShotSpanOfMarks | undefined {
    const sceneIndex = project.scenes.indexOf(scene);
    const span = sceneSpans(project, scene, Math.max(0, sceneIndex), 0).find((s) => s.shot.id === shot.id);
    if (!span) return undefined;
    const starts = wordStarts(scene, sceneLength(scene));
    return {
        scene,
        shot: span.shot,
        from: span.firstWord,
        to: span.firstWord + span.words.length,
        words: splitWords(scene.narration),
        at: (w) => (starts[w] ?? 0) - span.startMs,
        startMs: span.startMs,
        durationMs: span.durationMs,
        sceneIndex,
        shotIndex: span.shotIndex,
    };
}

/** The camera of a shot over its span. */
export function shotCamera(span: ShotSpanOfMarks): CameraTimes {
    const starts = wordStarts(span.scene, sceneLength(span.scene));
    return cameraFor(span.shot.animation?.kenBurns, starts, span.startMs, span.durationMs);
}

export interface MarkTimes {
    startMs: number;
    untilMs: number;
    clipMs: number;
}

const wordCount = (text: string | undefined) => splitWords(text ?? "").length;

/** When a mark shows in its shot (ms from the shot's start) and how long its clip is; none when it cannot show. */
export function markTimes(mark: Mark, span: ShotSpanOfMarks, camera: CameraTimes): MarkTimes | undefined {
    const lines = mark.lines ?? [];
    const word = lines.length > 0 ? lines[0]!.word : mark.word;
    if (typeof word !== "number" || word < span.from || word >= span.to) return undefined;
    const i = Math.max(0, span.at(word));
    const draw = drawTime(mark, span.at);
    let start: number;
    let until: number;
    if (isOnThing(mark.kind)) {
        const hold = camera.holdFrom(i);
        if (!hold || hold.from > i + 1500) return undefined;
        start = hold.from + (hold.from > i ? 60 : 0);
        until = hold.to;
    } else {
        start = i;
        if (mark.kind === "word" && lines.length > 1)
            until = Math.max(0, span.at(lines[lines.length - 1]!.word)) + 1500;
        else if (mark.kind === "word") until = start + Math.max(1700, 700 + 320 * wordCount(mark.text));
        else if (mark.kind === "icons") until = start + draw + 1700;
        else if (mark.kind === "counter") until = start + 2800;
        else until = start + 2600;
    }
    until = Math.min(until, span.durationMs);
    const shown = until - start;
    const extra = mark.kind === "callout" ? 1200 : mark.kind === "figure" ? 1300 : 400;
    if (shown < Math.max(900, draw + extra)) return undefined;
    const clipMs = markKind(mark.kind)?.moves ? Math.max(draw, Math.min(9000, shown)) : draw;
    return { startMs: Math.round(start), untilMs: Math.round(until), clipMs: Math.round(clipMs) };
}

/** The seed of a mark's random parts, from its id. */
export function markSeed(id: string): number {
    let h = 0;
    for (const ch of id) h = (h * 31 + ch.charCodeAt(0)) % 9973;
    return h;
}

/** The frame size of a project's aspect ratio. */
export function frameOf(project: Pick<Project, "aspectRatio">): { w: number; h: number } {
    return project.aspectRatio === "9:16" ? { w: 1080, h: 1920 } : { w: 1920, h: 1080 };
}

const pxBox = (b: Box, w: number, h: number): PxBox => [b[0] * w, b[1] * h, b[2] * w, b[3] * h];

/**
 * The inputs of a mark's clip with its times, through the camera's view at the mark's start + 1 ms; none when the
 * mark cannot show or its thing is not usable there.
 */
export function markInputs(
    project: Project,
    span: ShotSpanOfMarks,
    mark: Mark,
    camera: CameraTimes = shotCamera(span),
): { inputs: MarkInputs; startMs: number; untilMs: number } | undefined {
    const times = markTimes(mark, span, camera);
    if (!times) return undefined;
    const { w, h } = frameOf(project);
    const view = camera.at(times.startMs + 1);
    const boxOf = (label: string | undefined) => {
        const b = label ? thingBox(span.shot.visual, label, project.aspectRatio, view) : undefined;
        return b && pxBox(b, w, h);
    };
    const onThing = isOnThing(mark.kind);
    const box = boxOf(mark.thing);
    if (onThing && !box) return undefined;
    const free = FREE_KINDS.includes(mark.kind as MarkKind);
    const firstLine = mark.lines?.[0]?.word;
    const lineStart = firstLine !== undefined ? span.at(firstLine) : 0;
    // The words are drawn as they show on screen (in another language or letters when the project converts them);
    // when the mark shows follows the words as said.
    const shown = screenMark(project, mark);
    const text = shown.text ?? shown.lines?.map((l) => l.text).join(" ") ?? "";
    const base: LayoutInputs = {
        kind: mark.kind,
        w,
        h,
        icon: mark.icon || "user",
        count: typeof mark.count === "number" ? mark.count : 1,
        size: free ? Math.max(0.5, Math.min(1, typeof mark.size === "number" ? mark.size : 1)) : 1,
        action: mark.action || "point",
        type: cardTypeStyle(project, text),
        accent: project.caption?.highlight || DEFAULT_ACCENT,
        seed: markSeed(mark.id),
    };
    if (onThing) base.box = box;
    else
        base.at = mark.at
            ? [mark.at[0] * w, mark.at[1] * h]
            : box
              ? [(box[0] + box[2]) / 2, (box[1] + box[3]) / 2 - 90]
              : [w / 2, 0.22 * h];
    if (shown.text !== undefined) base.text = shown.text;
    if (shown.sub !== undefined) base.sub = shown.sub;
    if (shown.lines)
        base.lines = shown.lines.map((l) => ({ text: l.text, atMs: Math.round(span.at(l.word) - lineStart) }));
    if (mark.who) base.who = mark.who;
    if (mark.small) base.small = true;
    if (mark.object) base.object = mark.object;
    if (mark.kind === "route") {
        const from = boxOf(mark.from);
        if (from) base.from = from;
    }
    if (free) base.at = keptInside(base);
    const inputs: MarkInputs = { ...base, rect: clipRect(base), clipMs: times.clipMs };
    return { inputs, startMs: times.startMs, untilMs: times.untilMs };
}

export const markKey = (inputs: MarkInputs): string => JSON.stringify(inputs);

/** Media id of a mark's clip. */
export const markMediaId = (shotId: string, markId: string): string => `${shotId}_mk${markId}`;

/** The marks of a shot that are drawn, with their spans; the project's setting "off" hides automatic ones. */
export function shownMarks(project: Project, scene: Scene, shot: Shot): Mark[] {
    const marks = marksOf(shot);
    if (marks.length === 0 || !isPlainPicture(scene, shot)) return [];
    if (project.marks === "off" && shot.marksBy !== "user") return [];
    return marks;
}

export interface MarkOverlay {
    path: string;
    /** Fractions of the frame. */
    x: number;
    y: number;
    w: number;
    h: number;
    startMs: number;
    untilMs: number;
}

/** The current mark clips of a shot as overlays of the render request (times from the shot's start). */
export function markOverlays(
    project: Project,
    scene: Scene,
    shot: Shot,
    checks: (mark: Mark) => boolean = () => true,
): MarkOverlay[] {
    const span = shotSpanOf(project, scene, shot);
    if (!span) return [];
    const camera = shotCamera(span);
    return shownMarks(project, scene, span.shot).flatMap((mark) => {
        if (!mark.clip?.path || !checks(mark)) return [];
        const made = markInputs(project, span, mark, camera);
        if (!made || mark.clip.key !== markKey(made.inputs)) return [];
        const { rect, w, h } = made.inputs;
        return [
            {
                path: mark.clip.path,
                x: rect.x / w,
                y: rect.y / h,
                w: rect.w / w,
                h: rect.h / h,
                startMs: made.startMs,
                untilMs: made.untilMs,
            },
        ];
    });
}

export type { DrawnClip };
