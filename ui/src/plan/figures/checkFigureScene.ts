// Checks a planned stick-figure scene against the narration and the libraries: characters, actions
// and props are resolved, cue words kept only when said, labels and the tag kept only when their
// numbers are said; what the libraries do not know is collected as misses.
import { iconForWord, isIcon } from "../../draw/icons/iconLookup";
import { ACTIONS } from "../../draw/figures/actions";
import {
    matchWords,
    MOODS,
    phraseSaid,
    SIDES,
    type FigureScene,
    type SceneGroup,
    type SceneLabel,
    type SceneObject,
    type Side,
} from "../../draw/figures/sceneTypes";
import type { Mood } from "../../draw/figures/figureTypes";
import { findProp, propFor } from "../../draw/props/drawProp";
import { HOST_PRESETS } from "../../tables/characters";
import { HOST_LIBRARY } from "../../tables/hostLibrary";
import type { HostCharacter } from "../../tables/characterRecord";
import { numbersInText } from "../../project/numbers";
import { numberSaid, readSaid } from "../narrationSaid";
import type { LibraryMiss } from "./libraryMisses";

const CHARACTER_ALIASES: Record<string, string> = {
    worker: "builder",
    workers: "builder",
    person: "stick",
    people: "stick",
    man: "stick",
    woman: "stick",
    citizen: "stick",
    troops: "soldier",
    troop: "soldier",
    officer: "police",
    reporter: "anchor",
    narrator: "historian",
    kid: "student",
    child: "student",
    businessman: "business",
    businesswoman: "business",
};

const ACTION_ALIASES: Record<string, string> = {
    cheer: "celebrate",
    cheering: "celebrate",
    cheers: "celebrate",
    celebrating: "celebrate",
    dance: "celebrate",
    flee: "run",
    fleeing: "run",
    running: "run",
    escape: "run",
    rush: "run",
    walking: "walk",
    march: "walk",
    marching: "walk",
    arrive: "walk",
    falling: "fall",
    collapse: "fall",
    trip: "fall",
    sitting: "sit",
    wait: "sit",
    waiting: "sit",
    pointing: "point",
    look: "point",
    waving: "wave",
    jumping: "jump",
    hop: "jump",
    carrying: "carry",
    pushing: "push",
    arguing: "argue",
    shout: "argue",
    fight: "argue",
};

const COMPARE_WORDS = ["than", "versus", "vs", "compared", "against"];

export const PICTURE_STYLE =
    "drawn as a simple black marker line drawing of one subject, isolated on a pure white background, few flat colours, the drawing alone with no whiteboard, frame or panels";

const CHARACTERS: readonly HostCharacter[] = [...HOST_PRESETS, ...HOST_LIBRARY];

const cut = (v: unknown, n: number): string => (typeof v === "string" ? Array.from(v.trim()).slice(0, n).join("") : "");
const text = (v: unknown): string | undefined => (typeof v === "string" && v.trim() ? v.trim() : undefined);
const obj = (v: unknown): Record<string, unknown> =>
    v && typeof v === "object" && !Array.isArray(v) ? (v as Record<string, unknown>) : {};
const list = (v: unknown): Record<string, unknown>[] => (Array.isArray(v) ? v.map(obj) : []);

/** The character preset a planned `who` names: an id, an alias, a tag or a name. */
export function characterFor(who: string): HostCharacter | undefined {
    const w = cut(who, 40).toLowerCase();
    if (!w) return undefined;
    const id = CHARACTERS.some((c) => c.id === w) ? w : CHARACTER_ALIASES[w];
    return (
        CHARACTERS.find((c) => c.id === id) ?? CHARACTERS.find((c) => c.tags?.includes(w) || c.name.toLowerCase() === w)
    );
}

/** The action a planned word names (aliases applied), or undefined. */
export function actionFor(word: string): string | undefined {
    const w = cut(word, 20).toLowerCase();
    const a = ACTION_ALIASES[w] ?? w;
    return (ACTIONS as readonly string[]).includes(a) && a !== "idle" ? a : undefined;
}

function side(v: unknown): Side | undefined {
    return SIDES.includes(v as Side) ? (v as Side) : undefined;
}

function mood(v: unknown): Mood | undefined {
    return MOODS.includes(v as Mood) ? (v as Mood) : undefined;
}

function numbersSaid(t: string, narration: string): boolean {
    const said = readSaid(narration);
    return numbersInText(t).every((n) => numberSaid(n, said));
}

