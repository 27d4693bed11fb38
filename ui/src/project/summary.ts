// The project summary saved beside the document and listed by the project list, the status and progress shown
// for each project kind, and the time, length and age texts of the interface.

import { estimateNarrationMs, type Project, type Scene, type VisualAsset } from "./document";

export interface ProjectSummary {
    id: string;
    title: string;
    origin?: string;
    whiteboardStage?: string;
    createdAt: number;
    updatedAt: number;
    aspectRatio: string;
    imageStyle: string;
    customStyleLabel?: string;
    sourceMode: string;
    renderedAt?: number;
    renderPath?: string;
    sceneCount: number;
    narrationMs: number;
    voicedCount: number;
    shotCount: number;
    visualCount: number;
    thumbnailPath?: string;
    /** Set by the project list for a project whose files could not be read as text: why. */
    damaged?: string;
}

/** The shots of a scene, or its one implicit shot built from the scene's own picture fields. */
export function sceneShotsForCount(scene: Scene): { visual?: VisualAsset }[] {
    return scene.shots && scene.shots.length > 0 ? scene.shots : [scene];
}

export function computeSummary(p: Project): ProjectSummary {
    const s: ProjectSummary = {
        id: p.id,
        title: p.title,
        createdAt: p.createdAt,
        updatedAt: p.updatedAt,
        aspectRatio: p.aspectRatio,
        imageStyle: p.imageStyle,
        sourceMode: p.sourceMode,
        sceneCount: p.scenes.length,
        narrationMs: 0,
        voicedCount: 0,
        shotCount: 0,
        visualCount: 0,
    };
    if (p.origin !== undefined) s.origin = p.origin;
    if (p.whiteboardStage !== undefined) s.whiteboardStage = p.whiteboardStage;
    if (p.renderedAt !== undefined) s.renderedAt = p.renderedAt;
    if (p.renderPath !== undefined) s.renderPath = p.renderPath;
    if (p.customStyle && p.customStyle.id === p.imageStyle) s.customStyleLabel = p.customStyle.label;
    for (const scene of p.scenes) {
        s.narrationMs += scene.audio ? scene.audio.durationMs : estimateNarrationMs(scene.narration);
        if (scene.audio) s.voicedCount++;
        for (const shot of sceneShotsForCount(scene)) {
            s.shotCount++;
            if (shot.visual) {
                s.visualCount++;
                if (s.thumbnailPath === undefined && shot.visual.kind === "image") s.thumbnailPath = shot.visual.path;
            }
        }
    }
    return s;
}

export type Status = "draft" | "scripted" | "voiced" | "visualized" | "exported";
export type SummaryCounts = Pick<
    ProjectSummary,
    "renderedAt" | "sceneCount" | "shotCount" | "visualCount" | "voicedCount" | "origin" | "whiteboardStage"
> & { damaged?: string };

const text = (v: unknown, fallback: string) => (typeof v === "string" ? v : fallback);
const count = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : 0);

/**
 * A summary as the project list answers it, with every field the screens count on: an entry the list marks
 * damaged may carry only its id, title and reason, and its other fields read as empty.
 */
export function listedSummary(raw: Record<string, unknown> & { id: string }): ProjectSummary {
    const s: ProjectSummary = {
        ...raw,
        id: raw.id,
        title: text(raw.title, ""),
        createdAt: count(raw.createdAt),
        updatedAt: count(raw.updatedAt),
        aspectRatio: text(raw.aspectRatio, "16:9"),
        imageStyle: text(raw.imageStyle, ""),
        sourceMode: text(raw.sourceMode, ""),
        sceneCount: count(raw.sceneCount),
        narrationMs: count(raw.narrationMs),
        voicedCount: count(raw.voicedCount),
        shotCount: count(raw.shotCount),
        visualCount: count(raw.visualCount),
    };
    if (typeof raw.damaged !== "string" || raw.damaged === "") delete s.damaged;
    return s;
}

/** What a damaged entry shows in place of its status and next step. */
export const DAMAGED_TEXT = { label: "Damaged", next: "Open it to check what was kept" };

export function videoStatus(s: SummaryCounts): Status {
    if (s.renderedAt !== undefined) return "exported";
    if (s.sceneCount === 0) return "draft";
    const shots = s.shotCount || s.sceneCount;
    if (s.visualCount >= shots) return "visualized";
    if (s.voicedCount >= s.sceneCount) return "voiced";
    return "scripted";
}

