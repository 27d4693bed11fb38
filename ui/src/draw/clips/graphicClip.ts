// Drawn footage (charts, maps, timelines, figure scenes): the drawer of a shot's footage plans the
// clip, and the plan is streamed like any other drawn clip into the shot's visual. Drawers are rows
// of GRAPHIC_DRAWERS, one per footage.
import type { Project, Scene, Shot, VisualAsset } from "../../project/document";
import { sceneLength } from "../../project/timing";
import { sceneSpans } from "../../project/shotSpans";
import { frameSize } from "../../tables/catalog";
import type { Palette } from "../backdrops";
import { context2d, type AnyCanvas, type Ctx2D } from "../canvas";
import { fnv1a } from "../card/cardInputs";
import { graphicPalette } from "../card/palette";
import { planChartClip } from "../charts/drawChart";
import { figuresDrawer } from "../figures/figureClip";
import type { ScenePicture } from "../figures/drawScene";
import { frameBox, type FrameBox } from "../frameBox";
import { planMapClip } from "../maps/planMap";
import { planTimelineClip } from "../timelines/drawTimeline";
import type { FaceRequest } from "../fonts/loadFaces";
import { shotMediaId, streamDrawnClip, type StreamDeps } from "./streamClip";
import { PROMPT_TITLED } from "../titles";

/** What a drawer answers for one shot: the clip's size and length, and the frame function. */
export interface GraphicPlan {
    width: number;
    height: number;
    clipMs: number;
    draw: (canvas: AnyCanvas, tMs: number) => void;
    jpeg: boolean;
}

export interface GraphicDrawer {
    footage: string;
    /** Plans the clip of a shot of this footage; `extra` carries what the footage needs beyond the shot. */
    plan: (project: Project, shot: Shot, shotMs: number, extra: unknown) => GraphicPlan | Promise<GraphicPlan>;
    /** The signature of what the clip arrives with beyond its words (timing, placement); recorded on the visual. */
    arriveSig?: (project: Project, shot: Shot, shotMs: number) => string;
}

/** A footage's own plan of a clip: its length, whether frames are stored as JPEG, and the frame at a time. */
export interface GraphicClipPlan {
    clipMs: number;
    jpeg: boolean;
    frame: (ctx: Ctx2D, tMs: number) => void;
}

/** Plans the clip of a shot in its frame box and palette; a sentence when the shot cannot be drawn. */
export type FootagePlanner = (
    shot: Shot,
    shotMs: number,
    box: FrameBox,
    palette: Palette,
    extras: unknown,
) => Promise<GraphicClipPlan | string> | GraphicClipPlan | string;

/**
 * The drawer of a footage from its planner: the frame size from the project's aspect ratio, the
 * frame box and the shot's palette; a failure sentence is raised.
 */
export function footageDrawer(footage: string, planner: FootagePlanner): GraphicDrawer {
    return {
        footage,
        plan: async (project, shot, shotMs, extra) => {
            const { width, height } = frameSize(project.aspectRatio);
            const plan = await planner(shot, shotMs, frameBox(width, height), graphicPalette(project, shot), extra);
            if (typeof plan === "string") throw new Error(plan);
            return {
                width,
                height,
                clipMs: plan.clipMs,
                jpeg: plan.jpeg,
                draw: (canvas, tMs) => plan.frame(context2d(canvas), tMs),
            };
        },
    };
}

/** The drawers, one row per drawn footage. */
export const GRAPHIC_DRAWERS: readonly GraphicDrawer[] = [
    footageDrawer("chart", planChartClip),
    footageDrawer("timeline", planTimelineClip),
    footageDrawer("map", planMapClip),
    figuresDrawer(footageDrawer),
];

/** Faces every drawn graphic may use for its headings and labels. */
export const GRAPHIC_FACES: readonly FaceRequest[] = [
    { family: "Space Grotesk Variable", weight: 700 },
    { family: "Inter", weight: 500 },
    { family: "Inter", weight: 600 },
    { family: "Caveat", weight: 700 },
];

/**
 * Makes the pictures a figures shot's substitute objects ask for (the paths and failure marks are stored on the
 * open project) and loads them as ink cut-outs: the shot as updated, and the pictures by object name.
 */
export type FigurePictures = (
    project: Project,
    sceneId: string,
    shot: Shot,
) => Promise<{ shot: Shot; pictures: Record<string, ScenePicture> }>;

