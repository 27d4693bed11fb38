// The live painters: drawn kind → how the live stage (and an editor's preview) paints it at a time without encoding
// a clip. A row names a kind of the drawn-kinds table and whether it stands in for the shot's picture or is drawn over
// it; the painting itself is that kind's own frame painter, fed by its own places, inputs and prepared assets. A shot
// whose kind has no row shows its picture.

import type { Project } from "../../project/document";
import { context2d, makeCanvas, type AnyCanvas, type Ctx2D } from "../canvas";
import { CLIP_KINDS, type ClipKindRow, type ClipPlace, type PaintDeps } from "./clipKinds";

export interface LivePainterRow {
    /** The kind in the drawn-kinds table. */
    kind: string;
    /** "picture": painted in place of the shot's picture; "over": painted over whatever the shot shows. */
    role: "picture" | "over";
}

const ROWS: LivePainterRow[] = [
    { kind: "card", role: "picture" },
    { kind: "graphic", role: "picture" },
    { kind: "hook", role: "picture" },
    { kind: "treatment", role: "picture" },
    { kind: "board", role: "picture" },
    { kind: "host", role: "over" },
];

/** The registered live painters, in drawing order. */
export const LIVE_PAINTERS: readonly LivePainterRow[] = ROWS;

/** Registers the live painter of a drawn kind (a kind already registered is replaced). */
export function registerLivePainter(row: LivePainterRow): void {
    const at = ROWS.findIndex((r) => r.kind === row.kind);
    if (at >= 0) ROWS[at] = row;
    else ROWS.push(row);
}

/** Paints a drawn item over the whole w × h frame at a time since its start. */
export type LivePaint = (ctx: Ctx2D, w: number, h: number, tMs: number) => void;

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
            const place = this.placesOf(project, row).find(
                (p) => p.scene.id === sceneId && (p.shot === undefined || p.shot.id === shotId),
            );
            if (!place) continue;
            const paint = this.painter(project, row, place);
            if (paint) out.push(paint);
        }
        return out;
    }

    private painter(project: Project, row: ClipKindRow, place: ClipPlace): LivePaint | undefined {
        let known = this.specs.get(place);
        if (!known) {
            const made = row.inputs(project, place);
            known = { spec: made, key: `${row.kind}:${row.key(made)}` };
            this.specs.set(place, known);
        }
        const { spec, key } = known;
        const id = `${row.kind}/${place.scene.id}/${place.shot?.id ?? ""}`;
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
                },
            );
        }
        if (item.assets === undefined || item.failed) return undefined;
        const ready = item;
        const format = row.format(spec, ready.assets);
        return (ctx, w, h, tMs) => {
            if (!ready.canvas || ready.canvas.width !== format.width || ready.canvas.height !== format.height)
                ready.canvas = makeCanvas(format.width, format.height);
            const own = context2d(ready.canvas);
            own.setTransform(1, 0, 0, 1, 0, 0);
            own.clearRect(0, 0, format.width, format.height);
            row.paint(own, spec, Math.max(0, Math.min(tMs, format.clipMs)), ready.assets);
            ctx.drawImage(ready.canvas, 0, 0, w, h);
        };
    }
}
