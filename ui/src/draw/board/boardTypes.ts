// The inputs of a board clip and the prepared board the frames are drawn from.
import type { AnyCanvas } from "../canvas";
import type { EdgeShare, Rect, Strip } from "./layout";
import type { Sprite } from "./sprites";
import type { ColourMode, PenFamily, Stroke } from "./strokes/types";
import type { ToolKind } from "./surfaces";
import type { ChartData } from "./figures";
import type { Revealer } from "./revealer";

export interface BoardLook {
    board?: string;
    draws?: "hand" | "tool" | "none";
    skin?: string;
    sleeve?: string;
    ownHand?: { file: string; tipX: number; tipY: number; size: number };
    colour?: "auto" | ColourMode;
    camera?: "one" | "focus" | "follow";
    pageTurn?: "move" | "erase";
    notes?: string;
    pullBack?: boolean;
    writing?: string;
    wobble?: boolean;
    /** The ink of the held pen, when not the surface's own. */
    penInk?: string;
    /** How long the hand takes to come in from its rest before an item, s (default 0.55). */
    handIn?: number;
}

export type Hint = readonly [number, number];

export interface BoardElement {
    kind: "picture" | "text" | "icon" | "shape" | "chart" | string;
    page: number;
    slot: string;
    /** Start, seconds from the scene start. */
    at: number;
    /** Drawing time, s. */
    draw: number;
    colourDur: number;
    enter?: "move" | "pop" | "fade";
    picture?: string;
    frameMs?: number;
    recipe?: "sketch" | "lineart";
    order?: { first?: Hint[]; last?: Hint[]; reverse?: Hint[] };
    text?: string;
    note?: string | boolean;
    emphasis?: string;
    icon?: string;
    shape?: string;
    chart?: ChartData;
}

export interface BoardInputs {
    wb: number;
    w: number;
    h: number;
    durMs: number;
    look: BoardLook;
    elements: BoardElement[];
    band?: EdgeShare;
    host?: EdgeShare;
}

export interface View {
    x: number;
    y: number;
    w: number;
}

export interface Seg {
    kind: "draw" | "move";
    a: number;
    b: number;
    /** The stroke drawn and its length (draw segments). */
    s?: Stroke;
    L?: number;
    from?: [number, number];
    to?: [number, number];
    layer?: "colour";
}

export interface Plan {
    segs: Seg[];
    end: number;
}

export interface PreparedItem {
    el: BoardElement;
    page: number;
    rect: Rect;
    view: View;
    /** Analysis canvas size and unit. */
    aw: number;
    ah: number;
    u: number;
    plan: Plan;
    keyed: boolean;
    colour: ColourMode;
    lineAfter: number;
    colourStart: number;
    done: number;
    /** The item's layers; a streamed clip lets go of a drawn item's once its final canvas is made. */
    ink?: AnyCanvas;
    colourLayer?: AnyCanvas;
    revealer?: Revealer;
    final?: AnyCanvas;
    glow?: AnyCanvas;
    /** The glow of the frame drawn last while the item's lines are being drawn. */
    glowing?: AnyCanvas;
    under: boolean;
    erase?: Erase;
}

export interface Erase {
    t: number;
    d: number;
}

export interface CameraKey {
    t: number;
    v: View;
    d: number;
}

export interface BoardSprites {
    pen?: Sprite;
    brush?: Sprite;
    grab?: Sprite;
    eraser?: Sprite;
}

export interface PreparedBoard {
    inputs: BoardInputs;
    items: PreparedItem[];
    pages: number;
    strip: Strip;
    keys: CameraKey[];
    follow?: View[];
    erases: Erase[];
    tile: AnyCanvas;
    light: AnyCanvas;
    sprites: BoardSprites;
    boardId: string;
    penTool: PenFamily;
    tool: ToolKind;
    wipe?: AnyCanvas;
    /** Streamed clips move forward only: finished items let go of their reveals and layers. */
    forwardOnly?: boolean;
}
