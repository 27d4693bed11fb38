// The automatic run: it voices every scene, plans the shots of every scene, fills every shot with a picture or a
// clip and runs the finishing passes. Voice and visual lanes overlap: in directing mode scenes are planned as soon
// as their narration is voiced, and pictures start while later scenes are still being voiced.
//
// Everything outside comes in as arguments (the native commands, the clock, the random source, the timers and the
// store), so tests drive a run with a scripted fake. Every write goes through the host onto the open project and is
// made only while the run is current and the same project is open; an answered picture is still recorded on its
// shot, because the native side has already replaced the shot's older file.

import type { Project, Scene, Shot, VisualAsset, WordTiming } from "../../../project/document";
import { mediaId, soloShotId } from "../../../project/ids";
import { sceneShots } from "../../../project/timing";
import { ttsRequest } from "../../../project/speechRequest";
import { REFERENCE_SERVICES } from "../../../tables/services";
import { chooseStockResult, isRetryablePick, stockKey, stockRefusalLine, type StockCandidate } from "../../stockChoice";
import { GRAPHIC_FOOTAGE, graphicFootage } from "../../graphicsRegistry";
import { drawnItemName } from "../../drawnItemNames";
import { ClipNotMade } from "../../../draw/clips/streamClip";
import { bibleNotes, castFromBible, ensureStoryBible, type StoryBible } from "../../bible/storyBible";
import { imageRequestFor } from "../pictures";
import { styleText, type CustomStyle } from "../../../tables/customStyles";
import { shotNeedsNoPicture } from "../../board/prompts";
import { limiter, runPool, type Limiter } from "../pool";
import {
    applyResult,
    directingMode,
    GROQ_FREE_TOKENS,
    keyBudget,
    directScenes,
    fillPlanGaps,
    mergeCast,
    narrated,
    promptScenes,
    writeShotPrompt as writePrompt,
    type DirectResult,
    type PlanCommands,
    type PlanDeps,
} from "./directing";
import { convertScreenText, finishingPasses, runFinishingPasses, type FinishingPass } from "./finishing";
import {
    addNote,
    initialRunState,
    isBusy,
    sceneRange,
    type AutoRunState,
    type Lane,
    type RunFailure,
} from "./runState";

export interface RunCommands extends PlanCommands {
    synthesize(req: Record<string, unknown>): Promise<{ path: string; durationMs: number }>;
    align(req: Record<string, unknown>): Promise<{ words: WordTiming[] }>;
    directorPlan(query: Record<string, unknown>): Promise<unknown>;
    generateImage(req: Record<string, unknown>): Promise<VisualAsset>;
    stockSearch(req: Record<string, unknown>): Promise<StockCandidate[]>;
    stockPick(req: Record<string, unknown>): Promise<VisualAsset>;
    cancel(tag: string): Promise<unknown>;
    referenceImport(projectId: string, srcPath: string, name: string): Promise<unknown>;
    referenceRemove(projectId: string, path: string): Promise<unknown>;
    /** Draws a card or a drawn-footage shot of the open project and answers its clip. */
    drawShot(project: Project, sceneId: string, shotId: string): Promise<VisualAsset>;
    /** Draws the missing and out-of-date clips; reports "{i} of {n}". */
    redrawClips(report: (i: number, n: number) => void): Promise<unknown>;
    /** The saved document of a project that is not open, and saving it back. */
    loadProject(id: string): Promise<Project>;
    saveProject(doc: Project): Promise<unknown>;
}

export interface RunHost {
    project(): Project | undefined;
    /** Changes the open project when it is the given one. */
    edit(projectId: string, fn: (p: Project) => Project): void;
    state(): AutoRunState;
    setState(patch: Partial<AutoRunState>): void;
    inWindow(): boolean;
    log(level: "info" | "warn" | "error", line: string): void;
    /** A short message shown for a few seconds. */
    report?(text: string): void;
}

export interface RunDeps {
    commands: RunCommands;
    host: RunHost;
    clock: { now(): number; random(): number };
    timers: { set(fn: () => void, ms: number): unknown; clear(handle: unknown): void };
    passes?: readonly FinishingPass[];
    /** The user's saved custom styles, for a project whose own copy of its custom style is missing. */
    savedStyles?: () => readonly CustomStyle[];
    plan?: Omit<PlanDeps, "commands" | "clock" | "bibles">;
}

export const DESKTOP_ONLY = "Auto mode runs in the Lumarro desktop application.";
export const NO_NARRATION = "There is no narration to work from.";
export const NO_PROMPT_YET = "This shot has no prompt yet — generate visuals first.";
export const STOCK_VIDEO_MS = 180000;
export const STOCK_IMAGE_MS = 90000;

