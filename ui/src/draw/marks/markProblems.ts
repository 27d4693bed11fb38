// The checks shown on a mark the user edits; a mark with a problem is listed with its sentence and not drawn.

import type { VisualAsset } from "../../project/document";
import { thingsOf } from "../../project/things";
import { findProp } from "../props/drawProp";
import { isOnThing, type Mark } from "./markKinds";
import { counterText } from "./markLayout";

const TEXT_KINDS = new Set(["word", "callout", "stamp", "counter"]);

/** Words as compared for "said": lower case, without edge punctuation or apostrophes. */
export function sayable(text: string): string[] {
    return text
        .toLowerCase()
        .replace(/['’]/gu, "")
        .split(/\s+/u)
        .map((w) => w.replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, ""))
        .filter(Boolean);
}

/** Whether a text's words are said, one after another, among the given words. */
export function isSaid(text: string, words: readonly string[]): boolean {
    const want = sayable(text);
    if (want.length === 0) return true;
    const have = sayable(words.join(" "));
    for (let i = 0; i + want.length <= have.length; i++) if (want.every((w, k) => have[i + k] === w)) return true;
    return false;
}

/** A prop that can travel a route: it drives, flies or sails. */
export function isVehicle(id: string | undefined): boolean {
    const prop = id ? findProp(id) : undefined;
    return !!prop && prop.motions.some((m) => m === "drive" || m === "fly" || m === "sail");
}

/** The problems of a mark over a shot whose words are `words` and whose picture is `visual`. */
export function markProblems(mark: Mark, words: readonly string[], visual: VisualAsset | undefined): string[] {
    const out: string[] = [];
    const texts = [mark.text, mark.sub, ...(mark.lines ?? []).map((l) => l.text)];
    for (const t of texts)
        if (t !== undefined && t.trim() !== "" && !isSaid(t, words))
            out.push(`“${t}” is not said while this picture is on screen.`);
    const labels = new Set(thingsOf(visual).map((t) => t.label));
    if (isOnThing(mark.kind) && (!mark.thing || !labels.has(mark.thing)))
        out.push("The thing it marks is not found in this picture.");
    const hasText = (mark.text ?? "").trim() !== "" || (mark.lines ?? []).some((l) => l.text.trim() !== "");
    if (TEXT_KINDS.has(mark.kind) && !hasText) out.push("It has no words.");
    else if (mark.kind === "counter" && !counterText(mark.text ?? ""))
        out.push(`“${mark.text}” is not a number to count up.`);
    if (mark.kind === "route") {
        if (!isVehicle(mark.object)) out.push("It has nothing to travel the route.");
        if (mark.from && !labels.has(mark.from)) out.push("The place it sets off from is not found in this picture.");
    }
    return out;
}
