// The live painters: drawn kind → how the live stage (and an editor's preview) paints it at a time without encoding
// a clip. A row names a kind of the drawn-kinds table and whether it stands in for the shot's picture or is drawn over
// it; the painting itself is that kind's own frame painter, fed by its own places, inputs and prepared assets. A shot
// whose kind has no row shows its picture. A kind whose clips sit in part of the frame, or loop across shots, says how
// it lays them over a shot (where each frame goes and which of its times shows).

import type { Project } from "../../project/document";
import { context2d, makeCanvas, type AnyCanvas, type Ctx2D } from "../canvas";
import { ATMOS_LIVE } from "../atmos/atmosLive";
import { HOST_LIVE } from "../host/hostLive";
import { MARKS_LIVE } from "../marks/markLive";
import { CLIP_KINDS, type ClipKindRow, type ClipPlace, type PaintDeps } from "./clipKinds";

/** Where an item's frame goes over the shot at a time: a rectangle (fractions of the frame), mirrored or not. */
export interface LiveLayer {
    x: number;
    y: number;
    w: number;
    h: number;
    /** The time into the item's clip shown. */
    clipMs: number;
    /** The item's opacity (its fade). */
    alpha: number;
    flip: boolean;
}

/** How a kind lays its items over a shot, for kinds not painted over the whole frame from the shot's start. */
export interface LiveFit {
    /** The places of the kind that show on the shot. */
    on(places: readonly ClipPlace[], project: Project, sceneId: string, shotId: string): ClipPlace[];
    /** Where a place's frame goes on the shot, at a time since the scene's start; none while it does not show. */
    layout(
        project: Project,
        place: ClipPlace,
        sceneId: string,
        shotId: string,
    ): (sceneAtMs: number) => LiveLayer | undefined;
}

export interface LivePainterRow {
    /** The kind in the drawn-kinds table. */
    kind: string;
    /**
     * "picture": painted in place of the shot's picture; "dress": painted over the picture, under its colour look;
     * "over": painted over whatever the shot shows.
     */
    role: "picture" | "dress" | "over";
    fit?: LiveFit;
}

const ROWS: LivePainterRow[] = [
    { kind: "card", role: "picture" },
    { kind: "graphic", role: "picture" },
    { kind: "hook", role: "picture" },
    { kind: "treatment", role: "picture" },
    { kind: "board", role: "picture" },
    { kind: "host", role: "over", fit: HOST_LIVE },
    { kind: "atmos", role: "dress", fit: ATMOS_LIVE },
    { kind: "marks", role: "over", fit: MARKS_LIVE },
];

/** The registered live painters, in drawing order. */
export const LIVE_PAINTERS: readonly LivePainterRow[] = ROWS;

/**
 * Paints a drawn item over the whole w × h frame at a time since its start. `clipMs`: the length of the clip it stands
 * for, whose last frame holds after it.
 */
export type LivePaint = ((ctx: Ctx2D, w: number, h: number, tMs: number) => void) & { clipMs?: number };

interface Prepared {
    key: string;
    assets?: unknown;
    failed?: boolean;
    canvas?: AnyCanvas;
}

/**
 * The painters of one page: each item's inputs are prepared once per key (faces, pictures), in the background; until
 * they are ready the item has no painter and the stage shows the shot's picture.
 */
export class LivePainters {
    private places = new WeakMap<Project, Map<string, ClipPlace[]>>();
    private prepared = new Map<string, Prepared>();
    private specs = new WeakMap<ClipPlace, { spec: unknown; key: string }>();
    private layouts = new WeakMap<ClipPlace, Map<string, (sceneAtMs: number) => LiveLayer | undefined>>();

    constructor(
        private readonly deps: PaintDeps,
        private readonly onReady: () => void = () => undefined,
        private readonly rows: readonly LivePainterRow[] = LIVE_PAINTERS,
        private readonly kinds: readonly ClipKindRow[] = CLIP_KINDS,
    ) {}

    private placesOf(project: Project, row: ClipKindRow): ClipPlace[] {
        let byKind = this.places.get(project);
        if (!byKind) this.places.set(project, (byKind = new Map()));
        let list = byKind.get(row.kind);
        if (!list) byKind.set(row.kind, (list = row.places(project)));
        return list;
    }

