// Planning the shots of scenes: the director's request over chosen scenes (with the story bible, the cast and the
// shots just before), the conversion of its answer and the whole-video passes, the one-prompt-per-span mode, and
// asking again for whatever a plan left out.

import { shotWords } from "../../../project/anchors";
import {
    estimateNarrationMs,
    splitWords,
    type Clock,
    type Project,
    type Scene,
    type Shot,
} from "../../../project/document";
import { castForModel } from "../../../project/settings";
import { sceneShots, wordStarts } from "../../../project/timing";
import { formatBrief, listEntries, type ListReader } from "../../../readers/formatBrief";
import { listEntryCards, listEntryPictures, type EntryScene } from "../listEntries";
import { timelineHints } from "../../../readers/dates";
import { readNarrationList } from "../../../script/lists";
import { guessTemplate } from "../../../script/template";
import { directorShotCount, visualPromptCount } from "../../../tables/pacings";
import { styleText } from "../../../tables/customStyles";
import {
    bibleForPrompt,
    bibleHash,
    bibleNotes,
    castFromBible,
    ensureStoryBible,
    sceneEra,
    sceneNote,
    sequenceCards,
    type BibleDeps,
    type CastMember,
    type StoryBible,
} from "../../bible/storyBible";
import { GRAPHIC_FOOTAGE, graphicFootage, type GraphicFootage } from "../../graphicsRegistry";
import { planHost, thinHost, type HostProposal } from "../../hostPlan";
import type { PlannedShot } from "../../fallbackCards";
import { writeOpeningHook, type HookRequest } from "../../openingHook";
import { balanceTreatments, placeStoryMarks, storyMarksNote, storyMarkSettings } from "../../storyMarks";
import { autoTreatments } from "../../treatments";
import { paletteOf, planLength, shotsFromPlan } from "../shotsFromPlan";
import { directorUsageNote, recentShotLines, replanRepeats, varyFigureRuns, type DirectorStats } from "../wholeVideo";
import { numberList, plural } from "./runState";

export interface PlanCommands {
    storyBible(req: Record<string, unknown>): Promise<unknown>;
    directScenes(req: Record<string, unknown>): Promise<unknown>;
    reviseShots(req: Record<string, unknown>): Promise<unknown>;
    generateVisuals(req: Record<string, unknown>): Promise<unknown>;
    /** Asks the language model for the video's opening hook. */
    writeHook(req: HookRequest): Promise<unknown>;
}

export interface PlanDeps {
    commands: PlanCommands;
    clock: Clock;
    bibles: BibleDeps["memory"];
    readList?: ListReader;
    registry?: readonly GraphicFootage[];
    /** Writes a line to the application's error log. */
    logError?: (line: string) => void;
    /** Writes an information line to the application's log (figures for the developer, not the user's notes). */
    logInfo?: (line: string) => void;
    /** Resolves on a later turn of the event loop, so that the page can paint between long reads. */
    nextTurn?: () => Promise<void>;
}

export interface DirectResult {
    scenes: Scene[];
    directed: number;
    shots: number;
    bible?: { bible: StoryBible; hash: string };
    cast?: CastMember[];
    /** The director's proposal for the host, by scene id. */
    hosts?: Record<string, HostProposal>;
    notes: string[];
    /** Why scenes were left unplanned, as the director's answer says: shown beside the gaps. */
    failure?: string;
}

const rec = (v: unknown): Record<string, unknown> =>
    v !== null && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));
export const narrated = (s: Scene): boolean => s.narration.trim() !== "";

/** Directing mode: the AI director with scenes cut automatically. */
export const directingMode = (p: Project): boolean => p.sourceMode === "ai-director" && p.chunkMode !== "manual";

/** The style text of direction requests: empty when the look comes from a reference picture. */
export const directionStyle = (p: Project): string => (p.styleLock?.enabled && p.styleLock.image ? "" : styleText(p));

/**
 * A reader of the whole narration that keeps its last answer: every batch of a run reads the same narration, and
 * reading a two-hour script again for each batch would hold the page for tenths of a second.
 */
function keepingLast<T>(read: (text: string) => T): ((text: string) => T) & { holds(text: string): boolean } {
    let last: { text: string; value: T } | undefined;
    const kept = (text: string) => {
        if (last?.text !== text) last = { text, value: read(text) };
        return last.value;
    };
    return Object.assign(kept, { holds: (text: string) => last?.text === text });
}
const narrationList = keepingLast(readNarrationList);
const templateGuess = keepingLast((text: string) => guessTemplate(text, narrationList(text))?.template);

