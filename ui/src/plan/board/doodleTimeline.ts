// The lanes of a doodle video's timeline: its boards one after another, every thing drawn from its
// start for its drawing and colouring time, the captions, the voice, the music and the pen; the zoom
// steps; and a drawn thing dragged along the lane landing on the word nearest where it was dropped.
import type { BoardItem } from "../../draw/board/planning/boardItems";
import { splitWords, type Project, type Scene } from "../../project/document";
import { projectTimeline } from "../../project/timing";
import { moveThing } from "./edits";

export interface Bar {
    key: string;
    sceneId: string;
    /** The shot a drawn thing comes from; absent for the notes the plan writes by itself. */
    shotId?: string;
    startMs: number;
    endMs: number;
    label: string;
}

export interface DoodleLanes {
    totalMs: number;
    boards: Bar[];
    drawn: Bar[];
    /** None when the captions are off. */
    captions?: Bar[];
    voice: Bar[];
    music: Bar[];
    pen: Bar[];
}

export const ZOOM_MIN = 1;
export const ZOOM_MAX = 12;
/** A drawn thing moves only when dragged further than this, in pixels. */
export const DRAG_PX = 4;

/** The next zoom, times or divided by 1.5, within 1 to 12. */
export const zoomStep = (zoom: number, closer: boolean): number =>
    Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, closer ? zoom * 1.5 : zoom / 1.5));

/** Joins the pen's drawing spans that touch or overlap. */
function merged(spans: Bar[]): Bar[] {
    const out: Bar[] = [];
    for (const s of [...spans].sort((a, b) => a.startMs - b.startMs)) {
        const last = out[out.length - 1];
        if (last && s.startMs <= last.endMs) last.endMs = Math.max(last.endMs, s.endMs);
        else out.push({ ...s, key: `pen-${out.length}`, label: "" });
    }
    return out;
}

/** The lanes of the video; `itemsOf` gives a board's drawn items (its plan, times in seconds from its start). */
export function doodleLanes(project: Project, itemsOf: (scene: Scene) => readonly BoardItem[]): DoodleLanes {
    const { items: placed, totalMs } = projectTimeline(project.scenes);
    const lanes: DoodleLanes = { totalMs, boards: [], drawn: [], voice: [], music: [], pen: [] };
    const pen: Bar[] = [];
    const sounds = String((project.whiteboard as { sounds?: unknown } | undefined)?.sounds ?? "subtle");
    const groupSize = Math.max(1, project.caption.wordsPerCaption || 4);
    if (project.caption.enabled) lanes.captions = [];
    placed.forEach(({ scene, startMs, endMs }, i) => {
        lanes.boards.push({ key: scene.id, sceneId: scene.id, startMs, endMs, label: `Board ${i + 1}` });
        if (scene.audio) {
            const end = Math.min(endMs, startMs + scene.audio.durationMs);
            lanes.voice.push({ key: `voice-${scene.id}`, sceneId: scene.id, startMs, endMs: end, label: "" });
        }
        for (const it of itemsOf(scene)) {
            const a = startMs + it.at * 1000;
            const bar: Bar = {
                key: `${scene.id}/${it.id}`,
                sceneId: scene.id,
                startMs: a,
                endMs: Math.min(endMs, a + (it.draw + it.colourDur) * 1000),
                label: it.text ?? it.icon ?? it.shape ?? it.kind,
            };
            if (!it.note) bar.shotId = it.id;
            lanes.drawn.push(bar);
            if (!it.enter) pen.push({ ...bar, endMs: Math.min(endMs, a + it.draw * 1000) });
        }
        const words = scene.words ?? [];
        for (let k = 0; lanes.captions && k < words.length; k += groupSize) {
            const group = words.slice(k, k + groupSize);
            lanes.captions.push({
                key: `cap-${scene.id}-${k}`,
                sceneId: scene.id,
                startMs: startMs + group[0]!.startMs,
                endMs: startMs + group[group.length - 1]!.endMs,
                label: group.map((w) => w.word).join(" "),
            });
        }
    });
    if (sounds !== "off") lanes.pen = merged(pen);
    if (project.music.enabled && project.music.path && totalMs > 0)
        lanes.music.push({ key: "music", sceneId: "", startMs: 0, endMs: totalMs, label: project.music.name });
    return lanes;
}

/** The word of a board nearest a time in it (ms from the board's start): the one whose start is closest. */
export function nearestWord(scene: Scene, atMs: number): number {
    const words = scene.words ?? [];
    if (words.length !== splitWords(scene.narration).length || words.length === 0) return 0;
    let best = 0;
    words.forEach((w, i) => {
        if (Math.abs(w.startMs - atMs) < Math.abs(words[best]!.startMs - atMs)) best = i;
    });
    return best;
}

/**
 * The board after a drawn thing was dragged `dx` pixels along the lane at `pxPerMs`: moved to the word
 * nearest where it was dropped; none when it was not dragged far enough to count as a move.
 */
export function draggedThing(project: Project, bar: Bar, dx: number, pxPerMs: number): Scene | undefined {
    if (!bar.shotId || Math.abs(dx) <= DRAG_PX || pxPerMs <= 0) return undefined;
    const { items } = projectTimeline(project.scenes);
    const at = items.find((t) => t.scene.id === bar.sceneId);
    if (!at) return undefined;
    const dropMs = bar.startMs + dx / pxPerMs - at.startMs;
    return moveThing(at.scene, bar.shotId, nearestWord(at.scene, dropMs));
}

/** The side tabs beside the doodle timeline; "thing" is the selected drawn thing's editor. */
export type DoodleTab = "captions" | "music" | "sound" | "board" | "thing";

const VIDEO_TABS: readonly [DoodleTab, string][] = [
    ["captions", "Captions"],
    ["music", "Music"],
    ["sound", "Sound"],
    ["board", "Board"],
];

/** The tabs shown: the video's four, then the selected thing's (named by its kind) while a thing is selected. */
export function doodleTabs(thingLabel: string | undefined): [DoodleTab, string][] {
    return thingLabel === undefined ? [...VIDEO_TABS] : [...VIDEO_TABS, ["thing", thingLabel]];
}

/** The tab open now: the one last chosen, or Board when that was a thing no longer selected. */
export const openTab = (chosen: DoodleTab, thingSelected: boolean): DoodleTab =>
    chosen === "thing" && !thingSelected ? "board" : chosen;
