// Countdown and ranking videos: a card that only announces an entry ("Number 4: the Tower") becomes a picture of
// that entry, and an entry scene with nothing to carry its number gets a rank card where the entry is named.

import type { Scene, Shot } from "../../project/document";
import { splitWords } from "../../project/document";
import { readRank } from "../../draw/math/numbers";
import { shotWords } from "../../project/anchors";

export interface EntryScene {
    rank: number;
    title: string;
    header: string;
    /** Index of the scene where the entry starts. */
    scene: number;
}

const norm = (t: string) =>
    t
        .toLowerCase()
        .replace(/[^\p{L}\p{N}]+/gu, " ")
        .trim();
const noThe = (t: string) => t.replace(/^the /, "");

/** Whether a card's text names the entry. */
export function namesEntry(text: string, entry: Pick<EntryScene, "rank" | "title">): boolean {
    const ranked = readRank(text);
    if (ranked && ranked.rank === entry.rank && ranked.title) return true;
    const t = norm(text);
    const title = noThe(norm(entry.title));
    const m = /^(?:number |no )?(\d+)(?: (.*))?$/.exec(t);
    if (m && Number(m[1]) === entry.rank) {
        const rest = noThe(m[2] ?? "");
        if (!rest || (title && (title.includes(rest) || rest.includes(title)))) return true;
    }
    const bare = noThe(t);
    return (
        bare.split(" ").length >= 2 &&
        !!title &&
        (bare === title || (title.includes(bare) && bare.length >= 0.6 * title.length))
    );
}

const PICTURES = ["ai-image", "stock-image", "stock-video"];
const isCard = (s: Shot) => s.footage === "motion-graphic";
const cardText = (s: Shot) => (typeof s.graphicText === "string" ? s.graphicText : s.visualPrompt);

function withoutCard(s: Shot): Shot {
    const out: Shot = { ...s };
    for (const k of Object.keys(out)) if (k.startsWith("graphic")) delete out[k];
    delete out.cardClip;
    return out;
}

/** Cards that only announce their entry become pictures of it; answers the scenes and how many changed. */
export function listEntryPictures(
    palette: readonly string[],
    scenes: readonly Scene[],
    entries: readonly EntryScene[],
    promptFor: (entry: EntryScene) => string = (e) => e.title,
): { scenes: Scene[]; changed: number } {
    const kind = PICTURES.find((k) => palette.includes(k));
    let changed = 0;
    const out = scenes.map((scene) => {
        const entry = entries.find((e) => e.scene === scene.index);
        if (!kind || !entry || !scene.shots?.some(isCard)) return scene;
        const shots = scene.shots.map((s) => {
            if (!isCard(s) || !namesEntry(cardText(s), entry)) return s;
            changed++;
            return { ...withoutCard(s), footage: kind, visualPrompt: promptFor(entry) };
        });
        return { ...scene, shots };
    });
    return { scenes: out, changed };
}

const hasMark = (s: Shot, mark: string) => (s.photoTreatment as { mark?: unknown } | undefined)?.mark === mark;

/** Entry scenes without an entry title get a rank card where the header's first two words are said. */
export function listEntryCards(
    scenes: readonly Scene[],
    entries: readonly EntryScene[],
): { scenes: Scene[]; changed: number } {
    let changed = 0;
    const out = scenes.map((scene) => {
        const entry = entries.find((e) => e.scene === scene.index);
        const shots = scene.shots ?? [];
        if (!entry || shots.length === 0 || shots.some((s) => hasMark(s, "rank"))) return scene;
        const two = splitWords(entry.header).slice(0, 2);
        const key = norm(two.join(" "));
        let at = key ? shots.findIndex((_, k) => norm(shotWords(shots, scene.narration, k) ?? "").includes(key)) : -1;
        if (at < 0) at = 0;
        const shot = shots[at]!;
        if ((isCard(shot) && namesEntry(cardText(shot), entry)) || shot.photoTreatment) return scene;
        if (!isCard(shot) && shot.visual?.path) return scene;
        const text = `#${entry.rank} ${entry.title || two.join(" ")}`.trim();
        const card: Shot = {
            ...withoutCard(shot),
            footage: "motion-graphic",
            visualPrompt: text,
            graphicText: text,
            graphicTemplate: "rank",
            graphicEmphasis: `#${entry.rank}`,
        };
        delete card.visual;
        changed++;
        return { ...scene, shots: shots.map((s, k) => (k === at ? card : s)) };
    });
    return { scenes: out, changed };
}
