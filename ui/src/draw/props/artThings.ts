// Money, tech, everyday things, effects and animals, standing on y = 0.
import { el, glow, ln, pg, pulse, ring, rr, shade, type PropPaint } from "./propKit";
import { OUTLINE } from "../figures/figureTypes";

/** How many of n stacked items show while a pile grows (all of them when not piling up). */
const piled = (s: PropPaint, n: number) => (s.motion === "pile-up" ? Math.ceil(n * s.p) : n);

function arrow(s: PropPaint, x: number, y: number, size: number): void {
    const dir = s.motion === "fall" ? 1 : -1;
    const move = s.motion === "rise" || s.motion === "fall" ? s.p : 0;
    if (!move) return;
    const c = s.k.ctx;
    c.save();
    c.globalAlpha = Math.min(1, move * 2);
    c.translate(x, y + dir * size * 0.4 * move);
    pg(
        s.k,
        [
            [0, dir * size * 0.5],
            [-size * 0.4, 0],
            [-size * 0.15, 0],
            [-size * 0.15, -dir * size * 0.5],
            [size * 0.15, -dir * size * 0.5],
            [size * 0.15, 0],
            [size * 0.4, 0],
        ],
        dir < 0 ? "#3aa55a" : "#d9534f",
        5,
    );
    c.restore();
}

export function moneyBag(s: PropPaint): void {
    const { k, v } = s;
    arrow(s, 250, -400, 140);
    el(k, 0, -190, 220, 190, v.color);
    pg(
        k,
        [
            [-70, -370],
            [-120, -470],
            [120, -470],
            [70, -370],
        ],
        v.color,
    );
    rr(k, -90, -390, 180, 30, 12, v.accent);
    k.ctx.font = "700 170px Inter, sans-serif";
    k.ctx.textAlign = "center";
    k.ctx.textBaseline = "middle";
    if (k.halo === 0) {
        k.ctx.fillStyle = shade(v.color, -0.5);
        k.ctx.fillText("$", 0, -180);
    }
}

export function coins(s: PropPaint): void {
    const { k, v } = s;
    arrow(s, 0, -380, 120);
    const n = piled(s, 12);
    for (let i = 0; i < n; i++) {
        const col = Math.floor(i / 4);
        el(k, -200 + col * 200, -30 - (i % 4) * 50, 90, 30, i % 2 ? v.color : shade(v.color, -0.12));
    }
}

export function cashStack(s: PropPaint): void {
    const { k, v } = s;
    const n = piled(s, 8);
    for (let i = 0; i < n; i++) {
        rr(k, -220 + (i % 2) * 10, -50 - i * 50, 440, 50, 6, v.color);
        rr(k, -40, -50 - i * 50, 80, 50, 0, v.accent, 5);
    }
    arrow(s, 0, -420, 80);
}

export function chartBoard(s: PropPaint): void {
    const { k, v } = s;
    ln(
        k,
        [
            [-200, 0],
            [-120, -200],
        ],
        12,
    );
    ln(
        k,
        [
            [200, 0],
            [120, -200],
        ],
        12,
    );
    rr(k, -300, -560, 600, 400, 10, v.color);
    const up = s.motion !== "fall";
    const g = s.motion === "rise" || s.motion === "fall" ? s.p : 1;
    const pts: [number, number][] = [
        [-240, up ? -220 : -500],
        [-80, up ? -300 : -380],
        [60, up ? -280 : -420],
        [220, up ? -500 : -220],
    ];
    const shown = pts.slice(0, 1 + Math.round(3 * g));
    ln(k, shown, 12, up ? "#3aa55a" : "#d9534f");
    ln(
        k,
        [
            [-260, -200],
            [-260, -530],
        ],
        5,
        v.id === "dark" ? "#f4f4f2" : OUTLINE,
    );
}

export function briefcase(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -80, -380, 160, 80, 20, undefined, 14);
    rr(k, -240, -320, 480, 320, 24, v.color);
    ln(
        k,
        [
            [-240, -200],
            [240, -200],
        ],
        6,
    );
    rr(k, -30, -220, 60, 40, 6, "#e2b53a", 5);
}

export function creditCard(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -300, -380, 600, 380, 30, v.color);
    rr(k, -300, -320, 600, 60, 0, OUTLINE, 0);
    rr(k, -240, -220, 90, 70, 10, "#e2b53a", 5);
    for (let i = 0; i < 4; i++) rr(k, -240 + i * 120, -110, 90, 24, 6, v.accent, 0);
}

