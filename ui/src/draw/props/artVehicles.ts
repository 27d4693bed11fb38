// Military and transport props, drawn facing right with the ground at y = 0.
import { el, flash, ln, pg, ring, rr, shade, smoke, wheel, windows, type PropPaint } from "./propKit";

const TRACK = "#3a3a40";
const GLASS = "#cfe3ef";

function tracks(s: PropPaint, x: number, w: number, h: number): void {
    rr(s.k, x, -h, w, h, h / 2, TRACK);
    for (let i = 0; i < 5; i++) ring(s.k, x + h / 2 + (i * (w - h)) / 4, -h / 2, h * 0.3, "#7d848c", 5);
}

export function tankWw2(s: PropPaint): void {
    const { k, v } = s;
    tracks(s, -360, 700, 110);
    rr(k, -380, -230, 740, 120, 24, v.color);
    rr(k, -160, -340, 300, 120, 40, shade(v.color, 0.08));
    const recoil = s.motion === "fire" ? -30 * Math.max(0, 1 - 6 * s.m) : 0;
    rr(k, 130 + recoil, -300, 440, 34, 10, v.accent);
    ring(k, 0, -360, 24, v.accent);
    if (s.motion === "fire") flash(k, 575, -283, s.p);
}

export function decoyTank(s: PropPaint): void {
    const sag = s.motion === "deflate" ? s.p : 0;
    const c = s.k.ctx;
    c.save();
    c.scale(1 - 0.15 * sag, 1 - 0.72 * sag);
    el(s.k, 0, -70, 370, 70, shade(s.v.color, -0.1));
    el(s.k, -10, -190, 340, 80, s.v.color);
    el(s.k, 0, -300, 150, 70, shade(s.v.color, 0.1));
    rr(s.k, 120, -322, 420, 40, 20, s.v.accent);
    c.restore();
}

export function tankModern(s: PropPaint): void {
    const { k, v } = s;
    tracks(s, -380, 760, 100);
    pg(
        k,
        [
            [-400, -100],
            [-380, -220],
            [380, -220],
            [420, -100],
        ],
        v.color,
    );
    pg(
        k,
        [
            [-220, -220],
            [-190, -330],
            [160, -330],
            [240, -220],
        ],
        shade(v.color, 0.08),
    );
    const recoil = s.motion === "fire" ? -30 * Math.max(0, 1 - 6 * s.m) : 0;
    rr(k, 200 + recoil, -300, 460, 30, 10, v.accent);
    if (s.motion === "fire") flash(k, 660, -285, s.p);
}

export function jeep(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-300, -90],
            [-300, -230],
            [40, -230],
            [120, -300],
            [140, -230],
            [300, -200],
            [300, -90],
        ],
        v.color,
    );
    ln(
        k,
        [
            [40, -230],
            [120, -300],
        ],
        9,
    );
    rr(k, -60, -270, 20, 50, 4, v.accent, 5);
    wheel(k, -190, 80, s.t * 6);
    wheel(k, 190, 80, s.t * 6);
}

export function armyTruck(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -440, -400, 560, 300, 40, v.accent);
    rr(k, 120, -320, 220, 220, 24, v.color);
    rr(k, 180, -290, 120, 90, 10, GLASS, 5);
    rr(k, -440, -140, 820, 50, 10, shade(v.color, -0.2));
    for (const x of [-330, -180, 260]) wheel(k, x, 85, s.t * 6);
}

export function cannon(s: PropPaint): void {
    const { k, v } = s;
    const recoil = s.motion === "fire" ? -10 * Math.max(0, 1 - 6 * s.m) : 0;
    pg(
        k,
        [
            [-320, -30],
            [-40, -170],
            [-10, -130],
            [-290, 0],
        ],
        v.accent,
    );
    c_barrel(s, recoil);
    wheel(k, -40, 120, 0);
    if (s.motion === "fire") flash(k, 360, -320, s.p);
}

function c_barrel(s: PropPaint, recoil: number): void {
    const c = s.k.ctx;
    c.save();
    c.translate(recoil - 40, -150);
    c.rotate(-0.42);
    rr(s.k, -40, -30, 480, 56, 20, s.v.color);
    c.restore();
}

