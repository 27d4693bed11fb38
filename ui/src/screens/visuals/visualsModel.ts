// The Visuals stage's view model: the header's lines and cost estimate, the coverage strip, each shot's status and
// time, what a source switch and an editor's change write onto a shot, and the tools' result notes.

import { countText, lengthText } from "../../project/countText";
import type { Project, Scene, Shot } from "../../project/document";
import { soloShotId } from "../../project/ids";
import { drawnItemName } from "../../plan/drawnItemNames";
import { sceneLength, sceneShots, shotLimits, timeShots } from "../../project/timing";
import { IMAGE_SERVICES, STOCK_SOURCES } from "../../tables/services";
import { merge } from "../../store/slices/context";

/** The sources a shot can be switched between on its card. */
export const SOURCES: readonly { footage: string; label: string }[] = [
    { footage: "ai-image", label: "AI image" },
    { footage: "stock-image", label: "Stock photo" },
    { footage: "stock-video", label: "Stock video" },
    { footage: "motion-graphic", label: "Motion graphic" },
];

/** Footage the app draws from data: charts, maps, timelines and figure scenes. */
export const DATA_FOOTAGE: ReadonlySet<string> = new Set(["chart", "map", "timeline", "figures"]);

export const NO_SCENES = "Generate a script first — visuals attach to scenes.";

/** The key names the header's warning looks at: the image services' and the stock sources'. */
export const FILL_KEYS = [...IMAGE_SERVICES, ...STOCK_SOURCES].flatMap((s) => (s.key ? [s.key] : []));

/**
 * The header's warning when a service the shots are filled from has no key: the image service when some shot is an
 * AI picture, the one stock source chosen when some shot is stock. Nothing while the stored keys are unknown.
 */
export function missingKeyWarning(project: Project, keys: ReadonlySet<string> | undefined): string | undefined {
    if (!keys) return undefined;
    const footage = new Set(allShots(project).map(({ shot }) => shot.footage));
    const needed = [
        ...(footage.has("ai-image") ? IMAGE_SERVICES.filter((s) => s.id === project.auto.imageProvider) : []),
        ...(footage.has("stock-image") || footage.has("stock-video")
            ? STOCK_SOURCES.filter((s) => s.id === project.auto.stockProvider)
            : []),
    ];
    const missing = needed.find((s) => s.key && !keys.has(s.key));
    return missing
        ? `No API key for ${missing.label}. Add it in Settings, or pick another provider in the sidebar.`
        : undefined;
}
/**
 * What still works for the narrated scenes of an AI Director project that have no shot plan (the Director could not
 * be asked, or has not been yet): a text card, a stock photo or clip (some stock sources need no key), an AI image
 * when its service has a key, or a file from the disk. Nothing while every such scene is planned.
 */
export function unplannedNote(project: Project, keys: ReadonlySet<string> | undefined): string | undefined {
    if (project.sourceMode !== "ai-director") return undefined;
    const n = project.scenes.filter((s) => s.narration.trim() !== "" && !(s.shots?.length ?? 0)).length;
    if (n === 0) return undefined;
    const service = IMAGE_SERVICES.find((s) => s.id === project.auto.imageProvider);
    const aiImage = !service?.key || keys === undefined || keys.has(service.key);
    const can = ["a text card", "a stock photo or clip", ...(aiImage ? ["an AI image"] : []), "a file from your disk"];
    const list = `${can.slice(0, -1).join(", ")} or ${can[can.length - 1]}`;
    const head =
        n === 1 ? "1 scene has no shot plan from the Director." : `${n} scenes have no shot plan from the Director.`;
    const why = aiImage ? "" : ` An AI image needs a key for ${service!.label} in Settings.`;
    return `${head} Without one a scene can still show ${list}: pick its source on the scene, or plan it again.${why}`;
}

export const ALL_SHOWN = "Every scene has its pictures.";

