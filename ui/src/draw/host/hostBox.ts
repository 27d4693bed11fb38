// Where the cartoon host stands in the frame: its box by place and aspect ratio, made smaller when
// bottom captions would run through its body, and the seed its idle motion is drawn with.
import type { CaptionSettings } from "../../project/document";
import { frameSize } from "../../tables/catalog";

export const HOST_PLACES = ["left", "right", "center", "corner", "full"] as const;
export type HostPlace = (typeof HOST_PLACES)[number];

/** The character art, in figure units: 780 wide, 680 high, its top at −650 and its feet at 30. */
export const ART_W = 780;
export const ART_H = 680;

export interface HostBox {
    w: number;
    h: number;
    /** Centre as a fraction of the frame width. */
    x: number;
    /** Centre as a fraction of the frame height: the box stands on the bottom edge. */
    y: number;
    scale: number;
    /** Pixels per figure unit. */
    unit: number;
    mirror: boolean;
}

type PlaceTable = Record<HostPlace, number>;
const TALL: PlaceTable = { left: 0.64, right: 0.64, center: 0.64, corner: 0.36, full: 0.94 };
const PORTRAIT_TALL: PlaceTable = { left: 0.36, right: 0.36, center: 0.36, corner: 0.24, full: 0.48 };
const CENTRE: PlaceTable = { left: 0.17, right: 0.83, center: 0.5, corner: 0.87, full: 0.5 };
const PORTRAIT_CENTRE: PlaceTable = { left: 0.3, right: 0.7, center: 0.5, corner: 0.8, full: 0.5 };

/** The nearest even whole number, at least 2. */
export const even = (v: number): number => Math.max(2, 2 * Math.round(v / 2));

/** A known place; anything else stands at the left. */
export function hostPlace(place: unknown): HostPlace {
    return HOST_PLACES.find((p) => p === place) ?? "left";
}

export type BoxCaptions = Pick<CaptionSettings, "enabled" | "position" | "wordsPerCaption" | "size">;

/** Top edge and width of bottom captions in a W × H frame. */
function captionArea(c: BoxCaptions, W: number, H: number): { top: number; width: number } {
    const perCaption = Math.max(0, Number(c.wordsPerCaption) || 0);
    const size = Math.max(0, Number(c.size) || 0);
    const line = perCaption * 6 * 0.55 * size;
    const rows = perCaption === 0 ? 2 : Math.min(3, Math.max(1, Math.ceil(line / (W - 80))));
    return {
        top: H - 90 - 1.2 * size * rows,
        width: rows > 1 ? W - 80 : Math.min(W - 80, line),
    };
}

/** The host's box for a place, an aspect ratio and the caption settings. */
export function hostBox(place: unknown, aspectRatio: string, captions?: BoxCaptions): HostBox {
    const p = hostPlace(place);
    const { width: W, height: H } = frameSize(aspectRatio);
    const portrait = H > W;
    const shares = portrait ? PORTRAIT_TALL : TALL;
    const x = (portrait ? PORTRAIT_CENTRE : CENTRE)[p];
    let h = even(shares[p] * H);
    if (captions?.enabled && captions.position === "bottom") {
        const caption = captionArea(captions, W, H);
        const unit = h / ART_H;
        const centre = x * W;
        const reaches = Math.abs(centre - W / 2) < 110 * unit + caption.width / 2;
        const f = (H - caption.top + 12) / 320;
        if (reaches && unit > f) h = even(Math.min(H * shares.left, f * ART_H));
    }
    const unit = h / ART_H;
    const w = even(ART_W * unit);
    return { w, h, x, y: 1 - h / 2 / H, scale: Math.min(1, w / W), unit, mirror: p === "right" || p === "corner" };
}

/** The seed of a scene's host: a small hash of the scene id, 1 to 97. */
export function hostSeed(sceneId: string): number {
    let h = 7;
    for (let i = 0; i < sceneId.length; i++) h = (31 * h + sceneId.charCodeAt(i)) % 9973;
    return 1 + (h % 97);
}

/** A rectangle of the frame, in fractions of its width and height. */
export interface FrameRect {
    x: number;
    y: number;
    w: number;
    h: number;
}

/**
 * Where the export lays the host's clip (box.w × box.h) placed by its box as an overlay {x, y, scale}: scaled to an
 * even width of scale × W, its height kept to the clip's shape (even), centred at (x W, y H). The live stage and the
 * editors' previews draw the host in this rectangle, so the host stands where the exported video shows it.
 */
export function hostFrameRect(box: HostBox, aspectRatio: string): FrameRect {
    const { width: W, height: H } = frameSize(aspectRatio);
    let w = Math.floor(Math.min(1, Math.max(0.02, box.scale)) * W);
    if (w % 2 === 1) w += 1;
    if (w < 3) w = 2;
    const h = even((w * box.h) / Math.max(1, box.w));
    return { x: box.x - w / 2 / W, y: box.y - h / 2 / H, w: w / W, h: h / H };
}
