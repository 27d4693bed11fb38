// One frame of a stick-figure scene: paper or whiteboard, the ground line, the corner tag, props and
// substitutes, the groups of figures with their actions and highlight, and handwritten labels with arrows.
import { context2d, makeCanvas, type AnyCanvas, type Ctx2D } from "../canvas";
import { drawIcon } from "../icons/drawIcon";
import { easeOutCubic } from "../math/easing";
import { mulberry32 } from "../math/random";
import { drawProp, findProp, type Prop } from "../props/drawProp";
import { findCharacter } from "../../tables/characters";
import { actionsAt, idleMotion, type ActionKey } from "./actions";
import { drawFigure, OUTLINE, type FigureLook, type FigureState, type Mood } from "./drawFigure";
import { figureSpots, groupRows, sceneLayout, type PlacedThing, type SceneLayout } from "./sceneLayout";
import { sceneTimes, travels, TRAVEL_MS, typingMs, type SceneTimes } from "./sceneTimes";
import type { FigureScene, SceneGroup } from "./sceneTypes";
import type { FrameBox } from "../frameBox";

export const HAND_FONT = `"Caveat", "Comic Sans MS", cursive`;
export const HIGHLIGHT_RED = "#d9534f";
const APPEAR_MS = 420;
const FACES_LEFT_GROUPS = new Set(["military", "transport"]);
const SKY = new Set(["sun", "cloud"]);

/** A picture loaded for a substitute object. */
export interface ScenePicture {
    image: CanvasImageSource;
    width: number;
    height: number;
}

export interface SceneFrame {
    scene: FigureScene;
    layout: SceneLayout;
    times: SceneTimes;
    frameW: number;
    frameH: number;
    pictures: Readonly<Record<string, ScenePicture>>;
}

export function sceneFrame(
    scene: FigureScene,
    shotMs: number,
    box: FrameBox,
    frameW: number,
    frameH: number,
    spoken: Parameters<typeof sceneTimes>[2] = [],
    pictures: Readonly<Record<string, ScenePicture>> = {},
): SceneFrame {
    return {
        scene,
        layout: sceneLayout(scene, box),
        times: sceneTimes(scene, shotMs, spoken),
        frameW,
        frameH,
        pictures,
    };
}

const appear = (t: number, at: number) => easeOutCubic(Math.min(1, Math.max(0, (t - at) / APPEAR_MS)));

function paper(ctx: Ctx2D, f: SceneFrame): void {
    const { frameW: w, frameH: h, layout } = f;
    if (f.scene.board === "whiteboard") {
        ctx.fillStyle = "#fbfbf8";
        ctx.fillRect(0, 0, w, h);
        return;
    }
    ctx.fillStyle = "#f4efe2";
    ctx.fillRect(0, 0, w, h);
    const r = mulberry32(320);
    for (let i = 0; i < 320; i++) {
        ctx.fillStyle = `rgba(120,100,60,${(0.03 + 0.04 * r()).toFixed(3)})`;
        ctx.beginPath();
        ctx.arc(r() * w, r() * h, 2 * layout.box.u, 0, Math.PI * 2);
        ctx.fill();
    }
}

// The paper of a scene is the same in every frame: it is painted once and kept.
const papers = new WeakMap<SceneFrame, AnyCanvas>();

function background(ctx: Ctx2D, f: SceneFrame): void {
    const { frameW: w, frameH: h, layout } = f;
    const u = layout.box.u;
    let kept = papers.get(f);
    if (!kept && typeof OffscreenCanvas !== "undefined") {
        kept = makeCanvas(w, h);
        paper(context2d(kept), f);
        papers.set(f, kept);
    }
    if (kept) ctx.drawImage(kept, 0, 0, w, h);
    else paper(ctx, f);
    const { box } = layout;
    ctx.strokeStyle = OUTLINE;
    ctx.lineWidth = 5 * u;
    ctx.lineCap = "round";
    ctx.beginPath();
    ctx.moveTo(box.x - 0.04 * box.width, layout.ground);
    ctx.lineTo(box.x + box.width * 1.04, layout.ground);
    ctx.stroke();
}