/** What "Plan this scene again" says on the scene's card when it was stopped, or could not be done. */
export const PLAN_SCENE_STOPPED = "Stopped. The scene stays as it was.";
export const planSceneFailed = (n: number, error: string) => `Scene ${n} could not be planned again: ${error}`;
export const CAMERA_REFUSED =
    "The camera moves over still pictures. This shot is a clip, a graphic or a drawn treatment, which has its own movement.";

/** The key of a shot in the busy set: scene id and shot id joined by a slash. */
export function busyKey(sceneId: string, shotId: string): string {
    return `${sceneId}/${shotId}`;
}

/** A shot has its picture when it has a visual or is a motion graphic (drawn from its card fields). */
export function hasPicture(shot: Pick<Shot, "visual" | "footage">): boolean {
    return !!shot.visual?.path || shot.footage === "motion-graphic";
}

/** Every shot of the project with its scene (a scene without shots gives its one implicit shot). */
export function allShots(project: Project): { scene: Scene; shot: Shot }[] {
    return project.scenes.flatMap((scene) => sceneShots(scene, project.sourceMode).map((shot) => ({ scene, shot })));
}

/**
 * Whether the director cut the scene into shots. A scene it has not planned shows one picture of its own; when the
 * user picks that picture's source, it is kept as the scene's one shot, under the id of the scene's own picture.
 */
function plannedByDirector(scene: Scene): boolean {
    return (scene.shots ?? []).some((shot) => shot.id !== soloShotId(scene.id));
}

/**
 * The header's line under "Visuals". For the director, only what it planned counts: a scene it has not planned (it
 * could not be asked, or has not been yet) shows one picture of its own, which is not a shot the director cut.
 */
export function headerLine(project: Project): string {
    const n = project.scenes.length;
    if (project.sourceMode === "ai-director") {
        const planned = project.scenes.filter(plannedByDirector);
        if (planned.length === 0 && n > 0) return `${countText(n, "scene")}, not planned by the director yet`;
        const shots = planned.reduce((a, s) => a + sceneShots(s, project.sourceMode).length, 0);
        const scenes = planned.length === n ? countText(n, "scene") : `${planned.length} of ${countText(n, "scene")}`;
        return `${scenes} cut into ${countText(shots, "shot")} by the director`;
    }
    if (project.sourceMode === "ai-image") return `One AI image for each of ${countText(n, "scene")}`;
    const source = project.sourceMode === "stock-video" ? "Stock clips" : "Stock photos";
    return `${source} matched to ${countText(n, "scene")}`;
}

/** "Shots ready": how many shots have their picture. */
export function shotsReady(project: Project): { done: number; n: number; text: string } {
    const shots = allShots(project);
    const done = shots.filter(({ shot }) => hasPicture(shot)).length;
    return { done, n: shots.length, text: `${done} of ${countText(shots.length, "shot has", "shots have")} a picture` };
}

/** Shots the fill would make: a prompt but no picture. */
export function shotsToFill(project: Project): number {
    return allShots(project).filter(({ shot }) => shot.visualPrompt.trim() && !hasPicture(shot)).length;
}

/** The fill button: "Auto-fill {n}" while shots wait for a picture, else "Regenerate all". */
export function fillLabel(project: Project): string {
    const n = shotsToFill(project);
    return n > 0 ? `Auto-fill ${n}` : "Regenerate all";
}

/**
 * The estimated cost of making `pictures` pictures at the model's price per thousand: "~$1.25", "<$0.01" above zero
 * and under a cent, nothing when the price is unknown or the cost is nothing.
 */
export function costEstimate(pictures: number, costPer1k: number | null | undefined): string | undefined {
    if (typeof costPer1k !== "number" || !Number.isFinite(costPer1k) || pictures <= 0) return undefined;
    const cost = (pictures * costPer1k) / 1000;
    if (!(cost > 0)) return undefined;
    if (cost < 0.01) return "<$0.01";
    return `~$${cost.toFixed(2)}`;
}

