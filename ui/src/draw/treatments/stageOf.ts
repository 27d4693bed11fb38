// One frame of a treatment as its drawers see it: the context, inputs, loaded state, the
// treatment's own time and length, the frame's unit and the faces of its words.
import type { Ctx2D } from "../canvas";
import { cardTypeStyle } from "../card/cardInputs";
import { cssFamily } from "../fonts/loadFaces";
import type { Face } from "../hooks/stage";
import type { TreatmentState } from "./loadTreatment";
import type { TreatmentInputs } from "./treatmentInputs";

export interface TreatmentFaces {
    display: Face;
    body: (weight?: number) => Face;
    hand: Face;
    serif: Face;
    mono: Face;
    quote: Face;
    /** Caps for Latin text where a kind asks for them. */
    caps: (text: string) => string;
    /** The display face's own case rule (upper for some type styles). */
    displayCase: (text: string) => string;
}

export interface Stage {
    ctx: Ctx2D;
    i: TreatmentInputs;
    s: TreatmentState;
    /** Treatment time, seconds, and the whole treatment's length in the same time. */
    T: number;
    total: number;
    w: number;
    h: number;
    u: number;
    tall: boolean;
    f: TreatmentFaces;
}

export function facesOf(i: TreatmentInputs): TreatmentFaces {
    if (!i.latin) {
        const own: Face = (s) => `700 ${s}px ${cssFamily(i.font)}, sans-serif`;
        const same = (x: string) => x;
        return {
            display: own,
            body: () => own,
            hand: own,
            serif: own,
            mono: own,
            quote: own,
            caps: same,
            displayCase: same,
        };
    }
    const style = cardTypeStyle({ graphicsType: i.type ?? "impact", caption: { font: i.font } as never }, "A");
    const body = i.type !== undefined ? cssFamily(style.body) : '"Inter"';
    return {
        display:
            i.type !== undefined
                ? (s) => `${style.weight} ${s}px ${cssFamily(style.display)}, sans-serif`
                : (s) => `800 ${s}px "Inter", sans-serif`,
        body:
            (weight = 600) =>
            (s) =>
                `${weight} ${s}px ${body}, sans-serif`,
        hand: (s) => `700 ${s}px "Caveat", "Segoe Print", cursive`,
        serif: (s) => `700 ${s}px "Amiri", Georgia, serif`,
        mono: (s) => `700 ${s}px "Courier Prime", "Courier New", monospace`,
        quote: (s) => `400 ${s}px "DM Serif Display", Georgia, serif`,
        caps: (x) => x.toUpperCase(),
        displayCase: (x) => (i.type !== undefined && style.upper ? x.toUpperCase() : x),
    };
}
