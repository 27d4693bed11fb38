// The "Words & marks" editor's model: a shot's marks as the editor lists them (with the problems that keep one from
// being drawn, or why it does not show), the words a new mark can start on, and what each edit writes. Every edit
// makes the list the user's own; "Automatic" gives the shot back to the automatic marks.

import { markInputs, marksOf, markTimes, shotCamera, shotSpanOf } from "../../draw/marks/markInputs";
import { FREE_KINDS, isOnThing, markKind, type Mark, type MarkKind } from "../../draw/marks/markKinds";
import { isVehicle, markProblems } from "../../draw/marks/markProblems";
import { PROPS } from "../../draw/props/drawProp";
import type { Project, Scene, Shot, VisualAsset } from "../../project/document";
import { LIMITS } from "../../project/limits";
import { sceneShots } from "../../project/timing";
import { thingsOf } from "../../project/things";
import { markDefaultText, markIds, resetShotMarks, setShotMarks } from "../marks/placeMarks";

export const CAMERA_MOVING = "Not shown: the camera is still moving when this is said, or the thing is off screen.";
export const TOO_LATE = "Not shown: too close to the end of the shot.";
export const NEEDS_THINGS = "Needs the things in this picture found by Gemini or OpenAI (Camera → Find things).";
/** Said instead once the picture was looked at and nothing was found in it: the Camera editor then offers to look again. */
export const NOTHING_FOUND = "Nothing was found in this picture to put a mark on (Camera → Look again).";

/** Said in place of adding once a shot holds as many marks as a picture shows. */
export const MARKS_FULL = `A shot holds at most ${LIMITS.shotMarks} marks. Remove one to add another.`;

/** Why marks on a thing cannot be added: no thing found yet, or the picture was looked at and held none. */
export function needsThingsText(visual: VisualAsset | undefined): string {
    return visual?.thingsBy ? NOTHING_FOUND : NEEDS_THINGS;
}

/** What the editor asks when a mark of a kind is added: the word it starts on. */
export const WORD_PROMPTS: Record<MarkKind, string> = {
    word: "Click the word to pop on.",
    circle: "Click the word that names the thing.",
    underline: "Click the word that names the thing.",
    arrow: "Click the word that names the thing.",
    highlight: "Click the word that names the thing.",
    cross: "Click the word that names the thing.",
    tick: "Click the word that names the thing.",
    callout: "Click the first word of the name.",
    counter: "Click the number.",
    icons: "Click the number of things (2 to 20).",
    stamp: "Click the first word of the date.",
    figure: "Click the word that names the thing.",
    route: "Click the word that names where it goes.",
};

/** The props that can travel a route (they drive, fly or sail), for the route's vehicle. */
export const ROUTE_VEHICLES: readonly { id: string; name: string }[] = PROPS.filter((p) => isVehicle(p.id)).map(
    (p) => ({ id: p.id, name: p.name }),
);

/** One word of the shot: its index in the scene's narration and its text. */
export interface ShotWord {
    index: number;
    text: string;
}

export interface MarkRow {
    mark: Mark;
    label: string;
    /** The word it starts on, as said. */
    word?: string;
    /** Why it is not drawn: its problems, else why it does not show. */
    problems: string[];
    hidden?: string;
}

export interface ShotMarks {
    scene: Scene;
    shot: Shot;
    words: ShotWord[];
    /** Labels of the things found in the picture. */
    things: string[];
    rows: MarkRow[];
    /** The user set this shot's marks. */
    byUser: boolean;
    /** The shot holds as many marks as a picture shows: no mark can be added. */
    full: boolean;
}

function findShot(project: Project, sceneId: string, shotId: string): { scene: Scene; shot: Shot } | undefined {
    const scene = project.scenes.find((s) => s.id === sceneId);
    const shot = scene && sceneShots(scene, project.sourceMode).find((s) => s.id === shotId);
    return scene && shot ? { scene, shot } : undefined;
}

/** The shot's marks as the editor lists them; none when the shot is not timed. */
export function shotMarks(project: Project, sceneId: string, shotId: string): ShotMarks | undefined {
    const found = findShot(project, sceneId, shotId);
    const span = found && shotSpanOf(project, found.scene, found.shot);
    if (!found || !span) return undefined;
    const said = span.words.slice(span.from, span.to);
    const words = said.map((text, k) => ({ index: span.from + k, text }));
    const camera = shotCamera(span);
    const rows = marksOf(span.shot).map((mark): MarkRow => {
        const first = mark.lines?.[0]?.word ?? mark.word;
        const row: MarkRow = {
            mark,
            label: markKind(mark.kind)?.label ?? mark.kind,
            problems: markProblems(mark, said, span.shot.visual),
        };
        if (typeof first === "number" && span.words[first] !== undefined) row.word = span.words[first];
        if (row.problems.length === 0 && !markInputs(project, span, mark, camera))
            row.hidden = !isOnThing(mark.kind) && !markTimes(mark, span, camera) ? TOO_LATE : CAMERA_MOVING;
        return row;
    });
    return {
        scene: found.scene,
        shot: span.shot,
        words,
        things: [...new Set(thingsOf(span.shot.visual).map((t) => t.label))],
        rows,
        byUser: span.shot.marksBy === "user",
        full: rows.length >= LIMITS.shotMarks,
    };
}