export function priceTag(s: PropPaint): void {
    const { k, v } = s;
    arrow(s, 280, -360, 120);
    pg(
        k,
        [
            [-160, -400],
            [160, -400],
            [160, 0],
            [-160, 0],
            [-160, -300],
        ],
        v.color,
    );
    ring(k, -110, -350, 20, "#f4efe2", 5);
    ln(
        k,
        [
            [-100, -200],
            [100, -200],
        ],
        14,
    );
    ln(
        k,
        [
            [-100, -120],
            [60, -120],
        ],
        14,
    );
}

export function goldBars(s: PropPaint): void {
    const { k, v } = s;
    const spots: [number, number][] = [
        [-240, 0],
        [0, 0],
        [240, 0],
        [-120, -110],
        [120, -110],
        [0, -220],
    ];
    const n = piled(s, spots.length);
    for (const [x, y] of spots.slice(0, n)) {
        pg(
            k,
            [
                [x - 110, y],
                [x - 80, y - 110],
                [x + 80, y - 110],
                [x + 110, y],
            ],
            v.color,
        );
        pg(
            k,
            [
                [x - 60, y - 80],
                [x + 60, y - 80],
                [x + 50, y - 100],
                [x - 50, y - 100],
            ],
            v.accent,
            0,
        );
    }
}

export function phone(s: PropPaint): void {
    const { k, v } = s;
    if (s.motion === "glow") glow(k, 0, -230, 200, s.t, "#9fd3ff");
    const f = s.motion === "pulse" ? 1 + 0.04 * Math.sin(s.t * 6) : 1;
    const c = k.ctx;
    c.save();
    c.translate(0, -230 * (1 - 1 / f));
    c.scale(f, f);
    rr(k, -190, -450, 380, 450, 40, v.color);
    rr(k, -150, -410, 300, 350, 16, s.motion === "glow" ? "#bfe4ff" : "#6d8aa8", 5);
    ring(k, 0, -30, 14, shade(v.color, 0.3), 4);
    c.restore();
}

export function laptop(s: PropPaint): void {
    const { k, v } = s;
    if (s.motion === "glow") glow(k, 0, -260, 260, s.t, "#9fd3ff");
    rr(k, -280, -440, 560, 360, 20, v.color);
    rr(k, -240, -400, 480, 290, 10, s.motion === "glow" ? "#bfe4ff" : "#6d8aa8", 5);
    pg(
        k,
        [
            [-340, 0],
            [-300, -80],
            [300, -80],
            [340, 0],
        ],
        shade(v.color, 0.15),
    );
}

export function lightBulb(s: PropPaint): void {
    const { k, v } = s;
    if (s.motion === "glow") glow(k, 0, -360, 240, s.t);
    rr(k, -70, -150, 140, 150, 20, "#9aa0a6");
    ring(k, 0, -340, 170, s.motion === "glow" ? "#fde58a" : v.color);
    ln(
        k,
        [
            [-40, -180],
            [-30, -300],
            [0, -260],
            [30, -300],
            [40, -180],
        ],
        6,
    );
}

export function battery(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -60, -520, 120, 50, 10, "#9aa0a6");
    rr(k, -170, -480, 340, 480, 30, "#3a3f47");
    const level = s.motion === "charge" ? s.p : 0.75;
    const h = 420 * level;
    if (h > 0) rr(k, -140, -30 - h, 280, h, 16, v.color, 0);
    pg(
        k,
        [
            [20, -400],
            [-60, -230],
            [0, -230],
            [-20, -90],
            [70, -270],
            [10, -270],
        ],
        "#f7d54a",
        5,
    );
}

export function microscope(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -220, -60, 440, 60, 20, v.color);
    ln(
        k,
        [
            [120, -60],
            [120, -260],
            [20, -420],
        ],
        40,
        shade(v.color, -0.2),
    );
    const c = k.ctx;
    c.save();
    c.translate(-20, -420);
    c.rotate(-0.5);
    rr(k, -40, -200, 80, 300, 14, v.color);
    rr(k, -50, -230, 100, 40, 8, OUTLINE);
    c.restore();
    rr(k, -140, -220, 200, 24, 6, "#9aa0a6");
}

export function atom(s: PropPaint): void {
    const { k, v } = s;
    const turn = s.motion === "spin" ? s.t * 1.5 : 0;
    for (let i = 0; i < 3; i++) el(k, 0, -252, 280, 90, undefined, turn + (i * Math.PI) / 3, 10);
    ring(k, 0, -252, 50, v.color);
    for (let i = 0; i < 3; i++) {
        const a = turn + (i * Math.PI) / 3;
        const e = s.t * 3 + i * 2;
        const x = 280 * Math.cos(e);
        const y = 90 * Math.sin(e);
        ring(k, x * Math.cos(a) - y * Math.sin(a), -252 + x * Math.sin(a) + y * Math.cos(a), 20, v.accent, 5);
    }
}