function tag(ctx: Ctx2D, f: SceneFrame): void {
    const text = f.scene.tag?.toUpperCase();
    if (!text) return;
    const { box, font } = f.layout;
    const size = 0.62 * font;
    ctx.font = `700 ${size}px "Inter", sans-serif`;
    ctx.textBaseline = "middle";
    ctx.textAlign = "left";
    const w = ctx.measureText(text).width + size * 1.2;
    const h = size * 1.7;
    ctx.beginPath();
    ctx.roundRect(box.x, box.y, w, h, h * 0.25);
    ctx.fillStyle = "#ffffff";
    ctx.fill();
    ctx.strokeStyle = OUTLINE;
    ctx.lineWidth = 3 * box.u;
    ctx.stroke();
    ctx.fillStyle = OUTLINE;
    ctx.fillText(text, box.x + size * 0.6, box.y + h / 2);
}

function isSky(prop: Prop): boolean {
    return SKY.has(prop.id) || prop.motions.includes("fly");
}

function objectBase(f: SceneFrame, thing: PlacedThing, height: number): number {
    const { ground, bandBottom, scale } = f.layout;
    const prop = findProp(f.scene.objects[thing.index]!.name);
    if (prop && isSky(prop)) return ground - 0.55 * (ground - bandBottom) + 0.2 * height * scale;
    return ground;
}

function drawObject(ctx: Ctx2D, f: SceneFrame, thing: PlacedThing, tMs: number): void {
    const o = f.scene.objects[thing.index]!;
    const at = f.times.things[f.scene.groups.length + thing.index]!;
    if (tMs < at) return;
    const a = appear(tMs, at);
    const { scale } = f.layout;
    const prop = findProp(o.name);
    ctx.save();
    ctx.globalAlpha = a;
    if (prop) {
        const base = objectBase(f, thing, prop.bounds.height);
        const mirrored = thing.side === "right" && FACES_LEFT_GROUPS.has(prop.group);
        const s = scale * (0.9 + 0.1 * a);
        const cx = prop.bounds.left + prop.bounds.width / 2;
        const x = thing.x - (mirrored ? -cx : cx) * s;
        const m = (tMs - at - APPEAR_MS) / 1000;
        drawProp(ctx, prop, { t: tMs / 1000, variant: o.variant, motion: o.motion, m }, x, base, s, mirrored);
    } else if (o.icon) {
        const size = 460 * scale;
        const p = Math.min(1, (tMs - at) / 900);
        drawIcon(ctx, o.icon, thing.x, f.layout.ground - size / 2, size, OUTLINE, p, 2.2);
    } else {
        const pic = f.pictures[o.name];
        if (pic) {
            const fit = Math.min((460 * scale) / pic.width, (460 * scale) / pic.height);
            const w = pic.width * fit * (0.9 + 0.1 * a);
            const h = pic.height * fit * (0.9 + 0.1 * a);
            ctx.drawImage(pic.image, thing.x - w / 2, f.layout.ground - h, w, h);
        }
    }
    ctx.restore();
}

/** Whether a group faces left: its centre lies right of the others', or right of 55 % of the box alone. */
function facesLeft(f: SceneFrame, thing: PlacedThing): boolean {
    const others = f.layout.things.filter((t) => t !== thing);
    const box = f.layout.box;
    if (others.length === 0) return thing.x > box.x + 0.55 * box.width;
    return thing.x > others.reduce((s, t) => s + t.x, 0) / others.length;
}

function actionKeys(group: SceneGroup, startMs: number | undefined): ActionKey[] {
    const a = group.action;
    if (!a || startMs === undefined) return [{ t: 0, action: "idle" }];
    if (travels(a))
        return [
            { t: startMs / 1000, action: a },
            { t: (startMs + TRAVEL_MS[a]!) / 1000, action: "idle" },
        ];
    return [
        { t: 0, action: "idle" },
        { t: startMs / 1000, action: a },
    ];
}