export function fighterJet(s: PropPaint): void {
    const { k, v } = s;
    k.ctx.save();
    k.ctx.translate(0, 56);
    pg(
        k,
        [
            [-450, -200],
            [-380, -330],
            [-300, -210],
        ],
        v.accent,
    );
    pg(
        k,
        [
            [-100, -160],
            [-260, -60],
            [-180, -60],
            [80, -150],
        ],
        shade(v.color, -0.15),
    );
    pg(
        k,
        [
            [-460, -170],
            [-460, -220],
            [300, -230],
            [480, -190],
            [300, -160],
        ],
        v.color,
    );
    el(k, 250, -226, 90, 28, GLASS, 0, 6);
    k.ctx.restore();
}

export function helicopter(s: PropPaint): void {
    const { k, v } = s;
    const spin = Math.sin(s.t * 40);
    rr(k, -420, -250, 360, 50, 20, v.color);
    el(k, 60, -200, 200, 150, v.color);
    el(k, 140, -230, 90, 70, GLASS, 0, 6);
    ln(
        k,
        [
            [-420, -280],
            [-420, -170],
        ],
        9,
    );
    ln(
        k,
        [
            [-80, -55],
            [200, -55],
        ],
        9,
    );
    ln(
        k,
        [
            [-40, -55],
            [-20, -5],
        ],
        7,
    );
    ln(
        k,
        [
            [160, -55],
            [140, -5],
        ],
        7,
    );
    ln(
        k,
        [
            [-40, -5],
            [220, -5],
        ],
        9,
    );
    ln(
        k,
        [
            [60, -350],
            [60, -400],
        ],
        9,
    );
    ln(
        k,
        [
            [60 - 380 * (0.4 + 0.6 * Math.abs(spin)), -400],
            [60 + 380 * (0.4 + 0.6 * Math.abs(spin)), -400],
        ],
        14,
    );
}

export function battleship(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-560, -200],
            [600, -200],
            [470, 0],
            [-500, 0],
        ],
        v.color,
    );
    rr(k, -300, -320, 460, 130, 10, shade(v.color, 0.12));
    rr(k, -120, -440, 160, 130, 10, shade(v.color, 0.2));
    rr(k, -40, -520, 40, 90, 8, v.accent);
    for (const x of [-460, 320]) {
        rr(k, x - 60, -260, 130, 60, 16, v.accent);
        rr(k, x + 50, -245, 180, 20, 6, v.accent);
    }
    if (s.motion === "fire") flash(k, 550, -235, s.p);
}

export function submarine(s: PropPaint): void {
    const { k, v } = s;
    el(k, 0, -120, 520, 120, v.color);
    rr(k, -100, -330, 180, 140, 30, v.color);
    ln(
        k,
        [
            [20, -330],
            [20, -400],
            [70, -400],
        ],
        9,
    );
    for (const x of [-280, -120, 40, 200]) ring(k, x, -120, 22, v.accent, 5);
    pg(
        k,
        [
            [-520, -120],
            [-560, -220],
            [-560, -20],
        ],
        shade(v.color, -0.15),
    );
}

export function car(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-300, -70],
            [-300, -170],
            [-170, -180],
            [-90, -280],
            [120, -280],
            [200, -180],
            [300, -160],
            [300, -70],
        ],
        v.color,
    );
    pg(
        k,
        [
            [-70, -255],
            [-10, -255],
            [-10, -185],
            [-140, -185],
        ],
        GLASS,
        5,
    );
    pg(
        k,
        [
            [20, -255],
            [110, -255],
            [170, -185],
            [20, -185],
        ],
        GLASS,
        5,
    );
    rr(k, 270, -150, 30, 24, 6, "#f7d54a", 5);
    wheel(k, -170, 70, s.t * 8);
    wheel(k, 170, 70, s.t * 8);
}

export function plane(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-440, -260],
            [-400, -380],
            [-330, -250],
        ],
        v.accent,
    );
    el(k, 0, -230, 430, 70, v.color);
    el(k, 40, -240, 120, 30, shade(v.color, -0.15));
    el(k, 200, -270, 60, 30, GLASS, 0, 6);
    const blur = 70 + 50 * Math.abs(Math.sin(s.t * 30));
    ln(
        k,
        [
            [440, -230 - blur],
            [440, -230 + blur],
        ],
        12,
    );
    ln(
        k,
        [
            [-40, -160],
            [-60, -30],
        ],
        9,
    );
    wheel(k, -60, 30, 0);
}

