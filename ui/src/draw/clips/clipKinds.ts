// The kinds of drawn clips: where each keeps its record, the media id it is stored under, which
// earlier files the native side must keep, and the key that says whether the record is current.
// Kinds register their rows as they are built; cards are the first.
import type { DrawnClip, Project, Scene, Shot } from "../../project/document";
import { cardKey, cardSpec, previousPicture, spokenInShot, type CardContext } from "../card/cardInputs";
import { sceneSpans } from "../../project/shotSpans";
import { shotMediaId } from "./streamClip";

export interface ClipJob {
    kind: string;
    scene: Scene;
    shot?: Shot;
    durMs: number;
    context?: CardContext;
    drawn: boolean;
}

export interface ClipKindRow {
    kind: string;
    /** The record a clip of this kind keeps on its item. */
    record: (scene: Scene, shot: Shot | undefined) => DrawnClip | undefined;
    mediaId: (scene: Scene, shot: Shot | undefined) => string;
    /** Paths the native side keeps while it stores the new clip. */
    keep: (scene: Scene, shot: Shot | undefined) => string[];
    /** Warning when a clip of this kind could not be drawn; n is the scene number. */
    warning: (n: number) => string;
}

const nonEmpty = (paths: (string | undefined)[]): string[] => [...new Set(paths.filter((p): p is string => !!p))];

export const CLIP_KINDS: readonly ClipKindRow[] = [
    {
        kind: "card",
        record: (_, shot) => shot?.cardClip,
        mediaId: (scene, shot) => shotMediaId(scene.id, shot?.id ?? ""),
        // The card is stored under the shot's own media id, where the shot's picture also lives:
        // both the old card and the shot's visual stay until the new clip replaces the record.
        keep: (_, shot) => nonEmpty([shot?.cardClip?.path, shot?.visual?.path]),
        warning: (n) => `Card for scene ${n} could not be drawn; ffmpeg will draw it.`,
    },
];

export function clipKind(kind: string): ClipKindRow | undefined {
    return CLIP_KINDS.find((row) => row.kind === kind);
}

/** The card context of a shot: its spoken words and the picture behind a "footage" backdrop. */
export function cardContext(
    project: Project,
    sceneIndex: number,
    shotIndex: number,
    startMs: number,
    durMs: number,
): CardContext {
    const scene = project.scenes[sceneIndex]!;
    return {
        spoken: spokenInShot(scene.words ?? [], startMs, startMs + durMs),
        previousPicture: previousPicture(project.scenes, sceneIndex, shotIndex),
    };
}

/** Every drawn clip the project needs, in drawing order, each marked drawn when its record is current. */
export function listDrawnClipJobs(project: Project): ClipJob[] {
    const jobs: ClipJob[] = [];
    project.scenes.forEach((scene, sceneIndex) => {
        for (const span of sceneSpans(project, scene, sceneIndex, 0)) {
            const { shot, shotIndex, startMs, durationMs } = span;
            if (shot.footage !== "motion-graphic") continue;
            const context = cardContext(project, sceneIndex, shotIndex, startMs, durationMs);
            const drawn =
                !!shot.cardClip?.path && shot.cardClip.key === cardKey(cardSpec(project, shot, durationMs, context));
            jobs.push({ kind: "card", scene, shot, durMs: durationMs, context, drawn });
        }
    });
    return jobs;
}

/** Every clip path of the chosen scenes (all when none are given), for the missing-file sweep. */
export function clipPaths(project: Project, sceneIds?: ReadonlySet<string>): string[] {
    return nonEmpty(
        project.scenes
            .filter((scene) => !sceneIds || sceneIds.has(scene.id))
            .flatMap((scene) => (scene.shots ?? []).flatMap((shot) => [shot.cardClip?.path])),
    );
}

/** The shots whose card record names a missing file; clearing the record makes the card pending. */
export function shotsWithMissingClips(
    project: Project,
    missing: ReadonlySet<string>,
): { sceneId: string; shotId: string }[] {
    return project.scenes.flatMap((scene) =>
        (scene.shots ?? [])
            .filter((shot) => shot.cardClip && missing.has(shot.cardClip.path))
            .map((shot) => ({ sceneId: scene.id, shotId: shot.id })),
    );
}
