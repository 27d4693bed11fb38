// The timed plan of a board scene: when each item starts, which page and slot it takes, how long it is
// drawn and coloured, and the notes, corner icon and page titles added from the spoken words.
import type { Scene, WordTiming } from "../../../project/document";
import { numbersInText } from "../../../project/numbers";
import { sceneLength } from "../../../project/timing";
import { clausePhrases } from "../../../readers/phrases";
import { saidIn } from "../../../readers/said";
import { iconForWord } from "../../icons/iconLookup";
import { boardItems, type BoardItem, type PlanProject, type RawItem } from "./boardItems";
import { isBrokenText, writingTime } from "./boardText";

/** The board settings the plan reads. */
export interface PlanLook {
    colour?: string;
    camera?: string;
    notes?: string;
}

/** The caption slot under a picture in each slot. */
export const CAPTION_SLOT: Readonly<Record<string, string>> = {
    hero: "caption",
    center: "caption",
    left: "leftCap",
    right: "rightCap",
    a: "aCap",
    b: "bCap",
    c: "cCap",
};

const words = (t: string | undefined) => (t ?? "").split(/\s+/u).filter(Boolean).length;
const commas = (t: string | undefined) => (t ?? "").split(",").length - 1;
const isVisual = (it: { kind: string }) => it.kind === "picture" || it.kind === "chart";
const isList = (it: RawItem) => it.kind === "text" && commas(it.text) >= 3;
const isLong = (it: RawItem) => it.kind === "text" && words(it.text) > 6;
const isShort = (it: RawItem) => it.kind === "text" && words(it.text) <= 5;
const colouring = (look: PlanLook) => look.colour !== "none";
const handColour = (look: PlanLook) => (look.colour ?? "auto") === "auto" || look.colour === "hand";

/** How long an item takes when nothing hurries it. */
function naturalLength(it: RawItem, look: PlanLook): number {
    if (it.enter) return 0.9;
    const colour = it.kind === "picture" && colouring(look) ? (handColour(look) ? 2.6 : 1.6) : 0;
    if (it.drawTime !== undefined) return it.drawTime + colour;
    if (it.kind === "text") return Math.min(9, writingTime(it.text ?? ""));
    if (it.kind === "chart") return Math.min(7, 0.8 + 1.1 * (it.chart?.points.length ?? 0));
    if (it.kind === "picture") return 3.4 + colour;
    return 1.5;
}

/** Start of every item: its words' start, moved by `shift`, held back by `wait`, kept inside the scene. */
export function itemStarts(items: readonly RawItem[], L: number, look: PlanLook): number[] {
    const last = Math.max(0.3, L - 0.9);
    const at = items.map((it, i) => Math.min(last, Math.max(i === 0 ? 0.3 : 0, it.start - 0.15 + it.shift)));
    items.forEach((it, i) => {
        const prev = items[i - 1];
        if (it.kind === "text" && it.share && prev?.kind === "picture") {
            const next = at[i + 1] ?? Infinity;
            at[i] = Math.max(at[i]!, Math.min(at[i - 1]! + 1.8, next - writingTime(it.text ?? "") - 0.15));
        }
        if (it.wait > 0 && i + 1 < items.length) {
            const push = at[i]! + naturalLength(it, look) + it.wait - at[i + 1]!;
            if (push > 0) for (let k = i + 1; k < items.length; k++) at[k] = Math.min(last, at[k]! + push);
        }
    });
    return at;
}

interface Placed extends RawItem {
    at: number;
    page: number;
    slot: string;
}

/** Slots of one page on the one-at-a-time camera. */
function slotsOfPage(page: readonly RawItem[]): string[] {
    const visuals = page.filter(isVisual).length;
    if (visuals >= 2) {
        const names = visuals === 2 ? ["left", "right"] : ["a", "b", "c"];
        let v = 0;
        let lastVisual: string | undefined;
        return page.map((it) => {
            if (isVisual(it)) return (lastVisual = names[Math.min(v++, names.length - 1)]!);
            return lastVisual ? (CAPTION_SLOT[lastVisual] ?? "caption") : "title";
        });
    }
    if (page.length === 1) return [isVisual(page[0]!) ? "hero" : "center"];
    if (page.length === 3 && visuals === 1 && isVisual(page[1]!)) return ["title", "center", "caption"];
    if (visuals === 0)
        return page.length === 3 ? ["a", "b", "c"] : page.map((_, i) => ["left", "right"][i] ?? "center");
    if (page.length === 2) {
        const [x, y] = page;
        if (isShort(x!) && isVisual(y!)) return ["title", "center"];
        if (isVisual(x!) && y!.kind === "text" && y!.share) return ["over", "under"];
    }
    return page.map((_, i) => ["left", "right"][i] ?? "center");
}

