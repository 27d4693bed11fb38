// The state of the automatic run as the screens see it: its phase, counts, lanes, failures, notes and the current
// progress text, with the rules screens use to enable their buttons.

export type RunPhase = "idle" | "prompts" | "directing" | "media" | "done" | "failed" | "cancelled";
export type Lane = "voice" | "visual";

export interface RunFailure {
    sceneIndex: number;
    lane: Lane;
    message: string;
    /** A shot whose picture failed, with the file it had then: the failure is over once it has another. */
    shot?: { sceneId: string; shotId: string; path: string };
}

export interface AutoRunState {
    phase: RunPhase;
    projectId?: string;
    total: number;
    voiced: number;
    visualTotal: number;
    visualed: number;
    lanes: { voice: boolean; visual: boolean };
    error?: string;
    failures: RunFailure[];
    notes: string[];
    activity?: string;
}

export function initialRunState(): AutoRunState {
    return {
        phase: "idle",
        total: 0,
        voiced: 0,
        visualTotal: 0,
        visualed: 0,
        lanes: { voice: false, visual: false },
        failures: [],
        notes: [],
    };
}

export const isBusy = (s: Pick<AutoRunState, "phase">): boolean =>
    s.phase === "directing" || s.phase === "prompts" || s.phase === "media";

/** The notes with one more: it replaces a note with the same text before its first ":", and six are kept. */
export function addNote(notes: readonly string[], note: string): string[] {
    const head = (t: string) => (t.includes(":") ? t.slice(0, t.indexOf(":")) : t);
    const out = notes.filter((n) => head(n) !== head(note));
    out.push(note);
    return out.slice(-6);
}

/** Whether a lane can start: no run is busy, or this project's run is in its media phase with that lane off. */
export function canStartLane(s: AutoRunState, projectId: string, lane: Lane): boolean {
    if (!isBusy(s)) return true;
    return s.projectId === projectId && s.phase === "media" && !s.lanes[lane];
}

/** Whether this project's pictures are being planned or filled by a run. */
export function visualsInProgress(s: AutoRunState, projectId: string): boolean {
    if (s.projectId !== projectId) return false;
    return s.phase === "directing" || s.phase === "prompts" || (s.phase === "media" && s.lanes.visual);
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** Scene numbers for a message: "scene 4" or "scenes 4–7". */
export const sceneRange = (a: number, b: number): string => (a === b ? `scene ${a}` : `scenes ${a}–${b}`);

export { plural };

/** At most twelve scene numbers, then "and {k} more". */
export function numberList(numbers: readonly number[], limit = 12): string {
    const shown = numbers.slice(0, limit).join(", ");
    return numbers.length > limit ? `${shown} and ${numbers.length - limit} more` : shown;
}

// ---- the banner's texts ----------------------------------------------------------------------------------------

const TITLES: Record<RunPhase, string> = {
    idle: "",
    directing: "Voicing scenes, planning the edit…",
    prompts: "Voicing scenes, writing visual prompts…",
    media: "Generating narration and visuals…",
    done: "Auto run finished",
    cancelled: "Auto run stopped",
    failed: "Auto run failed",
};

/** The titles of a run that makes only visuals, or only voices: they name only what is made. */
const VISUALS_ONLY: Partial<Record<RunPhase, string>> = {
    directing: "Planning the edit…",
    prompts: "Writing visual prompts…",
    media: "Generating visuals…",
};
const VOICES_ONLY: Partial<Record<RunPhase, string>> = { media: "Generating narration…" };

export function bannerTitle(s: AutoRunState): string {
    const only = !s.lanes.voice ? VISUALS_ONLY : !s.lanes.visual ? VOICES_ONLY : {};
    return only[s.phase] ?? TITLES[s.phase];
}

/** The line under the banner's title. */
export function bannerLine(s: AutoRunState): string {
    if (s.error) return s.error;
    const voice = s.lanes.voice ? `${s.voiced}/${s.total} voiced` : "";
    const visual = s.lanes.visual && s.visualTotal > 0 ? `${s.visualed}/${s.visualTotal} illustrated` : "";
    if (s.phase === "directing")
        return (
            (voice ? voice + " · " : "") +
            (visual ? visual + " · " : "") +
            (s.activity ?? "cutting each scene on its words as it is voiced.")
        );
    if (s.phase === "prompts")
        return (voice ? voice + " · " : "") + (s.activity ?? "visuals start the moment the prompts land.");
    const parts = [voice, visual].filter(Boolean);
    if (s.phase === "media") {
        const tail = s.activity ?? (parts.length === 2 ? "both running at once." : "working through them.");
        return parts.join(" · ") + " — " + tail;
    }
    return parts.join(" · ") + (s.failures.length > 0 ? ` · ${s.failures.length} to look at` : "");
}

/** The first three failures as lines, then "and {k} more.". */
export function failureLines(s: AutoRunState): string[] {
    const lines = s.failures.slice(0, 3).map((f) => `Scene ${f.sceneIndex + 1} (${f.lane}) — ${f.message}`);
    if (s.failures.length > 3) lines.push(`and ${s.failures.length - 3} more.`);
    return lines;
}
