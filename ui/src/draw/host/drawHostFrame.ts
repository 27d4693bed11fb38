// One frame of the host clip: the character standing on the bottom edge of its box, its mouth,
// pose, mood and idle motion those of the frame's time.
import type { HostCharacter } from "../../tables/characters";
import type { Ctx2D } from "../canvas";
import type { HostInputs } from "./hostInputs";
import type { MouthTrack } from "./mouthTrack";

/** The figure drawing the host is made with. */
export interface FigureKit {
    drawFigure(
        ctx: Ctx2D,
        character: HostCharacter,
        state: Record<string, unknown>,
        x: number,
        y: number,
        scale: number,
        options: { mirror?: boolean; legs?: boolean },
    ): void;
    poseAt(keys: readonly { t: number; pose: string }[], seconds: number): unknown;
    moodAt(keys: readonly { t: number; mood: string }[], seconds: number): unknown;
    idleMotion(seconds: number, stress: number, seed: number): object;
}

/** Distance of the figure's centre line from the box's near edge, in figure units. */
const STAND_X = 390;
/** The feet stand this far below the figure's origin, in figure units. */
const FEET_Y = 30;

export function drawHostFrame(ctx: Ctx2D, inputs: HostInputs, track: MouthTrack, tMs: number, kit: FigureKit): void {
    const { box } = inputs;
    const i = Math.min(Math.max(0, track.frames - 1), Math.max(0, Math.round((tMs / 1000) * inputs.fps)));
    const seconds = tMs / 1000;
    const stress = track.stress[i] ?? 0;
    const state = {
        ...kit.idleMotion(seconds, stress, inputs.seed),
        jaw: track.open[i] ?? 0,
        wide: track.wide[i] ?? 0,
        shape: track.shapes[i] ?? "X",
        stress,
        pose: kit.poseAt(inputs.poses, seconds),
        mood: kit.moodAt(inputs.moods, seconds),
    };
    const x = box.mirror ? box.w - STAND_X * box.unit : STAND_X * box.unit;
    ctx.clearRect(0, 0, box.w, box.h);
    kit.drawFigure(ctx, inputs.look, state, x, box.h - FEET_Y * box.unit, box.unit, { mirror: box.mirror, legs: true });
}