/** Pages on the one-at-a-time camera: an item joins the page before when it belongs with it. */
function pagesOne(items: readonly RawItem[], at: readonly number[]): number[][] {
    const pages: number[][] = [];
    items.forEach((it, i) => {
        const cur = pages[pages.length - 1];
        const page = cur?.map((k) => items[k]!) ?? [];
        const pictures = page.filter((p) => p.kind === "picture").length;
        const prev = page[page.length - 1];
        let joins = false;
        if (cur && page.length < 7) {
            if (it.kind === "text" && it.share && prev && isVisual(prev) && !isList(it)) joins = true;
            else if (it.kind === "picture" && it.share && (pictures === 1 || pictures === 2)) joins = true;
            else if (isShort(it) && it.share && page.length < 3 && pictures === 0) joins = true;
            else if (!isLong(it) && !isList(it) && !page.some((p) => isLong(p) || isList(p))) {
                if (page.length === 1 && isShort(page[0]!) && isVisual(it)) joins = true;
                else if (page.length === 1 && at[i]! - at[cur[0]!]! < 1.5) joins = true;
            }
        }
        if (joins) cur!.push(i);
        else pages.push([i]);
    });
    return pages;
}

/** Pages on the other cameras: the items' own pages, else long texts alone and the others in twos. */
function pagesOther(items: readonly RawItem[]): number[][] {
    if (items.length > 0 && items.every((it) => it.ownPage !== undefined)) {
        const pages: number[][] = [];
        let key: number | undefined;
        items.forEach((it, i) => {
            const cur = pages[pages.length - 1];
            if (cur && key === it.ownPage && cur.length < 3) cur.push(i);
            else pages.push([i]);
            key = it.ownPage;
        });
        return pages;
    }
    const pages: number[][] = [];
    const run: number[] = [];
    const flush = () => {
        while (run.length > 0) pages.push(run.splice(0, run.length === 3 ? 3 : 2));
    };
    items.forEach((it, i) => {
        if (isLong(it)) {
            flush();
            pages.push([i]);
        } else run.push(i);
    });
    flush();
    return pages;
}

function slotsOther(page: readonly RawItem[]): string[] {
    if (page.length === 1) return [page[0]!.kind === "picture" ? "hero" : "center"];
    if (page.length === 2) return isShort(page[0]!) && isVisual(page[1]!) ? ["title", "center"] : ["left", "right"];
    return page.map((_, i) => ["a", "b", "c"][i] ?? "center");
}

/** Pages and slots of the items; an item's own page and slot win. */
export function placeItems(items: readonly RawItem[], at: readonly number[], look: PlanLook): Placed[] {
    const one = (look.camera ?? "one") === "one";
    const pages = one ? pagesOne(items, at) : pagesOther(items);
    const out: Placed[] = [];
    pages.forEach((page, p) => {
        const members = page.map((k) => items[k]!);
        const slots = one ? slotsOfPage(members) : slotsOther(members);
        page.forEach((k, j) => {
            const it = items[k]!;
            out[k] = { ...it, at: at[k]!, page: it.ownPage ?? p + 1, slot: it.ownSlot ?? slots[j]! };
        });
    });
    return out;
}

/** Drawing and colouring times, fitted between an item's start and the next different start. */
function timeItems(items: Placed[], L: number, look: PlanLook): BoardItem[] {
    return items.map((it, i) => {
        const next = items.slice(i + 1).find((n) => n.at > it.at + 0.05);
        const pageChange = next && next.page !== it.page ? 0.8 : 0;
        const writing = it.kind === "text" ? writingTime(it.text ?? "") : 0;
        const end = next ? next.at : Math.min(L - 0.6, it.at + Math.max(5.9, writing));
        const available = Math.max(0.6, end - it.at - 0.15 - pageChange);
        const out = finish(it);
        if (it.enter) return { ...out, draw: 0.9, colourDur: 0 };
        if (it.kind === "text" && it.emphasis && it.emphasis !== it.asked && writing > 1.6 * available) {
            out.text = it.emphasis;
            delete out.emphasis;
        }
        const video = it.frameMs !== undefined;
        const colours = it.kind === "picture" && colouring(look);
        const share = colours ? (handColour(look) ? 0.42 : 0.3) : 0;
        let draw: number;
        if (it.drawTime !== undefined) draw = Math.min(Math.max(it.drawTime, 0.4), Math.min(12, L - it.at - 0.3));
        else {
            const cap = it.kind === "chart" ? 7 : it.kind === "text" ? 9 : 3.4;
            const need =
                it.kind === "text"
                    ? writingTime(out.text ?? "")
                    : it.kind === "chart"
                      ? 0.8 + 1.1 * (it.chart?.points.length ?? 0)
                      : Infinity;
            draw = Math.max(0.6, Math.min(cap, need, available * (video ? 0.35 : 1 - share)));
        }
        const colourDur = colours
            ? Math.max(0.6, Math.min(video ? 0.9 : handColour(look) ? 2.6 : 1.6, available - draw - 0.1))
            : 0;
        return { ...out, draw, colourDur };
    });
}

