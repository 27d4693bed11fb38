// The frames of a photo treatment: every frame starts black, and the kind draws at the treatment's
// own time, the clip's time sped up by its pace.
import type { Ctx2D } from "../canvas";
import type { TreatmentState } from "./loadTreatment";
import { PHOTO_KINDS } from "./photoKinds";
import { sketchReveal } from "./sketchReveal";
import { facesOf, type Stage } from "./stageOf";
import { TEXT_KINDS } from "./textKinds";
import type { TreatmentInputs } from "./treatmentInputs";

/** The painting of each kind of treatment the app draws. */
export const TREATMENT_PAINTERS: Record<string, (st: Stage) => void> = {
    ...PHOTO_KINDS,
    ...TEXT_KINDS,
    "sketch-reveal": sketchReveal,
};

/** Paints the treatment at t ms since the clip's start. */
export function drawTreatment(ctx: Ctx2D, inputs: TreatmentInputs, tMs: number, state: TreatmentState): void {
    const { w, h } = inputs;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.globalCompositeOperation = "source-over";
    ctx.shadowColor = "transparent";
    ctx.shadowBlur = 0;
    ctx.letterSpacing = "0px";
    ctx.fillStyle = "#000000";
    ctx.fillRect(0, 0, w, h);
    const draw = TREATMENT_PAINTERS[inputs.kind];
    if (!draw) return;
    draw({
        ctx,
        i: inputs,
        s: state,
        T: (Math.min(tMs, inputs.clipMs) / 1000) * inputs.pace,
        total: (inputs.clipMs / 1000) * inputs.pace,
        w,
        h,
        u: Math.min(w, h) / 1080,
        tall: h > w,
        f: facesOf(inputs),
    });
}
