// A figures shot as a drawn clip: the checked scene on the shot, timed against the words spoken while
// it is on, laid out clear of the host, drawn frame by frame as JPEG.
import type { Project, Shot } from "../../project/document";
import { sceneSpans } from "../../project/shotSpans";
import type { Palette } from "../backdrops";
import type { FootagePlanner, GraphicClipPlan, GraphicDrawer } from "../clips/graphicClip";
import { boxFrameSize, type FrameBox } from "../frameBox";
import { fnv1a } from "../card/cardInputs";
import { drawSceneFrame, sceneFrame, type ScenePicture } from "./drawScene";
import { narrowForHost, type Rect } from "./sceneLayout";
import { hostBox, hostPlace } from "../host/hostBox";
import { frameSize } from "../../tables/catalog";
import { LIMITS, cutText } from "../../project/limits";
import type { FigureScene, SceneGroup, SceneLabel, SceneObject, SpokenWord } from "./sceneTypes";

export const NOTHING_TO_DRAW = "This stick-figure scene has nothing to draw.";

export interface FiguresExtras {
    /** Words spoken while the shot is on, in ms from its start. */
    spoken?: readonly SpokenWord[];
    /** Pictures of substitute objects by object name. */
    pictures?: Readonly<Record<string, ScenePicture>>;
    /** The host's area in frame pixels. */
    host?: Rect;
}

/** How many figures a group draws: a whole number up to the most a group holds (0 for what is not a number). */
const figureCount = (v: unknown, most: number): number =>
    typeof v === "number" && v > 0 ? Math.round(Math.min(most, v)) : 0;

/** A stored group as drawn: its counts (and its highlight's) within what a group holds. */
function drawnGroup(g: SceneGroup): SceneGroup {
    const count = figureCount(g.count, LIMITS.figuresInGroup);
    const group = { ...g, count };
    if (g.highlight) group.highlight = { ...g.highlight, count: figureCount(g.highlight.count, count) };
    return group;
}

const listOf = <T>(v: unknown, most: number): T[] => (Array.isArray(v) ? (v.slice(0, most) as T[]) : []);

/**
 * The checked scene stored on a shot, or undefined when it holds nothing to draw. Its groups, figures, props and
 * labels are taken up to the most a scene draws, so that no count in the document makes more of them.
 */
export function shotScene(shot: Pick<Shot, "figures">): FigureScene | undefined {
    const f = shot.figures as Partial<FigureScene> | undefined;
    if (!f || typeof f !== "object") return undefined;
    const scene: FigureScene = {
        groups: listOf<SceneGroup>(f.groups, LIMITS.figureGroups).map(drawnGroup),
        objects: listOf<SceneObject>(f.objects, LIMITS.figureObjects),
        labels: listOf<SceneLabel>(f.labels, Infinity)
            .filter((l) => typeof l?.text === "string")
            .slice(0, LIMITS.figureLabels)
            .map((l) => ({ ...l, text: cutText(l.text, LIMITS.labelChars) })),
    };
    if (typeof f.tag === "string") scene.tag = f.tag;
    if (f.board === "whiteboard") scene.board = "whiteboard";
    return scene.groups.length + scene.objects.length > 0 ? scene : undefined;
}

/** Plans a figures clip: its length is the longer of the scene and the shot. */
export const planFiguresClip: FootagePlanner = (shot, shotMs, box: FrameBox, _palette: Palette, extras) => {
    const scene = shotScene(shot);
    if (!scene) return NOTHING_TO_DRAW;
    const x = (extras ?? {}) as FiguresExtras;
    const { w, h } = boxFrameSize(box);
    const f = sceneFrame(scene, shotMs, narrowForHost(box, x.host, w), w, h, x.spoken ?? [], x.pictures ?? {});
    const plan: GraphicClipPlan = {
        clipMs: Math.max(f.times.end, shotMs),
        jpeg: true,
        frame: (ctx, tMs) => drawSceneFrame(ctx, f, tMs),
    };
    return plan;
};

/** The words spoken while a shot is on, from its scene's word timings, in ms from the shot's start. */
export function shotSpokenWords(project: Project, shot: Shot): SpokenWord[] {
    const sceneIndex = project.scenes.findIndex((s) => s.shots?.some((x) => x.id === shot.id));
    const scene = project.scenes[sceneIndex];
    if (!scene?.words?.length) return [];
    const spans = sceneSpans(project, scene, sceneIndex, 0);
    const span = spans.find((s) => s.shot.id === shot.id);
    if (!span) return [];
    const from = span.startMs - (spans[0]?.startMs ?? 0);
    return scene.words
        .filter((w) => w.startMs >= from && w.startMs < from + span.durationMs)
        .map((w) => ({ word: w.word, startMs: w.startMs - from, endMs: w.endMs - from }));
}

/**
 * The arrival signature of a figures clip: the shot length and its spoken words rounded to 100 ms, with
 * the host's side, the aspect ratio and the caption settings; a change of any redraws the clip.
 */
export function arriveSig(project: Project, shot: Shot, shotMs: number): string {
    const scene = project.scenes.find((s) => s.shots?.some((x) => x.id === shot.id));
    const words = shotSpokenWords(project, shot).map((w) => `${w.word}@${Math.round(w.startMs / 100)}`);
    const host = scene?.host?.on ? hostPlace(scene.host.place ?? project.host?.place) : "none";
    const captions = JSON.stringify(project.caption ?? null);
    const text = [Math.round(shotMs / 100), words.join(" "), host, project.aspectRatio, captions].join("|");
    return fnv1a(text).toString(36);
}

/** The host's area in frame pixels when the shot's scene shows the host, where the host clip stands. */
export function hostArea(project: Project, shot: Shot): Rect | undefined {
    const scene = project.scenes.find((s) => s.shots?.some((x) => x.id === shot.id));
    if (scene?.host?.on !== true) return undefined;
    const box = hostBox(scene.host.place ?? project.host?.place, project.aspectRatio, project.caption);
    const { width, height } = frameSize(project.aspectRatio);
    return { x: box.x * width - box.w / 2, y: height - box.h, width: box.w, height: box.h };
}

/**
 * The drawer row of figures shots: spoken words and the host's area come from the project, pictures from `extra`
 * (which may also give the other two).
 */
export function figuresDrawer(base: (footage: string, planner: FootagePlanner) => GraphicDrawer): GraphicDrawer {
    const inner = base("figures", planFiguresClip);
    return {
        footage: "figures",
        arriveSig,
        plan: (project, shot, shotMs, extra) =>
            inner.plan(project, shot, shotMs, {
                spoken: shotSpokenWords(project, shot),
                host: hostArea(project, shot),
                ...(extra as FiguresExtras | undefined),
            }),
    };
}