export interface StartOptions {
    writePrompts?: boolean;
    voice?: boolean;
    visual?: boolean;
    force?: boolean;
}

type Limits = Record<string, Limiter>;
const newLimits = (): Limits => ({
    "stock-video": limiter(2),
    "stock-image": limiter(3),
    "ai-image": limiter(3),
    drawn: limiter(2),
});
const limitOf = (limits: Limits, footage: string): Limiter => limits[footage] ?? limits.drawn!;

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** One shot to fill: its project as the fill began, the job tag, the stock results already used, and whether the
 * work is still wanted. */
interface Fill {
    p: Project;
    scene: Scene;
    shot: Shot;
    tag: string;
    used: Set<string>;
    live: () => boolean;
}

interface Run {
    number: number;
    tag: string;
    projectId: string;
    limits: Limits;
    tasks: Set<Promise<unknown>>;
    force: boolean;
    error?: string;
    stopped: { voice: boolean; visual: boolean };
    voiceNeeded: Set<string>;
    voiced: Set<string>;
    voiceDone: boolean;
    wake: (() => void)[];
    usedStock: Set<string>;
    /** Whether the run draws the cast's missing portraits before its first AI picture. */
    portraitsFirst: boolean;
    portraits?: Promise<void>;
    portraitFailed: Set<string>;
    mediaStarted: boolean;
}

/** The shot with a new visual, for a scene with shots or its one implicit shot. */
function withVisual(
    p: Project,
    sceneId: string,
    shotId: string,
    visual: VisualAsset,
    onlyOver?: string,
): Project | undefined {
    const scene = p.scenes.find((s) => s.id === sceneId);
    if (!scene) return undefined;
    const holds = (v: VisualAsset | undefined) => onlyOver === undefined || (v?.path ?? "") === onlyOver;
    let next: Scene | undefined;
    if (scene.shots && scene.shots.length > 0) {
        const shot = scene.shots.find((s) => s.id === shotId);
        if (!shot || !holds(shot.visual)) return undefined;
        next = { ...scene, shots: scene.shots.map((s) => (s.id === shotId ? { ...s, visual } : s)) };
    } else if (shotId === soloShotId(sceneId) && holds(scene.visual)) next = { ...scene, visual };
    if (!next) return undefined;
    return { ...p, scenes: p.scenes.map((s) => (s.id === sceneId ? next! : s)) };
}

/** Whether the scene is voiced from the user's recording. */
const voiceoverMode = (p: Project) => p.scriptSource === "voiceover" && !!p.voiceover;

/** What the user reads when a drawn shot's clip was not made: which shot, and how to draw it again. */
function stalledClip(name: string, shotNumber: number): string {
    return shotNumber > 0
        ? `The ${name} in shot ${shotNumber} stopped while being drawn: press Redraw on that shot to draw it again.`
        : `The ${name} stopped while being drawn: press Redraw to draw it again.`;
}