export const STATUS_TEXT: Record<Status, { label: string; next: string }> = {
    draft: { label: "Draft", next: "Write or paste a script" },
    scripted: { label: "Script ready", next: "Record the voiceover" },
    voiced: { label: "Voiced", next: "Make the visuals" },
    visualized: { label: "Visuals ready", next: "Export the video" },
    exported: { label: "Exported", next: "Exported — open to re-edit" },
};

export interface ProjectProgress {
    /** The status or stage id. */
    key: string;
    label: string;
    next: string;
    progress: number;
    ready: boolean;
}

const WHITEBOARD_TEXT: Record<string, { label: string; next: string }> = {
    voice: { label: "Needs voice & plan", next: "Generate the voice and plan" },
    plan: { label: "Plan ready", next: "Check the boards, then Auto fill" },
    making: { label: "Making", next: "Finish auto fill" },
    ready: { label: "Ready to edit", next: "Finish on the timeline and export" },
    exported: STATUS_TEXT.exported,
};

/** Label, next step and progress of a project of any kind. */
export function projectProgress(s: SummaryCounts): ProjectProgress {
    if (s.damaged) return { key: "damaged", ...DAMAGED_TEXT, progress: 0, ready: false };
    const exported = s.renderedAt !== undefined;
    if (s.origin === "whiteboard") {
        const key = exported ? "exported" : (s.whiteboardStage ?? "ready");
        const text = WHITEBOARD_TEXT[key] ?? WHITEBOARD_TEXT.ready!;
        let progress: number;
        switch (key) {
            case "voice":
                progress = 0.1;
                break;
            case "plan":
                progress = 0.3;
                break;
            case "making":
                progress = 0.3 + (0.55 * s.visualCount) / (s.shotCount || s.sceneCount || 1);
                break;
            case "exported":
                progress = 1;
                break;
            default:
                progress = 0.9;
        }
        return { key, ...text, progress, ready: key === "ready" || key === "exported" };
    }
    if (s.origin === "scenesync") {
        if (exported) return { key: "exported", ...STATUS_TEXT.exported, progress: 1, ready: true };
        const total = s.shotCount || s.sceneCount;
        const missing = Math.max(0, total - s.visualCount);
        if (missing > 0) {
            return {
                key: "waiting",
                label: "Waiting for pictures",
                next: `Add ${missing} more picture${missing === 1 ? "" : "s"}`,
                progress: (0.85 * s.visualCount) / total,
                ready: false,
            };
        }
        return {
            key: "ready",
            label: "Ready to edit",
            next: "Finish on the timeline and export",
            progress: 0.9,
            ready: true,
        };
    }
    const status = videoStatus(s);
    let progress: number;
    if (status === "exported") progress = 1;
    else if (s.sceneCount === 0) progress = 0;
    else {
        const voiced = s.voicedCount / s.sceneCount;
        const visual = s.visualCount / (s.shotCount || s.sceneCount);
        progress = Math.min(0.95, (1 + voiced + visual) / 3.2);
    }
    return { key: status, ...STATUS_TEXT[status], progress, ready: status === "visualized" || status === "exported" };
}

/** A length: 4.5s under 10 seconds, 42s under a minute, m:ss from a minute, h:mm:ss from an hour. */
export function formatLength(ms: number): string {
    const t = Math.max(0, ms);
    const tenths = Math.round(t / 100);
    if (tenths < 100) return `${(tenths / 10).toFixed(1)}s`;
    const total = Math.round(t / 1000);
    if (total < 60) return `${total}s`;
    const h = Math.floor(total / 3600);
    const m = Math.floor((total % 3600) / 60);
    const s = String(total % 60).padStart(2, "0");
    return h > 0 ? `${h}:${String(m).padStart(2, "0")}:${s}` : `${m}:${s}`;
}

/** An age such as "just now", "3 minutes ago" or "1 hour ago". */
export function formatAge(thenMs: number, nowMs: number): string {
    const sec = Math.max(0, nowMs - thenMs) / 1000;
    if (sec < 60) return "just now";
    const min = sec / 60;
    const hour = min / 60;
    const day = hour / 24;
    const [n, unit] =
        min < 60
            ? [min, "minute"]
            : hour < 24
              ? [hour, "hour"]
              : day < 30
                ? [day, "day"]
                : day / 30 < 12
                  ? [day / 30, "month"]
                  : [Math.max(1, day / 365), "year"];
    const whole = Math.floor(n);
    return `${whole} ${unit}${whole === 1 ? "" : "s"} ago`;
}
