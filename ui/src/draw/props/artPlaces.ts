// Buildings and nature props, standing on y = 0.
import { glow, ln, pg, rain, ring, rr, shade, smoke, windows, type PropPaint } from "./propKit";

const lit = (s: PropPaint) => (s.motion === "lights" ? s.p : 0);

function flag(s: PropPaint, x: number, y: number, colour: string): void {
    ln(
        s.k,
        [
            [x, y],
            [x, y - 160],
        ],
        8,
    );
    const w = s.motion === "flutter" ? 14 * Math.sin(s.t * 8) : 0;
    pg(
        s.k,
        [
            [x, y - 160],
            [x + 100, y - 150 + w],
            [x + 90, y - 100 + w],
            [x, y - 110],
        ],
        colour,
        5,
    );
}

export function factory(s: PropPaint): void {
    const { k, v } = s;
    rr(k, 160, -760, 90, 500, 6, v.accent);
    rr(k, -420, -300, 840, 300, 6, v.color);
    pg(
        k,
        [
            [-420, -300],
            [-420, -420],
            [-200, -300],
            [-200, -420],
            [20, -300],
            [20, -420],
            [240, -300],
        ],
        v.color,
    );
    windows(k, -380, -240, 6, 1, 90, 80, 40, lit(s));
    rr(k, 280, -180, 100, 180, 6, shade(v.color, -0.3));
    if (s.motion === "smoke") smoke(k, 205, -780, s.t, 1.2);
}

export function house(s: PropPaint): void {
    const { k, v } = s;
    rr(k, 120, -600, 70, 160, 4, "#b5533c");
    rr(k, -300, -380, 600, 380, 4, v.color);
    pg(
        k,
        [
            [-360, -370],
            [0, -640],
            [360, -370],
        ],
        "#b5533c",
    );
    windows(k, -240, -300, 2, 1, 110, 100, 260, lit(s));
    rr(k, -50, -220, 100, 220, 8, v.accent);
    if (s.motion === "smoke") smoke(k, 155, -620, s.t);
}

export function officeTower(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -240, -1300, 480, 1300, 6, v.color);
    rr(k, -40, -1400, 80, 100, 4, v.accent);
    windows(k, -200, -1250, 5, 14, 56, 60, 26, lit(s), shade(v.color, 0.45));
    rr(k, -60, -130, 120, 130, 4, v.accent);
}

export function bank(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -420, -60, 840, 60, 4, shade(v.color, -0.1));
    for (let i = 0; i < 5; i++) rr(k, -340 + i * 150, -440, 80, 380, 4, v.color);
    rr(k, -400, -500, 800, 60, 4, v.color);
    pg(
        k,
        [
            [-420, -500],
            [0, -700],
            [420, -500],
        ],
        v.color,
    );
    ring(k, 0, -580, 44, v.accent, 6);
}

export function school(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -440, -420, 880, 420, 4, v.color);
    pg(
        k,
        [
            [-160, -420],
            [0, -620],
            [160, -420],
        ],
        v.color,
    );
    ring(k, 0, -500, 50, "#f4f4f2");
    ln(
        k,
        [
            [0, -500],
            [0, -530],
            [20, -500],
        ],
        6,
    );
    windows(k, -400, -360, 6, 2, 90, 100, 40, lit(s));
    rr(k, -60, -150, 120, 150, 6, v.accent);
}

export function hospital(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -360, -760, 720, 760, 6, v.color);
    rr(k, -70, -720, 140, 140, 10, "#f4f4f2");
    rr(k, -50, -690, 100, 40, 4, "#d9534f", 0);
    rr(k, -20, -720 + 10, 40, 120, 4, "#d9534f", 0);
    windows(k, -320, -540, 5, 4, 90, 80, 40, lit(s));
    rr(k, -80, -150, 160, 150, 6, v.accent);
}