/** The shot's marks with one changed, removed (patch undefined) or added; the list becomes the user's. */
function withMarks(project: Project, sceneId: string, shotId: string, edit: (marks: Mark[]) => Mark[]): Project {
    const found = findShot(project, sceneId, shotId);
    if (!found) return project;
    return setShotMarks(project, sceneId, shotId, edit(marksOf(found.shot)));
}

/**
 * Adds a mark of a kind starting on a word of the shot: its text is the default text from that word, an icon row
 * counts the number clicked, and a mark on a thing marks the given thing (else the first one found). A shot that
 * holds as many marks as a picture shows is left as it is.
 */
export function addMark(
    project: Project,
    sceneId: string,
    shotId: string,
    kind: MarkKind,
    word: number,
    now: () => number,
    thing?: string,
): Project {
    const info = shotMarks(project, sceneId, shotId);
    if (!info || info.full) return project;
    const mark: Mark = { id: markIds(now)(), kind, word };
    const all = info.words.map((w) => w.text);
    const from = word - (info.words[0]?.index ?? 0);
    if (kind === "word" || kind === "callout" || kind === "counter" || kind === "stamp")
        mark.text = markDefaultText(kind, all, from, all.length);
    if (kind === "icons") {
        const n = Number.parseInt((all[from] ?? "").replace(/[^0-9]/gu, ""), 10);
        mark.count = Number.isFinite(n) ? Math.max(2, Math.min(20, n)) : 2;
        mark.icon = "user";
    }
    if (kind === "figure") mark.action = "point";
    if (isOnThing(kind)) mark.thing = thing ?? info.things[0];
    return withMarks(project, sceneId, shotId, (marks) => [...marks, mark]);
}

/** Changes one mark; a kind switched to one on a thing takes the first thing found when it has none. */
export function editMark(
    project: Project,
    sceneId: string,
    shotId: string,
    id: string,
    patch: Partial<Omit<Mark, "id">>,
): Project {
    const things = shotMarks(project, sceneId, shotId)?.things ?? [];
    return withMarks(project, sceneId, shotId, (marks) =>
        marks.map((m) => {
            if (m.id !== id) return m;
            const next: Mark = { ...m, ...patch };
            for (const [k, v] of Object.entries(patch))
                if (v === undefined) delete (next as unknown as Record<string, unknown>)[k];
            if (isOnThing(next.kind) && !next.thing && things[0]) next.thing = things[0];
            return next;
        }),
    );
}

export function removeMark(project: Project, sceneId: string, shotId: string, id: string): Project {
    return withMarks(project, sceneId, shotId, (marks) => marks.filter((m) => m.id !== id));
}

/** "Clear all": the user's empty list, which keeps the automatic marks off this shot. */
export const clearMarks = (project: Project, sceneId: string, shotId: string): Project =>
    setShotMarks(project, sceneId, shotId, []);

/** "Automatic": the shot's marks placed for it again. */
export const automaticMarks = (project: Project, sceneId: string, shotId: string, now: () => number): Project =>
    resetShotMarks(project, sceneId, shotId, now).project;

/** A free-standing mark dragged to a point of the frame, kept within 5–95 % of it; a drag to no point moves nothing. */
export function dragMark(project: Project, sceneId: string, shotId: string, id: string, x: number, y: number) {
    if (Number.isNaN(x) || Number.isNaN(y)) return project;
    const keep = (v: number) => Math.round(Math.min(0.95, Math.max(0.05, v)) * 1000) / 1000;
    return editMark(project, sceneId, shotId, id, { at: [keep(x), keep(y)] });
}

/**
 * Where the shot's free-standing marks stand on the frame (fractions), for dragging: each mark's point and its clip
 * rectangle; marks that do not show are left out.
 */
export function markSpots(
    project: Project,
    sceneId: string,
    shotId: string,
): { id: string; at: [number, number]; rect: { x: number; y: number; w: number; h: number } }[] {
    const found = findShot(project, sceneId, shotId);
    const span = found && shotSpanOf(project, found.scene, found.shot);
    if (!span) return [];
    const camera = shotCamera(span);
    return marksOf(span.shot).flatMap((mark) => {
        if (!FREE_KINDS.includes(mark.kind)) return [];
        const made = markInputs(project, span, mark, camera);
        if (!made?.inputs.at) return [];
        const { w, h, rect, at } = made.inputs;
        return [
            {
                id: mark.id,
                at: [at[0] / w, at[1] / h] as [number, number],
                rect: { x: rect.x / w, y: rect.y / h, w: rect.w / w, h: rect.h / h },
            },
        ];
    });
}