/** The answer to "the director could not plan any scene": every asked scene came back empty. */
const NOTHING_PLANNED = /^The director could not plan any scene/;

/** Plans the chosen scenes with the director. Scenes the director left empty come back without shots. */
export async function directScenes(
    deps: PlanDeps,
    project: Project,
    sceneIds: readonly string[],
    continuity = true,
): Promise<DirectResult> {
    const notes: string[] = [];
    const charactersOn = project.consistency === true;
    let bible: StoryBible | undefined;
    let ensured: { bible: StoryBible; hash: string } | undefined;
    if (continuity && project.director.storyContinuity !== false) {
        try {
            const e = await ensureStoryBible(
                { storyBible: deps.commands.storyBible, memory: deps.bibles },
                project,
                false,
            );
            bible = e.bible;
            ensured = { bible: e.bible, hash: e.hash };
            notes.push(...bibleNotes(e));
        } catch (err) {
            notes.push(`Story continuity was skipped for this run: ${errorText(err)}`);
        }
    }
    const cast = bible ? castFromBible(project, bible) : undefined;
    const members: CastMember[] = cast ?? ((project.cast ?? []) as CastMember[]);
    const inBible = new Set(bible?.characters.map((c) => c.id) ?? []);
    const sentCast = charactersOn
        ? members
              .filter((c) => c.name.trim() !== "" && !(c.bibleId && inBible.has(c.bibleId)))
              .map((c) => ({ name: c.name, description: c.description }))
        : [];

    const wanted = new Set(sceneIds);
    const chosen = project.scenes.filter((s) => wanted.has(s.id) && narrated(s));
    if (chosen.length === 0) return { scenes: [], directed: 0, shots: 0, bible: ensured, cast, notes };
    const lastNarrated = [...project.scenes].reverse().find(narrated);
    const palette = paletteOf(project);
    const maxWish = Math.min(6, project.director.maxShotsPerScene || 4);
    const hints = palette.includes("timeline") ? timelineHints(chosen) : [];
    const counts = new Map<string, number>();
    const requestScenes = chosen.map((s, k) => {
        const L = planLength(s);
        const max = directorShotCount(L, maxWish, project.director.pacing);
        counts.set(s.id, max);
        const note = bible ? sceneNote(bible, s.index + 1, s.narration, s === lastNarrated) : undefined;
        const hint = hints[k];
        return {
            narration: s.narration,
            durationMs: Math.round(L),
            maxShots: max,
            minShots: 1,
            wordMs: wordStarts(s, L).map((t) => Math.max(0, Math.round(t))),
            note: [note, hint].filter(Boolean).join(" ") || undefined,
        };
    });
    const numbers = chosen.map((s) => s.index + 1);
    const sequences = bible && bible.sequences.length > 0 ? sequenceCards(bible, numbers) : undefined;
    const first = chosen[0]!.index;
    const before = bible ? recentShotLines(project.scenes, first) : [];
    // The first request reads the whole script for its numbered list and its genre, tenths of a second on a long
    // script: each read gets a turn of its own so that the page paints between them. Later requests find both kept.
    const whole = project.scenes.map((s) => s.narration).join("\n\n");
    const turn = deps.nextTurn ?? (() => Promise.resolve());
    const listUnread = !deps.readList && !narrationList.holds(whole);
    const genreUnread = !project.template && !templateGuess.holds(whole);
    if (listUnread || genreUnread) {
        await turn();
        if (listUnread) narrationList(whole);
        if (genreUnread) {
            await turn();
            templateGuess(whole);
        }
        await turn();
    }
    const format = formatBrief({
        template: project.template,
        scenes: project.scenes,
        from: first,
        count: chosen.length,
        readList: deps.readList ?? narrationList,
        guessTemplate: templateGuess,
    });
    const host = project.host;
    let answer: Record<string, unknown>;
    try {
        answer = rec(
            await deps.commands.directScenes({
                provider: project.llm.provider,
                model: project.llm.model,
                palette,
                pacing: project.director.pacing,
                directMotion: project.director.directMotion !== false,
                directTransitions: project.director.directTransitions !== false,
                imageStyle: directionStyle(project),
                scenes: requestScenes,
                cast: sentCast,
                context: !!bible,
                bible: bible ? bibleForPrompt(bible, charactersOn, directionStyle(project) !== "") : undefined,
                sequences,
                before,
                format: format || undefined,
                host: !!host && (host.appears !== "always" || host.placeBy === "director"),
                hostPlaces: host?.placeBy === "director",
            }),
        );
    } catch (err) {
        if (!NOTHING_PLANNED.test(errorText(err))) throw err;
        answer = { scenes: [], nothing: errorText(err) };
    }
    // Why scenes came back empty: the whole answer's failure, or the reason a partly planned answer gives.
    const failure =
        typeof answer.nothing === "string"
            ? answer.nothing
            : typeof answer.failure === "string" && answer.failure.trim() !== ""
              ? `Some scenes were not planned: ${answer.failure.trim()}`
              : undefined;
    if (failure) notes.push(failure);
    const stats = rec(answer.stats) as DirectorStats;
    // How much of the prompt the provider served from its cache is for the log, not for the user.
    const usage = directorUsageNote(stats);
    if (usage) deps.logInfo?.(usage);
    if (typeof stats.retried === "number" && stats.retried > 0)
        notes.push(`${plural(stats.retried, "scene", "scenes")} the Director left out asked for again.`);

    const answered = Array.isArray(answer.scenes) ? answer.scenes : [];
    const registry = deps.registry ?? GRAPHIC_FOOTAGE;
    const plannedPairs: { shot: PlannedShot; scene: Scene; k: number }[] = [];
    chosen.forEach((scene, k) => {
        for (const shot of Array.isArray(rec(answered[k]).shots) ? (rec(answered[k]).shots as PlannedShot[]) : [])
            if (shot && typeof shot === "object") plannedPairs.push({ shot, scene, k });
    });
    // Drawn kinds that load data first (maps) are prepared once for the whole answer.
    const prepared = new Map<GraphicFootage, unknown>();
    for (const entry of registry)
        if (entry.prepare && plannedPairs.some((p) => graphicFootage(p.shot.footage, registry) === entry))
            prepared.set(entry, await entry.prepare().catch(() => undefined));

    const projectForShots: Project = cast ? { ...project, cast } : project;
    const hosts: Record<string, HostProposal> = {};
    let scenes = chosen.map((scene, k) => {
        const planned = plannedPairs.filter((p) => p.k === k).map((p) => p.shot);
        const era = sceneEra(bible, scene.index + 1, scene.narration);
        const shots = shotsFromPlan(planned, scene, projectForShots, counts.get(scene.id)!, era, {
            clock: deps.clock,
            prepared,
            registry,
        });
        const next: Scene = { ...scene, shots };
        if (shots.length > 0) next.visualPrompt = shots[0]!.visualPrompt;
        const proposal = rec(answered[k]).host;
        if (host && proposal && typeof proposal === "object") hosts[scene.id] = proposal as HostProposal;
        return next;
    });

    const figures = varyFigureRuns(scenes, palette, deps.clock.random);
    scenes = figures.scenes;
    if (figures.changed > 0)
        notes.push(
            `Stick figures: ${plural(figures.changed, "shot", "shots")} right after another stick-figure scene made into a picture.`,
        );
    const replanned = await replanRepeats(
        scenes,
        project,
        bible ? bibleForPrompt(bible, charactersOn, true) : "",
        sentCast,
        directionStyle(project),
        {
            reviseShots: deps.commands.reviseShots,
            shotWords: (scene, shot) =>
                shotWords(scene.shots ?? [], scene.narration, (scene.shots ?? []).indexOf(shot)),
        },
    );
    scenes = replanned.scenes;
    notes.push(...replanned.notes);

    // A countdown's entries: announcing cards become pictures of the entry; once the story marks have titled the
    // entries on their pictures, the entries left without a title get their rank cards.
    const readList = deps.readList ?? narrationList;
    const list = readList(project.scenes.map((s) => s.narration).join("\n\n"));
    const entries: EntryScene[] = list
        ? listEntries(list, project.scenes).map((e) => ({
              ...e,
              header: list.entries.find((x) => x.rank === e.rank)?.header ?? "",
          }))
        : [];
    if (entries.length > 0) {
        const pictures = listEntryPictures(palette, scenes, entries);
        scenes = pictures.scenes;
        if (pictures.changed > 0)
            notes.push(
                `List: ${plural(pictures.changed, "card", "cards")} announcing an entry made into a picture of it.`,
            );
    }

    // A batch that opens the video gets its opening hook on its first shot, before the marks choose their shots.
    scenes = await writeOpeningHook(project, scenes, {
        writeHook: (req) => deps.commands.writeHook(req),
        readList,
        logError: (line) => deps.logError?.(line),
    });

    // Story marks and photo treatments go over the planned scenes in place.
    const batch = scenes.map((s) => s.id);
    const merged = (): Project => ({
        ...projectForShots,
        storyBible: bible ?? project.storyBible,
        scenes: project.scenes.map((s) => scenes.find((n) => n.id === s.id) ?? s),
    });
    const marks = storyMarkSettings(project);
    if (marks.chapterTitles || marks.reHooks || marks.timeJumps || marks.nameTags) {
        const placed = placeStoryMarks(
            merged(),
            bible as unknown as Record<string, unknown> | undefined,
            batch,
            marks,
            true,
            readList,
        );
        scenes = scenes.map((s) => placed.scenes.find((p) => p.id === s.id) ?? s);
        const note = storyMarksNote(placed.counts);
        if (note) notes.push(note);
    }
    if (entries.length > 0) {
        const cards = listEntryCards(scenes, entries);
        scenes = cards.scenes;
        if (cards.changed > 0)
            notes.push(
                `List: ${plural(cards.changed, "entry", "entries")} with no picture for a title got a rank card.`,
            );
    }
    if (project.director.photoTreatments) {
        const treated = autoTreatments(merged(), batch);
        scenes = scenes.map((s) => treated.find((t) => t.id === s.id) ?? s);
    }
    // With marks or treatments placed, the ones that crowd a mark or repeat the one before come off, and long runs
    // of graphics are pointed out.
    if (marks.chapterTitles || marks.reHooks || marks.timeJumps || marks.nameTags || project.director.photoTreatments) {
        const balanced = balanceTreatments(merged(), batch);
        scenes = scenes.map((s) => balanced.scenes.find((b) => b.id === s.id) ?? s);
        notes.push(...balanced.notes);
    }

    return {
        scenes,
        directed: scenes.filter((s) => (s.shots?.length ?? 0) > 1).length,
        shots: scenes.reduce((a, s) => a + (s.shots ?? []).filter((x) => x.footage !== "motion-graphic").length, 0),
        bible: ensured,
        cast,
        hosts,
        notes,
        failure,
    };
}