export function castle(s: PropPaint): void {
    const { k, v } = s;
    for (const x of [-420, 260]) {
        rr(k, x, -700, 160, 700, 4, v.color);
        for (let i = 0; i < 3; i++) rr(k, x + i * 60, -740, 40, 40, 2, v.color, 6);
    }
    rr(k, -260, -480, 520, 480, 4, shade(v.color, -0.08));
    for (let i = 0; i < 5; i++) rr(k, -250 + i * 110, -520, 60, 40, 2, shade(v.color, -0.08), 6);
    pg(
        k,
        [
            [-90, 0],
            [-90, -180],
            [0, -260],
            [90, -180],
            [90, 0],
        ],
        "#6b4a2a",
    );
    flag(s, -340, -740, v.accent === "#8a8272" ? "#c0392b" : "#c0392b");
}

export function pyramid(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-600, 0],
            [0, -620],
            [600, 0],
        ],
        v.color,
    );
    pg(
        k,
        [
            [0, -620],
            [600, 0],
            [200, 0],
        ],
        shade(v.color, -0.15),
    );
    for (let i = 1; i < 6; i++)
        ln(
            k,
            [
                [-600 + i * 100, -i * 103],
                [i * 33 + 200 - i * 40, -i * 103],
            ],
            4,
            v.accent,
        );
}

export function bridge(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -620, -240, 1240, 50, 6, v.color);
    for (const x of [-360, 360]) rr(k, x - 30, -620, 60, 620, 6, v.color);
    ln(
        k,
        [
            [-620, -240],
            [-360, -600],
            [0, -300],
            [360, -600],
            [620, -240],
        ],
        10,
        v.accent,
    );
    for (let x = -540; x <= 540; x += 90)
        ln(
            k,
            [
                [x, -240],
                [x, -260 - 200 * Math.abs(Math.abs(x) > 360 ? 0.5 : 1 - Math.abs(x) / 360)],
            ],
            4,
            v.accent,
        );
}

export function tent(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-380, 0],
            [0, -420],
            [380, 0],
        ],
        v.color,
    );
    pg(
        k,
        [
            [-80, 0],
            [0, -300],
            [80, 0],
        ],
        shade(v.color, -0.35),
    );
    flag(s, 0, -420, v.accent);
}

export function temple(s: PropPaint): void {
    const { k, v } = s;
    const ruin = v.id === "ruin";
    rr(k, -460, -60, 920, 60, 4, v.accent);
    for (let i = 0; i < 6; i++) {
        const h = ruin && i % 3 === 1 ? 200 : 380;
        rr(k, -400 + i * 150, -60 - h, 70, h, 4, v.color);
    }
    if (!ruin) {
        rr(k, -440, -500, 880, 60, 4, v.color);
        pg(
            k,
            [
                [-460, -500],
                [0, -660],
                [460, -500],
            ],
            v.color,
        );
    } else
        pg(
            k,
            [
                [-440, -500],
                [-40, -500],
                [-140, -440],
                [-440, -440],
            ],
            v.color,
        );
}

export function hut(s: PropPaint): void {
    const { k, v } = s;
    rr(k, -260, -300, 520, 300, 10, v.accent);
    pg(
        k,
        [
            [-340, -280],
            [0, -560],
            [340, -280],
        ],
        v.color,
    );
    rr(k, -60, -200, 120, 200, 30, shade(v.accent, -0.4));
    if (s.motion === "smoke") smoke(k, 60, -580, s.t);
}

export function tree(s: PropPaint): void {
    const { k, v } = s;
    const c = k.ctx;
    c.save();
    if (s.motion === "fall") {
        c.translate(60, 0);
        c.rotate((Math.PI / 2) * s.p * s.p);
        c.translate(-60, 0);
    }
    rr(k, -50, -360, 100, 360, 10, v.accent);
    if (v.id === "pine") {
        for (let i = 0; i < 3; i++)
            pg(
                k,
                [
                    [-280 + i * 50, -300 - i * 180],
                    [0, -560 - i * 180],
                    [280 - i * 50, -300 - i * 180],
                ],
                v.color,
            );
    } else {
        ring(k, -120, -520, 170, v.color);
        ring(k, 120, -520, 170, v.color);
        ring(k, 0, -680, 190, v.color);
    }
    c.restore();
}

