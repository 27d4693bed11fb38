// Planning the boards of a doodle video: the brief of the whole script, the director's plan in
// batches of six boards (one retry after 20 s), the answers turned into shots, boards without an
// answer planned by rule, and the review of all boards. Nothing here stops on a failed request:
// failures are logged and the rules fill in, so the road runs with no language model at all.
import { splitWords, type Project, type Scene, type Shot } from "../../project/document";
import { iconForWord, SORTED_ICON_NAMES } from "../../draw/icons/iconLookup";
import { reviewBoards } from "./review";
import { ruleShots, thingsToShots, type PlanThing } from "./answers";

export const BATCH = 6;
export const RETRY_MS = 20_000;

export interface PlanRequest {
    provider: string;
    model: string;
    boards: { narration: string; wordMs: number[] }[];
    brief: string;
    drawn: string[];
    icons: string[];
    before: string;
    after: string;
}

export interface PlanDeps {
    brief: (req: { provider: string; model: string; script: string }) => Promise<string>;
    plan: (req: PlanRequest) => Promise<PlanThing[][]>;
    /** Reads the story bible and updates the cast (consistent characters); answers the cast as it stands then. */
    characters?: () => Promise<Project["cast"] | void>;
    sleep: (ms: number) => Promise<void>;
    log: (message: string) => void;
    progress: (text: string) => void;
    /** Whether the project being planned is still the open one. */
    stillOpen: () => boolean;
    newId: () => string;
}

const hasWords = (s: Scene) => s.narration.trim() !== "";
const isBoard = (s: Scene) => s.board?.on === true;

/** The line of the brief that names the characters who come back. */
export function castLine(cast: NonNullable<Project["cast"]>): string {
    const people = cast.map((c) => `${c.name} (${c.description})`).join("; ");
    return `Characters who come back: ${people}. Whenever a picture shows one of them, even where the words say only "the captain", "his wife" or "the baby", its prompt starts with their full name exactly as given here, then what they are doing on that board, never just a role or "a man". They look the same in every picture.`;
}

/** Word start times of a board, rounded, or none when its timings do not match its words. */
export function wordMsOf(scene: Scene): number[] {
    const words = splitWords(scene.narration);
    if (!scene.words || scene.words.length !== words.length) return [];
    return scene.words.map((w) => Math.round(w.startMs));
}

/** Prompts and note texts already planned, the last 40. */
export function drawnSoFar(scenes: readonly Scene[]): string[] {
    const out = scenes.flatMap((s) =>
        (s.shots ?? []).map((k) => (typeof k.wb?.text === "string" ? k.wb.text : k.visualPrompt)).filter(Boolean),
    );
    return out.slice(-40);
}

/** The icon names sent with a batch: those its words name first, then the whole set. */
export function iconsFor(scenes: readonly Scene[]): string[] {
    const matched = scenes
        .flatMap((s) => splitWords(s.narration).map((w) => iconForWord(w)))
        .filter((x): x is string => !!x);
    return [...new Set([...matched, ...SORTED_ICON_NAMES])];
}

const neighbours = (list: readonly Scene[], from: number, to: number) => ({
    before: list
        .slice(Math.max(0, from - 2), from)
        .map((s) => s.narration)
        .join(" "),
    after: list
        .slice(to, to + 2)
        .map((s) => s.narration)
        .join(" "),
});