/**
 * The cast with the members a plan brought: new ones appended, empty descriptions filled and the bible's ids noted;
 * members added or changed meanwhile (a photo, a name) are kept as they are now.
 */
export function mergeCast(current: readonly CastMember[], brought: readonly CastMember[]): CastMember[] {
    const out = current.map((c) => ({ ...c }));
    const sameName = (a: CastMember, b: CastMember) => a.name.trim().toLowerCase() === b.name.trim().toLowerCase();
    for (const m of brought) {
        const match =
            out.find((c) => c.id === m.id) ??
            out.find((c) => !!m.bibleId && c.bibleId === m.bibleId) ??
            out.find((c) => sameName(c, m));
        if (!match) {
            out.push({ ...m });
            continue;
        }
        if (!match.description.trim() && m.description.trim()) match.description = m.description;
        if (m.bibleId && !match.bibleId) match.bibleId = m.bibleId;
    }
    return out;
}

/** The project with a plan's result written in: scenes, the fresh bible, the cast and the host's presence. */
export function applyResult(project: Project, result: DirectResult): Project {
    const byId = new Map(result.scenes.map((s) => [s.id, s]));
    const scenes = project.scenes.map((s) => {
        const r = byId.get(s.id);
        if (!r) return s;
        const next: Scene = { ...s, shots: r.shots, visualPrompt: r.visualPrompt };
        delete next.hookClip;
        delete next.treatmentClip;
        if (r.hook) next.hook = r.hook;
        else delete next.hook;
        if (r.photoTreatment) next.photoTreatment = r.photoTreatment;
        else delete next.photoTreatment;
        return next;
    });
    const out: Project = { ...project, scenes };
    if (result.bible) {
        out.storyBible = result.bible.bible;
        out.storyBibleHash = result.bible.hash;
    }
    if (result.cast) out.cast = mergeCast((project.cast ?? []) as CastMember[], result.cast);
    // The host's presence is planned again for the scenes just planned (the user's own choices stay); a plan of part
    // of the video thins the whole again.
    const planned = result.scenes.map((s) => s.id);
    out.scenes = planHost(out, planned, result.hosts);
    if (!project.scenes.every((s) => planned.includes(s.id))) out.scenes = thinHost(out);
    return out;
}

