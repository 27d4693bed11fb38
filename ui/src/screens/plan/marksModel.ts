// The story-marks panel's texts and its two actions over the open project: placing every mark again over the
// current shots (no model call, no new picture) and taking every mark off.

import type { Project, Scene, Shot } from "../../project/document";
import { MARKS, placeStoryMarks, storyMarksNote, storyMarkSettings, type MarkKind } from "../../plan/storyMarks";
import type { ListReader } from "../../readers/formatBrief";

const markOf = (item: Shot | Scene): MarkKind | undefined => {
    const m = (item.photoTreatment as { mark?: unknown } | undefined)?.mark;
    return MARKS.some((k) => k.id === m) ? (m as MarkKind) : undefined;
};

const itemsOf = (scene: Scene): (Shot | Scene)[] => (scene.shots && scene.shots.length > 0 ? scene.shots : [scene]);

/** How many marks of each kind the project shows. */
export function markCounts(project: Pick<Project, "scenes">): Map<MarkKind, number> {
    const out = new Map<MarkKind, number>();
    for (const scene of project.scenes)
        for (const item of itemsOf(scene)) {
            const m = markOf(item);
            if (m) out.set(m, (out.get(m) ?? 0) + 1);
        }
    return out;
}

/** The panel's line: the counts per kind, or what to do when none is placed. */
export function marksLine(project: Project): string {
    const counts = markCounts(project);
    if (counts.size > 0)
        return MARKS.filter((k) => counts.has(k.id))
            .map((k) => `${counts.get(k.id)} ${k.label.toLowerCase()}${counts.get(k.id) === 1 ? "" : "s"}`)
            .join(" · ");
    const s = storyMarkSettings(project);
    return s.chapterTitles || s.timeJumps || s.reHooks || s.nameTags
        ? "None placed yet. Planning places them, or place them now."
        : "Off. Chapter titles, time jumps and re-hooks can mark where the story turns.";
}

export const STORY_MARKS_TITLE = "Story marks — headings where the story turns";
export const CHAPTERS_NEED_CONTINUITY = "Needs Story continuity, which finds the chapters — it is off below.";

/** The story-mark switches, in the order the settings show them. */
export const STORY_MARK_SWITCHES = [
    ["chapterTitles", "Chapter titles"],
    ["timeJumps", "Time jumps"],
    ["nameTags", "Name tags"],
    ["reHooks", "Re-hooks"],
] as const;

/** Chapter titles switched on while story continuity, which finds the chapters, is off. */
export function chaptersWarning(d: Project["director"]): string | undefined {
    return d.chapterTitles === true && d.storyContinuity === false ? CHAPTERS_NEED_CONTINUITY : undefined;
}

export const SWITCH_ON_FIRST = "Switch on chapter titles, time jumps or re-hooks first.";
export const NONE_FREE = "No picture was free for a story mark — they go on stills without a treatment of their own.";
export const NEEDS_BIBLE = " Chapter titles need the Story Bible: plan the shots with Story continuity on first.";
export const TAKEN_OFF = "Story marks taken off. Your own treatments and headings are kept.";

/** Places every story mark again over the current shots; answers the project and the report. */
export function placeMarksNow(project: Project, readList: ListReader): { project?: Project; report: string } {
    const settings = storyMarkSettings(project);
    if (!settings.chapterTitles && !settings.timeJumps && !settings.reHooks && !settings.nameTags)
        return { report: SWITCH_ON_FIRST };
    const batch = project.scenes.map((s) => s.id);
    const bible = project.storyBible as Record<string, unknown> | undefined;
    const placed = placeStoryMarks(project, bible, batch, settings, true, readList);
    const byId = new Map(placed.scenes.map((s) => [s.id, s]));
    const next = { ...project, scenes: project.scenes.map((s) => byId.get(s.id) ?? s) };
    let report = storyMarksNote(placed.counts) ?? NONE_FREE;
    if (settings.chapterTitles && !bible) report += NEEDS_BIBLE;
    return { project: next, report };
}

/** The project without any story mark; other treatments stay. */
export function takeMarksOff(project: Project): Project {
    const strip = <T extends Shot | Scene>(item: T): T => {
        if (!markOf(item)) return item;
        const next = { ...item };
        delete next.photoTreatment;
        delete next.treatmentClip;
        return next;
    };
    return {
        ...project,
        scenes: project.scenes.map((s) =>
            s.shots && s.shots.length > 0 ? { ...s, shots: s.shots.map(strip) } : strip(s),
        ),
    };
}