export function createPipeline(deps: RunDeps) {
    const { commands, host, clock, timers } = deps;
    const savedStyles = () => deps.savedStyles?.() ?? [];
    const bibles = new Map<string, { hash: string; bible: StoryBible }>();
    const planDeps: PlanDeps = {
        commands,
        clock,
        bibles,
        logError: (line) => host.log("error", line),
        logInfo: (line) => host.log("info", line),
        nextTurn: () => new Promise<void>((resolve) => timers.set(resolve, 0)),
        ...deps.plan,
    };
    const registry = deps.plan?.registry ?? GRAPHIC_FOOTAGE;
    let runNumber = 0;
    let active: Run | undefined;
    const manualLimits = newLimits();
    let manualCounter = 0;

    const current = (run: Run) => run.number === runNumber && host.project()?.id === run.projectId;
    const set = (run: Run, patch: Partial<AutoRunState>) => {
        if (current(run)) host.setState(patch);
    };
    const note = (run: Run, text: string) => set(run, { notes: addNote(host.state().notes, text) });
    const activity = (run: Run, text: string | undefined) => set(run, { activity: text });
    const track = (run: Run, p: Promise<unknown>) => {
        const t = p.catch(() => undefined).finally(() => run.tasks.delete(t));
        run.tasks.add(t);
        return p;
    };
    const settle = async (run: Run) => {
        while (run.tasks.size > 0) await Promise.all([...run.tasks]);
    };
    const fail = (run: Run, sceneIndex: number, lane: Lane, e: unknown, shot?: RunFailure["shot"]) => {
        if (!current(run)) return;
        const message = errorText(e);
        host.log("error", `${lane} failed on scene ${sceneIndex + 1}: ${message}`);
        host.setState({ failures: [...host.state().failures, { sceneIndex, lane, message, shot }] });
        if (!host.project()?.auto.continueOnError) run.stopped[lane] = true;
    };
    /**
     * The shots whose picture failed but that have a new one now (the finishing passes drew a stalled clip again):
     * they count as illustrated and no longer as something to look at, as the stage counts them.
     */
    const settleFailures = (run: Run) => {
        const p = host.project();
        const { failures, visualed, visualTotal } = host.state();
        if (!p) return;
        const pictureOf = (f: RunFailure["shot"] & {}) =>
            p.scenes.find((s) => s.id === f.sceneId)?.shots?.find((x) => x.id === f.shotId)?.visual?.path;
        const open = failures.filter((f) => !f.shot || [undefined, "", f.shot.path].includes(pictureOf(f.shot)));
        if (open.length < failures.length)
            set(run, { failures: open, visualed: Math.min(visualTotal, visualed + failures.length - open.length) });
    };
    const signalVoiced = (run: Run) => run.wake.splice(0).forEach((w) => w());
    const nextVoiced = (run: Run) => new Promise<void>((r) => run.wake.push(r));

    // ---- fault-tolerant recording of an answered asset ----------------------------------------------------

    /** Puts an answered picture on its shot: on the open project, or in the saved document of a closed one. */
    async function record(projectId: string, sceneId: string, shotId: string, oldPath: string, visual: VisualAsset) {
        if (host.project()?.id === projectId) {
            host.edit(projectId, (p) => withVisual(p, sceneId, shotId, visual) ?? p);
            return;
        }
        try {
            const doc = await commands.loadProject(projectId);
            const next = withVisual(doc, sceneId, shotId, visual, oldPath);
            if (next) await commands.saveProject(next);
        } catch (e) {
            host.log(
                "warn",
                `a picture for ${mediaId(sceneId, shotId)} could not be saved into its project: ${errorText(e)}`,
            );
        }
    }

    // ---- voice lane -------------------------------------------------------------------------------------------

    async function voiceLane(run: Run) {
        const p = host.project()!;
        const items = p.scenes
            .filter(narrated)
            .map((s) => ({ s, speak: run.force || !s.audio, align: !!s.audio && !s.words?.length }));
        const work = items.filter((i) => i.speak || i.align);
        for (const i of items) if (!(i.speak || i.align)) run.voiced.add(i.s.id);
        for (const i of work) run.voiceNeeded.add(i.s.id);
        set(run, { voiced: items.length - work.length });
        const transcription = p.transcription || (p.llm.provider === "openai" ? "openai" : "groq");
        // Two items at a time, in scene order; once the run is stale or the lane stopped, the rest are skipped.
        await runPool(work, 2, async ({ s, speak }) => {
            if (!current(run) || run.stopped.voice) return;
            try {
                let path = s.audio?.path ?? "";
                if (speak) {
                    const take = await commands.synthesize(ttsRequest(p.id, s.id, p.voice, s.narration));
                    if (!current(run)) return;
                    path = take.path;
                    host.edit(run.projectId, (q) => ({
                        ...q,
                        scenes: q.scenes.map((x) => {
                            if (x.id !== s.id) return x;
                            const y: Scene = { ...x, audio: { path: take.path, durationMs: take.durationMs } };
                            delete y.words;
                            return y;
                        }),
                    }));
                }
                try {
                    const { words } = await commands.align({
                        provider: transcription,
                        audioPath: path,
                        narration: s.narration,
                    });
                    if (!current(run)) return;
                    host.edit(run.projectId, (q) => ({
                        ...q,
                        scenes: q.scenes.map((x) => (x.id === s.id && x.audio?.path === path ? { ...x, words } : x)),
                    }));
                } catch (e) {
                    if (!speak) throw e;
                }
                if (!current(run) || run.stopped.voice) return;
                run.voiced.add(s.id);
                set(run, { voiced: host.state().voiced + 1 });
                signalVoiced(run);
            } catch (e) {
                fail(run, s.index, "voice", e);
            }
        });
        run.voiceDone = true;
        signalVoiced(run);
    }

    // ---- media ------------------------------------------------------------------------------------------------

    async function portraits(run: Run, p: Project) {
        if (!p.consistency || !REFERENCE_SERVICES.includes(p.auto.imageProvider) || p.skipPortraits) return;
        const bible = p.storyBible as StoryBible | undefined;
        const ids = new Set((bible?.characters ?? []).map((c) => c.id));
        const cast = (p.cast ?? []) as {
            id: string;
            name: string;
            description: string;
            images: string[];
            bibleId?: string;
        }[];
        const todo = cast.filter(
            (c) =>
                c.bibleId &&
                ids.has(c.bibleId) &&
                c.images.length === 0 &&
                c.name.trim() &&
                !run.portraitFailed.has(c.id),
        );
        let inRow = 0;
        for (const [i, c] of todo.entries()) {
            if (!current(run)) return;
            if (inRow >= 3) {
                run.portraitFailed.add(c.id);
                continue;
            }
            activity(run, `drawing character portraits first (${i + 1} of ${todo.length})…`);
            try {
                await portrait(p, c, `${run.tag}/castref_${c.id}`);
                inRow = 0;
            } catch (e) {
                host.log("error", `portrait for ${c.name} failed: ${errorText(e)}`);
                run.portraitFailed.add(c.id);
                inRow++;
                if (inRow === 3 && i + 1 < todo.length)
                    host.log(
                        "warn",
                        `portraits given up after ${inRow} failures in a row; shots go on with descriptions alone`,
                    );
            }
        }
        activity(run, undefined);
    }

    /** One portrait: drawn, imported as a reference and put first among the character's pictures. */
    async function portrait(p: Project, c: { id: string; name: string; description: string }, jobTag: string) {
        const desc = c.description.trim() ? `: ${c.description.trim()}` : "";
        const lock = p.styleLock;
        const asset = await commands.generateImage({
            projectId: p.id,
            sceneId: `castref_${c.id}_${Math.floor(clock.now())}`,
            provider: p.auto.imageProvider,
            model: p.auto.imageModel,
            sceneDescription: `Character reference portrait of ${c.name.trim()}${desc}. Head and shoulders, facing the camera, face fully visible, plain light background, soft even light.`,
            imageStyle: p.imageStyle,
            stylePrompt: p.imageStyle.startsWith("custom:") ? styleText(p, savedStyles()) : undefined,
            aspectRatio: p.aspectRatio,
            referenceImages: lock?.enabled && lock.image ? [{ path: lock.image }] : [],
            seed: lock?.enabled && typeof lock.seed === "number" ? lock.seed : undefined,
            jobTag,
        });
        // A portrait answered after another project was opened is not put among that project's references.
        if (host.project()?.id !== p.id) return;
        const imported = await commands.referenceImport(p.id, asset.path, `cast_${c.name.trim()}`);
        const path =
            typeof imported === "string" ? imported : String((imported as { path?: string })?.path ?? asset.path);
        if (host.project()?.id !== p.id) {
            await commands.referenceRemove(p.id, path).catch(() => undefined);
            return;
        }
        host.edit(p.id, (q) => ({
            ...q,
            cast: (q.cast ?? []).map((m) =>
                m.id === c.id ? { ...m, images: [path, ...m.images.filter((x) => x !== path)].slice(0, 3) } : m,
            ),
        }));
    }

    async function stockFill({ p, scene, shot, tag, used, live }: Fill): Promise<VisualAsset> {
        const video = shot.footage === "stock-video";
        const limit = video ? STOCK_VIDEO_MS : STOCK_IMAGE_MS;
        let late = false;
        const lateMessage = `stock took over ${Math.max(1, Math.floor(limit / 60000))} min on this shot, so it was skipped — fill it again or pick one by hand`;
        const handle = timers.set(() => {
            late = true;
            void commands.cancel(tag).catch(() => undefined);
        }, limit);
        const query = shot.visualPrompt.trim();
        try {
            const hits = await commands.stockSearch({
                sources: p.auto.stockProvider === "auto" || !p.auto.stockProvider ? [] : [p.auto.stockProvider],
                kind: video ? "video" : "image",
                query,
                aspectRatio: p.aspectRatio,
                jobTag: tag,
            });
            const tried = new Set<string>();
            let last: string | undefined;
            for (let i = 0; i < 4; i++) {
                const pick = chooseStockResult(
                    Array.isArray(hits) ? hits : [],
                    query,
                    p.aspectRatio,
                    new Set([...used, ...tried]),
                );
                if (!pick) {
                    if (i === 0) throw new Error(`No stock results for "${query}"`);
                    break;
                }
                const key = stockKey(pick);
                if (tried.has(key)) break;
                tried.add(key);
                used.add(key);
                try {
                    return await commands.stockPick({
                        projectId: p.id,
                        sceneId: mediaId(scene.id, shot.id),
                        source: pick.source,
                        kind: video ? "video" : "image",
                        fullUrl: pick.fullUrl,
                        attribution: pick.attribution,
                        license: pick.license,
                        sourceUrl: pick.sourceUrl,
                        jobTag: tag,
                    });
                } catch (e) {
                    const message = errorText(e);
                    if (late || !live() || !isRetryablePick(message)) throw e;
                    host.log("error", stockRefusalLine(scene.index + 1, key, message));
                    host.report?.(`scene ${scene.index + 1}: a clip was slow or unusable, trying another.`);
                    last = message;
                }
            }
            throw new Error(last ?? `No usable stock result for "${query}"`);
        } catch (e) {
            if (late) throw new Error(lateMessage);
            throw e;
        } finally {
            timers.clear(handle);
        }
    }

    /** Fills one shot and records what came back. */
    async function fillShot(fill: Fill, beforeImage?: () => Promise<void>, rawPrompt?: string): Promise<void> {
        const { p, scene, shot, tag, live } = fill;
        const oldPath = shot.visual?.path ?? "";
        let visual: VisualAsset;
        if (shot.footage === "motion-graphic" || graphicFootage(shot.footage, registry)) {
            // the drawing code stores its clip on the shot itself
            try {
                await commands.drawShot(p, scene.id, shot.id);
            } catch (e) {
                if (!(e instanceof ClipNotMade)) throw e;
                // The native side's words (a frame that never came...) are for the log; the user is told which shot
                // to draw again.
                const shots = sceneShots(scene, p.sourceMode);
                const at = shots.findIndex((s) => s.id === shot.id) + 1;
                host.log("warn", `scene ${scene.index + 1}, shot ${at}: the clip was not made: ${e.message}`);
                throw new Error(
                    stalledClip(
                        drawnItemName(p, { kind: "graphic", sceneId: scene.id, shotId: shot.id }),
                        shots.length > 1 ? at : 0,
                    ),
                );
            }
            return;
        } else if (shot.footage === "ai-image") {
            if (beforeImage) await beforeImage();
            if (!live()) return;
            const now = host.project()?.id === p.id ? host.project()! : p;
            visual = await commands.generateImage({
                ...imageRequestFor(now, scene.id, shot, savedStyles()),
                rawPrompt,
                jobTag: tag,
            });
        } else visual = await stockFill(fill);
        await record(p.id, scene.id, shot.id, oldPath, visual);
    }

    /** Starts filling the shots of the chosen scenes; answers nothing, the tasks are tracked on the run. */
    function startMedia(run: Run, sceneIds: readonly string[] | undefined, perBatch: boolean) {
        const p = host.project();
        if (!p || !current(run)) return;
        run.mediaStarted = true;
        const wanted = sceneIds ? new Set(sceneIds) : undefined;
        const items: { scene: Scene; shot: Shot }[] = [];
        let all = 0;
        for (const scene of p.scenes) {
            if (!narrated(scene) || (wanted && !wanted.has(scene.id))) continue;
            for (const shot of sceneShots(scene, p.sourceMode)) {
                all++;
                const drawn = graphicFootage(shot.footage, registry) !== undefined;
                const card = shot.footage === "motion-graphic";
                // A board draws its notes, icons, shapes and charts itself; its pictures are made like any other.
                const covered = shotNeedsNoPicture(scene, shot);
                const empty = run.force || !shot.visual?.path;
                if (!card && !covered && empty && (drawn || shot.visualPrompt.trim())) items.push({ scene, shot });
            }
        }
        const st = host.state();
        if (perBatch) set(run, { visualTotal: st.visualTotal + all, visualed: st.visualed + all - items.length });
        else set(run, { visualTotal: all, visualed: all - items.length });
        for (const { scene, shot } of items) {
            const drawn = graphicFootage(shot.footage, registry) !== undefined;
            const lim = limitOf(run.limits, drawn ? "drawn" : shot.footage);
            track(
                run,
                lim(async () => {
                    if (!current(run) || run.stopped.visual) return;
                    const tag = `${run.tag}/${mediaId(scene.id, shot.id)}`;
                    try {
                        await fillShot(
                            { p, scene, shot, tag, used: run.usedStock, live: () => current(run) },
                            run.portraitsFirst
                                ? () => (run.portraits ??= portraits(run, host.project() ?? p))
                                : undefined,
                        );
                        if (current(run)) set(run, { visualed: host.state().visualed + 1 });
                    } catch (e) {
                        fail(run, scene.index, "visual", e, {
                            sceneId: scene.id,
                            shotId: shot.id,
                            path: shot.visual?.path ?? "",
                        });
                    }
                }),
            );
        }
    }

    // ---- planning -------------------------------------------------------------------------------------------

    async function dailyCap(run: Run, p: Project) {
        if (p.llm.provider !== "groq" || !directingMode(p) || p.director.storyContinuity === false) return;
        try {
            const { free, tokens } = await keyBudget(commands.directorPlan, p, p.scenes.filter(narrated));
            if (free && tokens > 0.9 * GROQ_FREE_TOKENS)
                note(
                    run,
                    `Daily cap: this script needs about ${Math.round(tokens / 1000)}k Groq tokens; the free plan allows 200k a day, so the run may stop part-way. Turning off Story continuity saves a little; a paid key avoids it.`,
                );
        } catch {
            // no check without an answer
        }
    }

    /** Writes a plan's result into the open project while the run is current. */
    const applyFor = (run: Run) => (result: DirectResult) => {
        if (!current(run)) return;
        host.edit(run.projectId, (p) => applyResult(p, result));
        for (const n of result.notes) note(run, n);
    };

    const setPromptsFor = (projectId: string) => (list: { sceneId: string; shotId: string; prompt: string }[]) =>
        host.edit(projectId, (p) => ({
            ...p,
            scenes: p.scenes.map((s) => {
                const mine = list.filter((l) => l.sceneId === s.id);
                if (mine.length === 0 || !s.shots) return s;
                const shots = s.shots.map((x) => {
                    const hit = mine.find((l) => l.shotId === x.id);
                    return hit ? { ...x, visualPrompt: hit.prompt } : x;
                });
                return { ...s, shots, visualPrompt: shots[0]!.visualPrompt };
            }),
        }));

    async function gapsFor(run: Run, within?: readonly string[]) {
        const notes = await fillPlanGaps(planDeps, {
            within,
            live: () => current(run),
            progress: (t) => activity(run, t),
            project: () => (current(run) ? host.project() : undefined),
            apply: applyFor(run),
            setPrompts: setPromptsFor(run.projectId),
        });
        for (const n of notes) note(run, n);
    }

    async function pacedDirecting(run: Run) {
        await dailyCap(run, host.project()!);
        const remaining = host
            .project()!
            .scenes.filter(narrated)
            .map((s) => s.id);
        const number = (id: string) => (host.project()?.scenes.findIndex((s) => s.id === id) ?? -1) + 1;
        while (remaining.length > 0) {
            if (!current(run)) return;
            const ready = (id: string) => !run.voiceNeeded.has(id) || run.voiced.has(id);
            let lead = 0;
            while (lead < remaining.length && ready(remaining[lead]!)) lead++;
            const take = run.voiceDone ? remaining.length : lead >= 4 ? 4 : lead === remaining.length ? lead : 0;
            if (take === 0) {
                const j = number(remaining[lead]!);
                const k = number(remaining[0]!);
                const m = k + Math.min(4, remaining.length) - 1;
                activity(
                    run,
                    run.mediaStarted
                        ? `waiting for scene ${j}'s narration before planning its shots.`
                        : `waiting for scene ${j}'s narration — pictures start once scenes ${k}–${m} are voiced.`,
                );
                await nextVoiced(run);
                continue;
            }
            const batch = remaining.splice(0, take);
            activity(run, `planning shots for ${sceneRange(number(batch[0]!), number(batch[batch.length - 1]!))}…`);
            const result = await directScenes(planDeps, host.project()!, batch);
            if (!current(run)) return;
            activity(run, undefined);
            applyFor(run)(result);
            await gapsFor(run, batch);
            if (!current(run)) return;
            startMedia(run, batch, true);
        }
        set(run, { phase: "media" });
    }

    // ---- the run ----------------------------------------------------------------------------------------------

    async function startAutoRun(o: StartOptions = {}): Promise<void> {
        const { writePrompts = true, voice = true, visual = true, force = false } = o;
        const p = host.project();
        if (!p) return;
        const st = host.state();
        if (isBusy(st)) {
            const run = active;
            if (writePrompts || st.phase !== "media" || !run || !current(run)) return;
            const lanes = { ...st.lanes };
            if (voice && !lanes.voice && !voiceoverMode(p)) {
                lanes.voice = true;
                track(run, voiceLane(run));
            }
            if (visual && !lanes.visual) {
                lanes.visual = true;
                startMedia(run, undefined, false);
            }
            host.setState({ lanes });
            return;
        }
        if (!host.inWindow()) {
            host.setState({ ...initialRunState(), projectId: p.id, phase: "failed", error: DESKTOP_ONLY });
            return;
        }
        runNumber++;
        const run: Run = {
            number: runNumber,
            tag: `run-${Math.floor(clock.now())}-${runNumber}`,
            projectId: p.id,
            limits: newLimits(),
            tasks: new Set(),
            force,
            stopped: { voice: false, visual: false },
            voiceNeeded: new Set(),
            voiced: new Set(),
            voiceDone: false,
            wake: [],
            usedStock: new Set(),
            portraitsFirst: writePrompts || p.origin === "whiteboard",
            portraitFailed: new Set(),
            mediaStarted: false,
        };
        active = run;
        const voiceOn = voice && !voiceoverMode(p);
        const scenes = p.scenes.filter(narrated);
        host.setState({
            ...initialRunState(),
            projectId: p.id,
            phase: writePrompts ? "prompts" : "media",
            total: scenes.length,
            visualTotal: scenes.reduce((a, s) => a + (s.shots?.length ?? 0), 0),
            lanes: { voice: voiceOn, visual },
        });
        if (scenes.length === 0) {
            host.setState({ phase: "failed", error: NO_NARRATION });
            return;
        }
        if (voiceOn) track(run, voiceLane(run));
        else run.voiceDone = true;
        let visualOn = visual;
        if (visual) {
            let paced = false;
            if (writePrompts) {
                try {
                    if (directingMode(p)) {
                        set(run, { phase: "directing" });
                        if (voiceOn && scenes.some((s) => run.force || !s.audio)) {
                            paced = true;
                            set(run, { visualTotal: 0, visualed: 0 });
                            await pacedDirecting(run);
                        } else {
                            await dailyCap(run, p);
                            activity(run, `planning shots for all ${scenes.length} scenes…`);
                            const result = await directScenes(
                                planDeps,
                                host.project()!,
                                scenes.map((s) => s.id),
                            );
                            if (current(run)) {
                                activity(run, undefined);
                                applyFor(run)(result);
                                await gapsFor(run);
                            }
                        }
                    } else {
                        const result = await promptScenes(
                            planDeps,
                            p,
                            scenes.map((s) => s.id),
                        );
                        applyFor(run)(result);
                        await gapsFor(run);
                    }
                    const now = host.project();
                    if (current(run) && now && !paced)
                        set(run, {
                            visualTotal: now.scenes
                                .filter(narrated)
                                .reduce((a, s) => a + sceneShots(s, now.sourceMode).length, 0),
                        });
                } catch (e) {
                    run.error = errorText(e);
                    visualOn = false;
                    set(run, {
                        error: run.error,
                        activity: undefined,
                        lanes: { ...host.state().lanes, visual: false },
                    });
                }
                set(run, { phase: "media" });
            }
            // The on-screen words follow the plan; paced planning has already started the media of its scenes.
            if (visualOn && current(run)) {
                const warning = await convertScreenText(host.project()!, (t) => activity(run, t));
                if (warning) note(run, warning);
                if (current(run) && !paced) startMedia(run, undefined, false);
            }
        }
        await settle(run);
        if (!current(run)) return cancelled(run);
        if (visualOn && host.state().lanes.visual) {
            const warnings = await runFinishingPasses(
                deps.passes ?? finishingPasses(),
                {
                    project: () => (current(run) ? host.project() : undefined),
                    live: () => current(run),
                    progress: (label, i, n) => activity(run, `${label}: ${i} of ${n}…`),
                    redraw: async (label) => {
                        await commands.redrawClips((i, n) => activity(run, `${label}: ${i} of ${n}…`));
                    },
                },
                (t) => activity(run, t),
            );
            for (const w of warnings) note(run, w);
            settleFailures(run);
        }
        await settle(run);
        if (!current(run)) return cancelled(run);
        const s = host.state();
        const stopAtFailure = s.failures.length > 0 && !host.project()?.auto.continueOnError;
        const failed = !!run.error || stopAtFailure;
        host.setState({
            phase: failed ? "failed" : "done",
            activity: undefined,
            error:
                run.error ??
                (stopAtFailure ? `Stopped after a failure on scene ${s.failures[0]!.sceneIndex + 1}.` : undefined),
        });
        if (active === run) active = undefined;
    }

    function cancelled(run: Run) {
        if (run.number === runNumber && isBusy(host.state()) && host.state().projectId === run.projectId) {
            void commands.cancel(run.tag).catch(() => undefined);
            host.setState({ phase: "cancelled", activity: undefined });
        }
    }

    function cancelAutoRun() {
        const st = host.state();
        if (!isBusy(st)) return;
        runNumber++;
        const run = active;
        active = undefined;
        if (run) {
            void commands.cancel(run.tag).catch(() => undefined);
            signalVoiced(run);
        }
        host.setState({ phase: "cancelled", activity: undefined });
    }

    function resetAutoRun() {
        if (!isBusy(host.state())) host.setState(initialRunState());
    }

    // ---- entry points of the Plan and Visuals screens -------------------------------------------------------

    /** Plans the chosen scenes, writes the result while the same project is open, and answers the notes. */
    async function planScenes(
        sceneIds: readonly string[],
        o: { live?: () => boolean; progress?: (text: string) => void; continuity?: boolean } = {},
    ): Promise<string[]> {
        const p = host.project();
        if (!p) return [];
        const live = () => host.project()?.id === p.id && (o.live?.() ?? true);
        const result =
            directingMode(p) || p.sourceMode === "ai-director"
                ? await directScenes(planDeps, p, sceneIds, o.continuity ?? true)
                : await promptScenes(planDeps, p, sceneIds);
        if (!live()) return [];
        host.edit(p.id, (q) => applyResult(q, result));
        const gaps = await fillPlanGaps(planDeps, {
            within: sceneIds,
            live,
            progress: o.progress,
            project: () => (live() ? host.project() : undefined),
            apply: (r) => host.edit(p.id, (q) => applyResult(q, r)),
            setPrompts: setPromptsFor(p.id),
            continuity: o.continuity,
        });
        // A failure told by the first plan and again by the gaps' is shown once.
        return [...new Set([...result.notes, ...gaps])];
    }

    async function planGaps(
        o: { within?: readonly string[]; live?: () => boolean; progress?: (t: string) => void } = {},
    ) {
        const p = host.project();
        if (!p) return [];
        const live = () => host.project()?.id === p.id && (o.live?.() ?? true);
        return fillPlanGaps(planDeps, {
            within: o.within,
            live,
            progress: o.progress,
            project: () => (live() ? host.project() : undefined),
            apply: (r) => host.edit(p.id, (q) => applyResult(q, r)),
            setPrompts: setPromptsFor(p.id),
        });
    }

    function findShot(sceneId: string, shotId: string) {
        const p = host.project();
        const scene = p?.scenes.find((s) => s.id === sceneId);
        const shot = scene ? sceneShots(scene, p!.sourceMode).find((s) => s.id === shotId) : undefined;
        if (!p || !scene || !shot) throw new Error("That shot is no longer in the project.");
        return { p, scene, shot };
    }

    async function fillOneShot(sceneId: string, shotId: string, rawPrompt?: string): Promise<void> {
        if (!host.inWindow()) throw new Error(DESKTOP_ONLY);
        const { p, scene, shot } = findShot(sceneId, shotId);
        const drawn = shot.footage === "motion-graphic" || graphicFootage(shot.footage, registry) !== undefined;
        if (!drawn && !shot.visualPrompt.trim() && !rawPrompt?.trim()) throw new Error(NO_PROMPT_YET);
        const tag = `manual-${Math.floor(clock.now())}-${++manualCounter}/${mediaId(sceneId, shotId)}`;
        const lim = limitOf(manualLimits, graphicFootage(shot.footage, registry) ? "drawn" : shot.footage);
        await lim(() =>
            fillShot(
                {
                    p,
                    scene,
                    shot: rawPrompt ? { ...shot, footage: "ai-image" } : shot,
                    tag,
                    used: new Set(),
                    live: () => true,
                },
                undefined,
                rawPrompt,
            ),
        );
    }

    async function makeCastPortrait(characterId: string, jobTag: string): Promise<void> {
        const p = host.project();
        const c = p?.cast?.find((m) => m.id === characterId);
        if (!p || !c) throw new Error("That character is no longer in the cast.");
        await portrait(p, c, jobTag);
    }

    /**
     * Reads the story bible (again, or only when the stored one no longer matches the narration) and stores it with
     * the cast it brings; answers the notes.
     */
    async function readStoryBible(again = true): Promise<string[]> {
        const p = host.project();
        if (!p) return [];
        const e = await ensureStoryBible({ storyBible: commands.storyBible, memory: bibles }, p, again);
        const cast = castFromBible(p, e.bible);
        host.edit(p.id, (q) => ({
            ...q,
            storyBible: e.bible,
            storyBibleHash: e.hash,
            ...(cast ? { cast: mergeCast(q.cast ?? [], cast) } : {}),
        }));
        return bibleNotes(e);
    }

    return {
        readStoryBible,
        startAutoRun,
        cancelAutoRun,
        resetAutoRun,
        planScenes,
        fillPlanGaps: planGaps,
        writeShotPrompt: (p: Project, scene: Scene, shot: Shot) => writePrompt(planDeps, p, scene, shot),
        fillOneShot: (sceneId: string, shotId: string) => fillOneShot(sceneId, shotId),
        fillShotWithPrompt: (sceneId: string, shotId: string, raw: string) => fillOneShot(sceneId, shotId, raw),
        makeCastPortrait,
        /** The run tag of the busy run, for tests and the banner. */
        runTag: () => active?.tag,
    };
}

export type Pipeline = ReturnType<typeof createPipeline>;