export interface GraphicDeps extends StreamDeps<AnyCanvas> {
    loadFaces: (faces: readonly FaceRequest[]) => Promise<void>;
    /** The shot with its on-screen words converted for the screen. */
    screenShot?: (project: Project, shot: Shot) => Shot;
    drawers?: readonly GraphicDrawer[];
    /** Absent outside the desktop application, where a figures shot's substitute pictures are left out. */
    figurePictures?: FigurePictures;
}

/**
 * The shot as it is drawn and what its drawer needs beyond it: a figures shot first gets its substitute pictures
 * (made when missing, loaded when made), and is drawn and signed with their paths as it is stored.
 */
export async function withFigurePictures(
    deps: Pick<GraphicDeps, "figurePictures">,
    project: Project,
    sceneId: string,
    shot: Shot,
): Promise<{ shot: Shot; extra?: { pictures: Record<string, ScenePicture> } }> {
    if (shot.footage !== "figures" || !deps.figurePictures) return { shot };
    const made = await deps.figurePictures(project, sceneId, shot);
    return { shot: made.shot, extra: { pictures: made.pictures } };
}

export async function planGraphic(
    deps: Pick<GraphicDeps, "loadFaces" | "drawers">,
    project: Project,
    shot: Shot,
    shotMs: number,
    extra?: unknown,
): Promise<GraphicPlan> {
    const drawer = (deps.drawers ?? GRAPHIC_DRAWERS).find((row) => row.footage === shot.footage);
    if (!drawer) throw new Error(`A ${shot.footage} shot is not drawn by the app.`);
    await deps.loadFaces(GRAPHIC_FACES);
    return drawer.plan(project, shot, shotMs, extra);
}

/** The shot's planned length; the scene's length when the shot is not in the plan. */
export function shotMsOf(project: Project, scene: Scene, shot: Shot): number {
    const sceneIndex = project.scenes.findIndex((s) => s.id === scene.id);
    const span = sceneSpans(project, scene, Math.max(0, sceneIndex), 0).find((s) => s.shot.id === shot.id);
    return span ? span.durationMs : sceneLength(scene);
}

/** Every text inside a value, in order. */
function texts(value: unknown, out: string[]): string[] {
    if (typeof value === "string") out.push(value);
    else if (Array.isArray(value)) for (const v of value) texts(v, out);
    else if (value && typeof value === "object") for (const v of Object.values(value)) texts(v, out);
    return out;
}

/** Whether a graphic's data carries a title of its own (a chart's or timeline's title, a map's label). */
function hasOwnTitle(data: unknown): boolean {
    if (!data || typeof data !== "object") return false;
    const { title, label } = data as { title?: unknown; label?: unknown };
    return [title, label].some((t) => typeof t === "string" && t.trim() !== "");
}

/**
 * Signature of the words a drawn graphic shows: the count of its texts, ":" and the FNV-1a hash
 * (base 36) of the texts joined by "|". A graphic without a title of its own shows the shot's
 * picture prompt as its title, which is then signed too. A graphic whose signature changes is drawn
 * again.
 */
export function screenSig(shot: Shot): string {
    const data = shot[shot.footage];
    const words = texts(data, []);
    if (data && PROMPT_TITLED.has(shot.footage) && !hasOwnTitle(data)) words.push(shot.visualPrompt);
    return `${words.length}:${fnv1a(words.join("|")).toString(36)}`;
}

/**
 * Draws a graphic shot and answers the stored visual with the signature of its words. A figures shot's substitute
 * pictures are made and loaded first, so the clip shows them and counts as current only once they are in.
 */
export async function renderGraphicClip(
    deps: GraphicDeps,
    project: Project,
    scene: Scene,
    given: Shot,
): Promise<VisualAsset & { screenSig: string; arriveSig?: string }> {
    const { shot, extra } = await withFigurePictures(deps, project, scene.id, given);
    const shown = deps.screenShot ? deps.screenShot(project, shot) : shot;
    const shotMs = shotMsOf(project, scene, shot);
    const plan = await planGraphic(deps, project, shown, shotMs, extra);
    const visual = await streamDrawnClip(deps, project, scene.id, shot.id, {
        width: plan.width,
        height: plan.height,
        clipMs: plan.clipMs,
        draw: plan.draw,
        jpeg: plan.jpeg,
        keep: shot.visual?.path ? [shot.visual.path] : [],
        mediaId: shotMediaId(scene.id, shot.id),
    });
    const drawer = (deps.drawers ?? GRAPHIC_DRAWERS).find((row) => row.footage === shot.footage);
    const arrive = drawer?.arriveSig?.(project, shot, shotMs);
    return { ...visual, screenSig: screenSig(shown), ...(arrive === undefined ? {} : { arriveSig: arrive }) };
}