// ---- the key's daily budget ------------------------------------------------------------------------------------

/** Tokens a day Groq's free plan allows. */
export const GROQ_FREE_TOKENS = 200000;

/** What planning these scenes with the story bible would spend, and whether the key is on a free plan. */
export async function keyBudget(
    directorPlan: (query: Record<string, unknown>) => Promise<unknown>,
    project: Project,
    scenes: readonly Scene[],
): Promise<{ free: boolean; tokens: number }> {
    const plan = rec(
        await directorPlan({
            provider: project.llm.provider,
            model: project.llm.model,
            scenes: scenes.length,
            chars: scenes.reduce((a, s) => a + s.narration.length, 0),
            bible: true,
            probe: true,
        }),
    );
    return { free: plan.tier !== "paid", tokens: typeof plan.countedTokens === "number" ? plan.countedTokens : 0 };
}

// ---- prompts mode -----------------------------------------------------------------------------------------------

/** The narration of a scene cut into spans for one prompt each. */
function spansOf(scene: Scene, manual: boolean): string[][] {
    const words = splitWords(scene.narration);
    const n = manual
        ? 1
        : Math.min(words.length, visualPromptCount(Math.max(300, estimateNarrationMs(scene.narration))));
    const out: string[][] = [];
    for (let i = 0; i < n; i++)
        out.push(words.slice(Math.round((i * words.length) / n), Math.round(((i + 1) * words.length) / n)));
    return out.filter((s) => s.length > 0);
}