export function mountain(s: PropPaint): void {
    const { k, v } = s;
    pg(
        k,
        [
            [-620, 0],
            [-260, -560],
            [60, 0],
        ],
        shade(v.color, -0.1),
    );
    pg(
        k,
        [
            [-200, 0],
            [220, -760],
            [640, 0],
        ],
        v.color,
    );
    pg(
        k,
        [
            [220, -760],
            [130, -600],
            [180, -620],
            [220, -580],
            [270, -620],
            [310, -600],
        ],
        "#f4f4f2",
        5,
    );
}

export function sun(s: PropPaint): void {
    const { k, v } = s;
    if (s.motion === "glow") glow(k, 0, -300, 290, s.t);
    const turn = s.motion === "spin" ? s.t * 0.8 : 0;
    for (let i = 0; i < 12; i++) {
        const a = turn + (i * Math.PI) / 6;
        ln(
            k,
            [
                [Math.cos(a) * 210, -300 + Math.sin(a) * 210],
                [Math.cos(a) * 285, -300 + Math.sin(a) * 285],
            ],
            16,
            v.accent,
        );
    }
    ring(k, 0, -300, 180, v.color);
}

export function cloud(s: PropPaint): void {
    const { k, v } = s;
    if (s.motion === "rain") rain(k, -260, 260, -60, s.t, 30);
    const c = k.ctx;
    c.save();
    if (s.motion === "pulse") {
        const f = 1 + 0.05 * Math.sin(s.t * 5);
        c.translate(0, -230);
        c.scale(f, f);
        c.translate(0, 230);
    }
    const puffs: [number, number, number][] = [
        [-200, -180, 120],
        [0, -270, 170],
        [200, -190, 130],
        [0, -140, 140],
    ];
    for (const [x, y, r] of puffs) ring(k, x, y, r, v.color);
    rr(k, -260, -180, 520, 120, 60, v.color, 0);
    c.restore();
}

export function fire(s: PropPaint): void {
    const { k, v } = s;
    const f = s.motion === "burn" ? 1 + 0.08 * Math.sin(s.t * 14) : 1;
    rr(k, -240, -60, 480, 60, 20, "#6b4a2a");
    pg(
        k,
        [
            [-200, -40],
            [-120, -300 * f],
            [-40, -200],
            [0, -440 * f],
            [80, -220],
            [140, -320 * f],
            [200, -40],
        ],
        v.color,
    );
    pg(
        k,
        [
            [-100, -40],
            [-40, -200 * f],
            [20, -140],
            [60, -260 * f],
            [120, -40],
        ],
        v.accent,
        5,
    );
    if (s.motion === "smoke") smoke(k, 0, -460, s.t);
}

export function waves(s: PropPaint): void {
    const { k, v } = s;
    const rise = s.motion === "rise" ? s.p * 80 : 0;
    const bob = s.motion === "pulse" ? 12 * Math.sin(s.t * 4) : 0;
    for (let row = 0; row < 2; row++) {
        const top = -220 - rise + row * 110 + bob;
        const pts: [number, number][] = [[-560, 0]];
        for (let x = -560; x <= 560; x += 20) pts.push([x, top + 30 * Math.sin(x / 60 + row * 2 + s.t * 2)]);
        pts.push([560, 0]);
        pg(k, pts, row ? v.color : shade(v.color, 0.25));
    }
}

export function volcano(s: PropPaint): void {
    const { k, v } = s;
    if (s.motion === "smoke") smoke(k, 0, -660, s.t, 1.4);
    if (s.motion === "erupt" && k.halo === 0) {
        for (let i = 0; i < 6; i++) {
            const a = -Math.PI / 2 + (i - 2.5) * 0.25;
            const d = 80 + 260 * s.p;
            ring(k, Math.cos(a) * d, -600 + Math.sin(a) * d + 200 * s.p * s.p, 24, "#f07a1a", 5);
        }
    }
    pg(
        k,
        [
            [-600, 0],
            [-120, -600],
            [120, -600],
            [600, 0],
        ],
        v.color,
    );
    pg(
        k,
        [
            [-120, -600],
            [-60, -480],
            [0, -540],
            [60, -470],
            [120, -600],
        ],
        "#f07a1a",
        5,
    );
}