/** The plan item of a placed item: only the fields the drawing reads. */
function finish(it: Placed): BoardItem {
    const {
        start: _s,
        shift: _h,
        wait: _w,
        share: _sh,
        drawTime: _d,
        ownPage: _p,
        ownSlot: _o,
        asked: _a,
        ...rest
    } = it;
    return { ...rest, draw: 0, colourDur: 0 };
}

const ICON_WORDS_LEFT_OUT = new Set([
    "circle",
    "square",
    "plus",
    "minus",
    "x",
    "check",
    "dot",
    "type",
    "list",
    "image",
    "frame",
    "move",
    "layers",
]);

const bareWord = (w: string) => w.replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, "");

/** Phrases that hold a number: from the number, up to four words. */
function numberPhrases(ws: readonly string[]): string[] {
    const out: string[] = [];
    ws.forEach((w, i) => {
        if (numbersInText(bareWord(w)).length === 0) return;
        for (let n = 4; n >= 1; n--) {
            const text = ws
                .slice(i, i + n)
                .map(bareWord)
                .filter(Boolean)
                .join(" ");
            if (text) out.push(text);
        }
    });
    return out;
}

/** A short note from the words: 2 to 4 words, or 1 that holds a number; not broken, not used, said. */
export function noteFrom(ws: readonly string[], narration: string, used: ReadonlySet<string>): string | undefined {
    for (const text of [...numberPhrases(ws), ...clausePhrases(ws, 4)]) {
        const n = words(text);
        const numeric = numbersInText(text).length > 0;
        if (n > 4 || n < (numeric ? 1 : 2)) continue;
        if (isBrokenText(text) || used.has(text.toLowerCase()) || !saidIn(text, narration)) continue;
        return text;
    }
    return undefined;
}

/** The words spoken from a to b (seconds). */
const spoken = (timings: readonly WordTiming[], a: number, b: number) =>
    timings.filter((w) => w.startMs >= a * 1000 && w.startMs < b * 1000).map((w) => w.word);

const endOf = (it: BoardItem) => it.at + it.draw + it.colourDur;

/** The note a picture gets in its caption slot, written in its writing time. */
const noteItem = (pic: BoardItem, text: string, slot: string, at: number): BoardItem => ({
    id: `${pic.id}~note`,
    kind: "text",
    text,
    page: pic.page,
    slot,
    at,
    draw: writingTime(text),
    colourDur: 0,
    note: true,
});

/** Notes under pictures, one corner icon, and titles on pages of pictures, from the spoken words. */
function addNotes(items: BoardItem[], scene: Scene, L: number): BoardItem[] {
    const timings = scene.words ?? [];
    const used = new Set(items.flatMap((it) => (it.text ? [it.text.toLowerCase()] : [])));
    const out: BoardItem[] = [];
    let iconDone = false;
    items.forEach((it, i) => {
        out.push(it);
        if (it.kind !== "picture") return;
        const nextAt = items[i + 1]?.at ?? L - 0.6;
        const ws = spoken(timings, it.at, nextAt);
        if (ws.length < 2) return;
        const page = items.filter((o) => o.page === it.page);
        const capSlot = CAPTION_SLOT[it.slot];
        const noteText =
            capSlot && !page.some((o) => o.slot === capSlot) ? noteFrom(ws, scene.narration, used) : undefined;
        let icon: string | undefined;
        if (!iconDone && !page.some((o) => o.slot === "corner")) {
            for (const w of ws) {
                const b = bareWord(w).toLowerCase();
                if (b.length < 3 || ICON_WORDS_LEFT_OUT.has(b)) continue;
                const found = iconForWord(b);
                if (found && !ICON_WORDS_LEFT_OUT.has(found)) {
                    icon = found;
                    break;
                }
            }
        }
        const extra = (noteText ? writingTime(noteText) + 0.3 : 0) + (icon ? 0.85 : 0);
        if (extra === 0) return;
        const room = nextAt - it.at - 0.15;
        const body = it.draw + it.colourDur;
        let f = Math.min(1, (room - extra) / body);
        if (f * it.draw < 0.7) f = Math.min(1, 0.7 / it.draw);
        it.draw *= f;
        it.colourDur *= f;
        let t = endOf(it);
        if (noteText) {
            const draw = writingTime(noteText);
            if (t + 0.15 + draw <= nextAt) {
                out.push(noteItem(it, noteText, capSlot!, t + 0.15));
                used.add(noteText.toLowerCase());
                t += 0.15 + draw;
            }
        }
        if (icon && t + 0.15 + 0.7 <= nextAt) {
            out.push({
                id: `${it.id}~icon`,
                kind: "icon",
                icon,
                page: it.page,
                slot: "corner",
                at: t + 0.15,
                draw: 0.7,
                colourDur: 0,
                note: true,
            });
            iconDone = true;
        }
    });
    return addTitles(laterNotes(out, scene, L, used), scene, L, used);
}

