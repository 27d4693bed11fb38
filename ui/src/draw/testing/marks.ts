// One mark of every kind over a small picture project, for the drawing tests and benchmarks.

import type { Shot } from "../../project/document";
import { picture, pictureScene, projectOf } from "../../plan/aim/aim.fixture";
import { markInputs, shotSpanOf, type MarkInputs } from "../marks/markInputs";
import type { Mark } from "../marks/markKinds";

type B = [number, number, number, number];
const WORDS =
    "From@0 the@200 port@400 the@600 old@800 ship@1000 sailed@1200 to@1400 the@1600 island@1800 with@2000 1,500@2200 men.@2400 Cold.@2600 Silent.@2800 On@3000 4@3200 July@3400 1776@3600 12@3800 soldiers@4000 landed.@4200";
export const THINGS = [
    { label: "ship", box: [0.55, 0.45, 0.75, 0.65] as B },
    { label: "island", box: [0.7, 0.55, 0.9, 0.75] as B },
    { label: "port", box: [0.05, 0.5, 0.25, 0.7] as B },
];
const ONE: Record<string, Omit<Mark, "id">> = {
    word: {
        kind: "word",
        lines: [
            { text: "Cold", word: 13 },
            { text: "Silent", word: 14 },
        ],
    },
    circle: { kind: "circle", word: 5, thing: "ship" },
    underline: { kind: "underline", word: 5, thing: "ship" },
    arrow: { kind: "arrow", word: 5, thing: "ship" },
    highlight: { kind: "highlight", word: 5, thing: "ship" },
    cross: { kind: "cross", word: 5, thing: "ship" },
    tick: { kind: "tick", word: 5, thing: "ship" },
    callout: { kind: "callout", word: 5, thing: "ship", text: "old ship", sub: "sailed to the island" },
    counter: { kind: "counter", word: 11, text: "1,500", at: [0.5, 0.3] },
    icons: { kind: "icons", word: 19, count: 12, icon: "user", text: "12 soldiers", at: [0.4, 0.3] },
    stamp: { kind: "stamp", word: 16, text: "4 July 1776", at: [0.74, 0.26] },
    figure: { kind: "figure", word: 5, thing: "ship", action: "walk" },
    route: { kind: "route", word: 9, thing: "island", object: "ship", from: "port" },
};

/** The clip inputs of the fixture's mark of a kind. */
export function inputsOf(kind: string): MarkInputs {
    const mark = { id: `m${kind}`, ...ONE[kind]! } as Mark;
    const scene = pictureScene(WORDS, 12000, picture("a.png", THINGS), {
        animation: { kenBurns: { enabled: false, startZoom: 1, endZoom: 1 } },
    });
    const p = projectOf([scene]);
    const span = shotSpanOf(p, p.scenes[0]!, { ...p.scenes[0]!, id: `${scene.id}__solo` } as unknown as Shot)!;
    const made = markInputs(p, span, mark);
    if (!made) throw new Error(`${kind} does not show`);
    return made.inputs;
}
