// One frame of the host clip: the character standing on the bottom edge of its box, its mouth,
// pose, mood and idle motion those of the frame's time.
import type { Ctx2D } from "../canvas";
import { idleMotion, moodAt, poseAt } from "../figures/actions";
import { drawFigure } from "../figures/drawFigure";
import { BROWS } from "../figures/face";
import type { Mood, MouthShape } from "../figures/figureTypes";
import type { HostInputs } from "./hostInputs";
import type { MouthTrack } from "./mouthTrack";

/** The figure drawing the host is made with. */
export interface FigureKit {
    drawFigure: typeof drawFigure;
    poseAt: typeof poseAt;
    moodAt: typeof moodAt;
    idleMotion: typeof idleMotion;
}

export const FIGURES: FigureKit = { drawFigure, poseAt, moodAt, idleMotion };

/** Distance of the figure's centre line from the box's near edge, in figure units. */
const STAND_X = 390;
/** The feet stand this far below the figure's origin, in figure units. */
const FEET_Y = 30;

const isMood = (mood: string): mood is Mood => Object.hasOwn(BROWS, mood);

export function drawHostFrame(
    ctx: Ctx2D,
    inputs: HostInputs,
    track: MouthTrack,
    tMs: number,
    kit: FigureKit = FIGURES,
): void {
    const { box } = inputs;
    const i = Math.min(Math.max(0, track.frames - 1), Math.max(0, Math.round((tMs / 1000) * inputs.fps)));
    const seconds = tMs / 1000;
    const stress = track.stress[i] ?? 0;
    const moods = inputs.moods.flatMap(({ t, mood }) => (isMood(mood) ? [{ t, mood }] : []));
    const state = {
        ...kit.idleMotion(seconds, stress, inputs.seed),
        jaw: track.open[i] ?? 0,
        wide: track.wide[i] ?? 0,
        shape: (track.shapes[i] ?? "X") as MouthShape,
        stress,
        pose: kit.poseAt(inputs.poses, seconds),
        mood: kit.moodAt(moods, seconds),
    };
    const x = box.mirror ? box.w - STAND_X * box.unit : STAND_X * box.unit;
    ctx.clearRect(0, 0, box.w, box.h);
    kit.drawFigure(ctx, inputs.look, state, x, box.h - FEET_Y * box.unit, box.unit, {
        mirror: box.mirror,
        legs: true,
    });
}