export type CoverageState = "ready" | "working" | "draw" | "missing";

export const COVERAGE_LABEL: Record<CoverageState, string> = {
    ready: "Ready",
    working: "Working",
    draw: "To draw",
    missing: "Missing",
};

/** A drawn shot whose clip is not made yet: a data shot without its drawn picture. */
function toDraw(shot: Shot): boolean {
    return DATA_FOOTAGE.has(shot.footage) && !shot.visual?.path;
}

function coverageOf(scene: Scene, shot: Shot, busy: ReadonlySet<string>): CoverageState {
    if (busy.has(busyKey(scene.id, shot.id))) return "working";
    if (hasPicture(shot)) return "ready";
    return toDraw(shot) ? "draw" : "missing";
}

/** The coverage strip: every scene as wide as its length (a share of 1), split into its shots by their length. */
export function coverage(
    project: Project,
    busy: ReadonlySet<string>,
): { sceneId: string; share: number; shots: { shotId: string; share: number; state: CoverageState }[] }[] {
    const lengths = project.scenes.map((s) => Math.max(1, sceneLength(s)));
    const total = lengths.reduce((a, b) => a + b, 0);
    const limits = shotLimits(project);
    return project.scenes.map((scene, i) => {
        const L = lengths[i]!;
        const times = timeShots(scene, project.sourceMode, L, limits);
        const sum = times.reduce((a, t) => a + (t.timed ? t.durationMs : 0), 0);
        return {
            sceneId: scene.id,
            share: L / total,
            shots: times.map((t) => ({
                shotId: t.shot.id,
                share: sum > 0 ? (t.timed ? t.durationMs : 0) / sum : 1 / times.length,
                state: coverageOf(scene, t.shot, busy),
            })),
        };
    });
}

/** The scenes "Show" lists: all, or those with a shot still needing a picture. */
export function shownScenes(project: Project, filter: "all" | "missing"): Scene[] {
    if (filter === "all") return project.scenes;
    return project.scenes.filter((s) => sceneShots(s, project.sourceMode).some((shot) => !hasPicture(shot)));
}

/** Where the drawn items of a shot stand: one being drawn now, one whose last drawing failed, one not drawn. */
export interface ShotDrawState {
    drawing: boolean;
    failed: boolean;
    pending: boolean;
}

const NOTHING_DRAWN: ShotDrawState = { drawing: false, failed: false, pending: false };

/**
 * The shot's drawn items (card, chart, treatment, marks, hook) as the clip runner stands: the job list of the
 * project, the item being drawn and the failed items ("sceneId/shotId/kind").
 */
export function shotDrawState(
    jobs: readonly { kind: string; drawn: boolean; scene: { id: string }; shot?: { id: string } }[],
    status: { current: { sceneId: string; shotId?: string } | null; failed: ReadonlySet<string> },
    sceneId: string,
    shotId: string,
): ShotDrawState {
    const mine = jobs.filter((j) => j.scene.id === sceneId && j.shot?.id === shotId);
    return {
        drawing: status.current?.sceneId === sceneId && status.current.shotId === shotId,
        failed: mine.some((j) => status.failed.has(`${sceneId}/${shotId}/${j.kind}`)),
        pending: mine.some((j) => !j.drawn),
    };
}

/** The status chip of a scene card, for its current shot. */
export function statusChip(
    scene: Scene,
    shot: Shot,
    shots: readonly Shot[],
    busy: ReadonlySet<string>,
    drawn: ShotDrawState = NOTHING_DRAWN,
): string | undefined {
    if (busy.has(busyKey(scene.id, shot.id))) return "Working…";
    if (drawn.drawing) return "Drawing…";
    if (drawn.failed) return "Could not draw";
    if (DATA_FOOTAGE.has(shot.footage)) return !shot.visual?.path ? "To draw" : drawn.pending ? "Not drawn" : "Drawn";
    const missing = shots.filter((s) => !hasPicture(s)).length;
    if (shots.length > 1 && missing > 0) return `${missing} of ${shots.length} missing`;
    if (!hasPicture(shot)) return "No picture";
    return drawn.pending ? "Not drawn" : undefined;
}

