// The shape of an entry of the registry of drawn graphic footage, as the registry declares it.
// Kept here until the registry itself is in place; the map entry is typed against it.
import type { Palette } from "../../draw/backdrops";
import type { Ctx2D } from "../../draw/canvas";
import type { FrameBox } from "../../draw/frameBox";
import type { Scene, Shot } from "../../project/document";
import type { PlannedShot } from "../fallbackCards";

export interface GraphicFootage<P = unknown> {
    footage: "chart" | "map" | "timeline" | "figures";
    /** Loads data once before checking ("map" only); a failure gives undefined. */
    prepare?: () => Promise<P | undefined>;
    /** The planned shot with its data cleaned, or the same shot turned into a card plan (fallbackCard of plan/fallbackCards.ts). */
    check: (planned: PlannedShot, scene: Scene, prepared: P | undefined) => PlannedShot;
    /** Copies the checked data onto the shot as chart / map / timeline / figures. */
    adopt: (planned: PlannedShot, shot: Shot) => Shot;
    /** Plans the clip: clip length, JPEG frames or not, frame function; or a failure sentence. */
    plan: (
        shot: Shot,
        shotMs: number,
        box: FrameBox,
        palette: Palette,
        extras: unknown,
    ) => Promise<GraphicClipPlan | string> | GraphicClipPlan | string;
}
export interface GraphicClipPlan {
    clipMs: number;
    jpeg: boolean;
    frame: (ctx: Ctx2D, tMs: number) => void;
}