export function ship(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-560, -180],
            [560, -180],
            [460, 0],
            [-480, 0],
        ],
        v.color,
    );
    rr(k, -360, -320, 600, 150, 12, "#f4f4f2");
    windows(k, -330, -290, 8, 1, 40, 36, 30, 0);
    for (const x of [-220, 0]) {
        rr(k, x, -520, 100, 210, 10, v.accent);
        rr(k, x, -520, 100, 40, 10, "#26262b");
    }
    if (s.motion === "sail") smoke(k, 50, -540, s.t);
}

export function bus(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -480, -420, 960, 350, 40, v.color);
    windows(k, -430, -380, 6, 1, 110, 110, 28, 0);
    rr(k, -480, -160, 960, 30, 10, v.accent);
    wheel(k, -300, 80, s.t * 8);
    wheel(k, 300, 80, s.t * 8);
}

export function train(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -460, -300, 560, 200, 30, v.color);
    rr(k, 100, -460, 300, 360, 20, v.color);
    rr(k, 150, -420, 200, 120, 10, GLASS, 5);
    rr(k, 60, -500, 380, 40, 10, v.accent);
    rr(k, -380, -440, 90, 140, 10, "#26262b");
    pg(
        k,
        [
            [400, -100],
            [490, 0],
            [400, 0],
        ],
        v.accent,
    );
    for (const x of [-360, -200, 20, 240]) wheel(k, x, 70, s.t * 8);
    if (s.motion === "smoke" || s.motion === "drive") smoke(k, -335, -460, s.t);
}

export function bicycle(s: PropPaint): void {
    const { k, v } = s;
    for (const x of [-190, 190]) {
        ring(k, x, -150, 150, undefined, 12);
        ring(k, x, -150, 16, "#9aa0a6", 5);
    }
    ln(
        k,
        [
            [-190, -150],
            [-40, -150],
            [100, -330],
            [-90, -330],
            [-190, -150],
        ],
        14,
        v.color,
    );
    ln(
        k,
        [
            [-40, -150],
            [-90, -360],
        ],
        14,
        v.color,
    );
    ln(
        k,
        [
            [100, -330],
            [190, -150],
        ],
        14,
        v.color,
    );
    ln(
        k,
        [
            [80, -390],
            [100, -330],
        ],
        10,
    );
    ln(
        k,
        [
            [50, -400],
            [130, -390],
        ],
        12,
    );
    rr(k, -140, -380, 100, 24, 10, "#26262b");
}

export function sailboat(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-460, -160],
            [460, -200],
            [360, 0],
            [-380, 0],
        ],
        v.color,
    );
    ln(
        k,
        [
            [0, -180],
            [0, -860],
        ],
        14,
    );
    ln(
        k,
        [
            [-300, -190],
            [-300, -700],
        ],
        12,
    );
    for (const [x, y, w] of [
        [0, -820, 240],
        [0, -560, 280],
        [-300, -660, 180],
    ] as const) {
        pg(
            k,
            [
                [x - w, y],
                [x + w, y],
                [x + w * 0.9, y + 200],
                [x - w * 0.9, y + 200],
            ],
            v.accent,
        );
    }
}

export function rocket(s: PropPaint): void {
    const { k, v } = s;
    if (s.motion === "launch" && s.p > 0.2 && k.halo === 0) {
        const f = 1 + 0.2 * Math.sin(s.t * 40);
        pg(
            k,
            [
                [-60, -60],
                [0, -60 + 200 * f],
                [60, -60],
            ],
            "#f7a52a",
            5,
        );
    }
    pg(
        k,
        [
            [-120, -60],
            [-190, 0],
            [-190, -200],
            [-110, -300],
        ],
        "#c0392b",
    );
    pg(
        k,
        [
            [120, -60],
            [190, 0],
            [190, -200],
            [110, -300],
        ],
        "#c0392b",
    );
    pg(
        k,
        [
            [-110, -60],
            [-110, -680],
            [0, -900],
            [110, -680],
            [110, -60],
        ],
        v.color,
    );
    ring(k, 0, -560, 50, GLASS);
    pg(
        k,
        [
            [-110, -680],
            [0, -900],
            [110, -680],
        ],
        v.accent,
    );
}

export function truck(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -460, -440, 620, 350, 20, v.color);
    rr(k, 160, -340, 260, 250, 30, v.accent);
    rr(k, 240, -310, 140, 100, 10, GLASS, 5);
    for (const x of [-340, -190, 290]) wheel(k, x, 80, s.t * 8);
}
