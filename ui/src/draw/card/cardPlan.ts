// Keeping planned cards faithful to the narration: a card whose words the narrator does not say is
// dropped, and a planned card is turned into the shot's card fields.
import { numbersInText, sameNumber } from "../../project/numbers";
import { placeKey } from "../../project/spoken";
import { backdropId, BACKDROPS } from "../backdrops";
import { isCardIcon } from "../icons/iconLookup";
import { readFigure, readRank } from "../math/numbers";
import { ENTRANCES, templateRow } from "./cardTypes";

/** A card as the director planned it. */
export interface PlannedCard {
    template?: string;
    visualPrompt?: string;
    items?: string[];
    emphasis?: string;
    icon?: string;
    backdrop?: string;
    entrance?: string;
    kicker?: string;
    sub?: string;
}

const SMALL_WORDS: ReadonlySet<string> = new Set(
    "a an the of to in on at for from by with and or but so as is are was were be it its this that these those vs your you we our their his her my not no yes how why what who when where".split(
        " ",
    ),
);

const saidNumber = (value: number, narration: readonly number[]) => narration.some((n) => sameNumber(n, value));
const allNumbersSaid = (text: string, narration: readonly number[]) =>
    numbersInText(text).every((n) => saidNumber(n, narration));

const stem = (word: string) => word.slice(0, Math.max(4, Math.min(6, word.length - 2)));

function wordSaid(word: string, narrationWords: readonly string[]): boolean {
    return narrationWords.some((said) => {
        if (said === word) return true;
        if (said.length < 4) return false;
        return said.startsWith(stem(word)) || word.startsWith(stem(said));
    });
}

function textSaid(text: string, narrationNumbers: readonly number[], narrationWords: readonly string[]): boolean {
    if (!allNumbersSaid(text, narrationNumbers)) return false;
    return text
        .split(/\s+/)
        .map((w) => w.toLowerCase().replace(/[^\p{L}]/gu, ""))
        .filter((w) => w.length > 2 && !SMALL_WORDS.has(w))
        .every((w) => wordSaid(w, narrationWords));
}

/** True when every number and every meaningful word of the planned card is said in the narration. */
export function cardWordsSaid(plan: PlannedCard, narration: string): boolean {
    const numbers = numbersInText(narration);
    const words = narration
        .split(/\s+/)
        .map((w) => w.toLowerCase().replace(/[^\p{L}\p{N}]/gu, ""))
        .filter(Boolean);
    const items = (plan.items ?? []).map((i) => i.trim()).filter(Boolean);
    if ((plan.template === "list" || plan.template === "flow") && items.length >= 2)
        return items.every((item) => textSaid(item, numbers, words));
    return textSaid(plan.visualPrompt ?? "", numbers, words);
}

/** The card fields a shot takes from a planned card. */
export interface CardFields {
    graphicTemplate: string;
    graphicText: string;
    graphicItems?: string[];
    graphicIcon?: string;
    graphicEmphasis?: string;
    graphicBackdrop?: string;
    graphicEntrance?: string;
    graphicKicker?: string;
    graphicSub?: string;
}

const wordsOf = (text: string) => text.split(/\s+/).filter(Boolean);
const key = (w: string) => w.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");

function runOfWords(phrase: string, text: string): boolean {
    const want = wordsOf(phrase).map(key);
    const have = wordsOf(text).map(key);
    if (want.length === 0) return false;
    for (let i = 0; i + want.length <= have.length; i++) if (want.every((w, k) => have[i + k] === w)) return true;
    return false;
}

export function cardFromDirector(plan: PlannedCard, narration: string, projectHasBackdrop = false): CardFields {
    const numbers = numbersInText(narration);
    let template = templateRow(plan.template).id === plan.template ? plan.template! : "statement";
    let text = (plan.visualPrompt ?? "").trim();
    let items: string[] | undefined;
    if (template === "list" || template === "flow") {
        items = (plan.items ?? [])
            .map((i) => i.trim().slice(0, 48).trim())
            .filter(Boolean)
            .slice(0, 4);
        if (items.length >= 2) text = items.join(" · ");
        else {
            items = undefined;
            template = "statement";
        }
    } else if (template === "number-label") {
        const figure = readFigure(text);
        if (!figure || !saidNumber(figure.value, numbers)) template = "statement";
    } else if (template === "rank") {
        // A ranked title whose number is not said becomes a statement of the title alone.
        const rank = readRank(text);
        if (!rank || !saidNumber(rank.rank, numbers)) {
            template = "statement";
            if (rank) text = rank.title;
        }
    } else if (template === "date") {
        const inText = numbersInText(text);
        const said =
            inText.length > 0
                ? inText.some((n) => saidNumber(n, numbers))
                : !!placeKey(text) && ` ${placeKey(narration)} `.includes(` ${placeKey(text)} `);
        if (!said) template = "statement";
    }
    const fields: CardFields = { graphicTemplate: template, graphicText: text };
    if (items) fields.graphicItems = items;
    const emphasis = (plan.emphasis ?? "").trim().slice(0, 40).trim();
    if (emphasis && wordsOf(emphasis).length <= 4 && runOfWords(emphasis, text)) fields.graphicEmphasis = emphasis;
    if (plan.icon && isCardIcon(plan.icon)) fields.graphicIcon = plan.icon;
    if (!projectHasBackdrop && plan.backdrop && (BACKDROPS as readonly string[]).includes(plan.backdrop))
        fields.graphicBackdrop = backdropId(plan.backdrop);
    if (plan.entrance && (ENTRANCES as readonly string[]).includes(plan.entrance))
        fields.graphicEntrance = plan.entrance;
    const kicker = (plan.kicker ?? "").trim().slice(0, 32).trim();
    if (kicker && wordsOf(kicker).length <= 4 && allNumbersSaid(kicker, numbers)) fields.graphicKicker = kicker;
    const sub = (plan.sub ?? "").trim().slice(0, 90).trim();
    if (sub && wordsOf(sub).length <= 14 && allNumbersSaid(sub, numbers)) fields.graphicSub = sub;
    return fields;
}