/** The figure state of figure k of a group at a time. */
export function groupFigureState(
    f: SceneFrame,
    g: number,
    k: number,
    tMs: number,
): { state: FigureState; red: boolean } {
    const group = f.scene.groups[g]!;
    const seed = 20 * g + k + 1;
    const t = tMs / 1000;
    const keys = actionKeys(group, f.times.actions[g]).map((key) => ({ ...key, t: key.t + 0.05 * k }));
    const act = actionsAt(keys, t, seed);
    const idle = idleMotion(t, 0, seed);
    let mood: Mood = act.mood ?? group.mood ?? "neutral";
    const h = group.highlight;
    const red = !!h && f.times.highlight !== undefined && k < h.count && tMs >= f.times.highlight + 110 * k;
    if (red) mood = h.mood ?? "worried";
    const state: FigureState = {
        ...idle,
        pose: act.pose,
        legs: act.legs,
        lean: act.lean,
        lift: act.lift,
        fall: act.fall,
        props: act.props,
        mood,
    };
    const standing = !group.action || (act.lift === 0 && act.fall === 0 && act.lean === 0);
    if (standing && (mood === "worried" || mood === "angry")) state.bob = (state.bob ?? 0) + 2 * Math.sin(t * 40 + k);
    if (standing && mood === "sad") {
        state.lift = (state.lift ?? 0) - 14;
        state.headTilt = 0.12;
    }
    return { state, red };
}

function drawGroup(ctx: Ctx2D, f: SceneFrame, thing: PlacedThing, tMs: number): void {
    const g = thing.index;
    const group = f.scene.groups[g]!;
    const at = f.times.things[g]!;
    const start = f.times.actions[g];
    const moving = travels(group.action);
    if (moving ? tMs < (start ?? at) : tMs < at) return;
    const look = findCharacter(group.who) as FigureLook;
    const { scale, ground, box } = f.layout;
    const mirror = facesLeft(f, thing);
    let dx = 0;
    if (moving && start !== undefined) {
        const p = Math.min(1, (tMs - start) / TRAVEL_MS[group.action!]!);
        const e = 1 - (1 - p) ** (group.action === "run" ? 1.4 : 2);
        const half = (thing.width * scale) / 2;
        const from = mirror ? box.x + box.width + 0.04 * box.width + half + f.frameW * 0.1 : -half - f.frameW * 0.1;
        dx = (from - thing.x) * (1 - e);
    }
    const spots = figureSpots(group.count);
    // Back row first.
    const order = spots.map((s, k) => ({ s, k })).sort((a, b) => b.s[2] - a.s[2]);
    for (const { s, k } of order) {
        const [sx, sy] = s;
        const a = moving ? 1 : appear(tMs, at + 70 * k);
        if (!moving && tMs < at + 70 * k) continue;
        const { state, red } = groupFigureState(f, g, k, tMs);
        const costume = red
            ? { ...look, color: HIGHLIGHT_RED, ...(look.outfit === "stick" ? { accent: HIGHLIGHT_RED } : {}) }
            : look;
        const sc = scale * (0.9 + 0.1 * a);
        ctx.save();
        ctx.globalAlpha = a;
        // Settled figures stamp torsos and heads from kept pictures; fading ones paint shape by shape.
        drawFigure(ctx, costume, state, thing.x + dx + (mirror ? -sx : sx) * scale, ground + (sy - 170) * scale, sc, {
            mirror,
            keptParts: a === 1,
        });
        ctx.restore();
    }
}

/** The point a label's arrow aims at, in frame pixels. */
function labelTarget(f: SceneFrame, points: string): [number, number] | undefined {
    const { things, scale, ground } = f.layout;
    const headTop = (g: number) => ground - (groupRows(f.scene.groups[g]!.count).rows > 1 ? 930 : 800) * scale;
    if (points === "group" || points === "group2" || points === "highlight") {
        const g = points === "group2" ? 1 : points === "highlight" ? f.scene.groups.findIndex((x) => x.highlight) : 0;
        const thing = things.find((t) => t.kind === "group" && t.index === g);
        if (!thing) return undefined;
        if (points !== "highlight") return [thing.x, headTop(g)];
        const spots = figureSpots(f.scene.groups[g]!.count).slice(0, f.scene.groups[g]!.highlight!.count);
        const mirror = facesLeft(f, thing);
        const mid = spots.reduce((s, p) => s + p[0], 0) / Math.max(1, spots.length);
        return [thing.x + (mirror ? -mid : mid) * scale, headTop(g)];
    }
    const j = f.scene.objects.findIndex((o) => o.name === points);
    const thing = things.find((t) => t.kind === "object" && t.index === j);
    if (!thing) return undefined;
    const prop = findProp(points);
    if (!prop) return [thing.x, ground - 480 * scale];
    const base = objectBase(f, thing, prop.bounds.height);
    const [ax, ay] = prop.anchors.top!;
    const cx = prop.bounds.left + prop.bounds.width / 2;
    const mirrored = thing.side === "right" && FACES_LEFT_GROUPS.has(prop.group);
    return [thing.x + (mirrored ? cx - ax : ax - cx) * scale, base + ay * scale];
}

