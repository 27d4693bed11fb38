// Colour looks: the presets with their grade operations, the filter texts the renderer applies, and the preview
// of a look as per-channel lookup tables and a colour matrix.

export type Triple = [number, number, number];
export type Point = [number, number];

export type GradeOp =
    | { op: "balance"; shadows?: Triple; mids?: Triple; highlights?: Triple }
    | { op: "curves"; all?: Point[]; r?: Point[]; g?: Point[]; b?: Point[] }
    | { op: "eq"; contrast?: number; saturation?: number; brightness?: number }
    | { op: "mono" }
    | { op: "sharpen"; amount: number };

export type Grain = "off" | "fine" | "heavy";
export type Vignette = "off" | "soft" | "strong";

export interface LookPreset {
    id: string;
    label: string;
    hint: string;
    ops: GradeOp[];
    grain: Grain;
    vignette: Vignette;
}

export const LOOK_PRESETS: LookPreset[] = [
    { id: "none", label: "None", hint: "The pictures as they are", ops: [], grain: "off", vignette: "off" },
    {
        id: "cinematic",
        label: "Cinematic",
        hint: "Teal shadows, warm highlights — the blockbuster grade",
        ops: [
            { op: "balance", shadows: [-0.1, -0.03, 0.12], mids: [0.02, 0, -0.02], highlights: [0.1, 0.02, -0.1] },
            { op: "eq", contrast: 1.08, saturation: 1.12 },
        ],
        grain: "off",
        vignette: "off",
    },
    {
        id: "warm-doc",
        label: "Warm documentary",
        hint: "Golden, soft blacks, gentle colour — history and nature",
        ops: [
            { op: "balance", shadows: [0.05, 0, -0.06], mids: [0.06, 0.02, -0.05], highlights: [0.04, 0, -0.06] },
            {
                op: "curves",
                all: [
                    [0, 0.05],
                    [0.5, 0.52],
                    [1, 0.97],
                ],
            },
            { op: "eq", saturation: 0.92 },
        ],
        grain: "off",
        vignette: "soft",
    },
    {
        id: "cold",
        label: "Cold thriller",
        hint: "Steel blue, muted, hard — crime and mystery",
        ops: [
            { op: "balance", shadows: [-0.06, 0.02, 0.1], mids: [-0.04, 0, 0.06], highlights: [0, 0, 0.04] },
            { op: "eq", contrast: 1.12, saturation: 0.75, brightness: -0.03 },
        ],
        grain: "off",
        vignette: "soft",
    },
    {
        id: "vintage",
        label: "Vintage film",
        hint: "Faded print, warm cast, grain — the past",
        ops: [
            {
                op: "curves",
                r: [
                    [0, 0.11],
                    [0.42, 0.51],
                    [1, 0.95],
                ],
                g: [
                    [0, 0],
                    [0.5, 0.48],
                    [1, 1],
                ],
                b: [
                    [0, 0.22],
                    [0.49, 0.44],
                    [1, 0.8],
                ],
            },
            { op: "eq", contrast: 0.95, saturation: 0.85 },
        ],
        grain: "fine",
        vignette: "soft",
    },
    {
        id: "bw",
        label: "Black & white",
        hint: "Rich monochrome with deep blacks",
        ops: [
            { op: "mono" },
            {
                op: "curves",
                all: [
                    [0, 0],
                    [0.25, 0.18],
                    [0.75, 0.84],
                    [1, 1],
                ],
            },
        ],
        grain: "fine",
        vignette: "off",
    },
    {
        id: "punchy",
        label: "Punchy",
        hint: "Bright, saturated, crisp — made for shorts",
        ops: [
            { op: "eq", contrast: 1.14, saturation: 1.4, brightness: 0.01 },
            { op: "sharpen", amount: 0.7 },
        ],
        grain: "off",
        vignette: "off",
    },
    {
        id: "noir",
        label: "Noir",
        hint: "Hard black and white, dark edges — drama",
        ops: [{ op: "mono" }, { op: "eq", contrast: 1.45, brightness: -0.06 }],
        grain: "fine",
        vignette: "strong",
    },
    {
        id: "matte",
        label: "Faded matte",
        hint: "Lifted blacks, soft colour — calm and modern",
        ops: [
            {
                op: "curves",
                all: [
                    [0, 0.12],
                    [1, 0.92],
                ],
            },
            { op: "eq", saturation: 0.8 },
            { op: "balance", shadows: [0, 0, 0.03], mids: [0, 0, 0.02] },
        ],
        grain: "off",
        vignette: "off",
    },
];

