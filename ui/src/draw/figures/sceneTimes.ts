// When each part of a stick-figure scene enters: cued by the spoken words when they name it, else
// spread evenly over the shot; and when the scene has played out.
import { numbersInText } from "../../project/numbers";
import { findCharacter } from "../../tables/characters";
import { findProp } from "../props/drawProp";
import { matchWords, phraseAt, type FigureScene, type SpokenWord } from "./sceneTypes";

export const TRAVEL_MS: Record<string, number> = { walk: 1700, carry: 1900, run: 950 };
export const travels = (action: string | undefined): boolean => !!action && action in TRAVEL_MS;

export interface SceneTimes {
    /** Entry times of the groups, then the objects. */
    things: number[];
    /** When each group's action starts (undefined for objects and groups without one). */
    actions: (number | undefined)[];
    highlight?: number;
    labels: number[];
    end: number;
}

export const typingMs = (text: string): number => Math.min(1400, 40 * Array.from(text).length);

/** Times the scene against a shot of `shotMs` and its spoken words (ms from the clip start). */
export function sceneTimes(scene: FigureScene, shotMs: number, spoken: readonly SpokenWord[] = []): SceneTimes {
    const nThings = scene.groups.length + scene.objects.length;
    const hg = scene.groups.findIndex((g) => g.highlight);
    const events = nThings + (hg >= 0 ? 1 : 0) + scene.labels.length;
    const step = Math.max(350, Math.min(1100, (0.55 * shotMs) / Math.max(1, events)));
    const slot = (k: number) => Math.round(150 + k * step);
    const words = spoken.map((w) => matchWords(w.word).join(""));
    const latest = Math.max(150, shotMs - 900);
    const at = (i: number) => Math.min(latest, Math.max(150, spoken[i]!.startMs - 250));
    const cuePhrase = (...phrases: (string | undefined)[]): number | undefined => {
        let best = -1;
        for (const p of phrases) {
            if (!p) continue;
            const i = phraseAt(words, p);
            if (i >= 0 && (best < 0 || i < best)) best = i;
        }
        return best >= 0 ? at(best) : undefined;
    };
    const cueNumber = (n: number): number | undefined => {
        const i = spoken.findIndex((w) => numbersInText(w.word).includes(n));
        return i >= 0 ? at(i) : undefined;
    };
    const noDigit = (s: string) => !/\d/.test(s);

    const things: number[] = [];
    scene.groups.forEach((g, k) => {
        const c = findCharacter(g.who);
        const cue = g.fromWord
            ? cuePhrase(g.fromWord)
            : (cuePhrase(g.who.replace(/-/g, " "), c.name, ...(c.tags ?? [])) ?? cueNumber(g.count));
        things.push(cue ?? slot(k));
    });
    scene.objects.forEach((o, j) => {
        const k = scene.groups.length + j;
        const prop = findProp(o.name);
        const names = prop
            ? [prop.id.replace(/-/g, " "), prop.id.split("-")[0]!, prop.name, ...prop.tags].filter(noDigit)
            : [o.name];
        const cue = o.fromWord ? cuePhrase(o.fromWord) : cuePhrase(...names);
        things.push(cue ?? slot(k));
    });

    let highlight: number | undefined;
    if (hg >= 0) {
        const h = scene.groups[hg]!.highlight!;
        const cue = h.fromWord ? cuePhrase(h.fromWord) : cueNumber(h.count);
        highlight = Math.max(things[hg]! + 300, cue ?? slot(nThings));
    }

    const targetTime = (points: string): number => {
        if (points === "group") return things[0] ?? 0;
        if (points === "group2") return things[1] ?? 0;
        if (points === "highlight") return highlight ?? 0;
        const j = scene.objects.findIndex((o) => o.name === points);
        return j >= 0 ? things[scene.groups.length + j]! : 0;
    };
    const labelBase = nThings + (hg >= 0 ? 1 : 0);
    const labels = scene.labels.map((l, i) => {
        const nums = numbersInText(l.text);
        const long = matchWords(l.text).filter((w) => w.length >= 4);
        const cue =
            (l.fromWord ? cuePhrase(l.fromWord) : undefined) ??
            (nums.length ? cueNumber(nums[0]!) : undefined) ??
            (long.length ? cuePhrase(...long) : undefined) ??
            slot(labelBase + i);
        return Math.max(cue, targetTime(l.points) + 250);
    });

    const actions = things.map((t, k) => {
        const g = scene.groups[k];
        if (!g?.action) return undefined;
        if (travels(g.action)) return t;
        const cue = g.actionWord ? cuePhrase(g.actionWord) : undefined;
        return cue !== undefined ? Math.max(cue, t + 420) : t + 650;
    });

    let end = highlight !== undefined ? highlight + 600 : 0;
    things.forEach((t, k) => {
        const g = scene.groups[k];
        const a = actions[k];
        let done = t + 420;
        if (g?.action && a !== undefined)
            done = Math.max(done, a + (TRAVEL_MS[g.action] ?? 0) + (g.action === "fall" ? 900 : 0));
        end = Math.max(end, done);
    });
    labels.forEach((t, i) => (end = Math.max(end, t + typingMs(scene.labels[i]!.text) + 450)));
    return { things, actions, highlight, labels, end: end + 300 };
}