export function satellite(s: PropPaint): void {
    const { k, v } = s;
    const c = k.ctx;
    c.save();
    c.translate(0, -106);
    if (s.motion === "spin") c.rotate(s.t * 0.6);
    for (const x of [-330, 150]) {
        rr(k, x, -60, 180, 120, 6, "#2f5aa8");
        ln(
            k,
            [
                [x + 60, -60],
                [x + 60, 60],
            ],
            4,
            "#9fd3ff",
        );
        ln(
            k,
            [
                [x + 120, -60],
                [x + 120, 60],
            ],
            4,
            "#9fd3ff",
        );
    }
    rr(k, -120, -100, 240, 200, 14, v.color);
    ln(
        k,
        [
            [-150, 0],
            [150, 0],
        ],
        10,
    );
    c.restore();
}

export function clock(s: PropPaint): void {
    const { k, v } = s;
    ring(k, 0, -300, 300, v.color);
    ring(k, 0, -300, 240, "#f4f4f2");
    const turn = s.motion === "tick" ? Math.floor(s.t) * ((Math.PI * 2) / 60) : 0;
    ln(
        k,
        [
            [0, -300],
            [Math.sin(turn) * 190, -300 - Math.cos(turn) * 190],
        ],
        10,
    );
    ln(
        k,
        [
            [0, -300],
            [110, -300 + 40],
        ],
        14,
    );
    for (let i = 0; i < 12; i++) {
        const a = (i * Math.PI) / 6;
        ln(
            k,
            [
                [Math.sin(a) * 200, -300 - Math.cos(a) * 200],
                [Math.sin(a) * 225, -300 - Math.cos(a) * 225],
            ],
            8,
        );
    }
}

export function book(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -300, -100, 600, 100, 10, "#f4efe2");
    rr(k, -320, -130, 640, 40, 10, v.color);
    rr(k, -280, -300, 520, 170, 10, shade(v.color, 0.2));
    rr(k, -260, -270, 80, 110, 4, v.color, 0);
}

export function megaphone(s: PropPaint): void {
    const { k, v } = s;
    const f = s.motion === "pulse" ? pulse(s.t) : 1;
    rr(k, -260, -230, 80, 230, 14, OUTLINE);
    pg(
        k,
        [
            [-300, -330],
            [-300, -190],
            [200, -60 - 30 * f],
            [200, -480 + 30 * f],
        ],
        v.color,
    );
    el(k, 200, -270, 40, 210 - 30 * f, v.accent);
    if (s.motion === "pulse")
        for (let i = 1; i <= 2; i++)
            ln(
                k,
                [
                    [260 + i * 40, -380],
                    [290 + i * 40, -270],
                    [260 + i * 40, -160],
                ],
                8,
            );
}

export function flag(s: PropPaint): void {
    const { k, v } = s;
    ln(
        k,
        [
            [-200, 0],
            [-200, -820],
        ],
        14,
    );
    const rise = s.motion === "rise" ? s.p : 1;
    const y = -820 + (1 - rise) * 500;
    const w = s.motion === "flutter" ? 1 : 0;
    const pts: [number, number][] = [];
    for (let x = 0; x <= 400; x += 40) pts.push([-200 + x, y + w * 20 * Math.sin(x / 70 - s.t * 6)]);
    for (let x = 400; x >= 0; x -= 40) pts.push([-200 + x, y + 260 + w * 20 * Math.sin(x / 70 - s.t * 6)]);
    pg(k, pts, v.color);
    ring(k, -200, -830, 18, "#e2b53a", 5);
}

export function newspaper(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -260, -560, 520, 560, 6, v.color);
    rr(k, -220, -520, 440, 70, 4, v.accent, 0);
    rr(k, -220, -420, 200, 160, 4, "#c9c2b2", 5);
    for (let i = 0; i < 8; i++)
        ln(
            k,
            [
                [20, -410 + i * 40],
                [220, -410 + i * 40],
            ],
            8,
            "#7d848c",
        );
    for (let i = 0; i < 4; i++)
        ln(
            k,
            [
                [-220, -220 + i * 40],
                [220, -220 + i * 40],
            ],
            8,
            "#7d848c",
        );
}

export function scroll(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -220, -520, 440, 480, 6, v.color);
    for (const y of [-540, -40]) rr(k, -260, y - 20, 520, 60, 30, v.accent);
    for (let i = 0; i < 7; i++)
        ln(
            k,
            [
                [-160, -440 + i * 50],
                [160, -440 + i * 50],
            ],
            7,
            shade(v.accent, -0.3),
        );
}