export const GRAIN_CHOICES: { id: Grain; label: string }[] = [
    { id: "off", label: "No grain" },
    { id: "fine", label: "Fine" },
    { id: "heavy", label: "Heavy" },
];
export const VIGNETTE_CHOICES: { id: Vignette; label: string }[] = [
    { id: "off", label: "No vignette" },
    { id: "soft", label: "Soft" },
    { id: "strong", label: "Strong" },
];

export interface Look {
    preset: string;
    strength: number;
    grain: string;
    vignette: string;
    letterbox: boolean;
}

/** The look record as read: defaults filled, an unknown preset is "none", the strength clamped to 0..1. */
export function readLook(v: unknown): Look {
    const o = (typeof v === "object" && v !== null ? v : {}) as Partial<Record<keyof Look, unknown>>;
    const preset = typeof o.preset === "string" && LOOK_PRESETS.some((p) => p.id === o.preset) ? o.preset : "none";
    const s = typeof o.strength === "number" && Number.isFinite(o.strength) ? o.strength : 1;
    return {
        preset,
        strength: Math.max(0, Math.min(1, s)),
        grain: typeof o.grain === "string" ? o.grain : "off",
        vignette: typeof o.vignette === "string" ? o.vignette : "off",
        letterbox: o.letterbox === true,
    };
}

/** Choosing a preset also sets its grain and vignette. */
export function choosePreset(look: Look, id: string): Look {
    const p = LOOK_PRESETS.find((x) => x.id === id);
    return p ? { ...look, preset: p.id, grain: p.grain, vignette: p.vignette } : look;
}

/** A number with at most three decimals, without trailing zeros. */
export function num(v: number): string {
    const r = Math.round(v * 1000) / 1000;
    return String(Object.is(r, -0) ? 0 : r);
}

function points(list: Point[]): string {
    return `'${list.map(([x, y]) => `${num(x)}/${num(y)}`).join(" ")}'`;
}

function opText(op: GradeOp): string | undefined {
    switch (op.op) {
        case "balance": {
            const parts: string[] = [];
            const add = (prefix: string, t?: Triple) =>
                t?.forEach((v, i) => {
                    if (v !== 0) parts.push(`${"rgb"[i]}${prefix}=${num(v)}`);
                });
            add("s", op.shadows);
            add("m", op.mids);
            add("h", op.highlights);
            return parts.length ? `colorbalance=${parts.join(":")}` : undefined;
        }
        case "curves":
            if (op.all) return `curves=all=${points(op.all)}`;
            return `curves=${(["r", "g", "b"] as const)
                .filter((c) => op[c])
                .map((c) => `${c}=${points(op[c]!)}`)
                .join(":")}`;
        case "eq": {
            const parts: string[] = [];
            if (op.contrast !== undefined) parts.push(`contrast=${num(op.contrast)}`);
            if (op.saturation !== undefined) parts.push(`saturation=${num(op.saturation)}`);
            if (op.brightness !== undefined) parts.push(`brightness=${num(op.brightness)}`);
            return `eq=${parts.join(":")}`;
        }
        case "mono":
            return "hue=s=0";
        case "sharpen":
            return `unsharp=5:5:${num(op.amount)}`;
    }
}