/** The shot's time on its card: "{shot} of {scene}", the scene's length, "waiting for voice" or "no room". */
export function shotTimeText(project: Project, scene: Scene, shotId: string): string {
    if (!scene.audio) return "waiting for voice";
    const L = sceneLength(scene);
    const times = timeShots(scene, project.sourceMode, L, shotLimits(project));
    if (times.length <= 1) return lengthText(L);
    const t = times.find((x) => x.shot.id === shotId);
    if (!t || !t.timed) return "no room in this scene";
    return `${lengthText(t.durationMs)} of ${lengthText(L)}`;
}

/** The fields a picture (and what was drawn from it) lives in; a new source clears them. */
const PICTURE_PATCH = { visual: undefined, cardClip: undefined, treatmentClip: undefined } as const;

/**
 * What switching a shot's source writes: the new footage with the picture cleared; a switch to a card takes the
 * prompt as its text and the "statement" design.
 */
export function switchSource(shot: Shot, footage: string): Partial<Shot> {
    if (shot.footage === footage) return {};
    const patch: Partial<Shot> = { footage, ...PICTURE_PATCH };
    if (footage === "motion-graphic") {
        patch.graphicText = shot.visualPrompt;
        patch.graphicTemplate = "statement";
    }
    return patch;
}

/**
 * What switching the source of a scene without shots writes: its one shot becomes a shot of its own with the new
 * footage, and the scene's own picture goes with the old source.
 */
export function switchSceneSource(shot: Shot, footage: string): Partial<Scene> {
    const patch = switchSource(shot, footage);
    if (Object.keys(patch).length === 0) return {};
    return { shots: [merge(shot, patch)], ...PICTURE_PATCH };
}

/** A data shot's edit: the new data, and its drawn picture cleared so that it is drawn again. */
export function dataEdit(
    shot: Shot,
    field: "chart" | "map" | "timeline",
    value: Record<string, unknown>,
): Partial<Shot> {
    const patch: Partial<Shot> = { [field]: value };
    if (shot.visual?.source === "graphic") patch.visual = undefined;
    return patch;
}

/** Separators a card's text is split at into list items: middots, commas, semicolons, line breaks, spaced dashes. */
const LIST_SEPARATORS = /\s*[·,;\n]\s*|\s+[-–—]\s+/;

/** A card's text cut into list items, at most 4. */
export function splitListItems(text: string): string[] {
    return text
        .split(LIST_SEPARATORS)
        .map((s) => s.trim())
        .filter((s) => s !== "")
        .slice(0, 4);
}

/** What choosing a card design writes: List without items splits the text into up to 4 items. */
export function chooseDesign(shot: Shot, design: string): Partial<Shot> {
    const patch: Partial<Shot> = { graphicTemplate: design, cardClip: undefined };
    const items = shot.graphicItems;
    if (design === "list" && !(Array.isArray(items) && items.length > 0))
        patch.graphicItems = splitListItems(shot.graphicText ?? "");
    return patch;
}

/** List items as edited: 2 to 4 lines; the card's text becomes the items joined by " · ". */
export function listItemsEdit(lines: string): Partial<Shot> {
    const items = lines
        .split("\n")
        .map((s) => s.trim())
        .filter((s) => s !== "")
        .slice(0, 4);
    return { graphicItems: items, graphicText: items.join(" · "), cardClip: undefined };
}

/** Whether the camera editor takes the shot: a still picture that is not drawn; else the sentence it refuses with. */
export function cameraRefusal(shot: Shot): string | undefined {
    const still = shot.visual?.kind === "image" && shot.visual.source !== "graphic";
    const drawnOver = !!shot.photoTreatment && (shot.photoTreatment as { kind?: unknown }).kind !== "none";
    if (!still || shot.footage === "motion-graphic" || DATA_FOOTAGE.has(shot.footage) || drawnOver)
        return CAMERA_REFUSED;
    return undefined;
}