export function sword(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-30, -120],
            [-30, -760],
            [0, -820],
            [30, -760],
            [30, -120],
        ],
        "#c9d1d8",
    );
    rr(k, -110, -130, 220, 40, 10, "#e2b53a");
    rr(k, -20, -90, 40, 90, 8, "#6b4a2a");
    pg(
        k,
        [
            [60, -560],
            [360, -560],
            [360, -300],
            [210, -120],
            [60, -300],
        ],
        v.color,
    );
    pg(
        k,
        [
            [180, -560],
            [240, -560],
            [240, -180],
            [210, -140],
            [180, -180],
        ],
        v.accent,
        0,
    );
}

export function explosion(s: PropPaint): void {
    const { k, v } = s;
    const f = s.motion === "pulse" ? pulse(s.t) : 1;
    const pts: [number, number][] = [];
    for (let i = 0; i < 24; i++) {
        const a = (i * Math.PI) / 12;
        const r = (i % 2 ? 200 : 300) * f;
        pts.push([Math.cos(a) * r, -300 + Math.sin(a) * r]);
    }
    pg(k, pts, v.color);
    const inner = pts.map(([x, y]) => [x * 0.55, -300 + (y + 300) * 0.55] as [number, number]);
    pg(k, inner, v.accent, 5);
}

function glyph(s: PropPaint, text: string): void {
    const { k, v } = s;
    const f = s.motion === "pulse" ? pulse(s.t) : 1;
    const c = k.ctx;
    c.save();
    c.translate(0, -7);
    c.scale(f, f);
    c.font = "900 560px Inter, sans-serif";
    c.textAlign = "center";
    c.textBaseline = "alphabetic";
    c.lineJoin = "round";
    c.lineWidth = k.halo > 0 ? 14 + k.halo : 14;
    c.strokeStyle = k.halo > 0 ? "#ffffff" : OUTLINE;
    c.strokeText(text, 0, 0);
    if (k.halo === 0) {
        c.fillStyle = v.color;
        c.fillText(text, 0, 0);
    }
    c.restore();
}

export const questionMark = (s: PropPaint): void => glyph(s, "?");
export const exclamation = (s: PropPaint): void => glyph(s, "!");

export function soundWaves(s: PropPaint): void {
    const { k, v } = s;
    const grow = s.motion === "pulse" ? (s.t * 1.5) % 1 : 0;
    rr(k, -300, -160, 80, 160, 14, v.color);
    pg(
        k,
        [
            [-220, -160],
            [-120, -300],
            [-120, 0],
            [-220, 0],
        ],
        v.color,
    );
    for (let i = 0; i < 3; i++) {
        const r = 120 + (i + grow) * 80;
        k.ctx.beginPath();
        k.ctx.arc(-140, -150, r, -0.5, 0.5);
        k.ctx.lineCap = "round";
        if (k.halo > 0) {
            k.ctx.strokeStyle = "#ffffff";
            k.ctx.lineWidth = 14 + k.halo;
        } else {
            k.ctx.strokeStyle = v.color;
            k.ctx.lineWidth = 14;
        }
        k.ctx.stroke();
    }
}

function legsOf(s: PropPaint, xs: number[], top: number, w: number, colour: string): void {
    xs.forEach((x, i) => {
        const swing = s.motion === "walk" ? 30 * Math.sin(s.t * 6 + i * Math.PI) : 0;
        pg(
            s.k,
            [
                [x - w / 2, top],
                [x + w / 2, top],
                [x + w / 2 + swing, 0],
                [x - w / 2 + swing, 0],
            ],
            colour,
        );
    });
}

function roarOpen(s: PropPaint): number {
    return s.motion === "roar" ? Math.sin(Math.PI * s.p) : 0;
}

export function tRex(s: PropPaint): void {
    const { k, v } = s;
    const jaw = roarOpen(s);
    legsOf(s, [-120, 40], -300, 90, shade(v.color, -0.1));
    pg(
        k,
        [
            [-540, -520],
            [-200, -520],
            [-120, -300],
            [-300, -320],
        ],
        v.color,
    );
    el(k, -60, -440, 200, 170, v.color, -0.4);
    el(k, -40, -380, 110, 110, v.accent, -0.4, 0);
    rr(k, 100, -720, 140, 240, 50, v.color);
    pg(
        k,
        [
            [140, -760],
            [520, -720],
            [540, -640],
            [200, -600],
        ],
        v.color,
    );
    pg(
        k,
        [
            [200, -600],
            [500, -600 + 10 * jaw],
            [480, -560 + 90 * jaw],
            [200, -540],
        ],
        v.color,
    );
    ring(k, 320, -700, 16, "#ffffff", 5);
    ln(
        k,
        [
            [120, -460],
            [200, -420],
            [210, -390],
        ],
        12,
    );
}

