// Camera-move presets, matching a move against them, random presets and the director's motion words.

/** A picture's camera move: zoom and pan from its start to its end. */
export interface CameraMove {
    enabled: boolean;
    startZoom: number;
    endZoom: number;
    startX?: number;
    startY?: number;
    endX?: number;
    endY?: number;
    by?: string;
    [extra: string]: unknown;
}

export interface CameraPreset {
    id: string;
    label: string;
    group: "still" | "zoom" | "pan" | "combo";
    move: CameraMove;
}

function preset(
    id: string,
    label: string,
    group: CameraPreset["group"],
    enabled: boolean,
    zoom: [number, number],
    start: [number, number] = [0.5, 0.5],
    end: [number, number] = [0.5, 0.5],
): CameraPreset {
    return {
        id,
        label,
        group,
        move: {
            enabled,
            startZoom: zoom[0],
            endZoom: zoom[1],
            startX: start[0],
            startY: start[1],
            endX: end[0],
            endY: end[1],
        },
    };
}

export const CAMERA_PRESETS: CameraPreset[] = [
    preset("off", "Off", "still", false, [1, 1]),
    preset("zoom-in", "Zoom in", "zoom", true, [1, 1.07]),
    preset("zoom-out", "Zoom out", "zoom", true, [1.07, 1]),
    preset("punch-in", "Punch in", "zoom", true, [1, 1.12]),
    preset("pull-back", "Pull back", "zoom", true, [1.12, 1]),
    preset("pan-right", "Pan right", "pan", true, [1.08, 1.08], [0.08, 0.5], [0.92, 0.5]),
    preset("pan-left", "Pan left", "pan", true, [1.08, 1.08], [0.92, 0.5], [0.08, 0.5]),
    preset("pan-up", "Pan up", "pan", true, [1.08, 1.08], [0.5, 0.92], [0.5, 0.08]),
    preset("pan-down", "Pan down", "pan", true, [1.08, 1.08], [0.5, 0.08], [0.5, 0.92]),
    preset("zoom-in-right", "Zoom in, right", "combo", true, [1, 1.09], [0.5, 0.5], [0.85, 0.5]),
    preset("zoom-in-left", "Zoom in, left", "combo", true, [1, 1.09], [0.5, 0.5], [0.15, 0.5]),
    preset("zoom-out-wide", "Zoom out, drift", "combo", true, [1.1, 1], [0.75, 0.4], [0.5, 0.5]),
    preset("rise", "Rise", "combo", true, [1, 1.09], [0.5, 0.5], [0.5, 0.12]),
    preset("descend", "Descend", "combo", true, [1.09, 1], [0.5, 0.15], [0.5, 0.5]),
    preset("drift-ne", "Drift up-right", "combo", true, [1, 1.1], [0.5, 0.5], [0.8, 0.2]),
    preset("drift-sw", "Drift down-left", "combo", true, [1.1, 1], [0.2, 0.8], [0.5, 0.5]),
    preset("sweep", "Slow sweep", "pan", true, [1.07, 1.07], [0.1, 0.35], [0.9, 0.65]),
];

function near(a: number | undefined, b: number | undefined): boolean {
    return Math.abs((a ?? 0.5) - (b ?? 0.5)) <= 0.005;
}

/** The preset a move matches (enabled agrees, every value within 0.005), or "custom". */
export function matchCameraPreset(move: CameraMove | undefined): string {
    if (!move) return "custom";
    for (const p of CAMERA_PRESETS) {
        const m = p.move;
        if (Boolean(move.enabled) !== m.enabled) continue;
        if (Math.abs(move.startZoom - m.startZoom) > 0.005 || Math.abs(move.endZoom - m.endZoom) > 0.005) continue;
        if (!near(move.startX, m.startX) || !near(move.startY, m.startY)) continue;
        if (!near(move.endX, m.endX) || !near(move.endY, m.endY)) continue;
        return p.id;
    }
    return "custom";
}

/** A random enabled preset other than the one the current move matches. */
export function randomCameraMove(random: () => number, current?: CameraMove): CameraMove {
    const exclude = current ? matchCameraPreset(current) : "custom";
    const pool = CAMERA_PRESETS.filter((p) => p.move.enabled && p.id !== exclude);
    const pick = pool[Math.min(pool.length - 1, Math.floor(random() * pool.length))]!;
    return { ...pick.move };
}

/** The camera move for one of the director's motion words. */
export function moveForMotionWord(
    word: string,
    random: () => number,
    previous?: CameraMove,
    stockClip = false,
): CameraMove {
    const m = (zs: number, ze: number, sx = 0.5, sy = 0.5, ex = 0.5, ey = 0.5): CameraMove => ({
        enabled: true,
        startZoom: zs,
        endZoom: ze,
        startX: sx,
        startY: sy,
        endX: ex,
        endY: ey,
    });
    switch (word) {
        case "in":
            return m(1, 1.12);
        case "out":
            return m(1.12, 1);
        case "left":
            return m(1.12, 1.12, 0.75, 0.5, 0.25, 0.5);
        case "right":
            return m(1.12, 1.12, 0.25, 0.5, 0.75, 0.5);
        case "up":
            return m(1.12, 1.12, 0.5, 0.75, 0.5, 0.25);
        case "down":
            return m(1.12, 1.12, 0.5, 0.25, 0.5, 0.75);
        case "still":
            return stockClip ? { ...CAMERA_PRESETS[0]!.move } : m(1, 1.04);
        default:
            return randomCameraMove(random, previous);
    }
}
