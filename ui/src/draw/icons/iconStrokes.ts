// Timing and lengths for drawing an icon stroke by stroke: elements start one after another and
// each is revealed as a growing dash of its own length.
import { easeInOutCubic } from "../math/easing";
import type { IconElement } from "./iconTypes";

/** Length used for a path whose length cannot be measured. */
export const UNMEASURED_PATH_LENGTH = 40;

const num = (attrs: Readonly<Record<string, string>>, key: string): number => {
    const v = Number(attrs[key] ?? 0);
    return Number.isFinite(v) ? v : 0;
};

function pointsLength(points: string, closed: boolean): number {
    const v = points
        .trim()
        .split(/[\s,]+/)
        .map(Number)
        .filter(Number.isFinite);
    let length = 0;
    for (let i = 2; i + 1 < v.length; i += 2) length += Math.hypot(v[i]! - v[i - 2]!, v[i + 1]! - v[i - 1]!);
    if (closed && v.length >= 4) length += Math.hypot(v[0]! - v[v.length - 2]!, v[1]! - v[v.length - 1]!);
    return length;
}

/** The stroke length of an element; paths are measured by the caller (`measurePath`). */
export function elementLength(
    [kind, attrs]: IconElement,
    measurePath: (d: string) => number = () => Number.NaN,
): number {
    switch (kind) {
        case "circle":
            return 2 * Math.PI * num(attrs, "r");
        case "ellipse": {
            const a = num(attrs, "rx");
            const b = num(attrs, "ry");
            return Math.PI * (3 * (a + b) - Math.sqrt((3 * a + b) * (a + 3 * b)));
        }
        case "line":
            return Math.hypot(num(attrs, "x2") - num(attrs, "x1"), num(attrs, "y2") - num(attrs, "y1"));
        case "rect":
            return 2 * (num(attrs, "width") + num(attrs, "height"));
        case "polyline":
        case "polygon":
            return pointsLength(attrs.points ?? "", kind === "polygon");
        case "path": {
            const length = measurePath(attrs.d ?? "");
            return Number.isFinite(length) && length > 0 ? length : UNMEASURED_PATH_LENGTH;
        }
    }
}

/** How much of element i of n is drawn at the icon's progress (0..1). */
export function elementReveal(i: number, n: number, iconProgress: number): number {
    const window = Math.min(1, 2.2 / (n + 1.2));
    const start = n > 1 ? (i / (n - 1)) * (1 - window) : 0;
    const x = Math.min(1, Math.max(0, (iconProgress - start) / window));
    return easeInOutCubic(x);
}

/** The dash that reveals an element: drawn part, then a gap covering the rest. */
export function revealDash(length: number, reveal: number): [number, number] {
    return [(length + 1) * reveal, length + 1];
}