/** The grade filter text of a look, or undefined when no grade applies. */
export function gradeFilter(look: Look): string | undefined {
    const p = LOOK_PRESETS.find((x) => x.id === look.preset);
    if (!p || p.id === "none" || !(look.strength > 0.001) || p.ops.length === 0) return undefined;
    const parts = p.ops.map(opText).filter((t): t is string => t !== undefined);
    return parts.length ? parts.join(",") : undefined;
}

/** The finish filter text (vignette, grain, letterbox bars), or undefined when none applies. */
export function finishFilter(look: Look, aspectRatio: string, width = 1920, height = 1080): string | undefined {
    const parts: string[] = [];
    if (look.vignette === "soft") parts.push(`vignette=angle=${(Math.PI / 4.2).toFixed(4)}`);
    else if (look.vignette === "strong") parts.push(`vignette=angle=${(Math.PI / 3.2).toFixed(4)}`);
    if (look.grain === "fine") parts.push("noise=c0s=9:c0f=t+u");
    else if (look.grain === "heavy") parts.push("noise=c0s=17:c0f=t+u");
    if (look.letterbox && aspectRatio === "16:9") {
        const W = width;
        const H = height;
        const h = 2 * Math.round((((H - W / 2.39) / 2 / H) * H) / 2);
        if (h > 0) {
            parts.push(`drawbox=x=0:y=0:w=iw:h=${h}:color=black:t=fill`);
            parts.push(`drawbox=x=0:y=ih-${h}:w=iw:h=${h}:color=black:t=fill`);
        }
    }
    return parts.length ? ["format=yuv420p", ...parts].join(",") : undefined;
}

export interface LookFilters {
    grade?: string;
    strength: number;
    finish?: string;
}

/** The look sent with a render request, or undefined when neither a grade nor a finish applies. */
export function lookFilters(v: unknown, aspectRatio: string): LookFilters | undefined {
    const look = readLook(v);
    const grade = gradeFilter(look);
    const finish = finishFilter(look, aspectRatio);
    if (!grade && !finish) return undefined;
    const out: LookFilters = { strength: look.strength };
    if (grade) out.grade = grade;
    if (finish) out.finish = finish;
    return out;
}

// ---- Preview ------------------------------------------------------------------------------------------------

const clamp01 = (v: number) => Math.max(0, Math.min(1, v));

/** Value of a curve through the points at x: straight line for two points, natural cubic spline for more. */
export function curveAt(pointsIn: Point[], x: number): number {
    const pts = [...pointsIn].sort((a, b) => a[0] - b[0]);
    if (pts.length === 0) return clamp01(x);
    if (pts.length === 1 || x <= pts[0]![0]) return clamp01(pts[0]![1]);
    if (x >= pts[pts.length - 1]![0]) return clamp01(pts[pts.length - 1]![1]);
    const n = pts.length;
    if (n === 2) {
        const [[x0, y0], [x1, y1]] = pts as [Point, Point];
        return clamp01(y0 + ((y1 - y0) * (x - x0)) / (x1 - x0));
    }
    // Natural cubic spline: second derivatives M with M0 = Mn-1 = 0.
    const xs = pts.map((p) => p[0]);
    const ys = pts.map((p) => p[1]);
    const h = xs.slice(1).map((v, i) => v - xs[i]!);
    const m = new Array<number>(n).fill(0);
    const a = new Array<number>(n).fill(0);
    const b = new Array<number>(n).fill(0);
    const c = new Array<number>(n).fill(0);
    const d = new Array<number>(n).fill(0);
    for (let i = 1; i < n - 1; i++) {
        a[i] = h[i - 1]!;
        b[i] = 2 * (h[i - 1]! + h[i]!);
        c[i] = h[i]!;
        d[i] = 6 * ((ys[i + 1]! - ys[i]!) / h[i]! - (ys[i]! - ys[i - 1]!) / h[i - 1]!);
    }
    for (let i = 2; i < n - 1; i++) {
        const w = a[i]! / b[i - 1]!;
        b[i] = b[i]! - w * c[i - 1]!;
        d[i] = d[i]! - w * d[i - 1]!;
    }
    for (let i = n - 2; i >= 1; i--) m[i] = (d[i]! - c[i]! * m[i + 1]!) / b[i]!;
    let k = 0;
    while (k < n - 2 && x > xs[k + 1]!) k++;
    const hk = h[k]!;
    const t1 = xs[k + 1]! - x;
    const t0 = x - xs[k]!;
    const y =
        (m[k]! * t1 ** 3) / (6 * hk) +
        (m[k + 1]! * t0 ** 3) / (6 * hk) +
        (ys[k]! / hk - (m[k]! * hk) / 6) * t1 +
        (ys[k + 1]! / hk - (m[k + 1]! * hk) / 6) * t0;
    return clamp01(y);
}