/** One plan request, repeated once after 20 s; a second failure is logged and gives no answer. */
async function askOnce(deps: PlanDeps, request: PlanRequest): Promise<PlanThing[][] | undefined> {
    try {
        return await deps.plan(request);
    } catch {
        await deps.sleep(RETRY_MS);
        if (!deps.stillOpen()) return undefined;
        try {
            return await deps.plan(request);
        } catch (error) {
            deps.log(`whiteboard plan: ${errorText(error)}`);
            return undefined;
        }
    }
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** The text after "World of the video: " on its line of the brief. */
export function worldOf(brief: string): string | undefined {
    const line = brief.split("\n").find((l) => l.trim().startsWith("World of the video: "));
    return line?.trim().slice("World of the video: ".length).trim() || undefined;
}

/** Shots of one board from its answer, else by rule; `ruled` tells which. */
function boardFromAnswer(
    scene: Scene,
    things: PlanThing[] | undefined,
    newId: () => string,
): { shots: Shot[]; ruled: boolean } {
    const shots = things ? thingsToShots(scene.narration, things, newId) : [];
    if (shots.length > 0) return { shots, ruled: false };
    return { shots: ruleShots(scene.narration, newId), ruled: true };
}

const stored = (scene: Scene, shots: Shot[]): Scene => ({
    ...scene,
    board: { ...(scene.board ?? {}), on: true },
    shots,
    visualPrompt: shots[0]?.visualPrompt ?? scene.visualPrompt,
});

/**
 * The brief every plan request carries: the director's reading of the boards' narrations (empty when it cannot be
 * had), then the characters who come back when they are kept consistent; and the world it names.
 */
async function briefOf(deps: PlanDeps, project: Project): Promise<{ brief: string; world?: string }> {
    let brief = "";
    try {
        const script = project.scenes
            .filter(hasWords)
            .map((s) => s.narration)
            .join("\n\n");
        brief = await deps.brief({ ...project.llm, script });
    } catch (error) {
        deps.log(`whiteboard brief: ${errorText(error)}`);
    }
    const world = worldOf(brief);
    if (project.consistency && project.cast?.length) brief = `${brief}\n${castLine(project.cast)}`.trim();
    return { brief, world };
}

/** Plans every board of the project; answers the planned project, or null when the user left it meanwhile. */
export async function planAllBoards(deps: PlanDeps, project: Project): Promise<Project | null> {
    deps.progress("Reading your script…");
    let cast = project.cast;
    if (project.consistency) {
        deps.progress("Finding the characters…");
        try {
            cast = (await deps.characters?.()) ?? cast;
        } catch (error) {
            deps.log(`doodle characters: ${errorText(error)}`);
        }
        if (!deps.stillOpen()) return null;
    }
    const withWords = project.scenes.filter(hasWords);
    // The brief names the characters as the story bible left them.
    const { brief, world } = await briefOf(deps, { ...project, cast });
    if (!deps.stillOpen()) return null;

    const planned = new Map<string, Scene>();
    let ruled = 0;
    for (let a = 0; a < withWords.length; a += BATCH) {
        const batch = withWords.slice(a, a + BATCH);
        deps.progress(`Planning boards ${a + 1}–${a + batch.length} of ${withWords.length}…`);
        const request: PlanRequest = {
            ...project.llm,
            boards: batch.map((s) => ({ narration: s.narration, wordMs: wordMsOf(s) })),
            brief,
            drawn: drawnSoFar([...planned.values()]),
            icons: iconsFor(batch),
            ...neighbours(withWords, a, a + batch.length),
        };
        const answer = await askOnce(deps, request);
        if (!deps.stillOpen()) return null;
        batch.forEach((scene, k) => {
            const { shots, ruled: byRule } = boardFromAnswer(scene, answer?.[k], deps.newId);
            if (byRule) ruled++;
            planned.set(scene.id, stored(scene, shots));
        });
    }
    deps.progress("Reviewing the video…");
    const scenes = reviewBoards(
        project.scenes.map((s) => planned.get(s.id) ?? (isBoard(s) ? s : { ...s, board: { on: true } })),
        deps.newId,
    );
    const out: Project = {
        ...project,
        scenes,
        whiteboardStage: "plan",
        whiteboard: { ...(project.whiteboard ?? {}), notes: ruled === withWords.length ? "auto" : "off" },
    };
    if (world) out.boardWorld = world;
    return out;
}

/** Plans one board again in the light of the others; answers the project, or a sentence when it cannot. */
export async function planOneBoard(
    deps: PlanDeps,
    project: Project,
    sceneId: string,
): Promise<{ project: Project } | { error: string }> {
    const at = project.scenes.findIndex((s) => s.id === sceneId);
    const scene = project.scenes[at];
    if (!scene) return { error: "This board is no longer in the video." };
    const others = project.scenes
        .map((s, i) => ({ s, d: Math.abs(i - at) }))
        .filter((o) => o.s.id !== sceneId)
        .sort((x, y) => x.d - y.d)
        .flatMap((o) => drawnSoFar([o.s]))
        .slice(0, 40);
    const { brief } = await briefOf(deps, project);
    const request: PlanRequest = {
        ...project.llm,
        boards: [{ narration: scene.narration, wordMs: wordMsOf(scene) }],
        brief,
        drawn: others,
        icons: iconsFor([scene]),
        ...neighbours(project.scenes, at, at + 1),
    };
    const answer = await askOnce(deps, request);
    const shots = answer?.[0] ? thingsToShots(scene.narration, answer[0], deps.newId) : [];
    if (shots.length === 0) return { error: "The Director could not plan this board. It has been left as it was." };
    const scenes = project.scenes.slice();
    scenes[at] = stored(scene, shots);
    const reviewed = reviewBoards(scenes, deps.newId);
    return { project: { ...project, scenes: scenes.map((s, i) => (i === at ? reviewed[i]! : s)) } };
}