/** One prompt per narration span for the chosen scenes; shots start on their span's first word. */
export async function promptScenes(
    deps: PlanDeps,
    project: Project,
    sceneIds: readonly string[],
): Promise<DirectResult> {
    const wanted = new Set(sceneIds);
    const chosen = project.scenes.filter((s) => wanted.has(s.id) && narrated(s));
    const spans = chosen.map((s) => spansOf(s, project.chunkMode === "manual"));
    const palette = paletteOf(project);
    const footage = !palette.includes("ai-image")
        ? palette[0]!
        : project.sourceMode === "ai-director"
          ? "ai-image"
          : project.sourceMode;
    const stored = project.storyBible as StoryBible | undefined;
    const bibleOk =
        project.director.storyContinuity !== false &&
        stored &&
        project.storyBibleHash ===
            bibleHash(
                project.scenes.map((s) => s.narration),
                project.consistency === true,
            );
    const answer = await deps.commands.generateVisuals({
        provider: project.llm.provider,
        model: project.llm.model,
        sourceMode: footage,
        narrations: spans.flat().map((w) => w.join(" ")),
        cast: castForModel(project),
        bible: bibleOk ? bibleForPrompt(stored, project.consistency === true, true) : undefined,
    });
    const list = Array.isArray(answer) ? answer : [];
    let at = 0;
    const scenes = chosen.map((scene, k) => {
        let word = 0;
        const shots: Shot[] = spans[k]!.map((span) => {
            const prompt = String(rec(list[at++]).visualPrompt ?? "").trim();
            const shot: Shot = {
                id: `shot_${scene.id}_${word}`,
                footage,
                visualPrompt: prompt,
                weight: span.length,
                fromWord: word,
            };
            word += span.length;
            return shot;
        });
        return { ...scene, shots, visualPrompt: shots[0]?.visualPrompt ?? scene.visualPrompt };
    });
    return { scenes, directed: 0, shots: scenes.reduce((a, s) => a + (s.shots?.length ?? 0), 0), notes: [] };
}

// ---- plan gaps --------------------------------------------------------------------------------------------------

const PICTURE_FOOTAGE = ["stock-image", "stock-video", "ai-image"];

export interface GapOptions {
    /** Only these scenes; all when absent. */
    within?: readonly string[];
    /** Whether the plan is still wanted (same project, same run). */
    live(): boolean;
    progress?(text: string): void;
    /** Reads the project as it is now. */
    project(): Project | undefined;
    /** Writes a result into the open project. */
    apply(result: DirectResult): void;
    /** Writes prompts into shots. */
    setPrompts(list: { sceneId: string; shotId: string; prompt: string }[]): void;
    continuity?: boolean;
}

const plain = (t: string) =>
    t
        .toLowerCase()
        .replace(/[^\p{L}\p{N}]+/gu, " ")
        .trim();