/** Words joined as ", " and " and " before the last. */
export function joinWords(list: readonly string[]): string {
    if (list.length <= 1) return list[0] ?? "";
    return `${list.slice(0, -1).join(", ")} and ${list[list.length - 1]}`;
}

/** The drawn items' line: the one being drawn, else how many are drawn, with the failures. */
export function graphicsLine(
    project: Project,
    jobs: readonly { drawn: boolean }[],
    status: {
        current: { kind: string; sceneId: string; shotId?: string; sceneNumber: number } | null;
        failed: ReadonlySet<string>;
    },
): string {
    const now = status.current;
    if (now) return `Drawing scene ${now.sceneNumber} ${drawnItemName(project, now)}`;
    const done = jobs.filter((j) => j.drawn).length;
    const failed = status.failed.size;
    return `${done} of ${jobs.length} drawn` + (failed > 0 ? ` · ${failed} could not be drawn` : "");
}

/** The note after "Redraw graphics". */
export function redrawNote(
    n: number,
    failed: readonly { scene: number; kind: string }[],
    treatmentFailed: boolean,
): string {
    if (n === 0) return "Nothing drawn to redraw yet.";
    if (failed.length === 0) return `Redrew ${countText(n, "graphic")}.`;
    const list = failed.map((f) => `scene ${f.scene} ${f.kind}`).join(", ");
    const tail = treatmentFailed
        ? " A photo treatment whose picture will not load plays as the plain picture — replace the picture, then redraw."
        : "";
    return `${failed.length} of ${n} could not be drawn: ${list}.${tail}`;
}

/** The note after "Cut the video": the counts, the style and what repeats the last video. */
export function cutsNote(
    result: { transitions: number; jl: number; beat: number; kept: number; family?: string },
    editing: string,
    sameAsLast: readonly string[],
): string {
    if (editing === "off") return "Plain cuts";
    const parts = [countText(result.transitions, "transition"), `${result.jl} J/L cut${result.jl === 1 ? "" : "s"}`];
    if (result.beat > 0) parts.push(`${result.beat} on the beat`);
    if (result.kept > 0) parts.push(`${result.kept} kept as you set them`);
    if (result.family) parts.push(`${styleName(result.family)} style`);
    if (sameAsLast.length > 0) parts.push(`same ${joinWords(sameAsLast)} as your last video`);
    return parts.join(" · ");
}

const styleName = (family: string) => family.charAt(0).toUpperCase() + family.slice(1);

/** The hint under the cut note. */
export function cutsHint(
    result: { vary: number; family?: string },
    styleChosen: string,
    sameAsLast: readonly string[],
): string {
    if (sameAsLast.length > 0)
        return `Same ${joinWords(sameAsLast)} as your last video: changing one keeps your channel from looking like one template.`;
    if (styleChosen === "auto" && result.family)
        return `Cut style ${styleName(result.family)}, picked so it differs from your last videos.`;
    if (result.vary > 0)
        return `${result.vary} cut${result.vary === 1 ? "" : "s"} moved so the shots are not all one length.`;
    return "Click a cut on the Timeline to see why it was cut that way, or to pick your own.";
}

/** The note after "Aim the camera". */
export function aimNote(aimed: number, error: string | undefined): string[] {
    const out = [`Camera aimed on ${countText(aimed, "shot")}`];
    if (error) out.push(`Some pictures could not be looked at, so their shots keep a plain move: ${error}`);
    return out;
}

/** The note after "Draw the marks" or "Add atmosphere": the shots given one, and those kept as the user set them. */
export function placedNote(what: "Words & marks" | "Atmosphere", n: number, kept: number): string {
    const out = `${what} on ${countText(n, "shot")}`;
    return kept > 0 ? `${out} · ${kept} kept as you set them` : out;
}
