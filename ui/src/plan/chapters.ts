// The chapters of the story bible as the scene list shows them, and the texts of re-planning one chapter.

import type { Project } from "../project/document";
import type { StoryBible } from "./bible/storyBible";

export interface Chapter {
    /** 1-based chapter number. */
    k: number;
    number: string;
    title: string;
    /** First and last scene numbers. */
    from: number;
    to: number;
    scenes: string;
}

/** The bible's chapters within the scenes, sorted; each runs to the scene before the next one. */
export function chaptersOf(bible: Pick<StoryBible, "chapters"> | undefined, sceneCount: number): Chapter[] {
    const list = (bible?.chapters ?? [])
        .filter((c) => Number.isInteger(c.from) && c.from >= 1 && c.from <= sceneCount)
        .sort((a, b) => a.from - b.from)
        .filter((c, i, all) => i === 0 || all[i - 1]!.from !== c.from);
    return list.map((c, i) => {
        const to = i + 1 < list.length ? list[i + 1]!.from - 1 : sceneCount;
        const k = i + 1;
        return {
            k,
            number: String(k).padStart(2, "0"),
            title: c.title?.trim() || `Chapter ${k}`,
            from: c.from,
            to,
            scenes: c.from === to ? `Scene ${c.from}` : `Scenes ${c.from}–${to}`,
        };
    });
}

/** The question before re-planning a chapter. */
export const replanQuestion = (c: Pick<Chapter, "from" | "to">) =>
    `New shots for ${c.from === c.to ? "this scene" : `these ${c.to - c.from + 1} scenes`} replace the ones there now, pictures included. The rest of the video is not touched.`;

export const replanDone = (shots: number) =>
    `Planned ${shots} shot${shots === 1 ? "" : "s"} for this chapter — Auto-fill draws their pictures.`;

export const replanFailed = (k: number, error: string) => `Chapter ${k} could not be planned again: ${error}`;

/** The chapters of a project: those of its story bible, when it has one. */
export const projectChapters = (p: Pick<Project, "scenes"> & { storyBible?: unknown }): Chapter[] =>
    chaptersOf(p.storyBible as StoryBible | undefined, p.scenes.length);

/**
 * Where the scene list shows each chapter's header: over the first of its scenes the list shows, by scene number.
 * A chapter none of whose scenes is shown has no header.
 */
export function chapterHeads(chapters: readonly Chapter[], shown: readonly number[]): Map<number, Chapter> {
    const out = new Map<number, Chapter>();
    for (const c of chapters) {
        const first = shown.find((n) => n >= c.from && n <= c.to);
        if (first !== undefined) out.set(first, c);
    }
    return out;
}

/** The scenes of a chapter, by id. */
export const chapterSceneIds = (p: Pick<Project, "scenes">, c: Pick<Chapter, "from" | "to">): string[] =>
    p.scenes.slice(c.from - 1, c.to).map((s) => s.id);

/** How many shots the scenes hold now. */
export const shotsIn = (p: Pick<Project, "scenes"> | null | undefined, ids: readonly string[]): number =>
    (p?.scenes ?? []).filter((s) => ids.includes(s.id)).reduce((a, s) => a + (s.shots?.length ?? 0), 0);
