// The cartoon host's presence plan: which scenes show the host, where it stands, and the pose and mood it takes
// sentence by sentence; thinning keeps it from crowding the pictures or vanishing for long stretches.

import { splitWords, type Project, type Scene } from "../project/document";
import { sceneShots } from "../project/timing";
import { DATA_FOOTAGE } from "../tables/catalog";

export type Pose = "wave" | "present" | "explain" | "shrug" | "point" | "idle";
export type Mood = "neutral" | "happy" | "worried" | "angry" | "sad";

export interface HostBeat {
    word: number;
    pose: Pose;
    mood: Mood;
}

export interface SceneHost {
    on: boolean;
    place?: string;
    beats?: HostBeat[];
    by?: string;
}

export interface HostProposal {
    on?: boolean;
    place?: string;
    beats?: { sentence: number; pose?: string; mood?: string }[];
}

export const POSES: Pose[] = ["wave", "present", "explain", "shrug", "point", "idle"];
export const MOODS: Mood[] = ["neutral", "happy", "worried", "angry", "sad"];

export interface HostSentence {
    text: string;
    /** Index of the sentence's first word in the scene. */
    first: number;
}

const SENTENCE_END = /[.!?。！？؟]["'”’»)\]]{0,4}$/u;
const QUESTION = /[?؟？]["'”’»)\]]{0,4}$/u;

function sceneWords(scene: Pick<Scene, "narration" | "words">): string[] {
    if (scene.words && scene.words.length > 0) return scene.words.map((w) => w.word);
    return splitWords(scene.narration);
}

/** The scene's sentences: its words cut after each word ending a sentence, the last word ending the last one. */
export function hostSentences(scene: Pick<Scene, "narration" | "words">): HostSentence[] {
    const words = sceneWords(scene);
    const out: HostSentence[] = [];
    let first = 0;
    words.forEach((w, i) => {
        if (SENTENCE_END.test(w) || i === words.length - 1) {
            out.push({ text: words.slice(first, i + 1).join(" "), first });
            first = i + 1;
        }
    });
    return out;
}

const wordsPattern = (list: string) =>
    new RegExp(
        String.raw`(?<![\p{L}\p{N}])(?:${list
            .split(", ")
            .map((w) => w.replace(/ /g, String.raw`\s{1,4}`))
            .join("|")})(?![\p{L}\p{N}])`,
        "iu",
    );

const MOOD_WORDS: [Mood, RegExp][] = [
    [
        "angry",
        wordsPattern(
            "outrage, outrageous, furious, angry, scam, fraud, lie, lies, lied, lying, corrupt, corruption, betray, betrayed, " +
                "betrayal, stole, steal, stealing, cheat, cheated, cheating, unfair, enough",
        ),
    ],
    [
        "sad",
        wordsPattern(
            "died, dead, death, deaths, killed, lost, loss, losses, fail, failed, failure, collapse, collapsed, collapses, crash, " +
                "crashed, disaster, tragic, tragedy, sad, cancer, war, poor, poverty, bankrupt, fired, layoff, layoffs, victim, victims",
        ),
    ],
    [
        "worried",
        wordsPattern(
            "danger, dangerous, risk, risky, risks, warn, warning, warned, threat, threats, threaten, threatened, threatens, fear, " +
                "fears, feared, afraid, worry, worried, worries, crisis, problem, trouble, panic, scary, scared, could go wrong, uncertain",
        ),
    ],
    [
        "happy",
        wordsPattern(
            "great, amazing, incredible, best, win, wins, winner, won, success, successful, record, celebrate, celebrated, " +
                "celebration, love, loves, loved, happy, good news, breakthrough, brilliant, perfect, wonderful, saved, hope",
        ),
    ],
];

export function sentenceMood(text: string): Mood {
    for (const [mood, re] of MOOD_WORDS) if (re.test(text)) return mood;
    return "neutral";
}

const INVITES = wordsPattern("imagine, picture this, think about, what if, suppose");
const FIGURES = wordsPattern(
    "one, two, three, four, five, six, seven, eight, nine, ten, eleven, twelve, twenty, thirty, forty, fifty, hundred, " +
        "thousand, million, billion, percent",
);
const CAPITALISED = /^["'“‘(]{0,3}\p{Lu}\p{Ll}/u;
const CYCLE: Pose[] = ["present", "idle", "explain", "idle"];

export interface PoseContext {
    /** The scene is the video's first narrated scene. */
    opensVideo: boolean;
    /** The scene is the video's last narrated scene. */
    closesVideo: boolean;
    /** A data shot is on screen beside the host. */
    dataShot: boolean;
    /** Position in the cycle of plain poses; advanced by sentences that reach it. */
    cycle: { next: number };
}

/** The pose for sentence i (from 0) of n. */
export function sentencePose(text: string, i: number, n: number, ctx: PoseContext): Pose {
    if (ctx.opensVideo && i === 0) return "wave";
    if (ctx.closesVideo && i === n - 1) return "present";
    if (QUESTION.test(text.trim())) return i % 2 === 1 ? "explain" : "shrug";
    if (INVITES.test(text)) return "explain";
    const words = splitWords(text);
    if (/\d/u.test(text) || FIGURES.test(text) || ctx.dataShot || words.slice(1).some((w) => CAPITALISED.test(w)))
        return "point";
    const pose = CYCLE[ctx.cycle.next % CYCLE.length]!;
    ctx.cycle.next++;
    return pose;
}

function proposedPose(p: string | undefined): Pose | undefined {
    return POSES.find((x) => x === p);
}
function proposedMood(p: string | undefined): Mood | undefined {
    return MOODS.find((x) => x === p);
}

/** The scene's beats, one per sentence; a director's beat for a sentence replaces the computed pose and mood. */
export function hostBeats(
    scene: Pick<Scene, "narration" | "words">,
    ctx: PoseContext,
    proposal?: HostProposal,
): HostBeat[] {
    const sentences = hostSentences(scene);
    return sentences.map((s, i) => {
        let pose = sentencePose(s.text, i, sentences.length, ctx);
        let mood = sentenceMood(s.text);
        const planned = proposal?.beats?.find((b) => b.sentence === i + 1);
        if (planned) {
            pose = proposedPose(planned.pose) ?? pose;
            mood = proposedMood(planned.mood) ?? mood;
        }
        return { word: s.first, pose, mood };
    });
}

// ---- planning ---------------------------------------------------------------------------------------------------

const ADDRESS =
    /\?|(?<![\p{L}\p{N}])(?:you|your|imagine|think\s{1,4}about|picture\s{1,4}this|what\s{1,4}if)(?![\p{L}\p{N}])/iu;

const narrated = (s: Scene) => s.narration.trim() !== "";

function hasDataShot(scene: Scene, sourceMode: string): boolean {
    return sceneShots(scene, sourceMode).some((s) => DATA_FOOTAGE.includes(s.footage));
}

interface Entry {
    index: number;
    owned: boolean;
    kept: boolean;
    on: boolean;
    place: string;
}

const visible = (e: Entry) => e.on && e.place !== "corner";

/** Thins visible scenes down to 60 % of the narrated ones, then brings the host back into long runs without it. */
function thin(entries: Entry[]): void {
    const limit = Math.ceil(0.6 * entries.length);
    let count = entries.filter(visible).length;
    while (count > limit) {
        const candidates: number[] = [];
        entries.forEach((e, i) => {
            if (!e.owned || !visible(e) || e.kept || e.place === "full") return;
            let before = 0;
            for (let k = i - 1; k >= 0 && !visible(entries[k]!); k--) before++;
            let after = 0;
            for (let k = i + 1; k < entries.length && !visible(entries[k]!); k++) after++;
            if (1 + before + after <= 3) candidates.push(i);
        });
        if (candidates.length === 0) break;
        const bothOn = candidates.find(
            (i) => i > 0 && i < entries.length - 1 && entries[i - 1]!.on && entries[i + 1]!.on,
        );
        entries[bothOn ?? candidates[candidates.length - 1]!]!.on = false;
        count--;
    }
    let i = 0;
    while (i < entries.length) {
        if (entries[i]!.on) {
            i++;
            continue;
        }
        let j = i;
        while (j < entries.length && !entries[j]!.on) j++;
        if (j - i > 3) {
            const mid = entries[Math.floor((i + j) / 2)]!;
            if (mid.owned) mid.on = true;
        }
        i = j;
    }
}

function isAddress(scene: Scene): boolean {
    return ADDRESS.test(scene.narration);
}

/**
 * Plans the host for a run of scenes from the director's proposals: who is on, where, and the beats. Scenes whose
 * host the user set are left alone. Answers all the project's scenes.
 */
export function planHost(
    project: Project,
    run: readonly string[],
    proposals: Readonly<Record<string, HostProposal>> = {},
): Scene[] {
    const host = project.host;
    if (!host) return project.scenes;
    const always = host.appears === "always";
    const directorPlaces = host.placeBy === "director";
    const projectPlace = host.place ?? "right";
    const inRun = new Set(run);
    const scenes = project.scenes;
    const narratedIdx = scenes.map((s, i) => (narrated(s) ? i : -1)).filter((i) => i >= 0);
    const firstN = narratedIdx[0];
    const lastN = narratedIdx[narratedIdx.length - 1];
    const cycle = { next: 0 };

    const planned = new Map<number, { entry: Entry; beats: HostBeat[] }>();
    const entries: Entry[] = narratedIdx.map((i) => {
        const scene = scenes[i]!;
        const owned = inRun.has(scene.id) && (!scene.host || scene.host.by === "director");
        const data = hasDataShot(scene, project.sourceMode);
        const address = isAddress(scene);
        const kept = i === firstN || i === lastN || address || data;
        if (!owned)
            return { index: i, owned, kept, on: scene.host?.on === true, place: scene.host?.place ?? projectPlace };
        const proposal = proposals[scene.id];
        const on =
            always ||
            i === firstN ||
            (proposal && typeof proposal.on === "boolean" ? proposal.on : i === lastN || address || data);
        let place: string;
        if (data) place = "corner";
        else if (proposal?.place === "full" && address && projectPlace !== "corner") place = "full";
        else if (proposal?.place === "corner") place = "corner";
        else if (directorPlaces && proposal?.place && proposal.place !== "full") place = proposal.place;
        else place = projectPlace;
        const entry: Entry = { index: i, owned, kept, on, place };
        const beats = hostBeats(
            scene,
            { opensVideo: i === firstN, closesVideo: i === lastN, dataShot: data, cycle },
            proposal,
        );
        planned.set(i, { entry, beats });
        return entry;
    });

    if (directorPlaces) {
        const sides = entries.filter((e) => e.owned && e.on && (e.place === "left" || e.place === "right"));
        for (let j = 1; j + 1 < sides.length; j++) {
            const [a, e, b] = [sides[j - 1]!, sides[j]!, sides[j + 1]!];
            if (a.place === b.place && e.place !== a.place) e.place = a.place;
        }
    }

    if (!always && scenes.every((s) => inRun.has(s.id))) thin(entries);

    return scenes.map((scene, i) => {
        const p = planned.get(i);
        if (!p) return scene;
        const record: SceneHost = { on: p.entry.on };
        if (p.entry.place !== projectPlace) record.place = p.entry.place;
        record.beats = p.beats;
        record.by = "director";
        return { ...scene, host: record };
    });
}

/** Thinning after the user edited scenes: only the director's scenes change, never when the host is always on. */
export function thinHost(project: Project): Scene[] {
    const host = project.host;
    if (!host || host.appears === "always") return project.scenes;
    const projectPlace = host.place ?? "right";
    const scenes = project.scenes;
    const narratedIdx = scenes.map((s, i) => (narrated(s) ? i : -1)).filter((i) => i >= 0);
    const firstN = narratedIdx[0];
    const lastN = narratedIdx[narratedIdx.length - 1];
    const entries: Entry[] = narratedIdx.map((i) => {
        const scene = scenes[i]!;
        const on = scene.host?.on === true;
        const kept = i === firstN || (i === lastN && on) || isAddress(scene) || hasDataShot(scene, project.sourceMode);
        return { index: i, owned: scene.host?.by === "director", kept, on, place: scene.host?.place ?? projectPlace };
    });
    const before = entries.map((e) => e.on);
    thin(entries);
    const out = scenes.slice();
    entries.forEach((e, k) => {
        if (e.on === before[k]) return;
        const scene = scenes[e.index]!;
        out[e.index] = { ...scene, host: { ...scene.host!, on: e.on } };
    });
    return out;
}