export function longNeck(s: PropPaint): void {
    const { k, v } = s;
    legsOf(s, [-240, -120, 120, 240], -240, 80, shade(v.color, -0.1));
    pg(
        k,
        [
            [-340, -300],
            [-660, -200],
            [-620, -170],
            [-320, -200],
        ],
        v.color,
    );
    el(k, 0, -330, 360, 170, v.color);
    pg(
        k,
        [
            [200, -420],
            [420, -880],
            [500, -860],
            [330, -330],
        ],
        v.color,
    );
    el(k, 480, -900, 90, 50, v.color);
    ring(k, 500, -915, 12, "#ffffff", 4);
    el(k, 0, -280, 240, 80, v.accent, 0, 0);
}

export function triceratops(s: PropPaint): void {
    const { k, v } = s;
    const jaw = roarOpen(s);
    legsOf(s, [-220, -100, 120, 240], -200, 90, shade(v.color, -0.1));
    pg(
        k,
        [
            [-300, -300],
            [-560, -180],
            [-300, -200],
        ],
        v.color,
    );
    el(k, -20, -300, 330, 170, v.color);
    el(k, 300, -420, 130, 190, v.accent, 0.3);
    pg(
        k,
        [
            [300, -400],
            [560, -340 + 20 * jaw],
            [520, -240 + 30 * jaw],
            [330, -230],
        ],
        v.color,
    );
    pg(
        k,
        [
            [400, -390],
            [560, -520],
            [430, -360],
        ],
        "#f2ead8",
        5,
    );
    pg(
        k,
        [
            [510, -320],
            [580, -400],
            [540, -310],
        ],
        "#f2ead8",
        5,
    );
    ring(k, 420, -350, 12, "#ffffff", 4);
}

export function pterosaur(s: PropPaint): void {
    const { k, v } = s;
    const flap = s.motion === "fly" ? Math.sin(s.t * 6) : 0;
    pg(
        k,
        [
            [-40, -220],
            [-520, -360 - 140 * flap],
            [-300, -170],
            [-40, -160],
        ],
        v.accent,
    );
    pg(
        k,
        [
            [40, -220],
            [520, -360 - 140 * flap],
            [300, -170],
            [40, -160],
        ],
        v.accent,
    );
    el(k, 0, -180, 140, 60, v.color);
    pg(
        k,
        [
            [100, -220],
            [380, -200],
            [120, -170],
        ],
        v.color,
    );
    pg(
        k,
        [
            [80, -220],
            [40, -320],
            [140, -230],
        ],
        v.color,
    );
    ring(k, 140, -210, 10, "#ffffff", 4);
    ln(
        k,
        [
            [-40, -130],
            [-60, 0],
        ],
        8,
    );
    ln(
        k,
        [
            [40, -130],
            [60, 0],
        ],
        8,
    );
}

export function horse(s: PropPaint): void {
    const { k, v } = s;
    legsOf(s, [-200, -120, 140, 220], -300, 56, shade(v.color, -0.1));
    el(k, 0, -380, 290, 130, v.color);
    pg(
        k,
        [
            [200, -440],
            [320, -700],
            [420, -700],
            [480, -600],
            [340, -520],
            [300, -380],
        ],
        v.color,
    );
    pg(
        k,
        [
            [230, -480],
            [300, -720],
            [340, -700],
            [270, -470],
        ],
        v.accent,
        5,
    );
    pg(
        k,
        [
            [-280, -420],
            [-360, -200],
            [-300, -200],
            [-250, -380],
        ],
        v.accent,
    );
    ring(k, 380, -650, 12, "#ffffff", 4);
}

export function mammoth(s: PropPaint): void {
    const { k, v } = s;
    const raise = roarOpen(s);
    legsOf(s, [-220, -90, 110, 240], -300, 110, shade(v.color, -0.12));
    el(k, 0, -450, 360, 250, v.color);
    ring(k, 300, -560, 170, v.color);
    pg(
        k,
        [
            [380, -520],
            [470, -300 - 200 * raise],
            [430, -250 - 220 * raise],
            [340, -480],
        ],
        v.color,
    );
    ln(
        k,
        [
            [300, -440],
            [420, -350],
            [470, -470],
        ],
        24,
        v.accent,
    );
    ring(k, 330, -610, 12, "#ffffff", 4);
}