/** Plans scenes the plan left without shots and writes missing prompts; answers the notes. */
export async function fillPlanGaps(deps: PlanDeps, o: GapOptions): Promise<string[]> {
    const notes: string[] = [];
    const inScope = (s: Scene) => narrated(s) && (!o.within || o.within.includes(s.id));
    const unplanned = () => (o.project()?.scenes ?? []).filter((s) => inScope(s) && (s.shots?.length ?? 0) === 0);
    try {
        const first = unplanned();
        if (first.length > 0) {
            o.progress?.(`asking again for ${plural(first.length, "scene", "scenes")} the plan missed…`);
            for (const run of runsOfScenes(first)) {
                if (!o.live()) return notes;
                const a = run[0]!.index + 1;
                const b = run[run.length - 1]!.index + 1;
                o.progress?.(a === b ? `Planning scene ${a}…` : `Planning scenes ${a}–${b}…`);
                const project = o.project();
                if (!project) return notes;
                const result = await directScenes(
                    deps,
                    project,
                    run.map((s) => s.id),
                    o.continuity ?? true,
                );
                if (!o.live()) return notes;
                o.apply({ ...result, notes: [] });
                if (result.failure && !notes.includes(result.failure)) notes.push(result.failure);
            }
        }
        const project = o.project();
        if (!project) return notes;
        const missing: { scene: Scene; shot: Shot; words: string }[] = [];
        for (const scene of project.scenes.filter(inScope))
            for (const [k, shot] of (scene.shots ?? []).entries())
                if (PICTURE_FOOTAGE.includes(shot.footage) && !shot.visualPrompt.trim())
                    missing.push({
                        scene,
                        shot,
                        words: shotWords(scene.shots!, scene.narration, k) ?? scene.narration,
                    });
        if (missing.length > 0) {
            o.progress?.(
                `Writing the prompts ${numberList(missing.map((m) => m.scene.index + 1).filter((n, i, a) => a.indexOf(n) === i))} missed…`,
            );
            const written: { sceneId: string; shotId: string; prompt: string }[] = [];
            for (const footage of PICTURE_FOOTAGE) {
                const group = missing.filter((m) => m.shot.footage === footage && m.words.trim());
                if (group.length === 0) continue;
                const answer = await deps.commands.generateVisuals({
                    provider: project.llm.provider,
                    model: project.llm.model,
                    sourceMode: footage,
                    narrations: group.map((m) => m.words),
                    cast: [],
                    bible: undefined,
                });
                if (!o.live()) return notes;
                const list = Array.isArray(answer) ? answer : [];
                group.forEach((m, i) => {
                    const prompt = String(rec(list[i]).visualPrompt ?? "").trim();
                    if (prompt && plain(prompt) !== plain(m.words))
                        written.push({ sceneId: m.scene.id, shotId: m.shot.id, prompt });
                });
            }
            if (written.length > 0) {
                o.setPrompts(written);
                notes.push(`${plural(written.length, "missing prompt", "missing prompts")} written.`);
            }
        }
    } catch (err) {
        notes.push(`Plan gaps: ${errorText(err)}`);
    }
    const left = unplanned();
    if (left.length > 0)
        notes.push(
            `Plan gaps: ${left.length === 1 ? "scene" : "scenes"} ${numberList(left.map((s) => s.index + 1))} still missing — fix them from the Plan screen.`,
        );
    return notes;
}

/** Runs of neighbouring scenes. */
export function runsOfScenes(scenes: readonly Scene[]): Scene[][] {
    const runs: Scene[][] = [];
    for (const s of scenes) {
        const run = runs[runs.length - 1];
        if (run && run[run.length - 1]!.index + 1 === s.index) run.push(s);
        else runs.push([s]);
    }
    return runs;
}

// ---- one shot's prompt ------------------------------------------------------------------------------------------

export const NO_NARRATION = "This shot has no narration to write a prompt from.";
export const NO_PROMPT_WRITTEN = "The model did not write a prompt — try again.";

/** Writes the prompt of one shot from its words. */
export async function writeShotPrompt(deps: PlanDeps, project: Project, scene: Scene, shot: Shot): Promise<string> {
    const shots = sceneShots(scene, project.sourceMode);
    const words = (shotWords(shots, scene.narration, shots.indexOf(shot)) ?? scene.narration).trim();
    if (!words) throw new Error(NO_NARRATION);
    const answer = await deps.commands.generateVisuals({
        provider: project.llm.provider,
        model: project.llm.model,
        sourceMode: shot.footage,
        narrations: [words],
        cast: [],
        bible: undefined,
    });
    const prompt = String(rec(Array.isArray(answer) ? answer[0] : undefined).visualPrompt ?? "").trim();
    if (!prompt) throw new Error(NO_PROMPT_WRITTEN);
    return prompt;
}