/**
 * Item by item, a picture earlier on the page that is still without a note (there was no room before the
 * next thing) gets one from its own words, written once the hand is done with the item, when it fits
 * before the next thing starts.
 */
function laterNotes(items: BoardItem[], scene: Scene, L: number, used: Set<string>): BoardItem[] {
    const out = items.slice();
    const nextMain = (from: number) => out.slice(from).find((o) => !o.note)?.at ?? L - 0.6;
    for (let k = 0; k < out.length; k++) {
        const it = out[k]!;
        if (it.note) continue;
        let j = k + 1;
        while (j < out.length && out[j]!.note) j++;
        const nextAt = nextMain(j);
        let t = Math.max(...out.slice(0, j).map(endOf));
        for (const pic of out.slice(0, k)) {
            if (pic.kind !== "picture" || pic.note || pic.page !== it.page) continue;
            const capSlot = CAPTION_SLOT[pic.slot];
            if (!capSlot || out.some((o) => o.id === `${pic.id}~note` || (o.page === pic.page && o.slot === capSlot)))
                continue;
            const ws = spoken(scene.words ?? [], pic.at, nextMain(out.indexOf(pic) + 1));
            const text = ws.length >= 2 ? noteFrom(ws, scene.narration, used) : undefined;
            if (!text || t + 0.15 + writingTime(text) > nextAt) continue;
            const note = noteItem(pic, text, capSlot, t + 0.15);
            out.splice(j++, 0, note);
            used.add(text.toLowerCase());
            t += 0.15 + note.draw;
        }
    }
    return out;
}

/** A title on each page of pictures or charts that has no title, hero, corner or badge item. */
function addTitles(items: BoardItem[], scene: Scene, L: number, used: Set<string>): BoardItem[] {
    const out = items.slice();
    const pages = [...new Set(items.map((it) => it.page))];
    for (const page of pages) {
        const on = items.filter((it) => it.page === page);
        if (!on.some(isVisual) || on.some((it) => ["title", "hero", "corner", "badge"].includes(it.slot))) continue;
        const first = on[0]!;
        const next = items.find((it) => it.at > first.at + 0.05 && it !== first);
        const t = endOf(first) + 0.15;
        const ws = spoken(scene.words ?? [], first.at, next?.at ?? L);
        const text = clausePhrases(ws, 5).find(
            (p) => words(p) >= 2 && !isBrokenText(p) && !used.has(p.toLowerCase()) && saidIn(p, scene.narration),
        );
        if (!text) continue;
        const draw = writingTime(text);
        if (t + draw > (next?.at ?? L - 0.6)) continue;
        used.add(text.toLowerCase());
        const title: BoardItem = {
            id: `${first.id}~title`,
            kind: "text",
            text,
            page,
            slot: "title",
            at: t,
            draw,
            colourDur: 0,
            note: true,
        };
        out.splice(out.indexOf(first) + 1, 0, title);
    }
    return out;
}

/** The timed plan of a board scene. */
export function boardPlan(scene: Scene, project: PlanProject, look: PlanLook): BoardItem[] {
    const L = sceneLength(scene) / 1000;
    const raw = boardItems(scene, project);
    const at = itemStarts(raw, L, look);
    const timed = timeItems(placeItems(raw, at, look), L, look);
    const withNotes = (look.notes ?? "auto") === "auto" && (scene.words?.length ?? 0) > 0;
    return withNotes ? addNotes(timed, scene, L) : timed;
}