/** Whether a word of the narration is written with a capital inside a sentence (a name). */
function namesSomeone(tag: string, narration: string): boolean {
    const names = new Set<string>();
    const tokens = narration.split(/\s+/);
    tokens.forEach((tok, i) => {
        const prev = tokens[i - 1];
        if (i > 0 && prev && !/[.!?]["')\]]*$/.test(prev) && /^\p{Lu}/u.test(tok)) names.add(matchWords(tok)[0] ?? "");
    });
    return matchWords(tag).some((w) => names.has(w) || (w.endsWith("s") && names.has(w.slice(0, -1))));
}

/** Checks a planned scene: the cleaned scene, or undefined when nothing is left to draw. */
export function checkFigureScene(planned: unknown, narration: string, misses: LibraryMiss[]): FigureScene | undefined {
    const plan = obj(planned);
    const line = Array.from(narration.trim()).slice(0, 90).join("");
    const miss = (kind: LibraryMiss["kind"], name: string) => misses.push({ kind, name, line });
    const said = (v: unknown) => {
        const t = text(v);
        return t && phraseSaid(narration, t) ? t : undefined;
    };

    const groups: SceneGroup[] = [];
    const plannedObjects = list(plan.objects);
    for (const g of list(plan.groups)) {
        const who = cut(g.who, 40).toLowerCase();
        const character = characterFor(who);
        if (!character) {
            const prop = propFor(who);
            if (prop) {
                plannedObjects.unshift({ name: prop.id, side: g.side, fromWord: g.fromWord });
                continue;
            }
            miss("character", who);
            continue;
        }
        const count = Math.min(12, Math.round(Number(g.count)));
        if (!(count >= 1)) continue;
        const group: SceneGroup = { who: character.id, count };
        const from = said(g.fromWord);
        if (from) group.fromWord = from;
        const s = side(g.side);
        if (s) group.side = s;
        const m = mood(g.mood);
        if (m) group.mood = m;
        if (text(g.action)) {
            const action = actionFor(String(g.action));
            if (action) group.action = action;
            else miss("action", cut(g.action, 20).toLowerCase());
        }
        const actionWord = said(g.actionWord);
        if (actionWord) group.actionWord = actionWord;
        const h = obj(g.highlight);
        const hc = Math.min(count, Math.round(Number(h.count)));
        if (hc >= 1) {
            group.highlight = { count: hc };
            const hm = mood(h.mood);
            if (hm) group.highlight.mood = hm;
            const hf = said(h.fromWord);
            if (hf) group.highlight.fromWord = hf;
        }
        if (groups.length < 2) groups.push(group);
    }

    const objects: SceneObject[] = [];
    const used = new Set<string>();
    let pictureAsked = false;
    for (const o of plannedObjects) {
        const name = cut(o.name, 40).toLowerCase();
        if (!name) continue;
        const prop = propFor(name);
        let object: SceneObject;
        if (prop) {
            if (used.has(prop.id)) continue;
            used.add(prop.id);
            object = { name: prop.id };
            const motion = text(o.motion)?.toLowerCase();
            if (motion && prop.motions.includes(motion)) object.motion = motion;
            else if (motion) miss("motion", `${prop.id} ${motion}`);
            const variant = text(o.variant)?.toLowerCase();
            if (variant && prop.variants.some((v) => v.id === variant)) object.variant = variant;
        } else {
            miss("object", name);
            const words = Array.from(name.replace(/[-_]/g, " ")).slice(0, 30).join("").trim();
            if (!phraseSaid(narration, words)) continue;
            const last = words.split(/\s+/).at(-1) ?? "";
            const icon = [words.replace(/\s+/g, "-"), iconForWord(words), iconForWord(last)].find(
                (i): i is string => !!i && isIcon(i),
            );
            if (icon) object = { name: words, icon };
            else if (!pictureAsked) {
                pictureAsked = true;
                object = { name: words, picture: { prompt: `a ${words}, ${PICTURE_STYLE}` } };
            } else continue;
        }
        const s = side(o.side);
        if (s) object.side = s;
        const from = said(o.fromWord);
        if (from) object.fromWord = from;
        if (objects.length < 3) objects.push(object);
    }

    if (groups.length === 0 && objects.length === 0) return undefined;

    const labels: SceneLabel[] = [];
    const highlight = groups.some((g) => g.highlight);
    for (const l of list(plan.labels)) {
        const t = cut(l.text, 40);
        if (!t || !numbersSaid(t, narration)) continue;
        let points = cut(l.points, 40).toLowerCase();
        if (points === "object" || points === "objects") points = objects[0]?.name ?? "";
        else if (points === "group" && groups.length === 0) points = objects[0]?.name ?? "";
        else if (!["group", "group2", "highlight"].includes(points) && !objects.some((o) => o.name === points)) {
            const prop = propFor(points);
            points = prop && objects.some((o) => o.name === prop.id) ? prop.id : "";
        }
        const valid =
            objects.some((o) => o.name === points) ||
            (points === "group" && groups.length > 0) ||
            (points === "group2" && groups.length === 2) ||
            (points === "highlight" && highlight);
        if (!valid) continue;
        const label: SceneLabel = { text: t, points };
        const from = said(l.fromWord);
        if (from) label.fromWord = from;
        if (labels.length < 3) labels.push(label);
    }

    const words = matchWords(narration);
    if (labels.length === 0 && groups.length + objects.length === 2 && words.some((w) => COMPARE_WORDS.includes(w))) {
        for (const o of objects) {
            const prop = findProp(o.name);
            if (!prop) continue;
            const names = [prop.id.split("-")[0]!, prop.name.toLowerCase(), ...prop.tags];
            const own = words.find((w) => names.some((n) => w === n || w === n + "s" || w === n + "es"));
            if (own) labels.push({ text: own, points: prop.id });
        }
    }

    const scene: FigureScene = { groups, objects, labels };
    if (plan.board === "whiteboard") scene.board = "whiteboard";
    const tag = cut(plan.tag, 28);
    if (tag && numbersSaid(tag, narration) && (numbersInText(tag).length > 0 || namesSomeone(tag, narration)))
        scene.tag = tag;
    return scene;
}
