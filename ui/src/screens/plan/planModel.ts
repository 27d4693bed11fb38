// What the Plan stage shows: source colours, scene and shot timing, the counts of its progress panel, and the texts
// of its confirmations, missed scenes, story bible and opening-hook fields.

import { countText, lengthText } from "../../project/countText";
import { estimateNarrationMs, type Project, type Scene, type Shot } from "../../project/document";
import { sceneShots, timeShots, shotLimits } from "../../project/timing";
import { bibleHash, type StoryBible } from "../../plan/bible/storyBible";

export const SOURCE_COLOURS: Readonly<Record<string, { label: string; colour: string }>> = {
    "ai-image": { label: "AI image", colour: "#8b5cf6" },
    "stock-image": { label: "Stock photo", colour: "#0ea5e9" },
    "stock-video": { label: "Stock video", colour: "#14b8a6" },
    "motion-graphic": { label: "Motion graphic", colour: "#f59e0b" },
    chart: { label: "Chart", colour: "#22c55e" },
    map: { label: "Map", colour: "#ec4899" },
    timeline: { label: "Timeline", colour: "#6366f1" },
    figures: { label: "Stick figures", colour: "#a16207" },
};
export const UNPLANNED_COLOUR = "#9ca3af";

export const sourceOf = (footage: string) => SOURCE_COLOURS[footage] ?? { label: footage, colour: UNPLANNED_COLOUR };

export const narrated = (s: Scene) => s.narration.trim() !== "";

/** A scene's length on the plan: its take, else 400 ms a word; `estimated` when not voiced. */
export function planSceneMs(scene: Scene): { ms: number; estimated: boolean } {
    if (scene.audio && Number.isFinite(scene.audio.durationMs)) return { ms: scene.audio.durationMs, estimated: false };
    return { ms: Math.max(300, estimateNarrationMs(scene.narration)), estimated: true };
}

export interface PlannedShotView {
    shot: Shot;
    startMs: number;
    durationMs: number;
}

/** The scene's planned shots with their times (empty for an unplanned scene). */
export function shotTimes(project: Project, scene: Scene): PlannedShotView[] {
    if (!scene.shots || scene.shots.length === 0) return [];
    const { ms } = planSceneMs(scene);
    const withLength = scene.audio ? scene : { ...scene, durationMs: ms };
    return timeShots(withLength, project.sourceMode, ms, shotLimits(project))
        .filter((t) => t.timed)
        .map((t) => ({ shot: t.shot, startMs: t.startMs, durationMs: t.durationMs }));
}

const PICTURES = ["ai-image", "stock-image", "stock-video"];

/** Picture shots of a scene still without a prompt. */
export const promptsMissing = (scene: Scene): number =>
    (scene.shots ?? []).filter((s) => PICTURES.includes(s.footage) && !s.visualPrompt.trim()).length;

/** The placeholder of a shot's prompt field. */
export function promptPlaceholder(shot: Pick<Shot, "footage" | "visualPrompt">, planned: boolean): string {
    if (!planned) return "Plan the shots to write this, or type your own…";
    if (shot.footage === "stock-image" || shot.footage === "stock-video") return "Stock search terms…";
    return "Image generation prompt…";
}

/** "Scene 2 · shot 3 · AI image · 2.4s" for a hovered shot of the edit strip. */
export const stripHover = (scene: number, shot: number, footage: string, ms: number) =>
    `Scene ${scene} · shot ${shot} · ${sourceOf(footage).label} · ${(Math.round(ms / 100) / 10).toFixed(1)}s`;

/** The strip's line when nothing is hovered. */
export const stripIdle = (scenes: number, totalMs: number) =>
    `${countText(scenes, "scene")} · ${lengthText(totalMs)} · hover to inspect, click to jump`;

// ---- planning texts ---------------------------------------------------------------------------------------------

/** Pictures the chosen scenes would lose to a new plan. */
export function picturesIn(scenes: readonly Scene[], sourceMode: string): number {
    return scenes.reduce((a, s) => a + sceneShots(s, sourceMode).filter((x) => !!x.visual?.path).length, 0);
}

