// What a photo treatment's clip is drawn from: the kind, its words, its pictures, the frame, the
// clip's length and pace, the script and direction of its words and, for the kinds with words over
// the picture, the card colours and type style. The JSON text of the inputs is the clip's key.
import type { Project, Scene, Shot } from "../../project/document";
import { sceneSpans } from "../../project/shotSpans";
import { activeTreatment, frameSize } from "../../tables/catalog";
import { treatmentKind } from "../../tables/treatmentKinds";
import { cardTypeStyle, isRightToLeft, LATIN_ONLY } from "../card/cardInputs";
import { BOARD_VERSION } from "../board/prepareBoard";
import { treatmentClipMs, treatmentPace, treatmentPictures } from "./treatmentTiming";

export interface TreatmentInputs {
    v: 3;
    kind: string;
    text?: string;
    pictures: string[];
    w: number;
    h: number;
    clipMs: number;
    pace: number;
    latin: boolean;
    rtl: boolean;
    font: string;
    kicker?: string;
    sub?: string;
    accent?: string;
    panel?: string;
    type?: string;
    exit?: boolean;
    spot?: string;
    /** The sketch's pen, colouring, drawer and skin (sketch-reveal). */
    sketch?: SketchLook;
    /** The version of the whiteboard drawing a sketch is made with. */
    wb?: number;
}

export interface SketchLook {
    pen: string;
    colour: string;
    draws: string;
    skin: string;
}

const SKETCH_LOOK: SketchLook = { pen: "marker", colour: "wash", draws: "tool", skin: "light" };

/** The sketch's look: the defaults overlaid by the shot's own choices. */
function sketchLook(choice: unknown): SketchLook {
    const out = { ...SKETCH_LOOK };
    if (choice && typeof choice === "object")
        for (const key of Object.keys(out) as (keyof SketchLook)[]) {
            const v = trimmed((choice as Record<string, unknown>)[key]);
            if (v) out[key] = v;
        }
    return out;
}

/** Kinds of the catalogue the app does not draw. */
export const UNDRAWN_TREATMENTS: readonly string[] = [];

const trimmed = (v: unknown): string => (typeof v === "string" ? v.trim() : "");

/** The shots with a treatment the app draws, with their planned lengths. */
export function treatmentPlaces(
    project: Project,
): { scene: Scene; shot: Shot; durMs: number; sceneIndex: number; shotIndex: number }[] {
    return project.scenes.flatMap((scene, sceneIndex) =>
        scene.board?.on === true
            ? []
            : sceneSpans(project, scene, sceneIndex, 0).flatMap(({ shot, shotIndex, durationMs }) => {
                  const t = activeTreatment(shot);
                  const kind = typeof t?.kind === "string" ? t.kind : "";
                  if (!t || !treatmentKind(kind) || UNDRAWN_TREATMENTS.includes(kind)) return [];
                  return [{ scene, shot, durMs: durationMs, sceneIndex, shotIndex }];
              }),
    );
}

export function treatmentInputs(project: Project, shot: Shot, shotMs: number): TreatmentInputs {
    const t = shot.photoTreatment ?? {};
    const kind = treatmentKind(trimmed(t.kind));
    const id = kind?.id ?? trimmed(t.kind);
    const text = kind?.text ? trimmed(t.text) : "";
    const kicker = kind?.kicker ? trimmed(t.kicker) : "";
    const sub = kind?.sub ? trimmed(t.sub) : "";
    const words = [text, kicker, sub].join(" ");
    const { width, height } = frameSize(project.aspectRatio);
    const clipMs = treatmentClipMs(id, shotMs);
    const out: TreatmentInputs = {
        v: 3,
        kind: id,
        ...(kind?.text ? { text } : {}),
        pictures: treatmentPictures(project, shot, id),
        w: width,
        h: height,
        clipMs,
        pace: Math.round(treatmentPace(id, shotMs) * 1000) / 1000,
        latin: LATIN_ONLY.test(words),
        rtl: isRightToLeft(words, project.graphicsDirection ?? "auto"),
        font: trimmed(project.caption?.font) || "Arial",
    };
    if (kind?.group === "text") {
        if (kicker) out.kicker = kicker;
        if (sub) out.sub = sub;
        out.accent = trimmed(project.caption?.highlight) || "#FFE44D";
        out.panel = trimmed(project.cardBackground) || "#111318";
        out.type = cardTypeStyle(project, "A").id;
        out.exit = clipMs >= shotMs;
    }
    if (id === "point-label") out.spot = trimmed(t.spot) || "center";
    if (id === "sketch-reveal") {
        out.sketch = sketchLook(t.sketch);
        out.wb = BOARD_VERSION;
    }
    return out;
}

export const treatmentKey = (inputs: TreatmentInputs): string => JSON.stringify(inputs);

export const treatmentMediaId = (shotId: string): string => `${shotId}_photo`;