function balanceAt(v: number, s: number, m: number, hl: number): number {
    const x = 2 * v;
    const ws = clamp01((0.333 - x) * 4 + 0.5) * 0.7;
    const wm = clamp01((x - 0.333) * 4 + 0.5) * clamp01((1 - x - 0.333) * 4 + 0.5) * 0.7;
    const wh = clamp01((x + 0.333 - 1) * 4 + 0.5) * 0.7;
    return clamp01(v + s * ws + m * wm + hl * wh);
}

export type PreviewStep =
    { kind: "table"; r: number[]; g: number[]; b: number[] } | { kind: "matrix"; values: number[] };

const INPUTS = Array.from({ length: 65 }, (_, i) => i / 64);

/** The look as a chain of picture filters for the preview (sharpening is not previewed). */
export function previewSteps(look: Look): { steps: PreviewStep[]; blend: number } {
    const p = LOOK_PRESETS.find((x) => x.id === look.preset);
    const steps: PreviewStep[] = [];
    if (!p || p.id === "none" || !(look.strength > 0.001)) return { steps, blend: 1 };
    const saturationMatrix = (sat: number): number[] => {
        const lw = [0.299, 0.587, 0.114];
        const out: number[] = [];
        for (let row = 0; row < 3; row++) {
            for (let col = 0; col < 3; col++) out.push(lw[col]! * (1 - sat) + (row === col ? sat : 0));
            out.push(0, 0);
        }
        out.push(0, 0, 0, 1, 0);
        return out;
    };
    for (const op of p.ops) {
        if (op.op === "balance") {
            const s = op.shadows ?? [0, 0, 0];
            const m = op.mids ?? [0, 0, 0];
            const h = op.highlights ?? [0, 0, 0];
            const ch = (i: 0 | 1 | 2) => INPUTS.map((v) => balanceAt(v, s[i], m[i], h[i]));
            steps.push({ kind: "table", r: ch(0), g: ch(1), b: ch(2) });
        } else if (op.op === "curves") {
            const ch = (pts?: Point[]) => INPUTS.map((v) => (pts ? curveAt(pts, v) : v));
            steps.push(
                op.all
                    ? { kind: "table", r: ch(op.all), g: ch(op.all), b: ch(op.all) }
                    : { kind: "table", r: ch(op.r), g: ch(op.g), b: ch(op.b) },
            );
        } else if (op.op === "eq") {
            if (op.contrast !== undefined || op.brightness !== undefined) {
                const c = op.contrast ?? 1;
                const br = op.brightness ?? 0;
                const t = INPUTS.map((v) => clamp01((v - 0.52) * c + 0.52 + (br * 256) / 219));
                steps.push({ kind: "table", r: t, g: t, b: t });
            }
            if (op.saturation !== undefined) steps.push({ kind: "matrix", values: saturationMatrix(op.saturation) });
        } else if (op.op === "mono") {
            steps.push({ kind: "matrix", values: saturationMatrix(0) });
        }
    }
    return { steps, blend: look.strength < 0.999 ? look.strength : 1 };
}
