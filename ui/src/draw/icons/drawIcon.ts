// Drawing an icon of the 24-unit box stroke by stroke at any size and progress.
import { ICON_SHAPES } from "./iconShapes";
import type { IconElement } from "./iconTypes";
import { elementLength, elementReveal, revealDash } from "./iconStrokes";

interface StrokePath {
    path: Path2D;
    length: number;
}

const cache = new Map<string, StrokePath[]>();

const num = (attrs: Readonly<Record<string, string>>, key: string): number => {
    const v = Number(attrs[key] ?? 0);
    return Number.isFinite(v) ? v : 0;
};

function pointsPath(points: string, closed: boolean): Path2D {
    const v = points
        .trim()
        .split(/[\s,]+/)
        .map(Number)
        .filter(Number.isFinite);
    const path = new Path2D();
    for (let i = 0; i + 1 < v.length; i += 2) (i === 0 ? path.moveTo : path.lineTo).call(path, v[i]!, v[i + 1]!);
    if (closed) path.closePath();
    return path;
}

function elementPath([kind, a]: IconElement): Path2D {
    switch (kind) {
        case "path":
            return new Path2D(a.d ?? "");
        case "circle": {
            const path = new Path2D();
            // Start at the top so that the stroke reveals clockwise from twelve o'clock.
            path.arc(num(a, "cx"), num(a, "cy"), num(a, "r"), -Math.PI / 2, 1.5 * Math.PI);
            return path;
        }
        case "ellipse": {
            const path = new Path2D();
            path.ellipse(num(a, "cx"), num(a, "cy"), num(a, "rx"), num(a, "ry"), 0, -Math.PI / 2, 1.5 * Math.PI);
            return path;
        }
        case "line": {
            const path = new Path2D();
            path.moveTo(num(a, "x1"), num(a, "y1"));
            path.lineTo(num(a, "x2"), num(a, "y2"));
            return path;
        }
        case "rect": {
            const path = new Path2D();
            const w = num(a, "width");
            const h = num(a, "height");
            const r = Math.min(num(a, "rx") || num(a, "ry"), w / 2, h / 2);
            if (r > 0) path.roundRect(num(a, "x"), num(a, "y"), w, h, r);
            else path.rect(num(a, "x"), num(a, "y"), w, h);
            return path;
        }
        case "polyline":
        case "polygon":
            return pointsPath(a.points ?? "", kind === "polygon");
    }
}

// Path lengths come from an SVG path element where there is a document (not in a worker).
let svgPath: SVGPathElement | null | undefined;
function measurePath(d: string): number {
    if (svgPath === undefined) {
        svgPath =
            typeof document === "undefined" ? null : document.createElementNS("http://www.w3.org/2000/svg", "path");
    }
    if (!svgPath) return Number.NaN;
    try {
        svgPath.setAttribute("d", d);
        return svgPath.getTotalLength();
    } catch {
        return Number.NaN;
    }
}

function strokePaths(name: string): StrokePath[] {
    let paths = cache.get(name);
    if (!paths) {
        paths = (ICON_SHAPES[name] ?? []).map((element) => ({
            path: elementPath(element),
            length: elementLength(element, measurePath),
        }));
        cache.set(name, paths);
    }
    return paths;
}

/**
 * Strokes the icon centred at (cx, cy) in a square of `size` pixels, drawn up to `progress` (0..1):
 * elements start one after another, each revealed as a growing dash. An unknown name draws nothing.
 */
export function drawIcon(
    ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D,
    name: string,
    cx: number,
    cy: number,
    size: number,
    colour: string,
    progress: number,
    lineWidth = 2,
): void {
    const paths = strokePaths(name);
    if (paths.length === 0 || progress <= 0) return;
    ctx.save();
    ctx.translate(cx, cy);
    ctx.scale(size / 24, size / 24);
    ctx.translate(-12, -12);
    ctx.strokeStyle = colour;
    ctx.lineWidth = lineWidth;
    ctx.lineCap = "round";
    ctx.lineJoin = "round";
    paths.forEach(({ path, length }, i) => {
        const reveal = elementReveal(i, paths.length, progress);
        if (reveal <= 0) return;
        ctx.setLineDash(reveal >= 1 ? [] : revealDash(length, reveal));
        ctx.stroke(path);
    });
    ctx.restore();
}