function drawLabels(ctx: Ctx2D, f: SceneFrame, tMs: number): void {
    const { font, box } = f.layout;
    const u = box.u;
    const placed: [number, number][] = [];
    const top = box.y + (f.scene.tag ? 1.3 * font : 0) + font;
    f.scene.labels.forEach((label, i) => {
        const target = labelTarget(f, label.points);
        const at = f.times.labels[i]!;
        if (!target) return;
        const [tx, ty] = target;
        let y = ty - 1.4 * font;
        if (placed.some(([px]) => Math.abs(px - tx) < box.width / 4)) y -= 1.25 * font;
        y = Math.max(top, y);
        ctx.font = `700 ${font}px ${HAND_FONT}`;
        const fullW = ctx.measureText(label.text).width;
        const x = Math.min(box.x + box.width - fullW / 2, Math.max(box.x + fullW / 2, tx));
        placed.push([x, y]);
        if (tMs < at) return;
        const typing = typingMs(label.text);
        const chars = Array.from(label.text);
        const shown = chars.slice(0, Math.ceil((chars.length * (tMs - at)) / Math.max(1, typing))).join("");
        ctx.fillStyle = OUTLINE;
        ctx.textAlign = "left";
        ctx.textBaseline = "alphabetic";
        ctx.fillText(shown, x - fullW / 2, y);
        const p = Math.min(1, Math.max(0, (tMs - at - typing) / APPEAR_MS));
        if (p <= 0) return;
        const x0 = x;
        const y0 = y + 0.35 * font;
        const x1 = tx;
        const y1 = ty - 12 * u;
        const bow = 0.9 * font * (x1 >= x0 ? 1 : -1);
        const cx = (x0 + x1) / 2 + bow;
        const cy = (y0 + y1) / 2;
        const pt = (s: number): [number, number] => [
            (1 - s) ** 2 * x0 + 2 * (1 - s) * s * cx + s * s * x1,
            (1 - s) ** 2 * y0 + 2 * (1 - s) * s * cy + s * s * y1,
        ];
        ctx.strokeStyle = OUTLINE;
        ctx.lineWidth = 3.5 * u;
        ctx.lineCap = "round";
        ctx.beginPath();
        ctx.moveTo(x0, y0);
        for (let s = 0.05; s <= p + 1e-9; s += 0.05) ctx.lineTo(...pt(Math.min(s, p)));
        ctx.stroke();
        if (p < 1) return;
        const [bx, by] = pt(0.92);
        const ang = Math.atan2(y1 - by, x1 - bx);
        const head = 18 * u;
        ctx.beginPath();
        ctx.moveTo(x1 - head * Math.cos(ang - 0.5), y1 - head * Math.sin(ang - 0.5));
        ctx.lineTo(x1, y1);
        ctx.lineTo(x1 - head * Math.cos(ang + 0.5), y1 - head * Math.sin(ang + 0.5));
        ctx.stroke();
    });
}

/** Draws the frame at `tMs` from the clip start. */
export function drawSceneFrame(ctx: Ctx2D, f: SceneFrame, tMs: number): void {
    ctx.save();
    background(ctx, f);
    tag(ctx, f);
    for (const thing of f.layout.things) if (thing.kind === "object") drawObject(ctx, f, thing, tMs);
    for (const thing of f.layout.things) if (thing.kind === "group") drawGroup(ctx, f, thing, tMs);
    drawLabels(ctx, f, tMs);
    ctx.restore();
}