    /**
     * The painters of a shot with the role: a place of the kind on this shot (or, with no shot of its own, on the
     * scene). Answers only the painters whose inputs are ready.
     */
    forShot(
        project: Project,
        sceneId: string,
        shotId: string,
        role: LivePainterRow["role"],
        kindWanted: (kind: string) => boolean = () => true,
    ): LivePaint[] {
        const out: LivePaint[] = [];
        for (const r of this.rows) {
            if (r.role !== role || !kindWanted(r.kind)) continue;
            const row = this.kinds.find((k) => k.kind === r.kind);
            if (!row) continue;
            const all = this.placesOf(project, row);
            if (r.fit) {
                for (const place of r.fit.on(all, project, sceneId, shotId)) {
                    const paint = this.painter(project, row, place, `#${all.indexOf(place)}`);
                    if (paint) out.push(this.fitted(project, r.fit, place, sceneId, shotId, paint));
                }
                continue;
            }
            const place = all.find((p) => p.scene.id === sceneId && (p.shot === undefined || p.shot.id === shotId));
            if (!place) continue;
            const paint = this.painter(project, row, place);
            if (paint) out.push(paint);
        }
        return out;
    }

    /** A fitted item's painter: its frame at the clip time of the moment, in its rectangle, at its opacity. */
    private fitted(
        project: Project,
        fit: LiveFit,
        place: ClipPlace,
        sceneId: string,
        shotId: string,
        paint: LivePaint,
    ): LivePaint {
        let byShot = this.layouts.get(place);
        if (!byShot) this.layouts.set(place, (byShot = new Map()));
        let layout = byShot.get(shotId);
        if (!layout) byShot.set(shotId, (layout = fit.layout(project, place, sceneId, shotId)));
        const at = layout;
        return (ctx, w, h, sceneAtMs) => {
            const l = at(sceneAtMs);
            if (!l || !(l.alpha > 0)) return;
            ctx.save();
            ctx.globalAlpha *= Math.min(1, l.alpha);
            ctx.translate(l.x * w + (l.flip ? l.w * w : 0), l.y * h);
            if (l.flip) ctx.scale(-1, 1);
            paint(ctx, l.w * w, l.h * h, l.clipMs);
            ctx.restore();
        };
    }

    /**
     * Whether a drawing of a shot with the role (a chart, a map, a card... in place of its picture; a host over it) is
     * still being prepared: until it is, the stage shows the shot without it (a chart's picture, or nothing yet).
     */
    preparing(
        project: Project,
        sceneId: string,
        shotId: string,
        role: LivePainterRow["role"],
        kindWanted: (kind: string) => boolean = () => true,
    ): boolean {
        for (const r of this.rows) {
            if (r.role !== role || !kindWanted(r.kind)) continue;
            const row = this.kinds.find((k) => k.kind === r.kind);
            if (!row) continue;
            const all = this.placesOf(project, row);
            const places = r.fit
                ? r.fit.on(all, project, sceneId, shotId).map((p) => [p, `#${all.indexOf(p)}`] as const)
                : all
                      .filter((p) => p.scene.id === sceneId && (p.shot === undefined || p.shot.id === shotId))
                      .slice(0, 1)
                      .map((p) => [p, ""] as const);
            for (const [place, suffix] of places) {
                const { item } = this.prepare(project, row, place, suffix);
                if (item.assets === undefined && !item.failed) return true;
            }
        }
        return false;
    }

    /** An item's inputs and their preparation, started once per key. */
    private prepare(project: Project, row: ClipKindRow, place: ClipPlace, suffix = "") {
        let known = this.specs.get(place);
        if (!known) {
            const made = row.inputs(project, place);
            known = { spec: made, key: `${row.kind}:${row.key(made)}` };
            this.specs.set(place, known);
        }
        const { spec, key } = known;
        const id = `${row.kind}/${place.scene.id}/${place.shot?.id ?? ""}${suffix}`;
        let item = this.prepared.get(id);
        if (!item || item.key !== key) {
            const fresh: Prepared = { key };
            item = fresh;
            this.prepared.set(id, fresh);
            row.prepare(this.deps, spec).then(
                (assets) => {
                    fresh.assets = assets;
                    if (this.prepared.get(id) === fresh) this.onReady();
                },
                () => {
                    fresh.failed = true;
                    if (this.prepared.get(id) === fresh) this.onReady();
                },
            );
        }
        return { spec, item };
    }

    private painter(project: Project, row: ClipKindRow, place: ClipPlace, suffix = ""): LivePaint | undefined {
        const { spec, item } = this.prepare(project, row, place, suffix);
        if (item.assets === undefined || item.failed) return undefined;
        const ready = item;
        const format = row.format(spec, ready.assets);
        const paint: LivePaint = (ctx, w, h, tMs) => {
            if (!ready.canvas || ready.canvas.width !== format.width || ready.canvas.height !== format.height)
                ready.canvas = makeCanvas(format.width, format.height);
            const own = context2d(ready.canvas);
            own.setTransform(1, 0, 0, 1, 0, 0);
            own.clearRect(0, 0, format.width, format.height);
            row.paint(own, spec, Math.max(0, Math.min(tMs, format.clipMs)), ready.assets);
            ctx.drawImage(ready.canvas, 0, 0, w, h);
        };
        return Object.assign(paint, { clipMs: format.clipMs });
    }
}