/** The text of "Plan again?"; undefined when the scenes hold no pictures (no confirmation). */
export function planAgainText(
    chosen: readonly Scene[],
    allScenes: number,
    sourceMode: string,
    unit: "scene" | "board" = "scene",
): string | undefined {
    const pictures = picturesIn(chosen, sourceMode);
    if (pictures === 0) return undefined;
    const every = chosen.length === allScenes;
    const what = every
        ? `every ${unit}`
        : chosen.length === 1
          ? `${unit} ${chosen[0]!.index + 1}`
          : `these ${chosen.length} ${unit}s`;
    const lose = pictures === 1 ? "1 picture" : `${pictures} pictures`;
    return `Planning ${what} again replaces ${lose}, which will need filling again.${every ? "" : " Every other scene stays as it is."}`;
}

/** The scenes a plan missed: the label, up to twelve numbers and how many more, and the button. */
export function missedText(numbers: readonly number[]): {
    label: string;
    shown: number[];
    more: string;
    button: string;
} {
    return {
        label: `The plan missed ${numbers.length === 1 ? "scene" : "scenes"}`,
        shown: numbers.slice(0, 12),
        more: numbers.length > 12 ? ` and ${numbers.length - 12} more` : "",
        button: numbers.length === 1 ? "Plan it" : `Plan these ${numbers.length}`,
    };
}

/** The button that plans only the scenes without shots. */
export const planMissingLabel = (n: number) => `Plan ${n} missing ${n === 1 ? "scene" : "scenes"}`;

/** The progress text while a plan runs. */
export function planningText(project: Project, n: number): string {
    if (project.sourceMode === "ai-director" && project.director.storyContinuity !== false)
        return `Reading the story and planning the shots for ${n} scenes…`;
    return `Planning the shots for ${n} scenes…`;
}

export const GROQ_BUDGET = (k: number) =>
    `This script needs about ${k}k Groq tokens; the free plan allows 200k a day, so planning may stop part-way and finish tomorrow.`;

export const AUTO_PLANNING =
    "The auto run is planning and filling this project's shots — planning again unlocks when it finishes, or stop it from the bar above.";

// ---- story bible ------------------------------------------------------------------------------------------------

/** The story-bible panel's summary line. */
export function bibleLine(project: Project): string {
    const bible = project.storyBible as StoryBible | undefined;
    if (!bible || typeof bible !== "object")
        return "Read on the first plan of a script longer than two Director requests, or now.";
    const hash = bibleHash(
        project.scenes.map((s) => s.narration),
        project.consistency === true,
    );
    if (project.storyBibleHash !== hash)
        return "The narration changed since this was read — it is read again on the next plan.";
    return `${bible.logline} · ${countText(bible.locations?.length ?? 0, "place")} · ${countText(bible.characters?.length ?? 0, "character")} · ${countText(bible.sequences?.length ?? 0, "sequence")}`;
}

// ---- opening hook fields ----------------------------------------------------------------------------------------

/** The label of a hook style's lead field. */
export function hookLeadLabel(style: string): string {
    return (
        {
            redacted: "Typed line",
            countdown: "The threat",
            "cold-open": "Line under the date (if no last line)",
            highlighter: "Start of the sentence",
        }[style] ?? "Lead"
    );
}

/** The label of a hook style's punch field. */
export function hookPunchLabel(style: string): string {
    return (
        {
            number: "The figure (e.g. 13 DAYS)",
            countdown: "The time (e.g. 15 MINUTES)",
            "cold-open": "The date",
            question: "The question (ends with ?)",
            redacted: "Revealed line",
            highlighter: "Key words (highlighted)",
            knockout: "Giant words",
        }[style] ?? "Punch"
    );
}

const WITH_LAST_LINE = ["statement", "number", "question", "focus", "cold-open", "countdown", "knockout"];

/** Whether the style has the optional "Last line" field. */
export const hookHasLastLine = (style: string) => WITH_LAST_LINE.includes(style);

/** The hook's text as the editor shows it in quotes. */
export function hookText(hook: {
    style?: string;
    lead?: string;
    punch?: string;
    sub?: string;
    beats?: string[];
}): string {
    if (hook.style === "rapid-fire") return (hook.beats ?? []).filter((b) => b.trim()).join(" / ");
    return [hook.lead, hook.punch, hook.sub].filter((t) => t && t.trim()).join(" ");
}

/** The punch of a rapid-fire hook: its last non-blank beat. */
export const rapidFirePunch = (beats: readonly string[]) => [...beats].reverse().find((b) => b.trim()) ?? "";
